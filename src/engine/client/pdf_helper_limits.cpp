/*
 * Works out a data limit and an OOM score for a helper process, puts them on it from outside by
 * its pid, and reads how much private memory it holds. The sizing in `forMachine` is plain
 * arithmetic on a given memory size; `forThisMachine` feeds it what sysconf reports. Setting and
 * reading go through Linux interfaces, so on other systems the one does nothing and the other
 * gives nullopt.
 */
#include "engine/client/pdf_helper_limits.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <unistd.h>
#ifdef __linux__
#include <sys/resource.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVALIS_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVALIS_ADDRESS_SANITIZER 1
#endif

PdfHelperLimits PdfHelperLimits::forMachine(std::optional<qint64> physicalMemoryBytes)
{
    PdfHelperLimits limits;
    limits.oomScoreAdjustment = kOomScoreAdjustment;
    // 2 GiB of memory gives a quarter of 512 MiB, raised to 1 GiB; 8 GiB gives 2 GiB; 32 GiB gives
    // 8 GiB, cut to 4 GiB.
    if (physicalMemoryBytes && *physicalMemoryBytes > 0)
        limits.dataBytes = qBound(1024 * kMiB, *physicalMemoryBytes / 4, 4096 * kMiB);
    return limits;
}

PdfHelperLimits PdfHelperLimits::forThisMachine()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    PdfHelperLimits limits =
        forMachine(pages > 0 && pageSize > 0 ? std::optional<qint64>(qint64(pages) * pageSize) : std::nullopt);
#ifdef ORVALIS_ADDRESS_SANITIZER
    limits.dataBytes = 0;
#endif
    return limits;
}

void applyHelperLimits(pid_t pid, const PdfHelperLimits& limits)
{
#ifdef __linux__
    // Zero must be skipped, not passed on: as an rlimit it would allow no data at all.
    if (limits.dataBytes > 0) {
        const rlimit data{rlim_t(limits.dataBytes), rlim_t(limits.dataBytes)};
        ::prlimit(pid, RLIMIT_DATA, &data, nullptr);
    }
    QFile score(QStringLiteral("/proc/%1/oom_score_adj").arg(pid));
    if (score.open(QIODevice::WriteOnly))
        score.write(QByteArray::number(limits.oomScoreAdjustment));
#else
    Q_UNUSED(pid);
    Q_UNUSED(limits);
#endif
}

std::optional<qint64> privateResidentBytes(pid_t pid)
{
#ifdef __linux__
    // statm: size resident shared text lib data dirty, in pages.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (pid <= 0 || !statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    bool residentRead = false;
    bool sharedRead = false;
    const qint64 resident = fields.value(1).toLongLong(&residentRead);
    const qint64 shared = fields.value(2).toLongLong(&sharedRead);
    if (!residentRead || !sharedRead)
        return std::nullopt;
    // With 4096-byte pages, 5000 resident and 3000 shared give 2000 * 4096 = 8192000 bytes.
    return qMax<qint64>(0, resident - shared) * ::sysconf(_SC_PAGESIZE);
#else
    Q_UNUSED(pid);
    return std::nullopt;
#endif
}
