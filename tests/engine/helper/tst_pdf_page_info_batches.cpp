// The helper reads the sizes and rotations of every page in batches, as the program asks for
// them after opening a document: what it holds meanwhile must not grow with the pages already
// read, and what it answers must stay right when renders and text reads come between batches.

#include "engine/helper/pdf_file_bytes.h"
#include "engine/helper/pdf_helper_service.h"
#include "engine/protocol/pdf_helper_protocol.h"
#include "support/helper_service_requests.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace pdf_helper_protocol;

namespace {

constexpr quint64 kDocument = 3;

// Bytes the C library's heap has handed out and not had back; −1 where it does not tell.
qint64 heapInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#else
    return -1;
#endif
}

// The process's resident anonymous memory (its heap among it), in bytes; −1 where the system
// does not tell.
qint64 residentAnonymous()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Anonymous:"))
            return line.mid(10).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// A page as the program is to be told of it, and as the file writes it.
struct Page {
    QSizeF box;  // the media box
    int rotation = 0;
    bool inheritsBox = false;  // the box and rotation come from the page's parent node
    QSizeF shown() const { return rotation % 180 ? box.transposed() : box; }
};

// A file of `pages`, each with its text "Page N" (1-based). In a tree of two levels the pages
// are the kids of two inner nodes, the second of which gives its pages a box and a rotation they
// inherit; otherwise they are all kids of the root, as many writers list them.
QByteArray pageTreeFile(const QList<Page>& pages, Page inherited, bool twoLevels)
{
    // 1 catalog, 2 root, 3 first node, 4 second node, 5 font, then a page and its content each.
    const int firstOfSecondNode = twoLevels ? int(pages.size()) / 2 : int(pages.size());
    QByteArray firstKids;
    QByteArray secondKids;
    QList<QByteArray> objects(5);
    for (int i = 0; i < pages.size(); ++i) {
        const int pageObject = 6 + 2 * i;
        const bool second = i >= firstOfSecondNode;
        (second ? secondKids : firstKids) += QByteArray::number(pageObject) + " 0 R ";
        QByteArray entries = "/Type /Page /Parent " + QByteArray(!twoLevels ? "2" : second ? "4" : "3") + " 0 R";
        if (!pages[i].inheritsBox)
            entries += " /MediaBox [0 0 " + QByteArray::number(pages[i].box.width()) + ' '
                       + QByteArray::number(pages[i].box.height()) + "] /Rotate "
                       + QByteArray::number(pages[i].rotation);
        objects << "<< " + entries + " /Resources << /Font << /F1 5 0 R >> >> /Contents "
                       + QByteArray::number(pageObject + 1) + " 0 R >>";
        objects << pdf_file_bytes::stream("BT /F1 10 Tf 20 20 Td (Page " + QByteArray::number(i + 1) + ") Tj ET");
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + (twoLevels ? QByteArray("3 0 R 4 0 R") : firstKids) + "] /Count "
                 + QByteArray::number(pages.size()) + " >>";
    objects[2] = "<< /Type /Pages /Parent 2 0 R /Kids [" + firstKids + "] /Count "
                 + QByteArray::number(firstOfSecondNode) + " >>";
    objects[3] = "<< /Type /Pages /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(inherited.box.width()) + ' '
                 + QByteArray::number(inherited.box.height()) + "] /Rotate " + QByteArray::number(inherited.rotation)
                 + " /Kids [" + secondKids + "] /Count " + QByteArray::number(pages.size() - firstOfSecondNode) + " >>";
    objects[4] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    return pdf_file_bytes::file(objects);
}

// Sizes and rotations that change from page to page; in a tree of two levels, every seventh page
// of the second node takes its parent's.
QList<Page> variedPages(int count, Page inherited, bool twoLevels)
{
    QList<Page> pages;
    for (int i = 0; i < count; ++i) {
        Page page{QSizeF(300 + i % 11 * 10, 400 + i % 13 * 10), i % 4 * 90};
        if (twoLevels && i >= count / 2 && i % 7 == 0)
            page = Page{inherited.box, inherited.rotation, true};
        pages << page;
    }
    return pages;
}

}  // namespace

class TestPdfPageInfoBatches : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readingTheSizesOfManyPagesHoldsTheMemoryOfAFew();
    void sizesStayRightWithRendersAndTextsBetweenBatches_data();
    void sizesStayRightWithRendersAndTextsBetweenBatches();

private:
    void open(const QList<Page>& pages, Page inherited, bool twoLevels);
    // One batch from `firstPageIndex`, ended by the program's waiting after `_pagesPerBatch` pages.
    QList<PdfPageInfo> batchFrom(int firstPageIndex);

    QTemporaryDir _folder;
    std::unique_ptr<PdfHelperService> _service;
    int _pagesPerBatch = 0;
    int _pagesInBatch = 0;
    std::unique_ptr<HelperServiceRequests> _requests;
};

void TestPdfPageInfoBatches::init()
{
    QVERIFY(_folder.isValid());
    _pagesInBatch = 0;
    // The service asks after every page whether something waits: here, once a batch is full.
    _service = std::make_unique<PdfHelperService>([this] { return ++_pagesInBatch >= _pagesPerBatch; });
}

void TestPdfPageInfoBatches::open(const QList<Page>& pages, Page inherited, bool twoLevels)
{
    const QString path = _folder.filePath(QStringLiteral("pages-%1.pdf").arg(pages.size()));
    QFile out(path);
    const QByteArray bytes = pageTreeFile(pages, inherited, twoLevels);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
    out.close();
    _requests = std::make_unique<HelperServiceRequests>(*_service, kDocument);
    const std::optional<OpenAnswer> opened = _requests->open(path);
    QVERIFY(opened && !opened->failure);
    QCOMPARE(opened->pageCount, int(pages.size()));
}

QList<PdfPageInfo> TestPdfPageInfoBatches::batchFrom(int firstPageIndex)
{
    _pagesInBatch = 0;
    const std::optional<PageInfosAnswer> answer = _requests->ask(ReadPageInfos{0, 0, firstPageIndex, 60000});
    return answer ? answer->pageInfos : QList<PdfPageInfo>();
}

// The memory the helper holds at the end of each batch, against what it held once the document
// was open: a few thousand pages' worth at most, however many pages were read before, and no
// more than it held before reading once every size is read. The engine and the structure
// parser each keep kilobytes for every page they read while they are open: kept until the last
// page, they hold well over a hundred megabytes for these pages. The pages are listed by the
// root of the page tree: in a deeper tree, a module document loaded again for the later pages
// keeps about a kilobyte for each page it passes on its way to the first page asked for.
void TestPdfPageInfoBatches::readingTheSizesOfManyPagesHoldsTheMemoryOfAFew()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer keeps freed memory aside: what is in use says nothing of the program");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    QSKIP("the address sanitizer keeps freed memory aside: what is in use says nothing of the program");
#endif
#endif
    if (heapInUse() < 0 || residentAnonymous() < 0)
        QSKIP("the C library or the system does not tell the memory in use");
    constexpr int kPages = 20000;
    // The memory of 3 000 of these pages read with both parsers open (about 7 KiB each), on top
    // of a load of the file by each of them (the cross-reference tables of 40 000 objects).
    constexpr qint64 kAllowedWhileReading = 40 * 1024 * 1024;
    constexpr qint64 kAllowedOnceRead = 4 * 1024 * 1024;
    const QList<Page> pages = variedPages(kPages, Page(), false);
    open(pages, Page(), false);
    // A first page's text: the structure parser is loaded before the memory is read.
    QVERIFY(_requests->ask(ReadText{0, 0, 0, -1}));
    const qint64 heapBefore = heapInUse();
    const qint64 residentBefore = residentAnonymous();

    _pagesPerBatch = 500;
    qint64 mostHeap = 0;
    qint64 mostResident = 0;
    int read = 0;
    while (read < kPages) {
        const QList<PdfPageInfo> infos = batchFrom(read);
        QVERIFY2(!infos.isEmpty(), qPrintable(QStringLiteral("no sizes from page %1").arg(read)));
        for (int i = 0; i < infos.size(); ++i)
            QCOMPARE(infos[i].size, pages[read + i].shown());
        read += int(infos.size());
        if (read < kPages) {
            mostHeap = qMax(mostHeap, heapInUse() - heapBefore);
            mostResident = qMax(mostResident, residentAnonymous() - residentBefore);
        }
    }
    QCOMPARE(read, kPages);
    QVERIFY2(mostHeap <= kAllowedWhileReading, qPrintable(QStringLiteral("%1 MiB in use").arg(mostHeap >> 20)));
    QVERIFY2(mostResident <= kAllowedWhileReading,
             qPrintable(QStringLiteral("%1 MiB resident").arg(mostResident >> 20)));
    QVERIFY2(heapInUse() - heapBefore <= kAllowedOnceRead,
             qPrintable(QStringLiteral("%1 MiB in use once read").arg((heapInUse() - heapBefore) >> 20)));
    QVERIFY2(residentAnonymous() - residentBefore <= kAllowedOnceRead,
             qPrintable(QStringLiteral("%1 MiB resident once read").arg((residentAnonymous() - residentBefore) >> 20)));
}

void TestPdfPageInfoBatches::sizesStayRightWithRendersAndTextsBetweenBatches_data()
{
    QTest::addColumn<bool>("twoLevels");
    QTest::addColumn<int>("pagesPerBatch");
    QTest::addColumn<int>("lookAhead");  // how far past the batches the texts are read

    QTest::newRow("short batches, texts just ahead") << true << 300 << 1;
    QTest::newRow("short batches, texts far ahead") << true << 300 << 2500;
    QTest::newRow("long batches, texts far ahead") << true << 3000 << 4000;
    QTest::newRow("one level, long batches") << false << 3000 << 2500;
}

// Nine thousand pages: the sizes are read by more than one module document in turn. Between
// batches the program draws pages and reads their texts, ahead of the batches, behind them and
// at the end, which walks the page tree for their frames out of the batches' order.
void TestPdfPageInfoBatches::sizesStayRightWithRendersAndTextsBetweenBatches()
{
    QFETCH(bool, twoLevels);
    QFETCH(int, pagesPerBatch);
    QFETCH(int, lookAhead);
    constexpr int kPages = 9000;
    const Page inherited{QSizeF(500, 700), 270, true};
    const QList<Page> pages = variedPages(kPages, inherited, twoLevels);
    open(pages, inherited, twoLevels);
    _pagesPerBatch = pagesPerBatch;
    int read = 0;
    int batches = 0;
    while (read < kPages) {
        const QList<PdfPageInfo> infos = batchFrom(read);
        QVERIFY2(!infos.isEmpty(), qPrintable(QStringLiteral("no sizes from page %1").arg(read)));
        for (int i = 0; i < infos.size(); ++i) {
            const int index = read + i;
            QVERIFY2(infos[i].known, qPrintable(QStringLiteral("page %1").arg(index + 1)));
            QCOMPARE(infos[i].size, pages[index].shown());
            QCOMPARE(infos[i].rotation, pages[index].rotation);
        }
        read += int(infos.size());
        ++batches;
        for (const int page : {qMin(read + lookAhead, kPages - 1), read / 2, kPages - 1}) {
            _pagesInBatch = 0;
            const std::optional<TextAnswer> text = _requests->ask(ReadText{0, 0, page, -1});
            QVERIFY(text);
            QCOMPARE(text->text.text.trimmed(), QStringLiteral("Page %1").arg(page + 1));
            const QSize imageSize = pages[page].shown().toSize() / 4;
            const std::optional<RenderAnswer> render = _requests->ask(Render{0, 0, page, imageSize, QRect()});
            QVERIFY(render && render->image);
            QCOMPARE(render->image->size, imageSize);
        }
    }
    QCOMPARE(read, kPages);
    QVERIFY(batches > 1);
}

QTEST_MAIN(TestPdfPageInfoBatches)
#include "tst_pdf_page_info_batches.moc"
