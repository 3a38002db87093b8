/*
 * Each look compares the file's version with the one seen last and the one shown, and restarts the
 * wait whenever it differs from the last look.
 */
#include "document_view/file_change_rule.h"

FileChangeRule::Verdict FileChangeRule::look(const std::optional<FileVersion>& now, qint64 nowMs)
{
    if (now != _latest) {
        // A change seen at 1000 ms and another at 1200 ms settle at 1500 ms, not at 1300.
        _latest = now;
        _latestSinceMs = nowMs;
    }
    if (!now) {
        _unopenable = false;
        return Verdict::Unchanged;
    }
    if (now == _shown) {
        if (!_unopenable || nowMs < unopenableDueMs())
            return Verdict::Unchanged;
        _unopenable = false;
        return Verdict::StayedUnopenable;
    }
    if (nowMs < settleDueMs())
        return Verdict::Settling;
    _shown = now;
    _unopenable = false;
    return Verdict::Settled;
}
