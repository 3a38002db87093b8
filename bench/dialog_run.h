#pragma once

#include "heap_state.h"
#include "process_footprint.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class DocumentRun;
class QFileDialog;
class PdfEngine;
class PdfViewerStateController;

// What the program held after a number of opens, with the last document still open.
struct DialogReading {
    int opens = 0;
    ProcessFootprint program;
    HeapState programHeap;
    int idleSeconds = 0;  // how long the program had been left idle after the last open
    int threads = -1;
    int pooledThreads = -1;  // of them, the workers of Qt's thread pools ("Thread (pooled)")
    int liveDialogs = -1;    // QFileDialog objects alive
    int liveModels = -1;     // QFileSystemModel objects alive
    int liveWidgets = -1;    // every widget alive
};

struct DialogFigures {
    QString way;  // "open-file dialog" or "loadPdf"
    int opens = 0;
    int folderFiles = 0;  // PDF files in the folder the documents are chosen from
    QList<DialogReading> readings;
    int failedOpens = 0;
    QStringList notes;
};

// Opens documents one after another in the same process, either through the open-file dialog
// (the controller's pickFile, a file name typed into the dialog and accepted, as a user does)
// or straight through loadPdf, each until the view has the document's page count and the renders
// it asked for are drawn, and reads what the program holds after the first open and every
// `readingEvery` opens: what each open leaves behind shows as growth between readings.
class DialogRun {
public:
    using Progress = std::function<void(const QString&)>;

    DialogRun(DocumentRun& runner, PdfViewerStateController& controller, PdfEngine& engine, Progress progress);

    // After the last open the program is left idle for `idleSeconds` and read again: Qt's thread
    // pools end the workers that had nothing to do for 30 s.
    DialogFigures measure(const QStringList& paths, int opens, bool throughDialog, int readingEvery = 50,
                          int idleSeconds = 35);

    // `count` copies of `document` in `folder`, named as a user's documents might be (in ASCII, which
    // the X server's test extension types into a native panel as it is).
    static QStringList folderOfCopies(const QString& document, const QString& folder, int count);

private:
    bool answer(QFileDialog* dialog, const QString& path, QString* failure);
    bool openThroughDialog(const QString& path, QString* failure);
    bool openDirectly(const QString& path, QString* failure);
    bool waitForDocument(const QString& path, QString* failure);
    DialogReading read(int opens, int idleSeconds = 0) const;

    DocumentRun& _runner;
    PdfViewerStateController& _controller;
    PdfEngine& _engine;
    Progress _progress;
    quintptr _mainWindow = 0;   // the program's window, on X11
    QSet<QString> _panelsSeen;  // native panels' windows answered already
};
