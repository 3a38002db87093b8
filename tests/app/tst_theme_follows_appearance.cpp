#include "platform/appearance.h"
#include "theme/theme_controller.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {
// The toolkit's animations run on this clock, which the tests move on by hand.
class SteppedAnimationDriver : public QAnimationDriver {
public:
    // Counted from the driver's start: the toolkit adds this to the time it started at.
    qint64 elapsed() const override { return _ms - _startMs; }
    void start() override
    {
        _startMs = _ms;
        QAnimationDriver::start();
    }
    void stepBy(qint64 ms)
    {
        // An animation started registers in the event loop's next turn, and its first tick
        // sets the time it runs from.
        QCoreApplication::processEvents();
        advance();
        _ms += ms;
        QCoreApplication::processEvents();
        advance();
    }

private:
    qint64 _ms = 0;
    qint64 _startMs = 0;
};
}  // namespace

class TestThemeFollowsAppearance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { _clock.install(); }
    void startsInTheSystemsAppearance_data();
    void startsInTheSystemsAppearance();
    void switchBlendsOverTwoHundredMilliseconds();
    void switchingBackMidwayStartsFromTheColoursShown();

private:
    SteppedAnimationDriver _clock;
};

void TestThemeFollowsAppearance::startsInTheSystemsAppearance_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("background");
    QTest::newRow("light") << false << QRgb(0xFFF5F5F7);
    QTest::newRow("dark") << true << QRgb(0xFF1E1E1E);
}

void TestThemeFollowsAppearance::startsInTheSystemsAppearance()
{
    QFETCH(bool, dark);
    QFETCH(QRgb, background);
    ManualAppearance appearance(dark);
    ThemeController theme(appearance);
    QCOMPARE(theme.isDark(), dark);
    QCOMPARE(theme.current().isDark, dark);
    QCOMPARE(theme.current().colors.isDark(), dark);
    QCOMPARE(theme.current().pageBackground.rgba(), background);
    QVERIFY(!theme.isTransitionRunning());
}

void TestThemeFollowsAppearance::switchBlendsOverTwoHundredMilliseconds()
{
    ManualAppearance appearance(false);
    ThemeController theme(appearance);
    QSignalSpy frames(&theme, &ThemeController::themeChanged);
    const QColor light = theme.current().pageBackground;

    appearance.setDark(true);
    QVERIFY(theme.isDark());  // the brightness answers at once
    QVERIFY(theme.isTransitionRunning());
    _clock.stepBy(80);
    const QColor midway = theme.current().pageBackground;
    QVERIFY2(midway.red() < light.red() && midway.red() > 0x1E, qPrintable(midway.name()));
    _clock.stepBy(100);
    QVERIFY(theme.isTransitionRunning());
    QVERIFY(theme.current().pageBackground.red() < midway.red());

    _clock.stepBy(40);
    QVERIFY(!theme.isTransitionRunning());
    QCOMPARE(theme.current().pageBackground.rgba(), QRgb(0xFF1E1E1E));
    QCOMPARE(theme.current().colors.primary().rgba(), Theme::dark().colors.primary().rgba());
    QVERIFY(frames.count() >= 3);

    // The same appearance again changes nothing.
    const int before = frames.count();
    appearance.setDark(true);
    QCOMPARE(frames.count(), before);
}

void TestThemeFollowsAppearance::switchingBackMidwayStartsFromTheColoursShown()
{
    ManualAppearance appearance(false);
    ThemeController theme(appearance);
    appearance.setDark(true);
    _clock.stepBy(100);
    const QColor shown = theme.current().pageBackground;
    QVERIFY2(shown.red() < 0xF5 && shown.red() > 0x1E, qPrintable(shown.name()));
    appearance.setDark(false);
    // No jump: the reverse transition begins where the colours were.
    QVERIFY(qAbs(theme.current().pageBackground.red() - shown.red()) <= 2);
    _clock.stepBy(ThemeController::kTransitionMs + 20);
    QVERIFY(!theme.isTransitionRunning());
    QCOMPARE(theme.current().pageBackground.rgba(), QRgb(0xFFF5F5F7));
    QVERIFY(!theme.current().isDark);
}

QTEST_MAIN(TestThemeFollowsAppearance)
#include "tst_theme_follows_appearance.moc"
