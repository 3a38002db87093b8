// Feeds arbitrary bytes to the PDF engine as a file, the way the program hands a file to the
// engine's helper: open, read every page's size, draw the first page small (whole and a clipped
// part), read its text and the permission word, close. The helper's side runs in this process,
// so that it is instrumented; every request must be answered with a message that decodes, and
// nothing may touch memory it does not own.

#include "engine/helper/pdf_file_snapshot.h"
#include "platform/regular_file.h"
#include "engine/protocol/pdf_helper_protocol.h"
#include "engine/protocol/pdf_shared_image.h"
#include "engine/helper/pdf_helper_service.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace pdf_helper_protocol;

namespace {

// Page sizes are read in batches; a file claiming more pages than this many batches cover
// is read only that far, to keep one input short.
constexpr int largestBatchCount = 64;

QTemporaryDir* workDir = nullptr;
quint64 nextSerial = 1;

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

PdfHelperService& service()
{
    static PdfHelperService served([] { return false; });
    return served;
}

// Serves `request` and decodes its answer, which must be there and fit it.
Answer ask(Request request, std::vector<UniqueFd> descriptors = {})
{
    request.serial = nextSerial++;
    std::optional<PdfHelperService::Reply> reply;
    if (service().serve({encodeRequest(request), std::move(descriptors)}, reply) != PdfHelperService::Outcome::Answered
        || !reply)
        std::abort();
    const std::optional<Answer> answer = decodeAnswer(request.operation, reply->message);
    if (!answer || answer->serial != request.serial
        || int(reply->descriptors.size()) != descriptorCount(request.operation, *answer))
        std::abort();
    if (answer->image) {
        const QSize expected = request.clip.isEmpty() ? request.pageImageSize : request.clip.size();
        if (answer->image->size != expected || mapSharedImage(reply->descriptors.front(), *answer->image).isNull())
            std::abort();
    }
    return *answer;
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

void exercise(const Answer& opened, quint64 document)
{
    if (!opened.opened)
        return;
    Request request;
    request.document = document;
    request.operation = Operation::PageInfos;
    int known = 0;
    for (int batch = 0; known < opened.pageCount && batch < largestBatchCount; ++batch) {
        request.pageIndex = known;
        request.budgetMs = 50;
        const Answer infos = ask(request);
        if (infos.pageInfos.isEmpty() || known + infos.pageInfos.size() > opened.pageCount)
            std::abort();  // a batch before the end holds at least one page, and no more than there are
        known += int(infos.pageInfos.size());
    }
    if (opened.pageCount > 0) {
        request.operation = Operation::Render;
        request.pageIndex = 0;
        request.pageImageSize = smallImageSize(opened.firstPage.size, 64);
        ask(request);
        request.pageImageSize = smallImageSize(opened.firstPage.size, 256);
        request.clip = QRect(request.pageImageSize.width() / 4, request.pageImageSize.height() / 4, 24, 24)
                       & QRect(QPoint(), request.pageImageSize);
        ask(request);
        request.operation = Operation::Text;
        request.budgetMs = 5000;
        ask(request);
    }
    request.operation = Operation::Permissions;
    ask(request);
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
    UniqueFd file = openRegularFile(path);
    const std::optional<PdfFileStamp> stamp = PdfFileStamp::of(file.get());
    if (!stamp)
        return 0;
    static quint64 nextDocument = 1;
    Request open;
    open.operation = Operation::Open;
    open.document = nextDocument++;
    open.fileSize = stamp->size;
    open.fileModifiedNs = stamp->modifiedNs;
    open.name = path;
    std::vector<UniqueFd> descriptors;
    descriptors.push_back(std::move(file));
    exercise(ask(open, std::move(descriptors)), open.document);
    Request close;
    close.operation = Operation::Close;
    close.document = open.document;
    std::optional<PdfHelperService::Reply> reply;
    if (service().serve({encodeRequest(close), {}}, reply) != PdfHelperService::Outcome::Silent)
        std::abort();
    return 0;
}
