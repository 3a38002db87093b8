#pragma once

#include <QtGlobal>
#include <optional>

// The rules by which the program watches the helper's work: when a request under way is stopped
// by ending the helper, when a spare helper is started beside it, when helpers that keep ending
// at start make the engine unavailable. Plain values, time passed in (milliseconds from any
// fixed start).
namespace helper_supervision {

struct Options {
    int unwantedRenderGraceMs = 150;
    int closedDocumentRenderGraceMs = 30;
    int unwantedOpenGraceMs = 30;
    int requestDeadlineMs = 15000;
    int standbyHelperAfterMs = 100;
    int standbyHelperMinimumAgeMs = 1000;
    int opensBeforeRenewal = 500;
    qint64 renewIdleHelperAboveBytes = qint64(512) << 20;
};

// The request the helper serves, as the rules see it.
struct Served {
    enum class Kind {
        Open,    // a file the user opened
        Reopen,  // a document opened again in a new helper
        Render,  // a page image
        Batch,   // page sizes or texts: the helper gives way when told
        Other,   // the permission word
    };
    Kind kind = Kind::Other;
    qint64 startedMs = 0;
    bool wanted = true;        // someone still waits for its result
    bool documentOpen = true;  // its document is still open in the program
    bool toldToGiveWay = false;
};

enum class Intervention {
    None,
    GiveWay,           // tell the helper to answer the batch with what it has
    StopUnwanted,      // end the helper: nobody wants what it does, and it cannot give way
    StopPastDeadline,  // end the helper: the request holds the engine
    YieldToOpen,       // end the helper and ask the render again after the file that waits
};

// What waits for the helper besides the request it serves.
struct Waiting {
    bool any = false;
    bool open = false;  // the file of the document served, to be opened anew (it was replaced)
};

// What to do about the request served at `nowMs`. A render may run long (a slow page is
// legitimate) and is stopped only once unwanted while others wait, or, still wanted, once its
// own file waits to be opened anew behind it (the shown file replaced: its new version is shown
// first, and the page is drawn after); an unwanted open is stopped at once, since its file may hold the engine
// for good; every request but a render has a deadline.
Intervention interventionFor(const Served& served, const Waiting& waiting, qint64 nowMs, const Options& options);

// Whether to start a spare helper beside the render served, so that the next request does not
// wait for a start should it have to be stopped; a young helper gets none (its first renders
// are slow while it loads what they need, and a spare would take the cores from both).
bool wantsSpare(const Served& served, qint64 nowMs, qint64 helperServingSinceMs, const Options& options);

// Whether a fresh helper takes over before the next open, from one that has opened `opens`
// files: the PDF module keeps a little of every document it loads, which only a new process
// gives back (0 in the options: never).
bool isDueForRenewal(int opens, const Options& options);

// Whether a helper that holds `heldBytes` of its own (resident, not shared) with nothing to do
// is replaced: far more than open documents need, it is what the module kept of a page that made
// it grow. Nullopt, where the system does not say, is never.
bool isBloatedWhenIdle(std::optional<qint64> heldBytes, const Options& options);

// Helpers that end before serving anything, in a row: three make the engine unavailable until
// new work is asked for.
class StartFailures {
public:
    static constexpr int kBeforeUnavailable = 3;
    // One more; true when the engine counts as unavailable now.
    bool noteEndedAtStart() { return ++_count >= kBeforeUnavailable; }
    void reset() { _count = 0; }
    int count() const { return _count; }

private:
    int _count = 0;
};

}  // namespace helper_supervision
