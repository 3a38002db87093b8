// Which pages' text the view reads: the pages in view whose preview has come, never a page out
// of view or one still waiting for its preview.

#include "document_view/text_read_rule.h"

#include <QTest>

namespace {

// Ten A4 pages in one column: page i spans y from 8 + 850 i to 850 (i + 1).
DocumentLayout tenPages()
{
    return DocumentLayout(QList<PageSizeEntry>(10, PageSizeEntry{QSizeF(595, 842), true}));
}

}  // namespace

class TestTextReadRule : public QObject {
    Q_OBJECT

private slots:
    void pagesToReadTextOf_data();
    void pagesToReadTextOf();
};

void TestTextReadRule::pagesToReadTextOf_data()
{
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QList<int>>("withPreview");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("settled");
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("the top, every preview there") << QRectF(0, 0, 611, 1000) << all << QList<int>({0, 1}) << true;
    QTest::newRow("the middle, every preview there") << QRectF(0, 3000, 611, 1000) << all << QList<int>({3, 4}) << true;
    QTest::newRow("no preview yet") << QRectF(0, 3000, 611, 1000) << QList<int>() << QList<int>() << true;
    QTest::newRow("one of two in view has its preview")
        << QRectF(0, 3000, 611, 1000) << QList<int>({4}) << QList<int>({4}) << true;
    QTest::newRow("previews around the view only")
        << QRectF(0, 3000, 611, 1000) << QList<int>({1, 2, 5, 6}) << QList<int>() << true;
    // The gap between pages 2 and 3 is in view, neither page is.
    QTest::newRow("only the gap between two pages") << QRectF(0, 2551, 611, 6) << all << QList<int>() << true;
    QTest::newRow("zoomed into a corner of one page") << QRectF(400, 5200, 100, 80) << all << QList<int>({6}) << true;
    QTest::newRow("moving through the middle") << QRectF(0, 3000, 611, 1000) << all << QList<int>() << false;
    QTest::newRow("beside the column") << QRectF(700, 3000, 200, 1000) << all << QList<int>() << true;
}

void TestTextReadRule::pagesToReadTextOf()
{
    QFETCH(QRectF, visible);
    QFETCH(QList<int>, withPreview);
    QFETCH(QList<int>, expected);
    QFETCH(bool, settled);
    PageImageCache images;
    for (int pageIndex = 0; pageIndex < 10; ++pageIndex) {
        PageImages& entry = images.entryFor(pageIndex);
        if (withPreview.contains(pageIndex)) {
            entry.preview = QImage(6, 8, QImage::Format_RGB32);
            entry.preview.fill(Qt::white);
        }
    }
    QCOMPARE(::pagesToReadTextOf(tenPages(), visible, images, settled), expected);
}

QTEST_APPLESS_MAIN(TestTextReadRule)
#include "tst_text_read_rule.moc"
