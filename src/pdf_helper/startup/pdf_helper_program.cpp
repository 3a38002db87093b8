#include "pdf_helper/startup/pdf_helper_program.h"

#include "engine/helper/helper_fault_plan.h"
#include "engine/helper/pdf_helper_service.h"
#include "engine/protocol/pdf_helper_channel.h"
#include "pdf_helper/file_reading_confinement.h"
#include "pdf_helper/handed_over_descriptors.h"
#include "pdf_helper/process_lockdown.h"
#include "pdf_helper/startup/module_reading_paths.h"
#include "pdf_helper/startup/pdf_module_start.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether the program has sent something that is not read yet.
bool isRequestWaiting(int socketDescriptor)
{
    pollfd socket{socketDescriptor, POLLIN, 0};
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & POLLIN);
}

// Ends the helper as soon as the program has gone (quit, crashed or killed), even in the middle
// of a render that would keep it busy for minutes: the program's end of the socket closes with
// it, which a thread of its own sees at once.
void endWithTheProgram(int socketDescriptor)
{
    std::thread([socketDescriptor] {
        for (;;) {
            pollfd socket{socketDescriptor, 0, 0};
            if (::poll(&socket, 1, -1) > 0 && (socket.revents & (POLLHUP | POLLERR | POLLNVAL)))
                ::_exit(0);
        }
    }).detach();
}

}  // namespace

bool startLockedDownHelper(void (*warmUpForStrictLockdown)(), Refusals refusals)
{
    // Where the kernel can confine reading to the fonts and the libraries, the PDF modules read
    // them only once a document needs them, and the first page is drawn that much sooner;
    // elsewhere it reads them all before a lockdown that then refuses every open by name.
    const QStringList readable = canConfineFileReading() ? pathsTheModulesRead() : QStringList();
    QString error = QStringLiteral("reading cannot be confined here and nothing was read before");
    if (readable.isEmpty() && warmUpForStrictLockdown)
        warmUpForStrictLockdown();
    else if (!readable.isEmpty())
        startPdfModuleBeforeLockdown();
    if ((readable.isEmpty() && !warmUpForStrictLockdown) || !lockDownProcess(readable, &error, refusals)) {
        std::fprintf(stderr, "orvalis-pdf-helper: could not lock down: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

int servePdfRequests(int socketDescriptor, void (*warmUpForStrictLockdown)())
{
    static int argc = 1;
    static char name[] = "orvalis-pdf-helper";
    static char* argv[] = {name, nullptr};
    // Before anything opens descriptors of its own. The error output stays for the helper's
    // last words (and a sanitizer's report).
    closeDescriptorsNotHandedOver({socketDescriptor, STDERR_FILENO});
    QCoreApplication application(argc, argv);
    const HelperFaultPlan faults = HelperFaultPlan::fromEnvironment();
    if (!startLockedDownHelper(warmUpForStrictLockdown, faults.endsOnRefusal() ? Refusals::Ending : Refusals::Silent))
        return 3;

    endWithTheProgram(socketDescriptor);
    PdfHelperChannel channel{UniqueFd(socketDescriptor)};
    // A request sent right after the one being served may have been read together with it.
    PdfHelperService service(
        [&channel, socketDescriptor] { return channel.holdsUnreadBytes() || isRequestWaiting(socketDescriptor); },
        faults);
    for (;;) {
        std::optional<PdfHelperFrame> frame = channel.receive();
        if (!frame)
            break;
        std::optional<PdfHelperService::Reply> reply;
        if (service.serve(std::move(*frame), reply) == PdfHelperService::Outcome::Malformed)
            break;
        if (!reply)
            continue;
        std::vector<int> descriptors;
        for (const UniqueFd& descriptor : reply->descriptors)
            descriptors.push_back(descriptor.get());
        if (!channel.send(reply->message, descriptors))
            break;
    }
    // The program has gone or broke the protocol: nothing is left to tidy up that the system
    // does not take back.
    ::_exit(0);
}
