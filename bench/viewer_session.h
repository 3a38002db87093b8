#pragma once

#include "task_wait.h"

#include <QString>
#include <QStringList>
#include <Qt>

class OrvalisViewerApp;
class PdfDocumentView;
class PdfEngine;

// The benchmark's window as a user meets it: a document opened through the controller and shown
// until page 1 is drawn, and closed again until the engine has let go of it. Waits run the event
// loop through the owner's TaskWait (whose afterTask the owner calls for every task); what did
// not happen in time is noted.
class ViewerSession {
public:
    ViewerSession(OrvalisViewerApp& viewer, PdfEngine& engine, TaskWait& wait);

    PdfDocumentView* currentView() const;
    // Opens `path` afresh and waits until page 1 is drawn and the view ready for commands, and
    // with `untilSizesKnown` until it knows every page's size.
    bool showFirstPage(const QString& path, bool untilSizesKnown = true);
    // Whether page `pageIndex` is in view and drawn as sharp as the screen needs.
    bool isPageDrawn(int pageIndex) const;
    // Waits until the view has had nothing to wait for during half a second: no preview and no
    // text of a page in view (the view reads the text of the pages in view, which a key pressed
    // sooner would wait for).
    void settle();
    // A key pressed and released on the view, as the keyboard sends it.
    void pressOnView(int key, Qt::KeyboardModifiers modifiers);
    void closeDocument();

    QStringList& notes() { return _notes; }

private:
    OrvalisViewerApp& _viewer;
    PdfEngine& _engine;
    TaskWait& _wait;
    QStringList _notes;
};
