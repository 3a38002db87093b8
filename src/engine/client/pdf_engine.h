#pragma once

#include "engine/api/document_engine.h"
#include "engine/client/pdf_helper_process.h"

#include <QByteArrayList>
#include <memory>
#include <sys/types.h>

class PdfEngineClient;

// What an engine has done since it started, and which helpers run now.
struct PdfEngineActivity {
    int openDocuments = 0;         // documents open now
    int rendersSent = 0;           // render requests sent to a helper
    int rendersAnswered = 0;       // render requests a helper answered
    int pageInfoBatchesSent = 0;   // batches of page sizes sent to a helper
    int textReadsSent = 0;         // reads of a page's text with boxes sent, each going on counted again
    int helperStarts = 0;          // helpers that took over serving
    int standbyHelperStarts = 0;   // spares started beside a long render
    int imagesInReusedBlocks = 0;  // page images drawn into a shared-memory block handed back before
    int imagesReleased = 0;        // page images of the pool whose last copy has gone
    pid_t helper = 0;              // the serving helper's process, 0 while none serves
    pid_t standbyHelper = 0;       // the spare's process, 0 while none stands by
};

// All PDF work runs in a helper process of its own (orvalis-pdf-helper), one request at a
// time, the most urgent first (PdfRequestPriority), in the order requested among equals. Every
// call returns at once; results arrive through the futures (continue them with a context object
// to get them on the UI thread). Page images arrive in shared memory, without a copy.
//
// No fault of the engine takes the program down: a helper that ends is replaced, its documents
// opened again in the new one, and the request it was serving asked again; a page whose render
// ended the helper twice is not drawn again in that document, and an open that ended it twice
// fails. A render under way that is no longer wanted while other work waits, an open whose
// future was cancelled, and any request but a render that runs past its deadline are stopped by
// ending the helper.
//
// Requests are made from the UI thread. The application owns one for the whole run and hands
// it to the views.
class PdfEngine : public DocumentEngine {
public:
    struct Options {
        // Added to the helper's environment ("NAME=value"); tests use it for the helper's
        // fault plan.
        QByteArrayList helperEnvironment;
        // How long an unwanted render may have run before the helper is ended for it, while its
        // document is still open (its page left the view's cache area), and once its document
        // has been closed or replaced (no one can use it any more, and the next file waits).
        int unwantedRenderGraceMs = 150;
        int closedDocumentRenderGraceMs = 30;
        // How long a render may run before a second helper is started beside it, ready to take
        // over at once should that render have to be stopped. The spare is ended once the
        // engine has nothing left to do.
        int standbyHelperAfterMs = 100;
        // No spare is started for a helper younger than this: its first renders are slow because
        // it still loads what they need while the program starts beside it, and a spare would
        // only take the cores from both.
        int standbyHelperMinimumAgeMs = 1000;
        // The helper program to start; empty for the one installed beside the program. Tests
        // use it to run a helper copied away from the modules it loads.
        QString helperProgram;
        // About how much of the helper's time one batch of plain page texts takes (see readPlainTexts).
        int plainTextBatchMs = 100;
        // How many files one helper opens before a fresh one takes over, at the next open: the
        // PDF module keeps a little memory of every document it has loaded (a few hundred bytes
        // to kilobytes), which only a new process gives back.
        int opensBeforeRenewal = 500;
        // How long the helper may work on one request other than a render (an open, a batch of
        // page sizes or texts, the permission word) before it is ended for it: a file that
        // holds the engine (a page tree that lists itself, say) fails instead of holding every
        // file after it. A render may run long: the user can always leave it.
        int requestDeadlineMs = 15000;
        // How long an open that nobody waits for any more (its future cancelled: the view moved
        // on to another file, or closed it) may go on before the helper is ended for it.
        int unwantedOpenGraceMs = 30;
        // How long a helper may go without running or using processor time while a request
        // waits on it before it counts as hung (stopped, deadlocked, blocked) and is replaced;
        // the request is asked again of the next helper.
        int hungHelperAfterMs = 1000;
        // A helper that holds more memory of its own than this once it has nothing to do is
        // replaced: far more than the documents in use need, it is what the module kept of a
        // page that made it grow (nested forms, say), and only a new process gives it back.
        // Its documents are opened again in the new helper when next asked for.
        qint64 renewIdleHelperAboveBytes = qint64(512) << 20;
    };

    PdfEngine();
    explicit PdfEngine(Options options);
    ~PdfEngine() override;
    PdfEngine(const PdfEngine&) = delete;
    PdfEngine& operator=(const PdfEngine&) = delete;

    // Starts the helper now rather than with the first request, so that it loads while the
    // program builds its window.
    void start();
    // Takes `helper`, started beforehand (PdfHelperProcess::fork), as the first helper.
    void adoptHelper(PdfHelperProcess helper);

    // Opens by path without a password. A second open of the same path shares the document of
    // the first and is answered at once once the first is open, without waiting for other work,
    // as long as the path still names the file that was opened, unchanged (the same file on its
    // device, with the same size and modification time); otherwise it opens the file anew.
    // Fails fast for anything that is not a regular readable file.
    QFuture<PdfOpenResult> open(const QString& path) override;

    // Reads page sizes and rotations starting at the page at `firstPageIndex` (0-based) for about
    // `budgetMs` of the helper's time, or less when more urgent work is asked for meanwhile. The
    // result holds at least one page unless `firstPageIndex` is past the end. Entry i describes the
    // page at firstPageIndex + i.
    QFuture<QList<PdfPageInfo>> readPageInfos(const PdfDocumentRef& document, int firstPageIndex,
                                              int budgetMs = 250) override;

    // Renders page `pageIndex` (0-based) scaled to `pageImageSize` pixels, of which only the
    // pixel rectangle `clip` (in that scaled page) is returned; an empty clip means the
    // whole page. The page is drawn as shown (its rotation applied) with its annotations
    // and the form fields the module draws, opaque on white, as Format_ARGB32_Premultiplied
    // (4 bytes per pixel), read-only. A request whose flag is set before it starts yields a
    // null image; so does a page or size that cannot be drawn. May be asked from any thread.
    QFuture<QImage> render(const PdfDocumentRef& document, int pageIndex, QSize pageImageSize, QRect clip,
                           PdfCancelFlag cancel, PdfRequestPriority priority = PdfRequestPriority::Visible) override;

    // The page's text with a box for every character, in page points as shown. Characters
    // the PDF module adds (spaces between words, line breaks) have empty boxes, and so do the
    // characters still without one when the page's box budget runs out.
    QFuture<PdfPageText> readText(const PdfDocumentRef& document, int pageIndex) override;
    // How long one page's text may spend finding its character boxes (5 s unless set;
    // a negative value never gives up). Applies to text requested from now on.
    void setTextBoxBudgetMs(int budgetMs);
    int textBoxBudgetMs() const { return _textBoxBudgetMs; }

    // The texts of the pages at firstPageIndex..lastPageIndex (0-based) without character boxes,
    // read in batches of about Options::plainTextBatchMs of the helper's time, each ended early when an image of a page in view
    // waits; more urgent requests go between batches. The answer holds every page asked for
    // that exists; a read that fails partway answers the pages read before it.
    QFuture<QStringList> readPlainTexts(const PdfDocumentRef& document, int firstPageIndex, int lastPageIndex) override;

    // The permission word of an encrypted document, none for a document without encryption,
    // unknown when the file's structure could not be read.
    QFuture<PdfPermissions> permissions(const PdfDocumentRef& document) override;

    // What the engine has done so far and which helpers run, for tests and the benchmark.
    PdfEngineActivity activity() const;

    // Ends the helper at once, without waiting for what it is doing, and closes every
    // document; requests still waiting end without a result. A later request starts anew.
    void shutDown();

private:
    Options _options;
    std::shared_ptr<PdfEngineClient> _client;
    int _textBoxBudgetMs = 5000;
};
