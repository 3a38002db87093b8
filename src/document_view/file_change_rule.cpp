/*
 * Compares each look at a file with the version shown and the one seen last, and restarts the wait
 * whenever the latter differs.
 */
#include "document_view/file_change_rule.h"

#include <utility>

FileChangeRule::Verdict FileChangeRule::look(const std::optional<FileVersion>& now, qint64 nowMs)
{
    if (!now || now == _shown) {
        _seen.reset();
        return Verdict::Unchanged;
    }
    // A version first seen at 1000 and changed again at 1200 settles at 1500, not 1300.
    if (now != _seen) {
        _seen = now;
        _seenSinceMs = nowMs;
    }
    if (nowMs < settleDueMs())
        return Verdict::Settling;
    _shown = std::exchange(_seen, std::nullopt);
    return Verdict::Settled;
}
