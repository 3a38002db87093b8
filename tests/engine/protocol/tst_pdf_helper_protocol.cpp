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
#include <variant>

#ifdef __linux__
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace pdf_helper_protocol;

// The data-driven tests carry whole permissions, requests and answers in their table columns.
// QTest::addColumn and QFETCH keep such values in QVariant, so their types must be known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(PdfPermissions)
Q_DECLARE_METATYPE(pdf_helper_protocol::Request)
Q_DECLARE_METATYPE(pdf_helper_protocol::Answer)

namespace {

// A valid answer that most of the malformed rows spoil in one place. The serials given by these
// makers run from 41 to 46, one for each kind of answer, so that tests can match or mismatch a
// request on purpose; changing one changes what the rows of the serial test mean.
OpenAnswer openAnswer()
{
    OpenAnswer answer;
    answer.serial = 41;
    answer.pageCount = 5000;
    answer.firstPage = PdfPageInfo{QSizeF(612, 792), 90, true};
    return answer;
}

// The rows are exactly as long as their pixels need: 300 pixels of 4 bytes are 1200 bytes. A row
// length of 1199 is therefore the nearest one that must be refused.
RenderAnswer renderAnswer()
{
    RenderAnswer answer;
    answer.serial = 42;
    answer.image = ImageLayout{QSize(300, 400), 1200};
    answer.block = 3;
    return answer;
}

// Four characters and four boxes, one for each UTF-16 unit of the text, the line end included with
// an empty box. The malformed rows rely on this count, and on the first box being 3 wide.
TextAnswer textAnswer()
{
    TextAnswer answer;
    answer.serial = 43;
    answer.text.text = QStringLiteral("Olá\n");
    answer.text.chars = {{QChar(u'O'), QRectF(1, 2, 3, 4)},
                         {QChar(u'l'), QRectF(4, 2, 1.5, 4)},
                         {QChar(u'á'), QRectF(5.5, 2, 3, 4)},
                         {QChar(u'\n'), QRectF()}};
    return answer;
}

// One page of known size, with a fraction in its width that whole numbers would lose, and one page
// whose size is not known, which must come back as such rather than as a page of size zero.
PageInfosAnswer infosAnswer()
{
    PageInfosAnswer answer;
    answer.serial = 44;
    answer.pageInfos = {PdfPageInfo{QSizeF(595.5, 842), 0, true}, PdfPageInfo{QSizeF(), 0, false}};
    return answer;
}

PermissionsAnswer permissionsAnswer()
{
    PermissionsAnswer answer;
    answer.serial = 45;
    answer.permissions = PdfPermissions::of(0xFFFFF0C4u);
    return answer;
}

// The empty text in the middle must keep its place in the list, or the texts after it would pass
// to the wrong pages. The last text is not valid UTF-16, so a passage through UTF-8 would alter
// it.
PlainTextsAnswer plainTextsAnswer()
{
    PlainTextsAnswer answer;
    answer.serial = 46;
    // A lone surrogate and a line-end hyphen travel as they are.
    answer.plainTexts = {QStringLiteral("Olá\n"), QString(), QString(QChar(0xD800)) + QChar(0xFFFE)};
    return answer;
}

// The message of `answer` with its map changed by `change`.
QByteArray changed(const Answer& answer, const std::function<void(QCborMap&)>& change)
{
    // The edit works on the encoded keys, such as "re" or "op", not on the fields of the structs.
    // If the encoder names a key differently, an insert here adds a second entry instead of
    // replacing the first, and a remove does nothing, so the rows must follow any change of key.
    QCborMap map = QCborValue::fromCbor(encodeAnswer(answer)).toMap();
    change(map);
    return map.toCborValue().toCbor();
}

// Encodes and decodes an answer, then insists on the same alternative of the variant. An empty
// result means either that the message was refused or that it came back as another kind; a test
// that expects a refusal must call decodeAnswer itself.
template <typename A>
std::optional<A> roundTrip(const A& answer)
{
    const std::optional<Answer> decoded = decodeAnswer(encodeAnswer(answer));
    if (!decoded || !std::holds_alternative<A>(*decoded))
        return std::nullopt;
    return std::get<A>(*decoded);
}

// The counterpart for requests. The checks for requests that must be refused call decodeRequest
// directly, because an empty result here could also mean a request decoded as the wrong kind.
template <typename R>
std::optional<R> roundTripRequest(const R& request)
{
    const std::optional<Request> decoded = decodeRequest(encodeRequest(request));
    if (!decoded || !std::holds_alternative<R>(*decoded))
        return std::nullopt;
    return std::get<R>(*decoded);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and runs a slot once for each row
// of the slot of the same name ending in _data. The tests share no members, so each can run alone.
class TestPdfHelperProtocol : public QObject {
    Q_OBJECT

private slots:
    void answersDecodeToWhatWasSent();
    void permissionsDecodeToWhatWasSent_data();
    void permissionsDecodeToWhatWasSent();
    void requestsDecodeToWhatWasSent();
    void anAnswerIsToTheRequestOfItsKindAndSerial_data();
    void anAnswerIsToTheRequestOfItsKindAndSerial();
    void malformedMessagesAreRefused_data();
    void malformedMessagesAreRefused();
    void aSharedImageIsMappedOnlyWhenTheBlockHoldsIt();
    void anImageIsReleasedWhenItsLastCopyGoes();
    void aKeptBlockIsSealedAgainstShrinking();
    void aFrameReadWithTheOneBeforeIsHeldUnread();
};

void TestPdfHelperProtocol::answersDecodeToWhatWasSent()
{
    const std::optional<OpenAnswer> open = roundTrip(openAnswer());
    QVERIFY(open);
    QCOMPARE(open->serial, 41u);
    QVERIFY(!open->failure);
    QCOMPARE(open->pageCount, 5000);
    QCOMPARE(open->firstPage.size, QSizeF(612, 792));
    QCOMPARE(open->firstPage.rotation, 90);
    // A refused open carries its reason in place of a page count. Both the kind and the module's
    // own error must survive, since they are separate fields.
    OpenAnswer refused;
    refused.failure = PdfOpenFailure{PdfOpenFailure::Kind::Password, PdfiumError::Password, {}};
    const std::optional<OpenAnswer> failed = roundTrip(refused);
    QVERIFY(failed && failed->failure);
    QCOMPARE(int(failed->failure->kind), int(PdfOpenFailure::Kind::Password));
    QCOMPARE(failed->failure->moduleError, PdfiumError::Password);

    const std::optional<RenderAnswer> render = roundTrip(renderAnswer());
    QVERIFY(render && render->image);
    QCOMPARE(render->image->size, QSize(300, 400));
    QCOMPARE(render->image->bytesPerLine, 1200);
    QCOMPARE(render->block, 3u);
    // Block 0 is a valid value here and means a block made for this image alone, outside the pool.
    // It must stay distinct from an answer that names no block, which the malformed rows expect to
    // be refused.
    RenderAnswer inABlockOfItsOwn = renderAnswer();
    inABlockOfItsOwn.block = 0;
    QCOMPARE(roundTrip(inABlockOfItsOwn)->block, 0u);
    // A render that gave no image is still a well-formed answer: it decodes, with the image left
    // empty, and needs no block.
    const std::optional<RenderAnswer> undrawn = roundTrip(RenderAnswer{});
    QVERIFY(undrawn && !undrawn->image);

    const std::optional<TextAnswer> text = roundTrip(textAnswer());
    QVERIFY(text);
    QCOMPARE(text->text.text, textAnswer().text.text);
    QCOMPARE(text->text.chars.size(), 4);
    // The third character lies outside ASCII, so a text sent in a narrower encoding, or counted in
    // UTF-8 bytes, would shift the characters against their boxes.
    QCOMPARE(text->text.chars[2].character, QChar(u'á'));
    QCOMPARE(text->text.chars[2].box, QRectF(5.5, 2, 3, 4));
    QVERIFY(!text->gaveWay);
    // An answer that gave way has no text yet. The flag alone tells it from the finished answer of
    // a page without text, which would otherwise look the same.
    TextAnswer unfinished;
    unfinished.gaveWay = true;
    const std::optional<TextAnswer> later = roundTrip(unfinished);
    QVERIFY(later && later->gaveWay);

    const std::optional<PageInfosAnswer> infos = roundTrip(infosAnswer());
    QVERIFY(infos);
    QCOMPARE(infos->pageInfos.size(), 2);
    QCOMPARE(infos->pageInfos[0].size, QSizeF(595.5, 842));
    QVERIFY(!infos->pageInfos[1].known);

    const std::optional<PlainTextsAnswer> texts = roundTrip(plainTextsAnswer());
    QVERIFY(texts);
    QCOMPARE(texts->serial, 46u);
    QCOMPARE(texts->plainTexts, plainTextsAnswer().plainTexts);
}

void TestPdfHelperProtocol::permissionsDecodeToWhatWasSent_data()
{
    QTest::addColumn<PdfPermissions>("permissions");
    QTest::newRow("not encrypted") << PdfPermissions::notEncrypted();
    QTest::newRow("a word") << PdfPermissions::of(0xFFFFF0C4u);
    // A word of zero must not be taken for a missing word: it stays a word, with its kind, and
    // does not turn into "unknown" or "not encrypted".
    QTest::newRow("a word of nothing allowed") << PdfPermissions::of(0);
    // A document whose word could not be read says so, rather than "everything allowed".
    QTest::newRow("unknown") << PdfPermissions::unknown();
}

void TestPdfHelperProtocol::permissionsDecodeToWhatWasSent()
{
    QFETCH(PdfPermissions, permissions);
    PermissionsAnswer answer;
    answer.permissions = permissions;
    const std::optional<PermissionsAnswer> decoded = roundTrip(answer);
    QVERIFY(decoded);
    // The kind is compared beside the word, so an answer that keeps the right bits under another
    // kind still fails. The enum is cast to int for the comparison.
    QCOMPARE(int(decoded->permissions.kind), int(permissions.kind));
    QCOMPARE(decoded->permissions.word, permissions.word);
}

void TestPdfHelperProtocol::requestsDecodeToWhatWasSent()
{
    // The clip is the lower half of the page image: it starts at row 800 and is 800 high, which
    // ends it exactly at the image's 1600 rows. Its sides differ from the page's, so swapped
    // fields would show.
    const Render render{7, 3, 4999, QSize(1200, 1600), QRect(0, 800, 1200, 800)};
    const std::optional<Render> decoded = roundTripRequest(render);
    QVERIFY(decoded);
    QCOMPARE(decoded->serial, 7u);
    QCOMPARE(decoded->document, 3u);
    QCOMPARE(decoded->pageIndex, 4999);
    QCOMPARE(decoded->pageImageSize, QSize(1200, 1600));
    QCOMPARE(decoded->clip, QRect(0, 800, 1200, 800));
    QCOMPARE(descriptorCount(Request(render)), 0);

    // An open travels with one descriptor beside its message, while the render above has none. The
    // time in nanoseconds is about 1.7 × 10^18, far past 2^53, so it comes back exact only if it
    // is sent as a 64-bit integer and never as a double.
    const Open open{8, 4, 12345, 1700000000123456789, QStringLiteral("relatório.pdf")};
    QCOMPARE(descriptorCount(Request(open)), 1);
    const std::optional<Open> decodedOpen = roundTripRequest(open);
    QVERIFY(decodedOpen);
    QCOMPARE(decodedOpen->name, open.name);
    QCOMPARE(decodedOpen->fileSize, 12345);
    QCOMPARE(decodedOpen->fileModifiedNs, 1700000000123456789);

    // Not const, because the same request is spoiled below: with its last page set to 2 while the
    // first stays 3, it must no longer decode.
    ReadPlainTexts texts{9, 4, 3, 351, 100};
    const std::optional<ReadPlainTexts> decodedTexts = roundTripRequest(texts);
    QVERIFY(decodedTexts);
    QCOMPARE(decodedTexts->firstPageIndex, 3);
    QCOMPARE(decodedTexts->lastPageIndex, 351);
    QCOMPARE(decodedTexts->budgetMs, 100);
    // A range that ends before it starts is no request.
    texts.lastPageIndex = 2;
    QVERIFY(!decodeRequest(encodeRequest(texts)));

    // Reading pages and reading text travel alike: each comes back as what it was.
    QVERIFY(roundTripRequest(ReadText{10, 4, 17, -1}));
    // A negative budget is a value of its own and must not be refused or brought up to zero on the
    // way.
    QCOMPARE(roundTripRequest(ReadText{10, 4, 17, -1})->budgetMs, -1);
    QVERIFY(roundTripRequest(ReadPageInfos{11, 4, 17, 250}));
    QCOMPARE(roundTripRequest(Close{4})->document, 4u);
    QVERIFY(roundTripRequest(GiveWay{}));
    // The block number is larger than 2^32, which is 4294967296, so a field cut to 32 bits on
    // either side would hand back another block.
    QCOMPARE(roundTripRequest(ReleaseImage{12345678901})->block, 12345678901u);
    // Block 0 is no block of the pool: it is never handed back.
    QVERIFY(!decodeRequest(encodeRequest(ReleaseImage{0})));
    QCOMPARE(descriptorCount(Request(ReleaseImage{1})), 0);
    // These three are sent without any answer to follow. A program that waited for one would wait
    // for nothing, so isAnswered must tell them from requests such as ReadPermissions.
    QVERIFY(!isAnswered(Request(Close{4})));
    QVERIFY(!isAnswered(Request(GiveWay{})));
    QVERIFY(!isAnswered(Request(ReleaseImage{1})));
    QVERIFY(isAnswered(Request(ReadPermissions{12, 4})));
    // A request not made is never sent as one.
    QVERIFY(!decodeRequest(encodeRequest(Request())));
}

void TestPdfHelperProtocol::anAnswerIsToTheRequestOfItsKindAndSerial_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("answers");
    const Render render{42, 1, 0, QSize(10, 10), QRect()};
    QTest::newRow("a render's image") << Request(render) << Answer(renderAnswer()) << true;
    QTest::newRow("another serial") << Request(Render{43, 1, 0, QSize(10, 10), QRect()}) << Answer(renderAnswer())
                                    << false;
    // The serial is 42 on both sides, so only the kind tells them apart. The row for page sizes
    // does the same with serial 44.
    QTest::newRow("another kind with the serial") << Request(ReadText{42, 1, 0, 0}) << Answer(renderAnswer()) << false;
    QTest::newRow("an open's answer") << Request(Open{41, 1, 0, 0, QString()}) << Answer(openAnswer()) << true;
    QTest::newRow("page sizes for an open") << Request(Open{44, 1, 0, 0, QString()}) << Answer(infosAnswer()) << false;
    QTest::newRow("to a request never answered") << Request(Close{1}) << Answer(renderAnswer()) << false;
    // The number 3 is also the block named in the render's answer. A match of block numbers does
    // not make that answer one to this request.
    QTest::newRow("to an image handed back") << Request(ReleaseImage{3}) << Answer(renderAnswer()) << false;
    QTest::newRow("no answer") << Request(render) << Answer() << false;
}

void TestPdfHelperProtocol::anAnswerIsToTheRequestOfItsKindAndSerial()
{
    QFETCH(Request, request);
    QFETCH(Answer, answer);
    QFETCH(bool, answers);
    // The second check dereferences the decoded answer without testing it, so a row may expect
    // true only with an answer that decodes. Rows that expect false stop at this comparison.
    QCOMPARE(isAnswerTo(answer, request), answers);
    // What travels keeps its kind.
    if (answers)
        QVERIFY(isAnswerTo(*decodeAnswer(encodeAnswer(answer)), request));
}

// Each row is a message with one thing wrong and the rest left valid, as far as the fault allows.
// The test sees only that the message was refused, not why, so a row with a second fault could
// pass without its own rule being checked.
void TestPdfHelperProtocol::malformedMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a map") << QCborValue(QCborArray{1, 2}).toCbor();
    QTest::newRow("cut short") << encodeAnswer(openAnswer()).chopped(3);
    // The map itself is whole here. The decoder must also see that the message ends where the map
    // does.
    QTest::newRow("bytes after the map") << encodeAnswer(openAnswer()) + '\0';
    QTest::newRow("another version") << changed(openAnswer(),
                                                [](QCborMap& m) { m.insert(QStringLiteral("v"), kVersion + 1); });
    QTest::newRow("no serial") << changed(openAnswer(), [](QCborMap& m) { m.remove(QStringLiteral("re")); });
    QTest::newRow("no kind") << changed(openAnswer(), [](QCborMap& m) { m.remove(QStringLiteral("op")); });
    QTest::newRow("a kind that is none") << changed(openAnswer(),
                                                    [](QCborMap& m) { m.insert(QStringLiteral("op"), 0); });
    QTest::newRow("a kind beyond the last")
        << changed(openAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("op"), 99); });
    // This number does belong to a kind, unlike 0 and 99 above, but to a request that gets no
    // answer. A check of the range alone would let it through.
    QTest::newRow("the kind of a request never answered")
        << changed(openAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("op"), 2); });
    QTest::newRow("negative page count") << changed(openAnswer(),
                                                    [](QCborMap& m) { m.insert(QStringLiteral("pages"), -1); });
    // The limit is widened to 64 bits before one is added, so the sum cannot overflow a narrower
    // type and turn into a negative count, which is another row's case.
    QTest::newRow("page count beyond any document")
        << changed(openAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("pages"), qint64(kMaximumPageCount) + 1); });
    // The entries stand for width, height, rotation and whether the size is known. Only the width
    // is at fault; CBOR can carry an infinity, so the decoder has to refuse it itself.
    QTest::newRow("page size not finite") << changed(openAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("first"), QCborArray{qInf(), 792.0, 0, true});
    });
    QTest::newRow("odd rotation") << changed(infosAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("infos"), QCborArray{QCborArray{612.0, 792.0, 45, true}});
    });
    // Two entries change together: the answer has to say that it failed as well as give the
    // failure, here with a kind that no value of the enum has.
    QTest::newRow("failure of no kind") << changed(openAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("ok"), false);
        m.insert(QStringLiteral("fail"), QCborArray{999, 0});
    });
    QTest::newRow("image rows shorter than its width") << changed(renderAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("image"), QCborArray{300, 400, 1199});
    });
    // The row length grows with the width, at 4 bytes a pixel, so the rows are long enough and
    // only the width passes the limit. The product is computed in 64 bits.
    QTest::newRow("image wider than any page image") << changed(renderAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("image"), QCborArray{kMaximumImageSide + 1, 1, qint64(kMaximumImageSide + 1) * 4});
    });
    QTest::newRow("empty image") << changed(renderAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("image"), QCborArray{0, 400, 0});
    });
    QTest::newRow("an image in no block")
        << changed(renderAnswer(), [](QCborMap& m) { m.remove(QStringLiteral("block")); });
    QTest::newRow("an image in a block of negative number")
        << changed(renderAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("block"), -1); });
    QTest::newRow("an image in a block named by text")
        << changed(renderAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("block"), QStringLiteral("1")); });
    // A box is four doubles of 8 bytes, 32 bytes in all. Cutting that many off the end leaves
    // three whole boxes for four characters, so the length is still a multiple of a box and only
    // the count is wrong.
    QTest::newRow("fewer boxes than characters") << changed(textAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("boxes"), m.value(QStringLiteral("boxes")).toByteArray().chopped(32));
    });
    // The text travels as bytes, two for each UTF-16 unit. Four characters make 8 bytes, and the
    // one added makes 9, which leaves half a unit at the end.
    QTest::newRow("half a character") << changed(textAnswer(), [](QCborMap& m) {
        m.insert(QStringLiteral("text"), m.value(QStringLiteral("text")).toByteArray() + 'x');
    });
    QTest::newRow("gave way, not said with yes or no")
        << changed(textAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("later"), 1); });
    // The doubles of a box are x, y, width and height, in little-endian order. An offset of two
    // doubles, or 16 bytes, reaches the width of the first box and turns its 3 into -1; the length
    // of the data stays right.
    QTest::newRow("a box of negative width") << changed(textAnswer(), [](QCborMap& m) {
        QByteArray boxes = m.value(QStringLiteral("boxes")).toByteArray();
        qToLittleEndian(-1.0, boxes.data() + 2 * sizeof(double));
        m.insert(QStringLiteral("boxes"), boxes);
    });
    // The value is 4294967296, one more than the largest 32-bit word. Cut to 32 bits it would read
    // as zero, a word that allows nothing, instead of being refused.
    QTest::newRow("permission word beyond 32 bits")
        << changed(permissionsAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("perm"), qint64(1) << 32); });
    // Without the word's place at all, the answer says nothing, which is not "unknown".
    QTest::newRow("no permission word at all")
        << changed(permissionsAnswer(), [](QCborMap& m) { m.remove(QStringLiteral("perm")); });
    QTest::newRow("permission word as text")
        << changed(permissionsAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("perm"), QStringLiteral("all")); });
    QTest::newRow("texts not a list") << changed(
        plainTextsAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("texts"), QByteArray("ab")); });
    QTest::newRow("a page's text as a text string") << changed(
        plainTextsAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("texts"), QCborArray{QStringLiteral("page")}); });
    // Three bytes are one and a half UTF-16 units. The row above has the wrong CBOR type for a
    // text; this one has the right type and the wrong length.
    QTest::newRow("half a character in a page's text") << changed(
        plainTextsAnswer(), [](QCborMap& m) { m.insert(QStringLiteral("texts"), QCborArray{QByteArray("abc")}); });
}

// A helper that sends one of these is treated as broken; a request the program would never send
// is refused by the helper alike.
void TestPdfHelperProtocol::malformedMessagesAreRefused()
{
    QFETCH(QByteArray, message);
    QVERIFY(!decodeAnswer(message));
}

void TestPdfHelperProtocol::aSharedImageIsMappedOnlyWhenTheBlockHoldsIt()
{
    std::optional<PdfSharedImageBlock> block = makeSharedImageBlock(QSize(64, 48));
    QVERIFY(block);
    block->image.fill(qRgb(10, 200, 30));
    // The last pixel of the last row gets a colour of its own, so reading it back below shows that
    // the mapping reaches the end of the image with the right row length.
    block->image.setPixel(63, 47, qRgb(250, 0, 0));
    // Sealing comes after the drawing and before the mapping: mapSharedImage refuses a block whose
    // size could still change, as the last part of this test shows.
    sealSharedImageBlock(*block);

    const QImage shown = mapSharedImage(block->block, block->layout);
    QCOMPARE(shown.size(), QSize(64, 48));
    QCOMPARE(shown.pixel(0, 0), qRgb(10, 200, 30));
    QCOMPARE(shown.pixel(63, 47), qRgb(250, 0, 0));

    // An answer that claims more rows, or longer ones, than the block holds is not mapped.
    ImageLayout taller = block->layout;
    taller.size.setHeight(49);
    QVERIFY(mapSharedImage(block->block, taller).isNull());
    // Four bytes more in each of 48 rows ask for 192 bytes that the block was not made for. The
    // height is right this time, so the row length has to enter the check as well.
    ImageLayout wider = block->layout;
    wider.bytesPerLine += 4;
    QVERIFY(mapSharedImage(block->block, wider).isNull());

#ifdef __linux__
    // A block its maker could still shrink under the program's mapping is refused.
    const int unsealed = ::memfd_create("page-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    QVERIFY(unsealed >= 0);
    const UniqueFd descriptor(unsealed);
    // The block gets the full size its layout asks for, so the missing seal is what remains to
    // refuse it. It was created to allow seals, but none was set.
    QCOMPARE(::ftruncate(unsealed, off_t(block->layout.byteCount())), 0);
    QVERIFY(mapSharedImage(descriptor, block->layout).isNull());
#endif
}

// The program hands a block back when the last copy of its image goes, not before: another copy
// may still be shown.
void TestPdfHelperProtocol::anImageIsReleasedWhenItsLastCopyGoes()
{
    std::optional<PdfSharedImageBlock> block = makeSharedImageBlock(QSize(32, 32));
    QVERIFY(block);
    block->image.fill(qRgb(1, 2, 3));
    sealSharedImageBlock(*block);
    int releases = 0;
    // The callback captures a local counter by reference, so every image made with it must go
    // before the test returns.
    QImage shown = mapSharedImage(block->block, block->layout, [&releases] { ++releases; });
    QVERIFY(!shown.isNull());
    // QImage shares its pixels between copies, so this adds a holder of the same mapping rather
    // than a second one. Clearing the first image then leaves the pixels readable through the
    // copy, and the callback waits for that one.
    QImage copy = shown;
    shown = QImage();
    QCOMPARE(releases, 0);
    QCOMPARE(copy.pixel(31, 31), qRgb(1, 2, 3));
    copy = QImage();
    QCOMPARE(releases, 1);
    // A block refused is never released: there is no image of it.
    ImageLayout taller = block->layout;
    taller.size.setHeight(33);
    QVERIFY(mapSharedImage(block->block, taller, [&releases] { ++releases; }).isNull());
    QCOMPARE(releases, 1);
}

// The helper's kept blocks are drawn into again and again, yet the program can map them: their
// size is final from the start.
void TestPdfHelperProtocol::aKeptBlockIsSealedAgainstShrinking()
{
    // The block holds 64 × 64 pixels of 4 bytes, 16384 bytes. One row more, as tried below, would
    // need 16640.
    std::optional<PdfSharedMemory> memory = PdfSharedMemory::make(64 * 64 * 4);
    QVERIFY(memory);
    ImageLayout layout;
    // The layout is filled in by this call and describes the image as it lies in the block; the
    // mapping below depends on it.
    QImage drawn = memory->imageOver(QSize(64, 64), layout);
    QVERIFY(!drawn.isNull());
    drawn.fill(qRgb(9, 8, 7));
    // A second descriptor for the same memory, as another process would get it. Nothing is sealed
    // in this test between the drawing and the mapping, so the seal must have been there since the
    // block was made.
    const UniqueFd handed = memory->duplicateDescriptor();
    QVERIFY(handed.isValid());
    const QImage shown = mapSharedImage(handed, layout);
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.pixel(63, 63), qRgb(9, 8, 7));
    // No image larger than the block is laid over it.
    QVERIFY(memory->imageOver(QSize(64, 65), layout).isNull());
#ifdef __linux__
    // Seals belong to the memory and not to one descriptor, so shrinking must fail through the
    // duplicate too.
    QVERIFY(::ftruncate(handed.get(), 0) != 0);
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
    // Both frames are sent before the helper reads at all. A stream socket keeps no borders
    // between them, so one read can take in both.
    QVERIFY(program.send(QByteArray("batch")));
    QVERIFY(program.send(QByteArray("give way")));
    // The bytes still lie in the socket at this point. The channel reports only what it has
    // already read and not yet given out, so a caller who wants to know whether a request waits
    // needs both this and a poll.
    QVERIFY(!helper.holdsUnreadBytes());

    const std::optional<PdfHelperFrame> first = helper.receive();
    QVERIFY(first);
    QCOMPARE(first->message, QByteArray("batch"));
    pollfd socket{helper.descriptor(), POLLIN, 0};
    // With a timeout of zero, poll returns at once, and 0 means that nothing is left to read. The
    // second frame has left the socket along with the first, so the next receive has to serve it
    // from the channel's own bytes.
    QCOMPARE(::poll(&socket, 1, 0), 0);
    QVERIFY(helper.holdsUnreadBytes());

    const std::optional<PdfHelperFrame> second = helper.receive();
    QVERIFY(second);
    QCOMPARE(second->message, QByteArray("give way"));
    QVERIFY(!helper.holdsUnreadBytes());
}

// A core application is enough: QImage works in plain memory and needs no window system.
QTEST_GUILESS_MAIN(TestPdfHelperProtocol)
#include "tst_pdf_helper_protocol.moc"
