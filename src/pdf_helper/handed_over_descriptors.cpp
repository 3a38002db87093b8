/*
 * Takes stock of the descriptors the process holds and closes those the caller does not name. The
 * list comes from /proc on Linux, and from probing number after number elsewhere or when that
 * folder cannot be opened. Closing starts only once the list is complete, and standard input and
 * output are filled again after that.
 */
#include "pdf_helper/handed_over_descriptors.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Where the system cannot list them (no /proc), every number below the descriptor limit is
// tried, up to a bound that keeps a huge limit from taking long.
QList<int> everyPossibleDescriptor()
{
    constexpr rlim_t mostTried = 65536;
    rlimit limit{};
    const rlim_t count = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? std::min(limit.rlim_cur, mostTried)
                             : mostTried;
    QList<int> open;
    for (int descriptor = 0; descriptor < int(count); ++descriptor)
        if (::fcntl(descriptor, F_GETFD) != -1)
            open << descriptor;
    return open;
}

void pointAtNothing(int descriptor)
{
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0) {
        ::close(descriptor);
        return;
    }
    // With 0 just closed, open returns 0 itself, the lowest free number: nothing is left to move,
    // and closing it would empty the slot again.
    if (nothing != descriptor) {
        ::dup2(nothing, descriptor);
        ::close(nothing);
    }
}

}  // namespace

QList<int> openDescriptors()
{
#ifdef __linux__
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        // The listing also shows the descriptor it is read through, which closedir ends: it must
        // not be reported as held.
        const int own = ::dirfd(listing);
        QList<int> open;
        while (const dirent* entry = ::readdir(listing)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            const int descriptor = std::atoi(entry->d_name);
            if (descriptor != own)
                open << descriptor;
        }
        ::closedir(listing);
        std::sort(open.begin(), open.end());
        return open;
    }
#endif
    return everyPossibleDescriptor();
}

void closeDescriptorsNotHandedOver(const QList<int>& handedOver)
{
    for (int descriptor : openDescriptors())
        if (!handedOver.contains(descriptor))
            ::close(descriptor);
    for (int standard : {STDIN_FILENO, STDOUT_FILENO})
        if (!handedOver.contains(standard))
            pointAtNothing(standard);
}
