#include "platform/screen_scale_guess.h"

#include <QTest>

// Page 1 is drawn before the toolkit can say what the screen's ratio is: the guess follows the
// scale factor the environment asks of the toolkit, and ignores one the toolkit would ignore.
class TestScreenScaleGuess : public QObject {
    Q_OBJECT

private slots:
    void followsTheScaleFactor_data();
    void followsTheScaleFactor();
};

void TestScreenScaleGuess::followsTheScaleFactor_data()
{
    QTest::addColumn<QByteArray>("scaleFactor");
    QTest::addColumn<double>("timesThePlatformRatio");
    QTest::newRow("unset") << QByteArray() << 1.0;
    QTest::newRow("2") << QByteArray("2") << 2.0;
    QTest::newRow("1.5") << QByteArray("1.5") << 1.5;
    QTest::newRow("with spaces") << QByteArray(" 1.25 ") << 1.25;
    QTest::newRow("zero") << QByteArray("0") << 1.0;
    QTest::newRow("negative") << QByteArray("-2") << 1.0;
    QTest::newRow("not a number") << QByteArray("large") << 1.0;
    QTest::newRow("infinite") << QByteArray("inf") << 1.0;
}

void TestScreenScaleGuess::followsTheScaleFactor()
{
    QFETCH(QByteArray, scaleFactor);
    QFETCH(double, timesThePlatformRatio);
    const double platformRatio = guessedDevicePixelRatio(QByteArray());
#ifdef Q_OS_MACOS
    QCOMPARE(platformRatio, 2.0);
#else
    QCOMPARE(platformRatio, 1.0);
#endif
    QCOMPARE(guessedDevicePixelRatio(scaleFactor), platformRatio * timesThePlatformRatio);
}

QTEST_GUILESS_MAIN(TestScreenScaleGuess)
#include "tst_screen_scale_guess.moc"
