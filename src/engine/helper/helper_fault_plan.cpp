/*
 * Turns a short text into a list of faults and acts them out when a render or an open is about to
 * begin. `parse` silently skips entries it cannot read, and `beforeRender` goes through the faults
 * in the order written. The refusal setting is only stored here, for `endsOnRefusal` to report.
 */
#include "engine/helper/helper_fault_plan.h"

#include <csignal>
#include <cstdlib>
#include <ctime>

namespace {

void sleepFor(int milliseconds)
{
    // 1500 ms becomes 1 second and 500000000 nanoseconds.
    timespec wait{milliseconds / 1000, long(milliseconds % 1000) * 1000000};
    // When a signal interrupts the sleep, nanosleep writes the time left into `wait`, so the next
    // round sleeps just the rest.
    while (nanosleep(&wait, &wait) != 0) {}
}

// Works the processor for `milliseconds` (forever for a negative number), as a page that takes
// long to draw does.
void workFor(int milliseconds)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond part may be negative: from 1.9 s to 3.1 s it is 2000 - 800 = 1200 ms.
        const long long elapsedMs = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (milliseconds >= 0 && elapsedMs >= milliseconds)
            return;
    }
}

[[noreturn]] void crash()
{
    // Should a handler return or the signal be ignored, the abort still ends the process, as
    // [[noreturn]] demands.
    std::raise(SIGSEGV);
    std::abort();
}

}  // namespace

HelperFaultPlan HelperFaultPlan::fromEnvironment()
{
#ifdef ORVALIS_HELPER_FAULTS
    return parse(qgetenv("ORVALIS_PDF_HELPER_FAULTS"));
#else
    return {};
#endif
}

HelperFaultPlan HelperFaultPlan::parse(const QByteArray& text)
{
    HelperFaultPlan plan;
    for (const QByteArray& item : text.split(',')) {
        const QByteArray entry = item.trimmed();
        if (entry == "crash-open") {
            plan._crashOnOpen = true;
            continue;
        }
        if (entry == "end-on-refusal") {
            plan._endOnRefusal = true;
            continue;
        }
        // Passes over entries without an @ and those with no name before it.
        const int at = entry.indexOf('@');
        if (at <= 0)
            continue;
        const QByteArray name = entry.left(at);
        const QList<QByteArray> numbers = entry.mid(at + 1).split(':');
        bool pageRead = false;
        const int pageIndex = numbers.value(0).toInt(&pageRead);
        // A missing or unreadable number reads as 0, so `slow@2` adds no fault while `slow@2:500`
        // adds one of 500 ms. `spin` stores -1 instead, for which `workFor` never returns.
        const int milliseconds = numbers.value(1).toInt();
        if (!pageRead || pageIndex < 0)
            continue;
        if (name == "crash")
            plan._faults.append({Action::Crash, pageIndex, 0});
        else if (name == "abort")
            plan._faults.append({Action::Abort, pageIndex, 0});
        else if (name == "hang")
            plan._faults.append({Action::Hang, pageIndex, 0});
        else if (name == "spin")
            plan._faults.append({Action::Slow, pageIndex, -1});
        else if (name == "slow" && milliseconds > 0)
            plan._faults.append({Action::Slow, pageIndex, milliseconds});
    }
    return plan;
}

void HelperFaultPlan::beforeRender(int pageIndex) const
{
    // A page may have several faults: `slow@1:200,crash@1` works for 200 ms on page 1 and then
    // crashes.
    for (const Fault& fault : _faults) {
        if (fault.pageIndex != pageIndex)
            continue;
        switch (fault.action) {
        case Action::Crash:
            crash();
        case Action::Abort:
            std::abort();
        case Action::Hang:
            for (;;)
                sleepFor(1000);
        case Action::Slow:
            workFor(fault.milliseconds);
            break;
        }
    }
}

void HelperFaultPlan::beforeOpen() const
{
    if (_crashOnOpen)
        crash();
}
