#pragma once

#include "platform/file_version.h"

#include <QtGlobal>
#include <optional>

// Decides when the file a view shows has changed for good: it was rewritten in place or replaced
// under its name, and has then stayed the same version for kSettleMs, so that a writer still at
// work is not read half done. A file that is missing is no change: the document shown stays (a
// file that comes back later is one).
//
// A writer may also pause for longer than that (TeX and many exporters write in chunks), so a
// settled version can still be half written. The view keeps what it showed while such a version
// does not open (markUnopenable); only once the file has stayed that version for
// kUnopenableGraceMs since it last changed does the rule say so (StayedUnopenable), once.
//
// Plain values, time passed in (milliseconds from any fixed start).
class FileChangeRule {
public:
    static constexpr qint64 kSettleMs = 300;
    static constexpr qint64 kUnopenableGraceMs = 5000;

    enum class Verdict {
        Unchanged,         // nothing to do
        Settling,          // changed, not settled yet: look again at settleDueMs()
        Settled,           // changed and settled: show the file as it is now
        StayedUnopenable,  // the version marked unopenable is still there, kUnopenableGraceMs after it came
    };

    // `shown`: the file as the view shows it (nullopt: it was missing).
    explicit FileChangeRule(std::optional<FileVersion> shown = std::nullopt) : _shown(shown), _latest(shown) {}

    // A look at the file at `nowMs`, as it is then. Once it says Settled, that version counts as
    // the one shown.
    Verdict look(const std::optional<FileVersion>& now, qint64 nowMs);

    // The version that settled last did not open. A later version, or the file going missing
    // (the document shown stays then), takes the mark away.
    void markUnopenable() { _unopenable = _shown.has_value(); }
    bool isUnopenable() const { return _unopenable; }

    const std::optional<FileVersion>& shown() const { return _shown; }
    // When the version seen last will have settled; meaningful while settling.
    qint64 settleDueMs() const { return _latestSinceMs + kSettleMs; }
    // When a version marked unopenable will have stayed long enough; meaningful while so marked.
    qint64 unopenableDueMs() const { return _latestSinceMs + kUnopenableGraceMs; }
    bool isSettling() const { return _latest.has_value() && _latest != _shown; }

private:
    std::optional<FileVersion> _shown;
    std::optional<FileVersion> _latest;  // the version at the last look, there since _latestSinceMs
    qint64 _latestSinceMs = 0;
    bool _unopenable = false;
};
