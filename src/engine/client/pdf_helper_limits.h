#pragma once

#include <QtGlobal>
#include <optional>
#include <sys/types.h>

// The bounds a helper runs within. A data limit fit for a renderer: a file that makes the PDF
// module grow without end (nested forms, say) fails as a page that fails, white or with its
// older image, rather than taking the machine's memory. An OOM score that has the system end
// the helper, which loses nothing but work in progress, before the program.
struct PdfHelperLimits {
    qint64 dataBytes = 0;  // 0: no data limit
    int oomScoreAdjustment = 0;
    bool operator==(const PdfHelperLimits&) const = default;

    static constexpr qint64 kMiB = qint64(1) << 20;
    static constexpr int kOomScoreAdjustment = 800;

    // A quarter of the machine's memory, within 1 and 4 GiB; none when the memory is not known.
    static PdfHelperLimits forMachine(std::optional<qint64> physicalMemoryBytes);
    // For this machine, and none in builds with the address sanitizer, whose shadow memory is
    // counted as data.
    static PdfHelperLimits forThisMachine();
};

// Puts process `pid` (a helper just started) within `limits`, where the system allows it (Linux).
void applyHelperLimits(pid_t pid, const PdfHelperLimits& limits);

// The memory process `pid` holds for itself alone (resident, not shared with others); nullopt
// where the system does not say.
std::optional<qint64> privateResidentBytes(pid_t pid);
