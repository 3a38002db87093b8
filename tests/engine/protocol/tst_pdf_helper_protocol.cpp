// What crosses between the program and the engine's helper: answers that decode to what was
// sent, answers the program must refuse (a helper that sends one is treated as broken), and
// page images in shared memory that are mapped only when the block really holds them.

#include "engine/protocol/pdf_helper_channel.h"
#include "engine/protocol/pdf_helper_protocol.h"
#include "engine/protocol/pdf_shared_image.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QTest>
#include <QtEndian>
#include <functional>

#ifdef __linux__
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace pdf_helper_protocol;

Q_DECLARE_METATYPE(pdf_helper_protocol::Operation)
Q_DECLARE_METATYPE(PdfPermissions)

namespace {

Answer openAnswer()
{
    Answer answer;
    answer.serial = 41;
    answer.opened = true;
    answer.pageCount = 5000;
    answer.firstPage = PdfPageInfo{QSizeF(612, 792), 90, true};
    return answer;
}

Answer renderAnswer()
{
    Answer answer;
    answer.serial = 42;
    answer.image = ImageLayout{QSize(300, 400), 1200};
    return answer;
}

Answer textAnswer()
{
    Answer answer;
    answer.serial = 43;
    answer.text.text = QStringLiteral("Olá\n");
    answer.text.chars = {{QChar(u'O'), QRectF(1, 2, 3, 4)},
                         {QChar(u'l'), QRectF(4, 2, 1.5, 4)},
                         {QChar(u'á'), QRectF(5.5, 2, 3, 4)},
                         {QChar(u'\n'), QRectF()}};
    return answer;
}

Answer infosAnswer()
{
    Answer answer;
    answer.serial = 44;
    answer.pageInfos = {PdfPageInfo{QSizeF(595.5, 842), 0, true}, PdfPageInfo{QSizeF(), 0, false}};
    return answer;
}

Answer permissionsAnswer()
{
    Answer answer;
    answer.serial = 45;
    answer.permissions = PdfPermissions::of(0xFFFFF0C4u);
    return answer;
}

Answer plainTextsAnswer()
{
    Answer answer;
    answer.serial = 46;
    // A lone surrogate and a line-end hyphen travel as they are.
    answer.plainTexts = {QStringLiteral("Olá\n"), QString(), QString(QChar(0xD800)) + QChar(0xFFFE)};
    return answer;
}

// The message of `answer` with its map changed by `change`.
QByteArray changed(Operation operation, const Answer& answer, const std::function<void(QCborMap&)>& change)
{
    QCborMap map = QCborValue::fromCbor(encodeAnswer(operation, answer)).toMap();
    change(map);
    return map.toCborValue().toCbor();
}

}  // namespace

class TestPdfHelperProtocol : public QObject {
    Q_OBJECT

private slots:
    void answersDecodeToWhatWasSent();
    void permissionsDecodeToWhatWasSent_data();
    void permissionsDecodeToWhatWasSent();
    void requestsDecodeToWhatWasSent();
    void malformedAnswersAreRefused_data();
    void malformedAnswersAreRefused();
    void aSharedImageIsMappedOnlyWhenTheBlockHoldsIt();
    void aFrameReadWithTheOneBeforeIsHeldUnread();
};

void TestPdfHelperProtocol::answersDecodeToWhatWasSent()
{
    const std::optional<Answer> open = decodeAnswer(Operation::Open, encodeAnswer(Operation::Open, openAnswer()));
    QVERIFY(open);
    QCOMPARE(open->serial, 41u);
    QVERIFY(open->opened);
    QCOMPARE(open->pageCount, 5000);
    QCOMPARE(open->firstPage.size, QSizeF(612, 792));
    QCOMPARE(open->firstPage.rotation, 90);

    const std::optional<Answer> render = decodeAnswer(Operation::Render, encodeAnswer(Operation::Render, renderAnswer()));
    QVERIFY(render && render->image);
    QCOMPARE(render->image->size, QSize(300, 400));
    QCOMPARE(render->image->bytesPerLine, 1200);

    const std::optional<Answer> text = decodeAnswer(Operation::Text, encodeAnswer(Operation::Text, textAnswer()));
    QVERIFY(text);
    QCOMPARE(text->text.text, textAnswer().text.text);
    QCOMPARE(text->text.chars.size(), 4);
    QCOMPARE(text->text.chars[2].character, QChar(u'á'));
    QCOMPARE(text->text.chars[2].box, QRectF(5.5, 2, 3, 4));
    QVERIFY(!text->gaveWay);
    Answer unfinished;
    unfinished.gaveWay = true;
    const std::optional<Answer> later = decodeAnswer(Operation::Text, encodeAnswer(Operation::Text, unfinished));
    QVERIFY(later && later->gaveWay);

    const std::optional<Answer> infos = decodeAnswer(Operation::PageInfos, encodeAnswer(Operation::PageInfos, infosAnswer()));
    QVERIFY(infos);
    QCOMPARE(infos->pageInfos.size(), 2);
    QCOMPARE(infos->pageInfos[0].size, QSizeF(595.5, 842));
    QVERIFY(!infos->pageInfos[1].known);

    const std::optional<Answer> texts =
        decodeAnswer(Operation::PlainTexts, encodeAnswer(Operation::PlainTexts, plainTextsAnswer()));
    QVERIFY(texts);
    QCOMPARE(texts->serial, 46u);
    QCOMPARE(texts->plainTexts, plainTextsAnswer().plainTexts);
}

void TestPdfHelperProtocol::permissionsDecodeToWhatWasSent_data()
{
    QTest::addColumn<PdfPermissions>("permissions");
    QTest::newRow("not encrypted") << PdfPermissions::notEncrypted();
    QTest::newRow("a word") << PdfPermissions::of(0xFFFFF0C4u);
    QTest::newRow("a word of nothing allowed") << PdfPermissions::of(0);
    // A document whose word could not be read says so, rather than "everything allowed".
    QTest::newRow("unknown") << PdfPermissions::unknown();
}

void TestPdfHelperProtocol::permissionsDecodeToWhatWasSent()
{
    QFETCH(PdfPermissions, permissions);
    Answer answer;
    answer.permissions = permissions;
    const std::optional<Answer> decoded = decodeAnswer(Operation::Permissions, encodeAnswer(Operation::Permissions, answer));
    QVERIFY(decoded);
    QCOMPARE(int(decoded->permissions.kind), int(permissions.kind));
    QCOMPARE(decoded->permissions.word, permissions.word);
}

void TestPdfHelperProtocol::requestsDecodeToWhatWasSent()
{
    Request render;
    render.operation = Operation::Render;
    render.serial = 7;
    render.document = 3;
    render.pageIndex = 4999;
    render.pageImageSize = QSize(1200, 1600);
    render.clip = QRect(0, 800, 1200, 800);
    const std::optional<Request> decoded = decodeRequest(encodeRequest(render));
    QVERIFY(decoded);
    QCOMPARE(int(decoded->operation), int(Operation::Render));
    QCOMPARE(decoded->serial, 7u);
    QCOMPARE(decoded->document, 3u);
    QCOMPARE(decoded->pageIndex, 4999);
    QCOMPARE(decoded->pageImageSize, QSize(1200, 1600));
    QCOMPARE(decoded->clip, QRect(0, 800, 1200, 800));

    QCOMPARE(descriptorCount(render), 0);
    Request open;
    open.operation = Operation::Open;
    open.name = QStringLiteral("relatório.pdf");
    QCOMPARE(descriptorCount(open), 1);
    QCOMPARE(decodeRequest(encodeRequest(open))->name, open.name);

    Request texts;
    texts.operation = Operation::PlainTexts;
    texts.pageIndex = 3;
    texts.lastPage = 351;
    texts.budgetMs = 100;
    const std::optional<Request> decodedTexts = decodeRequest(encodeRequest(texts));
    QVERIFY(decodedTexts);
    QCOMPARE(decodedTexts->pageIndex, 3);
    QCOMPARE(decodedTexts->lastPage, 351);
    QCOMPARE(decodedTexts->budgetMs, 100);
    // A range that ends before it starts is no request.
    texts.lastPage = 2;
    QVERIFY(!decodeRequest(encodeRequest(texts)));
}

void TestPdfHelperProtocol::malformedAnswersAreRefused_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("empty") << Operation::Open << QByteArray();
    QTest::newRow("not a map") << Operation::Open << QCborValue(QCborArray{1, 2}).toCbor();
    QTest::newRow("cut short") << Operation::Open << encodeAnswer(Operation::Open, openAnswer()).chopped(3);
    QTest::newRow("bytes after the map") << Operation::Open << encodeAnswer(Operation::Open, openAnswer()) + '\0';
    QTest::newRow("another version") << Operation::Open
                                     << changed(Operation::Open, openAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("v"), kVersion + 1); });
    QTest::newRow("no serial") << Operation::Open
                               << changed(Operation::Open, openAnswer(), [](QCborMap& m) { m.remove(QStringLiteral("re")); });
    QTest::newRow("negative page count")
        << Operation::Open << changed(Operation::Open, openAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("pages"), -1); });
    QTest::newRow("page count beyond any document") << Operation::Open << changed(Operation::Open, openAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("pages"), qint64(kMaximumPageCount) + 1);
    });
    QTest::newRow("page size not finite") << Operation::Open << changed(Operation::Open, openAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("first"), QCborArray{qInf(), 792.0, 0, true});
    });
    QTest::newRow("odd rotation") << Operation::PageInfos << changed(Operation::PageInfos, infosAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("infos"), QCborArray{QCborArray{612.0, 792.0, 45, true}});
    });
    QTest::newRow("failure of no kind") << Operation::Open << changed(Operation::Open, openAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("ok"), false);
        m.insert(QStringLiteral("fail"), QCborArray{999, 0});
    });
    QTest::newRow("image rows shorter than its width") << Operation::Render << changed(Operation::Render, renderAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("image"), QCborArray{300, 400, 1199});
    });
    QTest::newRow("image wider than any page image") << Operation::Render << changed(Operation::Render, renderAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("image"), QCborArray{kMaximumImageSide + 1, 1, qint64(kMaximumImageSide + 1) * 4});
    });
    QTest::newRow("empty image") << Operation::Render << changed(Operation::Render, renderAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("image"), QCborArray{0, 400, 0});
    });
    QTest::newRow("fewer boxes than characters") << Operation::Text << changed(Operation::Text, textAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("boxes"), m.value(QStringLiteral("boxes")).toByteArray().chopped(32));
    });
    QTest::newRow("half a character") << Operation::Text << changed(Operation::Text, textAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("text"), m.value(QStringLiteral("text")).toByteArray() + 'x');
    });
    QTest::newRow("gave way, not said with yes or no") << Operation::Text << changed(Operation::Text, textAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("later"), 1);
    });
    QTest::newRow("a box of negative width") << Operation::Text << changed(Operation::Text, textAnswer(), [](QCborMap& m) {
        QByteArray boxes = m.value(QStringLiteral("boxes")).toByteArray();
        qToLittleEndian(-1.0, boxes.data() + 2 * sizeof(double));
        m.insert(QStringLiteral("boxes"), boxes);
    });
    QTest::newRow("permission word beyond 32 bits") << Operation::Permissions << changed(Operation::Permissions, permissionsAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("perm"), qint64(1) << 32);
    });
    // Without the word's place at all, the answer says nothing, which is not "unknown".
    QTest::newRow("no permission word at all") << Operation::Permissions << changed(Operation::Permissions, permissionsAnswer(), [](QCborMap& m) {
        m.remove(QStringLiteral("perm"));
    });
    QTest::newRow("permission word as text") << Operation::Permissions << changed(Operation::Permissions, permissionsAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("perm"), QStringLiteral("all"));
    });
    QTest::newRow("texts not a list") << Operation::PlainTexts << changed(Operation::PlainTexts, plainTextsAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("texts"), QByteArray("ab"));
    });
    QTest::newRow("a page's text as a text string") << Operation::PlainTexts << changed(Operation::PlainTexts, plainTextsAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("texts"), QCborArray{QStringLiteral("page")});
    });
    QTest::newRow("half a character in a page's text") << Operation::PlainTexts << changed(Operation::PlainTexts, plainTextsAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("texts"), QCborArray{QByteArray("abc")});
    });
}

void TestPdfHelperProtocol::malformedAnswersAreRefused()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, message);
    QVERIFY(!decodeAnswer(operation, message));
}

void TestPdfHelperProtocol::aSharedImageIsMappedOnlyWhenTheBlockHoldsIt()
{
    std::optional<PdfSharedImageBlock> block = makeSharedImageBlock(QSize(64, 48));
    QVERIFY(block);
    block->image.fill(qRgb(10, 200, 30));
    block->image.setPixel(63, 47, qRgb(250, 0, 0));
    sealSharedImageBlock(*block);

    const QImage shown = mapSharedImage(block->block, block->layout);
    QCOMPARE(shown.size(), QSize(64, 48));
    QCOMPARE(shown.pixel(0, 0), qRgb(10, 200, 30));
    QCOMPARE(shown.pixel(63, 47), qRgb(250, 0, 0));

    // An answer that claims more rows, or longer ones, than the block holds is not mapped.
    ImageLayout taller = block->layout;
    taller.size.setHeight(49);
    QVERIFY(mapSharedImage(block->block, taller).isNull());
    ImageLayout wider = block->layout;
    wider.bytesPerLine += 4;
    QVERIFY(mapSharedImage(block->block, wider).isNull());

#ifdef __linux__
    // A block its maker could still shrink under the program's mapping is refused.
    const int unsealed = ::memfd_create("page-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    QVERIFY(unsealed >= 0);
    const UniqueFd descriptor(unsealed);
    QCOMPARE(::ftruncate(unsealed, off_t(block->layout.byteCount())), 0);
    QVERIFY(mapSharedImage(descriptor, block->layout).isNull());
#endif
}

// A frame sent right after another (the program asking the helper to give way during a batch)
// may be read from the socket together with it: polling the socket then shows nothing, and only
// the channel knows that a request waits.
void TestPdfHelperProtocol::aFrameReadWithTheOneBeforeIsHeldUnread()
{
    int sockets[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    PdfHelperChannel program{UniqueFd(sockets[0])};
    PdfHelperChannel helper{UniqueFd(sockets[1])};
    QVERIFY(program.send(QByteArray("batch")));
    QVERIFY(program.send(QByteArray("give way")));
    QVERIFY(!helper.holdsUnreadBytes());

    const std::optional<PdfHelperFrame> first = helper.receive();
    QVERIFY(first);
    QCOMPARE(first->message, QByteArray("batch"));
    pollfd socket{helper.descriptor(), POLLIN, 0};
    QCOMPARE(::poll(&socket, 1, 0), 0);
    QVERIFY(helper.holdsUnreadBytes());

    const std::optional<PdfHelperFrame> second = helper.receive();
    QVERIFY(second);
    QCOMPARE(second->message, QByteArray("give way"));
    QVERIFY(!helper.holdsUnreadBytes());
}

QTEST_GUILESS_MAIN(TestPdfHelperProtocol)
#include "tst_pdf_helper_protocol.moc"
