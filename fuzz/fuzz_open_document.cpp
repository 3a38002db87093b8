// Feeds arbitrary bytes to the PDF engine as a file: open, read every page's size, draw the
// first page small (whole and a clipped part), read its text and the permission word.
// Every request must finish, and nothing may touch memory it does not own.

#include "document_view/engine/pdf_engine.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Page sizes are read in batches; a file claiming more pages than this many batches cover
// is read only that far, to keep one input short.
constexpr int largestBatchCount = 64;

QTemporaryDir* workDir = nullptr;

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Runs a local event loop until `future` is done.
template <typename T>
T await(const QFuture<T>& future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    if (future.isCanceled() || future.resultCount() == 0)
        std::abort();  // every request must deliver a result
    return future.result();
}

QSize smallImageSize(QSizeF page, int longestSide)
{
    if (page.width() <= 0 || page.height() <= 0)
        return QSize(longestSide * 3 / 4, longestSide);
    const qreal scale = longestSide / qMax(page.width(), page.height());
    return QSize(qMax(1, qRound(page.width() * scale)), qMax(1, qRound(page.height() * scale)));
}

bool writeInput(const QString& path, const uint8_t* data, size_t size)
{
    // A new file each time: a document still closing keeps reading its own.
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

// One engine for the whole run, as the application has.
PdfEngine& fuzzEngine()
{
    static PdfEngine engine;
    return engine;
}

void exercise(const PdfOpenResult& opened)
{
    PdfEngine& engine = fuzzEngine();
    if (!opened.document) {
        if (!opened.failure)
            std::abort();  // a refused file always says why
        return;
    }
    if (opened.document->pageCount() != opened.pageCount)
        std::abort();

    int known = 0;
    for (int batch = 0; known < opened.pageCount && batch < largestBatchCount; ++batch) {
        const QList<PdfPageInfo> infos = await(engine.readPageInfos(opened.document, known, 50));
        if (infos.isEmpty())
            std::abort();  // a batch before the end holds at least one page
        for (const PdfPageInfo& info : infos)
            if (info.rotation % 90 != 0 || info.rotation < 0 || info.rotation >= 360)
                std::abort();
        known += int(infos.size());
    }
    if (opened.pageCount > 0) {
        const QSize whole = smallImageSize(opened.firstPage.size, 64);
        const QImage image = await(engine.render(opened.document, 0, whole, {}, makeCancelFlag()));
        if (!image.isNull() && image.size() != whole)
            std::abort();
        const QSize larger = smallImageSize(opened.firstPage.size, 256);
        const QRect clip(larger.width() / 4, larger.height() / 4, 24, 24);
        await(engine.render(opened.document, 0, larger, clip & QRect(QPoint(), larger), makeCancelFlag()));
        const PdfPageText text = await(engine.readText(opened.document, 0));
        if (text.chars.size() != text.text.size())
            std::abort();
    }
    await(engine.permissions(opened.document));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropMessages);
    static QGuiApplication application(*argc, *argv);
    workDir = new QTemporaryDir;
    return workDir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = workDir->filePath(QStringLiteral("input.pdf"));
    if (!writeInput(path, data, size))
        return 0;
    exercise(await(fuzzEngine().open(path)));
    return 0;
}
