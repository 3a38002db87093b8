// The program starts its engine, and opens the file it was given, before the toolkit's
// application exists. The engine's thread uses the toolkit as it works; the application made
// afterwards must still take the thread that made it as its main thread, or events, timers,
// shortcuts and the clipboard are served on the wrong one.
//
// No toolkit object may exist before the engine starts, so this program has its own main.

#include "engine/client/pdf_engine.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// A one-page document written without the toolkit (its file classes are toolkit objects).
std::string writeOnePagePdf()
{
    char path[] = "/tmp/orvalis-before-application-XXXXXX";
    const int descriptor = ::mkstemp(path);
    if (descriptor < 0)
        return {};
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
    };
    std::string body = "%PDF-1.4\n";
    std::string offsets;
    for (size_t i = 0; i < std::size(objects); ++i) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", body.size());
        offsets += entry;
        body += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = body.size();
    body += "xref\n0 4\n0000000000 65535 f \n" + offsets;
    body += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const bool written = ::write(descriptor, body.data(), body.size()) == ssize_t(body.size());
    ::close(descriptor);
    return written ? std::string(path) : std::string();
}

// What the toolkit said while the application was made.
QStringList toolkitWarnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        toolkitWarnings << message;
}

}  // namespace

class TestPdfEngineBeforeApplication : public QObject {
    Q_OBJECT

public:
    explicit TestPdfEngineBeforeApplication(PdfOpenResult opened) : _opened(std::move(opened)) {}

private slots:
    void theApplicationRunsOnTheThreadThatStartedTheEngine()
    {
        QCOMPARE(_opened.pageCount, 1);  // the engine's thread has done real work by now
        QCOMPARE(toolkitWarnings, QStringList());
        QCOMPARE(QCoreApplication::instance()->thread(), QThread::currentThread());
    }

    void eventsOfTheApplicationReachThisThread()
    {
        bool ran = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(ran);
    }

private:
    PdfOpenResult _opened;
};

int main(int argc, char* argv[])
{
    const std::string path = writeOnePagePdf();
    if (path.empty()) {
        std::fputs("no fixture could be written\n", stderr);
        return 1;
    }
    PdfEngine engine;
    engine.start();
    QFuture<PdfOpenResult> opening = engine.open(QString::fromStdString(path));
    // Polled: waiting on the future would use the toolkit's thread pool from this thread.
    while (!opening.isFinished())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const PdfOpenResult opened = opening.resultCount() > 0 ? opening.result() : PdfOpenResult();

    QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    QCoreApplication application(argc, argv);
    qInstallMessageHandler(previous);
    TestPdfEngineBeforeApplication test(opened);
    const int status = QTest::qExec(&test, argc, argv);
    engine.shutDown();
    ::unlink(path.c_str());
    return status;
}

#include "tst_pdf_engine_before_application.moc"
