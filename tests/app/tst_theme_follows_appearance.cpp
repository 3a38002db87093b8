#include "platform/appearance.h"
#include "theme/theme_controller.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestThemeFollowsAppearance : public QObject {
    Q_OBJECT

private slots:
    void startsInTheSystemsAppearance_data();
    void startsInTheSystemsAppearance();
    void switchBlendsOverTwoHundredMilliseconds();
    void switchingBackMidwayStartsFromTheColoursShown();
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
    QTest::qWait(80);
    const QColor midway = theme.current().pageBackground;
    QVERIFY2(midway.red() < light.red() && midway.red() > 0x1E, qPrintable(midway.name()));

    QTRY_VERIFY_WITH_TIMEOUT(!theme.isTransitionRunning(), 2000);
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
    QTest::qWait(100);
    const QColor shown = theme.current().pageBackground;
    appearance.setDark(false);
    // No jump: the reverse transition begins where the colours were.
    QVERIFY(qAbs(theme.current().pageBackground.red() - shown.red()) <= 2);
    QTRY_VERIFY_WITH_TIMEOUT(!theme.isTransitionRunning(), 2000);
    QCOMPARE(theme.current().pageBackground.rgba(), QRgb(0xFFF5F5F7));
    QVERIFY(!theme.current().isDark);
}

QTEST_MAIN(TestThemeFollowsAppearance)
#include "tst_theme_follows_appearance.moc"
