/*
 * Applies the supervision rules to the values passed in, keeping no state, so equal arguments give
 * equal answers. For a request under way the first rule that matches wins: unwanted work, then a
 * render in the way of its own file, then the deadline.
 */
#include "engine/client/helper_supervision.h"

namespace helper_supervision {

Intervention interventionFor(const Served& served, const Waiting& waiting, qint64 nowMs, const Options& options)
{
    const bool othersWait = waiting.any || waiting.open;
    using Kind = Served::Kind;
    const qint64 runningMs = nowMs - served.startedMs;
    if (!served.wanted) {
        switch (served.kind) {
        case Kind::Render: {
            // An unwanted render that has run 100 ms is, by the defaults, stopped if its document
            // is closed (30 ms) but left alone if it is open (150 ms).
            const int graceMs =
                served.documentOpen ? options.unwantedRenderGraceMs : options.closedDocumentRenderGraceMs;
            if (othersWait && runningMs >= graceMs)
                return Intervention::StopUnwanted;
            break;
        }
        case Kind::Open:
            // Unlike a render, an unwanted open is stopped even when nothing else waits.
            if (runningMs >= options.unwantedOpenGraceMs)
                return Intervention::StopUnwanted;
            break;
        case Kind::Batch:
            // Told once only; a batch that does not give way after that is left to the deadline
            // below.
            if (!served.toldToGiveWay)
                return Intervention::GiveWay;
            break;
        case Kind::Reopen:
        case Kind::Other:
            break;
        }
    }
    if (served.kind == Kind::Render && served.wanted && waiting.open && runningMs >= options.unwantedRenderGraceMs)
        return Intervention::YieldToOpen;
    if (served.kind != Kind::Render && runningMs >= options.requestDeadlineMs)
        return Intervention::StopPastDeadline;
    return Intervention::None;
}

bool wantsSpare(const Served& served, qint64 nowMs, qint64 helperServingSinceMs, const Options& options)
{
    return served.kind == Served::Kind::Render && nowMs - served.startedMs >= options.standbyHelperAfterMs
           && nowMs - helperServingSinceMs >= options.standbyHelperMinimumAgeMs;
}

bool isDueForRenewal(int opens, const Options& options)
{
    // With the default of 500, a helper that has opened 499 files stays and one with 500 is due.
    return options.opensBeforeRenewal > 0 && opens >= options.opensBeforeRenewal;
}

bool isBloatedWhenIdle(std::optional<qint64> heldBytes, const Options& options)
{
    return heldBytes && *heldBytes > options.renewIdleHelperAboveBytes;
}

}  // namespace helper_supervision
