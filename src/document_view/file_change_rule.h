#pragma once

#include "platform/file_version.h"

#include <QtGlobal>
#include <optional>

// Decides when the file a view shows has changed for good: it was rewritten in place or replaced
// under its name, and has then stayed the same version for kSettleMs, so that a writer still at
// work is not read half done. A file that is missing is no change: the document shown stays (a
// file that comes back later is one).
//
// Plain values, time passed in (milliseconds from any fixed start).
class FileChangeRule {
public:
    static constexpr qint64 kSettleMs = 300;

    enum class Verdict {
        Unchanged,  // nothing to do
        Settling,   // changed, not settled yet: look again at settleDueMs()
        Settled,    // changed and settled: show the file as it is now
    };

    // `shown`: the file as the view shows it (nullopt: it was missing).
    explicit FileChangeRule(std::optional<FileVersion> shown = std::nullopt) : _shown(shown) {}

    // A look at the file at `nowMs`, as it is then. Once it says Settled, that version counts as
    // the one shown.
    Verdict look(const std::optional<FileVersion>& now, qint64 nowMs);

    const std::optional<FileVersion>& shown() const { return _shown; }
    // When the version seen last will have settled; meaningful while settling.
    qint64 settleDueMs() const { return _seenSinceMs + kSettleMs; }
    bool isSettling() const { return _seen.has_value(); }

private:
    std::optional<FileVersion> _shown;
    std::optional<FileVersion> _seen;  // a version other than the one shown, since _seenSinceMs
    qint64 _seenSinceMs = 0;
};
