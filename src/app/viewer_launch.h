#pragma once

#include "app/early_open.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class DocumentEngine;
class OrvalisViewerApp;
class PdfDocumentView;
class PdfViewerStateController;
class QDeadlineTimer;

// The program's launch, from the arguments to the window on screen, in one place:
//  - the file to start with: the one named on the command line, or else one the system hands
//    over as the program starts (macOS sends a file opened from the Finder as a file-open
//    event once the application runs); either is opened early (EarlyOpen) while the window
//    is built;
//  - files the system hands over later go to the controller as any open does;
//  - the window is shown once its view's open has ended and page 1's first draw is in, waiting
//    for them at most kFirstFrameWaitMs through the event loop, so that the first frame shows
//    the document with page 1 rather than an empty view, or white pages, replaced a moment later
//    (on X11 a second frame is shown only once the display has taken the first).
class ViewerLaunch : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstFrameWaitMs = 50;

    ViewerLaunch(DocumentEngine& engine, PdfViewerStateController& controller);
    ~ViewerLaunch() override;

    // Call before the window is built: picks the file to start with and starts opening it.
    // `openedBefore`: the command-line file's open asked for before the toolkit started.
    void openStartFile(const std::optional<QString>& commandLineFile,
                       std::optional<FirstPagePrefetch> openedBefore = std::nullopt);
    std::optional<QString> startFile() const { return _startFile; }
    bool isOpeningEarly() const { return _earlyOpen && _earlyOpen->isHolding(); }

    // Shows the window; with a start file, once its view's open has ended and page 1's first
    // draw is in, or `waitMs` has passed.
    void showWindow(OrvalisViewerApp& app, int waitMs = kFirstFrameWaitMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _takeFirstPageDraw(PdfDocumentView& view, const QDeadlineTimer& deadline);
    template <typename Sender, typename Signal>
    static void _runEventLoopUntil(const Sender* sender, Signal signal, const QDeadlineTimer& deadline);

    DocumentEngine& _engine;
    PdfViewerStateController& _controller;
    bool _started = false;
    std::optional<QString> _startFile;
    std::unique_ptr<EarlyOpen> _earlyOpen;
};
