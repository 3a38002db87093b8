#pragma once

#include <QByteArray>
#include <QList>

// Faults the helper acts out on purpose, so that tests can see the program survive them: a
// crash, an abort, a hang (the helper sleeps for good: stopped, deadlocked), a slow render or
// one that never ends (the helper works the processor meanwhile, as on a heavy page) on a given
// page, or a crash while opening. Read from the environment variable ORVALIS_PDF_HELPER_FAULTS
// only in builds configured with ORVALIS_HELPER_TEST_HOOKS (ORVALIS_HELPER_FAULTS in the code);
// every other build, and so every package, never reads it. The plan is a comma-separated list of
// `crash@P`, `abort@P`, `hang@P`, `slow@P:MS`, `spin@P` (P a 0-based page) and `crash-open`; and
// `end-on-refusal`, which makes the helper end at the first system call its lockdown refuses,
// so that a test sees whether the whole helper meets any in its work.
class HelperFaultPlan {
public:
    static HelperFaultPlan fromEnvironment();
    static HelperFaultPlan parse(const QByteArray& text);

    // Acts out what the plan says for a render of `pageIndex` (returns only for slow renders and
    // pages without a fault), and for an open.
    void beforeRender(int pageIndex) const;
    void beforeOpen() const;

    bool isEmpty() const { return _faults.isEmpty() && !_crashOnOpen && !_endOnRefusal; }
    bool endsOnRefusal() const { return _endOnRefusal; }

private:
    enum class Action { Crash, Abort, Hang, Slow };
    struct Fault {
        Action action;
        int pageIndex;
        int milliseconds;
    };
    QList<Fault> _faults;
    bool _crashOnOpen = false;
    bool _endOnRefusal = false;
};
