// Feeds arbitrary bytes to the PDF engine as a file, the way the program hands a file to the
// engine's helper: open, read every page's size, draw the first page small (whole and a clipped
// part), read its text and the permission word, close. The helper's side runs in this process,
// so that it is instrumented; every request must be answered with a message that decodes, and
// nothing may touch memory it does not own.

#include "engine/helper/pdf_file_snapshot.h"
#include "engine/helper/pdf_helper_service.h"
#include "engine/protocol/pdf_helper_protocol.h"
#include "engine/protocol/pdf_shared_image.h"
#include "platform/regular_file.h"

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

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&)
{}

PdfHelperService& service()
{
    static PdfHelperService served([] { return false; });
    return served;
}

// Serves `request` and decodes its answer, which must be there and fit it.
template <typename R>
typename AnswerTo<R>::type ask(R request, std::vector<UniqueFd> descriptors = {})
{
    using A = typename AnswerTo<R>::type;
    request.serial = nextSerial++;
    std::optional<PdfHelperService::Reply> reply;
    if (service().serve({encodeRequest(request), std::move(descriptors)}, reply) != PdfHelperService::Outcome::Answered
        || !reply)
        std::abort();
    const std::optional<Answer> answer = decodeAnswer(reply->message);
    if (!answer || !isAnswerTo(*answer, request) || int(reply->descriptors.size()) != descriptorCount(*answer))
        std::abort();
    const A& fitting = std::get<A>(*answer);
    if constexpr (std::is_same_v<R, Render>) {
        if (fitting.image) {
            const QSize expected = request.clip.isEmpty() ? request.pageImageSize : request.clip.size();
            if (fitting.image->size != expected || mapSharedImage(reply->descriptors.front(), *fitting.image).isNull())
                std::abort();
        }
    }
    return fitting;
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

void exercise(const OpenAnswer& opened, quint64 document)
{
    if (opened.failure)
        return;
    int known = 0;
    for (int batch = 0; known < opened.pageCount && batch < largestBatchCount; ++batch) {
        const PageInfosAnswer infos = ask(ReadPageInfos{0, document, known, 50});
        if (infos.pageInfos.isEmpty() || known + infos.pageInfos.size() > opened.pageCount)
            std::abort();  // a batch before the end holds at least one page, and no more than there are
        known += int(infos.pageInfos.size());
    }
    if (opened.pageCount > 0) {
        ask(Render{0, document, 0, smallImageSize(opened.firstPage.size, 64), QRect()});
        const QSize larger = smallImageSize(opened.firstPage.size, 256);
        const QRect clip = QRect(larger.width() / 4, larger.height() / 4, 24, 24) & QRect(QPoint(), larger);
        ask(Render{0, document, 0, larger, clip});
        ask(ReadText{0, document, 0, 5000});
    }
    ask(ReadPermissions{0, document});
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
    const Open open{0, nextDocument++, stamp->size, stamp->modifiedNs, path};
    std::vector<UniqueFd> descriptors;
    descriptors.push_back(std::move(file));
    exercise(ask(open, std::move(descriptors)), open.document);
    std::optional<PdfHelperService::Reply> reply;
    if (service().serve({encodeRequest(Close{open.document}), {}}, reply) != PdfHelperService::Outcome::Silent)
        std::abort();
    return 0;
}
