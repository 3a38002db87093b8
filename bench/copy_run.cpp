#include "copy_run.h"

#include "app/orvalis_viewer_app.h"
#include "document_view/pdf_document_view.h"
#include "page_sharpness.h"
#include "pdf_viewer/presentation/controllers/pdf_viewer_state_controller.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QStandardPaths>

namespace {
constexpr int kCopyLimitMs = 60000;
// After page 1 is drawn, the previews around it are drawn, the texts of the pages in view are read
// with their character boxes, and the permission word is read: the copy starts once none of that
// has been waited for during this long.
const QString kBeforeTheCopy = QStringLiteral("(the clipboard before the copy)");
}  // namespace

double CopyFigures::ratio() const
{
    // Medians of 120 ms and 100 ms give 1.2.
    return copy.isEmpty() || moduleAlone.isEmpty() ? -1 : copy.medianMs() / moduleAlone.medianMs();
}

CopyRun::CopyRun(BenchApplication& application, OrvalisViewerApp& viewer, PdfEngine& engine, int runs)
    : _application(application),
      _runs(runs),
      _session(viewer, engine, _wait)
{
    _application.setObserver(this);
}

CopyRun::~CopyRun()
{
    _application.setObserver(nullptr);
}

QList<CopyFigures> CopyRun::measure(const QList<CopyDocument>& documents)
{
    QList<CopyFigures> all;
    for (const CopyDocument& document : documents) {
        CopyFigures figures;
        figures.name = document.name;
        figures.targetMs = document.targetMs;
        // The session outlives one document, so its notes are emptied to keep them from showing up
        // under the next.
        _session.notes().clear();
        for (int run = 0; run < _runs; ++run) {
            copyOnce(document.path, figures);
            readWithModuleAlone(document.path, figures);
            readWithPdftotext(document.path, figures);
        }
        for (int run = 0; run < _runs; ++run) {
            jumpOnce(document.path, false, figures);
            jumpOnce(document.path, true, figures);
        }
        // Repeated runs can leave the same session note, which is then reported once.
        _session.notes().removeDuplicates();
        figures.notes << _session.notes();
        all << figures;
    }
    _session.closeDocument();
    return all;
}

// Select all, then Cmd+C, on a document opened afresh and settled: nothing of its text is read
// before the copy asks for it.
void CopyRun::copyOnce(const QString& path, CopyFigures& figures)
{
    if (!_session.showFirstPage(path))
        return;
    _session.settle();
    figures.pageCount = _session.currentView()->pageCount();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(kBeforeTheCopy);
    _session.pressOnView(Qt::Key_A, Qt::ControlModifier);

    qint64 changedNs = -1;
    const QMetaObject::Connection watch =
        QObject::connect(clipboard, &QClipboard::dataChanged, [&] { changedNs = _application.nowNs(); });
    _longestTaskNs = 0;
    _watching = true;
    const qint64 startNs = _application.nowNs();
    _session.pressOnView(Qt::Key_C, Qt::ControlModifier);
    const bool copied = _wait.until([&] { return changedNs >= 0; }, kCopyLimitMs);
    _watching = false;
    QObject::disconnect(watch);
    if (!copied) {
        figures.notes << QStringLiteral("the clipboard did not change within %1 s").arg(kCopyLimitMs / 1000);
        return;
    }
    figures.copy.add(changedNs - startNs);
    figures.longestTask.add(_longestTaskNs);
    figures.characters = clipboard->text().size();
}

// The document loaded beforehand, as the engine has it open when the user copies.
void CopyRun::readWithModuleAlone(const QString& path, CopyFigures& figures)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return;
    QElapsedTimer timer;
    timer.start();
    qsizetype characters = 0;
    for (int pageIndex = 0; pageIndex < document.pageCount(); ++pageIndex)
        characters += document.getAllText(pageIndex).text().size();
    figures.moduleAlone.add(timer.nsecsElapsed());
    Q_UNUSED(characters);
}

void CopyRun::readWithPdftotext(const QString& path, CopyFigures& figures)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        return;
    QProcess process;
    // Discarding the text keeps the cost of receiving it in this process out of the time.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {QStringLiteral("-q"), path, QStringLiteral("-")});
    // A run that does not start, takes too long or exits with an error adds no figure.
    if (process.waitForFinished(kCopyLimitMs) && process.exitCode() == 0)
        figures.pdftotext.add(timer.nsecsElapsed());
}

// Going to the last page, with a copy of all text under way or without one: the copy must not
// hold the images of the pages in view.
void CopyRun::jumpOnce(const QString& path, bool whileCopying, CopyFigures& figures)
{
    if (!_session.showFirstPage(path))
        return;
    _session.settle();
    PdfDocumentView* view = _session.currentView();
    const int lastPageIndex = view->pageCount() - 1;
    if (lastPageIndex < 1)
        return;
    if (whileCopying) {
        _session.pressOnView(Qt::Key_A, Qt::ControlModifier);
        _session.pressOnView(Qt::Key_C, Qt::ControlModifier);
    }
    const qint64 startNs = _application.nowNs();
    _session.pressOnView(Qt::Key_End, Qt::NoModifier);
    if (!_wait.until([&] { return _session.isPageDrawn(lastPageIndex); }, kCopyLimitMs)) {
        figures.notes << QStringLiteral("the last page was not drawn within %1 s").arg(kCopyLimitMs / 1000);
        return;
    }
    (whileCopying ? figures.jumpWhileCopying : figures.jumpAlone).add(_application.nowNs() - startNs);
}

void CopyRun::delivered(const DeliveredEvent& event)
{
    // A nested delivery is already inside the wall time of its outer one, so only whole tasks go
    // further.
    if (event.depth != 0)
        return;
    if (_watching)
        _longestTaskNs = std::max(_longestTaskNs, event.wallNs);
    _wait.afterTask();
}
