/*
 * Checks how zoom limits and zoom steps are derived from a page layout and a view size. The tests
 * follow the data in stages: layout, view and page go into ZoomMetrics, the metrics go into
 * ZoomStops, and a current zoom is then stepped in and out along the resulting list. The later
 * tables take some metrics from ZoomMetrics::compute and set others by hand, so that cases such as
 * a cover zoom of 0 can be reached directly.
 */
#include "document_view/model/model_test_support.h"
#include "document_view/model/zoom_metrics.h"
#include "document_view/model/zoom_stops.h"

#include <QTest>

class TestZoomStops : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: that one fills the table,
    // then the test runs once for each row. Both names have to change together.
    void metricsFollowViewAndPage_data();
    void metricsFollowViewAndPage();
    void stopListIsBuiltFromTheMetrics_data();
    void stopListIsBuiltFromTheMetrics();
    void stepsScanTheListWithTolerance_data();
    void stepsScanTheListWithTolerance();
};

using ZoomList = QList<double>;
Q_DECLARE_METATYPE(ZoomMetrics)

namespace {
// Marks an absent page-fit zoom, because the table column is a plain double. It must stay a value
// that no real zoom can take.
constexpr double kNoPageFit = -1;
}  // namespace

void TestZoomStops::metricsFollowViewAndPage_data()
{
    QTest::addColumn<DocumentLayout>("layout");
    QTest::addColumn<QSizeF>("viewSize");
    QTest::addColumn<int>("pageNumber");
    QTest::addColumn<double>("cover");
    QTest::addColumn<double>("pageFit");
    QTest::addColumn<double>("minimum");

    const DocumentLayout mixed({{kPortraitA4, true}, {kLandscapeA4, true}});

    // The minimum is the smaller of the two zooms, here the page-fit.
    QTest::newRow("ten portrait pages") << tenPortraitPages() << kExampleView << 1 << 1.6367 << 0.9324 << 0.9324;
    QTest::newRow("one landscape page") << oneLandscapePage() << kExampleView << 1 << 1.3093 << 1.1655 << 1.1655;
    QTest::newRow("no page known: no page-fit, minimum is cover")
        << tenPortraitPages() << kExampleView << kNoPage << 1.6367 << kNoPageFit << 1.6367;
    // The landscape page decides: 1000 / 858 is about 1.1655, where a portrait page gives 0.9324.
    QTest::newRow("page-fit follows the page: landscape second page")
        << mixed << kExampleView << 2 << 1000.0 / 858 << 1000.0 / 858 << 1000.0 / 858;
    QTest::newRow("page number past the end takes the last page")
        << mixed << kExampleView << 9 << 1000.0 / 858 << 1000.0 / 858 << 1000.0 / 858;
    // Cover is the larger of the width and height ratios: the width gives 0, so 800 / 8508, about
    // 0.094, remains.
    QTest::newRow("view without width: no page-fit")
        << tenPortraitPages() << QSizeF(0, 800) << 1 << 800.0 / 8508 << kNoPageFit << 800.0 / 8508;
    // A 16 × 8 document without pages is not blown up to cover the view.
    QTest::newRow("document without pages: 1.0")
        << DocumentLayout() << QSizeF(160, 40) << 1 << 1.0 << kNoPageFit << 1.0;
}

void TestZoomStops::metricsFollowViewAndPage()
{
    QFETCH(DocumentLayout, layout);
    QFETCH(QSizeF, viewSize);
    QFETCH(int, pageNumber);
    QFETCH(double, cover);
    QFETCH(double, pageFit);
    QFETCH(double, minimum);

    const std::optional<int> page = pageNumber == kNoPage ? std::nullopt : std::optional<int>(pageNumber);
    const ZoomMetrics metrics = ZoomMetrics::compute(layout, viewSize, page);
    COMPARE_ZOOM(metrics.coverZoom(), cover);
    // Presence is compared first, so a missing page-fit fails here instead of being skipped by the
    // condition below.
    QCOMPARE(metrics.pageFitZoom().has_value(), pageFit != kNoPageFit);
    if (metrics.pageFitZoom())
        COMPARE_ZOOM(*metrics.pageFitZoom(), pageFit);
    COMPARE_ZOOM(metrics.minimumZoom(), minimum);
}

void TestZoomStops::stopListIsBuiltFromTheMetrics_data()
{
    QTest::addColumn<ZoomMetrics>("metrics");
    QTest::addColumn<ZoomList>("stops");

    QTest::newRow("before a layout") << ZoomMetrics() << ZoomList{1, 2, 4, 8};
    // Page-fit leads, then cover and its doublings. After 6.5466 the next would be 13.09, past the
    // top stop, so 8 closes the list.
    QTest::newRow("ten portrait pages") << ZoomMetrics::compute(tenPortraitPages(), kExampleView, 1)
                                        << ZoomList{0.9324, 1.6367, 3.2733, 6.5466, 8};
    QTest::newRow("one landscape page") << ZoomMetrics::compute(oneLandscapePage(), kExampleView, 1)
                                        << ZoomList{1.1655, 1.3093, 2.6187, 5.2373, 8};
    QTest::newRow("doubling lands on 8: 8 is appended once") << ZoomMetrics(1.0, 1.0) << ZoomList{1, 2, 4, 8};
    // 7.995 is 0.005 short of 8, which counts as having reached it.
    QTest::newRow("doubling lands within 0.01 below 8: it ends the list")
        << ZoomMetrics(1.99875, std::nullopt) << ZoomList{1.99875, 3.9975, 7.995};
    QTest::newRow("cover below page-fit: cover first, doublings from page-fit")
        << ZoomMetrics(0.5, 3.0) << ZoomList{0.5, 3, 6, 8};
    QTest::newRow("cover above 8: only the page-fit stop and 8") << ZoomMetrics(10.0, 6.0) << ZoomList{6, 8};
    // The list is not sorted here: the halving of 1 gives 0.5, yet the minimum 0.995 still goes in
    // front of it.
    QTest::newRow("page-fit almost equal to cover and just below it: halving, then the minimum in front")
        << ZoomMetrics(1.0, 0.995) << ZoomList{0.995, 0.5, 1, 2, 4, 8};
    // Halving stops at the first value not above 0.005: 1/128 is 0.0078, 1/256 is 0.0039. This
    // list ends at 1, not at 8.
    QTest::newRow("tiny cover zoom: 1.0 then halvings down to the minimum")
        << ZoomMetrics(0.005, std::nullopt)
        << ZoomList{1.0 / 256, 1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 0.125, 0.25, 0.5, 1};
    QTest::newRow("no usable minimum: nothing is put in front") << ZoomMetrics(0.0, std::nullopt) << ZoomList{1};
}

void TestZoomStops::stopListIsBuiltFromTheMetrics()
{
    QFETCH(ZoomMetrics, metrics);
    QFETCH(ZoomList, stops);
    compareZoomLists(ZoomStops(metrics).stops(), stops);
}

void TestZoomStops::stepsScanTheListWithTolerance_data()
{
    QTest::addColumn<ZoomMetrics>("metrics");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("stepIn");
    QTest::addColumn<double>("stepOut");

    const ZoomMetrics ten = ZoomMetrics::compute(tenPortraitPages(), kExampleView, 1);
    QTest::newRow("ten pages from 1.0") << ten << 1.0 << 1.6367 << 0.9324;
    QTest::newRow("ten pages from 6.5466: in reaches 8") << ten << 6.546644 << 8.0 << 3.2733;
    QTest::newRow("ten pages from 8: in stays") << ten << 8.0 << 8.0 << 6.5466;
    QTest::newRow("ten pages at the minimum: out stays") << ten << 0.932401 << 1.6367 << 0.9324;
    // 1.6417 is 0.005 above the stop 1.6367, so stepping out skips that stop and goes to 0.9324.
    QTest::newRow("within 0.01 above a stop counts as on it") << ten << 1.6417 << 3.2733 << 0.9324;
    // The tolerance excludes its own limit: at a distance of 0.01 the zoom is no longer on the
    // stop.
    QTest::newRow("exactly 0.01 below a stop steps onto it") << ten << 1.626661 << 1.6367 << 0.9324;
    QTest::newRow("below every stop: out goes up to the first stop") << ZoomMetrics(2.0, 1.5) << 1.0 << 1.5 << 1.5;
    QTest::newRow("stepping in from 4 with stops 1, 2, 4, 8") << ZoomMetrics(1.0, 1.0) << 4.0 << 8.0 << 2.0;
    QTest::newRow("last stop 7.995 is where stepping in ends")
        << ZoomMetrics(1.99875, std::nullopt) << 7.995 << 7.995 << 3.9975;
    // The stops are 0.995, 0.5, 1, 2, 4, 8. Stepping out from 1.0 passes over 0.995, which is
    // within the tolerance, and lands on 0.5.
    QTest::newRow("the list is scanned in its own order") << ZoomMetrics(1.0, 0.995) << 1.0 << 2.0 << 0.5;
}

void TestZoomStops::stepsScanTheListWithTolerance()
{
    QFETCH(ZoomMetrics, metrics);
    QFETCH(double, zoom);
    QFETCH(double, stepIn);
    QFETCH(double, stepOut);

    const ZoomStops stops(metrics);
    COMPARE_ZOOM(stops.stepIn(zoom), stepIn);
    COMPARE_ZOOM(stops.stepOut(zoom), stepOut);
}

// No application object is created, so code tested here cannot rely on widgets or an event loop.
QTEST_APPLESS_MAIN(TestZoomStops)
#include "tst_zoom_stops.moc"
