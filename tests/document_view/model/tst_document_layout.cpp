#include "document_view/model/document_layout.h"
#include "document_view/model/model_test_support.h"

#include <QTest>
#include <cmath>

class TestDocumentLayout : public QObject {
    Q_OBJECT

private slots:
    void placesPagesInACentredColumn_data();
    void placesPagesInACentredColumn();
    void pageRectOutsideTheDocumentIsEmpty();
};

using PageList = QList<PageSizeEntry>;
using RectList = QList<QRectF>;

void TestDocumentLayout::placesPagesInACentredColumn_data()
{
    QTest::addColumn<PageList>("pages");
    QTest::addColumn<QSizeF>("documentSize");
    QTest::addColumn<RectList>("rects");

    const double nan = std::nan("");

    QTest::newRow("no pages") << PageList{} << QSizeF(16, 8) << RectList{};
    QTest::newRow("one landscape page") << PageList{{kLandscapeA4, true}} << QSizeF(858, 611)
                                        << RectList{QRectF(8, 8, 842, 595)};
    PageList ten;
    RectList tenRects;
    for (int i = 0; i < 10; ++i) {
        ten.append({kPortraitA4, true});
        tenRects.append(QRectF(8, 8 + 850 * i, 595, 842));
    }
    QTest::newRow("ten portrait pages") << ten << QSizeF(611, 8508) << tenRects;
    QTest::newRow("narrower page is centred in the widest page's column")
        << PageList{{kPortraitA4, true}, {kLandscapeA4, true}} << QSizeF(858, 1461)
        << RectList{QRectF(131.5, 8, 595, 842), QRectF(8, 858, 842, 595)};
    QTest::newRow("unknown sizes take the first page's, even when a guess is given")
        << PageList{{kPortraitA4, true}, {QSizeF(300, 300), false}, {QSizeF(2000, 500), false}} << QSizeF(611, 2558)
        << RectList{QRectF(8, 8, 595, 842), QRectF(8, 858, 595, 842), QRectF(8, 1708, 595, 842)};
    QTest::newRow("unusable sizes count as empty pages")
        << PageList{{QSizeF(-10, 50), true}, {QSizeF(nan, 20), true}, {QSizeF(100, 100), true}} << QSizeF(116, 202)
        << RectList{QRectF(58, 8, 0, 50), QRectF(58, 66, 0, 20), QRectF(8, 94, 100, 100)};
}

void TestDocumentLayout::placesPagesInACentredColumn()
{
    QFETCH(PageList, pages);
    QFETCH(QSizeF, documentSize);
    QFETCH(RectList, rects);

    const DocumentLayout layout(pages);
    QCOMPARE(layout.documentSize(), documentSize);
    QCOMPARE(layout.pageCount(), rects.size());
    for (int i = 0; i < rects.size(); ++i)
        QCOMPARE(layout.pageRect(i), rects[i]);
}

void TestDocumentLayout::pageRectOutsideTheDocumentIsEmpty()
{
    const DocumentLayout layout = tenPortraitPages();
    QVERIFY(layout.pageRect(-1).isNull());
    QVERIFY(layout.pageRect(10).isNull());
    QVERIFY(!DocumentLayout().isValidPageIndex(0));
    QCOMPARE(DocumentLayout().documentSize(), QSizeF(16, 8));
}

QTEST_APPLESS_MAIN(TestDocumentLayout)
#include "tst_document_layout.moc"
