/*
 * Checks which page images are kept in memory and how finely they are drawn. imagesToRelease picks
 * the held images to drop until the total is within a limit, and pagesAllowedAPreview decides
 * beforehand which pages may have a preview at all. The remaining tests cover the figures around
 * these two: the distance between pages, the cache area, the scale of a preview, the need for a
 * sharper image and the bytes an image takes. The first returns positions in the list it was
 * given, in order of release, while the second returns a set of page numbers.
 */
#include "document_view/model/image_budget.h"
#include "document_view/model/model_test_support.h"
#include "document_view/model/page_image_policy.h"

#include <QTest>

class TestPageImageBudget : public QObject {
    Q_OBJECT

private slots:
    void releasesFarPagesOutsideTheCacheAreaFirst_data();
    void releasesFarPagesOutsideTheCacheAreaFirst();
    void releasesDownToTheLimitGiven_data();
    void releasesDownToTheLimitGiven();
    void pagesAllowedAPreview_data();
    void pagesAllowedAPreview();
    void distancesRunBetweenPageCentres();
    void cacheAreaIsThreeTimesTheVisibleArea();
    void previewScale_data();
    void previewScale();
    void sharpImageOnlyWhenThePreviewIsCoarse_data();
    void sharpImageOnlyWhenThePreviewIsCoarse();
    void imageBytesCountFourPerPixel();
};

using ImageList = QList<HeldPageImage>;
using IndexList = QList<int>;

namespace {
constexpr qint64 kMiB = 1024 * 1024;

// Sets the four leading fields and leaves the others at their defaults. The helpers below each
// change one flag on a copy, so they can be nested, as in inView(partial(image(...))).
HeldPageImage image(int page, qint64 mebibytes, bool inCacheArea, double distance)
{
    return {page, mebibytes * kMiB, inCacheArea, distance};
}

HeldPageImage inView(HeldPageImage image)
{
    image.inView = true;
    return image;
}

HeldPageImage partial(HeldPageImage image)
{
    image.isPreview = false;
    return image;
}

HeldPageImage notKept(HeldPageImage image)
{
    image.previewAllowed = false;
    return image;
}

PreviewCandidate candidate(int page, qint64 mebibytes, bool inView, double distance)
{
    return {page, mebibytes * kMiB, inView, distance};
}
}  // namespace

// The limit here is 100 MiB. Images outside the cache area go before those inside it, and the
// farthest go first within a group. Releasing stops as soon as the rest fits: four images of 30
// make 120, and dropping one leaves 90.
void TestPageImageBudget::releasesFarPagesOutsideTheCacheAreaFirst_data()
{
    QTest::addColumn<ImageList>("images");
    QTest::addColumn<IndexList>("released");

    QTest::newRow("within the limit: nothing")
        << ImageList{image(0, 60, false, 900), image(1, 40, false, 100)} << IndexList{};
    QTest::newRow("exactly at the limit: nothing")
        << ImageList{image(0, 50, false, 900), image(1, 50, false, 100)} << IndexList{};
    QTest::newRow("one byte over the limit: the farthest page goes")
        << ImageList{image(0, 50, false, 900), {1, 50 * kMiB + 1, false, 100}} << IndexList{0};
    QTest::newRow("over: the farthest page goes first, and only as many as needed")
        << ImageList{image(0, 30, false, 100), image(1, 30, false, 2000), image(2, 30, false, 600),
                     image(3, 30, true, 0)}
        << IndexList{1};
    QTest::newRow("over by more: farthest, then the next farthest")
        << ImageList{image(0, 40, false, 100), image(1, 30, false, 2000), image(2, 30, false, 600),
                     image(3, 40, true, 0)}
        << IndexList{1, 2};
    // The total is 160. The image outside the cache area goes first although it is the nearest,
    // which leaves 140. Then the pages at 9000 and 5000 go, leaving 110 and 60.
    QTest::newRow("over with the cache area alone: its pages out of view go too, farthest first")
        << ImageList{image(0, 50, true, 5000), image(1, 20, false, 10), image(2, 30, true, 9000),
                     image(3, 60, true, 100)}
        << IndexList{1, 2, 0};
    // The total falls only from 165 to 155 and stays over the limit, because nothing else is out
    // of view.
    QTest::newRow("images of pages in view stay even over the limit")
        << ImageList{inView(image(0, 90, true, 0)), inView(partial(image(0, 5, true, 0))),
                     inView(image(1, 60, true, 850)), image(2, 10, true, 1700)}
        << IndexList{3};
    // The part goes although its page is much nearer than the preview at 2000, and 120 − 30 = 90
    // is enough.
    QTest::newRow("in the cache area, parts out of view go before previews")
        << ImageList{image(0, 60, true, 100), partial(image(1, 30, true, 50)), image(2, 30, true, 2000)}
        << IndexList{1};
    // Here being in view is no protection: dropping the 54 leaves 94, and the preview at 5000
    // stays.
    QTest::newRow("a preview the plan no longer keeps goes before other previews, even in view")
        << ImageList{image(0, 40, true, 5000), inView(notKept(image(1, 54, true, 900))), inView(image(2, 54, true, 0))}
        << IndexList{1};
    // The order in the list settles a tie, not the page number: page 4 goes before page 2.
    QTest::newRow("equally far pages go in the order held")
        << ImageList{image(4, 60, false, 850), image(2, 60, false, 850), image(7, 60, false, 850)} << IndexList{0, 1};
    // The expected values are positions, not pages: 0 and 2 are the two images of page 8. Their
    // release takes 140 down to 110 and then to 70.
    QTest::newRow("both images of the far page go before the near one's")
        << ImageList{image(8, 30, false, 6800), image(1, 70, false, 850), image(8, 40, false, 6800)} << IndexList{0, 2};
}

void TestPageImageBudget::releasesFarPagesOutsideTheCacheAreaFirst()
{
    QFETCH(ImageList, images);
    QFETCH(IndexList, released);
    QCOMPARE(imagesToRelease(images), released);
}

// The limit given is the one kept, whatever the view's own.
void TestPageImageBudget::releasesDownToTheLimitGiven_data()
{
    // The three images make 90 MiB, and all are out of view and outside the cache area. Releasing
    // the one at 2000 leaves 60, which a limit of 60 accepts; a limit of 40 needs the one at 600
    // gone as well.
    QTest::addColumn<qint64>("limitMiB");
    QTest::addColumn<IndexList>("released");
    QTest::newRow("a limit that takes them all: nothing") << qint64(90) << IndexList{};
    QTest::newRow("a smaller limit: the farthest goes") << qint64(60) << IndexList{1};
    QTest::newRow("smaller still: the next farthest too") << qint64(40) << IndexList{1, 2};
    QTest::newRow("no room at all: every page out of view") << qint64(0) << IndexList{1, 2, 0};
}

void TestPageImageBudget::releasesDownToTheLimitGiven()
{
    QFETCH(qint64, limitMiB);
    QFETCH(IndexList, released);
    const ImageList images{image(0, 30, false, 100), image(1, 30, false, 2000), image(2, 30, false, 600)};
    QCOMPARE(imagesToRelease(images, limitMiB * kMiB), released);
}

using CandidateList = QList<PreviewCandidate>;
using PageSet = QSet<int>;

// The reserved room and the allowed previews together may not exceed 100 MiB. Pages in view are
// considered first, then the others, each from near to far.
void TestPageImageBudget::pagesAllowedAPreview_data()
{
    QTest::addColumn<CandidateList>("candidates");
    QTest::addColumn<qint64>("reservedMiB");
    QTest::addColumn<PageSet>("allowed");

    QTest::newRow("every preview fits: every page")
        << CandidateList{candidate(0, 15, true, 0), candidate(1, 15, false, 850), candidate(2, 15, false, 1700)}
        << qint64(3) << PageSet{0, 1, 2};
    QTest::newRow("nothing to plan") << CandidateList{} << qint64(3) << PageSet{};
    // Beside the reserved 3, six previews of 15 make 93 and a seventh would make 108. The four
    // pages in view come first, then page 24 at a distance of 200. Pages 19 and 25 are both at
    // 300, and the last place goes to the one earlier in the list.
    QTest::newRow("forty letter pages at a tiny zoom: the nearest six") << [] {
        CandidateList pages;
        for (int i = 0; i < 40; ++i)
            pages << candidate(i, 15, i >= 20 && i < 24, std::abs(i - 22) * 100.0);
        return pages;
    }() << qint64(3) << PageSet{20, 21, 22, 23, 19, 24};
    QTest::newRow("pages in view before nearer pages out of view")
        << CandidateList{candidate(5, 40, false, 10), candidate(6, 40, true, 900), candidate(7, 40, true, 1800)}
        << qint64(3) << PageSet{6, 7};
    // Even being in view does not help the second page: 3 + 54 + 54 = 111. The nearer one wins
    // although it comes later in the list.
    QTest::newRow("two 54 MB previews in view: only the current page's")
        << CandidateList{candidate(0, 54, true, 1200), candidate(1, 54, true, 0)} << qint64(3) << PageSet{1};
    // A preview that does not fit is passed over and does not end the search, so page 1 still gets
    // its 15.
    QTest::newRow("a preview larger than the whole budget: none, a smaller farther page still")
        << CandidateList{candidate(0, 120, true, 0), candidate(1, 15, false, 900)} << qint64(3) << PageSet{1};
    // The two previews make 98 and would fit by themselves; the reserved 3 bring the total to 101.
    QTest::newRow("the screen's images are kept room for")
        << CandidateList{candidate(0, 50, true, 0), candidate(1, 48, false, 900)} << qint64(3) << PageSet{0};
}

void TestPageImageBudget::pagesAllowedAPreview()
{
    QFETCH(CandidateList, candidates);
    QFETCH(qint64, reservedMiB);
    QFETCH(PageSet, allowed);
    // The leading :: is needed because the test slot has the same name and would hide the function
    // under test.
    QCOMPARE(::pagesAllowedAPreview(candidates, reservedMiB * kMiB), allowed);
}

void TestPageImageBudget::distancesRunBetweenPageCentres()
{
    const DocumentLayout ten = tenPortraitPages();
    // Pages are counted from 0 here, and neighbours of equal height lie 842 + 8 = 850 units apart.
    QCOMPARE(pageCentreDistance(ten, 0, 3), 3 * 850.0);
    QCOMPARE(pageCentreDistance(ten, 9, 2), 7 * 850.0);
    QCOMPARE(pageCentreDistance(ten, 4, 4), 0.0);
    // Index 10 is past the last page; the distance is then 0.
    QCOMPARE(pageCentreDistance(ten, 4, 10), 0.0);

    // The narrower page is centred in the column, so only the vertical distance counts.
    const DocumentLayout mixed({{kPortraitA4, true}, {kLandscapeA4, true}});
    // The second page starts at 858 with its centre at 1155.5, and the first has its centre at
    // 429, so they are 726.5 apart.
    QCOMPARE(pageCentreDistance(mixed, 0, 1), (858 + 595 / 2.0) - (8 + 842 / 2.0));
}

void TestPageImageBudget::cacheAreaIsThreeTimesTheVisibleArea()
{
    // The area grows by its own width and height on each side: the left edge goes from 100 to 50
    // and the width from 50 to 150.
    QCOMPARE(cacheArea(QRectF(100, 200, 50, 40)), QRectF(50, 160, 150, 120));
    // The result is not cut to the document; the left edge goes further below zero.
    QCOMPARE(cacheArea(QRectF(-194.5, 3000, 1000, 800)), QRectF(-1194.5, 2200, 3000, 2400));
}

// The scale is in pixels per point, and the longer side decides it. Up to 2000 points it is 200 /
// 72 = 2.7778. Beyond that the longer side is drawn 2000 pixels long, so a page of 3000 × 1000
// gets 0.6667 and becomes 2000 × 667 pixels.
void TestPageImageBudget::previewScale_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<double>("scale");

    QTest::newRow("portrait A4: 200 dpi") << kPortraitA4 << 200.0 / 72;
    QTest::newRow("exactly 2000 points: still 200 dpi") << QSizeF(2000, 1000) << 200.0 / 72;
    QTest::newRow("wider than 2000 points: 2000 px wide") << QSizeF(3000, 1000) << 2000.0 / 3000;
    QTest::newRow("taller than 2000 points: 2000 px tall") << QSizeF(500, 14400) << 2000.0 / 14400;
}

void TestPageImageBudget::previewScale()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(double, scale);
    QCOMPARE(::previewScale(pageSize), scale);
}

// What counts is zoom times device pixel ratio against the preview's scale. At the cover zoom that
// is 1.6367 on a plain display, below 2.7778, but 3.2733 at a ratio of 2. An equal scale is still
// good enough.
void TestPageImageBudget::sharpImageOnlyWhenThePreviewIsCoarse_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("devicePixelRatio");
    QTest::addColumn<double>("previewScale");
    QTest::addColumn<bool>("needed");

    QTest::newRow("cover zoom on a plain display") << 1000.0 / 611 << 1.0 << 200.0 / 72 << false;
    QTest::newRow("cover zoom on a high-density display") << 1000.0 / 611 << 2.0 << 200.0 / 72 << true;
    QTest::newRow("exactly the preview scale") << 200.0 / 72 << 1.0 << 200.0 / 72 << false;
    QTest::newRow("a huge page is coarse already at zoom 1") << 1.0 << 1.0 << 2000.0 / 14400 << true;
}

void TestPageImageBudget::sharpImageOnlyWhenThePreviewIsCoarse()
{
    QFETCH(double, zoom);
    QFETCH(double, devicePixelRatio);
    QFETCH(double, previewScale);
    QFETCH(bool, needed);
    QCOMPARE(needsSharpImage(zoom, devicePixelRatio, previewScale), needed);
}

// A page image too large for 32 bits of bytes still counts whole, and an empty one counts none.
void TestPageImageBudget::imageBytesCountFourPerPixel()
{
    // 50000 · 50000 · 4 is 10,000,000,000, more than 32 bits can hold, so the multiplication
    // itself has to be done in 64 bits.
    QCOMPARE(imageByteSize(QSize(50000, 50000)), qint64(10000000000));
    // A default QSize is −1 × −1, whose plain product would count as one pixel of 4 bytes; an
    // empty size has to be caught before multiplying.
    QCOMPARE(imageByteSize(QSize()), qint64(0));
}

QTEST_APPLESS_MAIN(TestPageImageBudget)
#include "tst_page_image_budget.moc"
