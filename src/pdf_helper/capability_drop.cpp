/*
 * Empties the process's capability sets in turn: the bounding set one capability at a time, the
 * ambient set with a single prctl, and the effective, permitted and inheritable sets together
 * through capset. The first failure ends the run, and sets cleared before it stay cleared.
 */
#include "pdf_helper/capability_drop.h"

#ifdef __linux__

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Reads errno, so it must be called straight after the failed call, before anything else can
// change it.
QString failure(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool holdsSetpcap()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads 64 capability bits over two 32-bit words. CAP_SETPCAP is number 8, so the
    // test below looks at word 0, mask 256. A failed capget counts as not holding it.
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capget, &header, sets) == 0
           && (sets[CAP_TO_INDEX(CAP_SETPCAP)].effective & CAP_TO_MASK(CAP_SETPCAP));
}

// The kernel knows capabilities up to a number of its own; PR_CAPBSET_READ answers EINVAL past it.
bool dropBoundingSet(QString& problem)
{
    for (int capability = 0;; ++capability) {
        const int held = ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0);
        if (held < 0)
            return true;
        if (held == 1 && ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
            problem = failure("PR_CAPBSET_DROP");
            return false;
        }
    }
}

}  // namespace

bool dropAllCapabilities(QString* error)
{
    QString problem;
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The bounding set first: dropping from it needs CAP_SETPCAP, given up below.
    if (holdsSetpcap() && !dropBoundingSet(problem))
        return fail(problem);
    // Kernels before 4.3 have no ambient set.
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return fail(failure("PR_CAP_AMBIENT_CLEAR_ALL"));
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, none) != 0)
        return fail(failure("capset"));
    return true;
}

#else

bool dropAllCapabilities(QString* error)
{
    Q_UNUSED(error);
    return true;
}

#endif
