/*
 * Tests the desktop entry and its icons, at paths and sizes given by ORVALIS_ macros.
 * initTestCase() parses the entry once into _entry, and the key and list tests read that copy,
 * while the validator runs on the file itself. Of the icon tests, one looks at single pixels and
 * at the shares of white and blue, and the other compares each icon with that of the last size in
 * the list, scaled to match. The list must therefore end with the largest size.
 */
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// The groups of a desktop entry file: group name -> key -> value. Keys that occur twice
// in one group, or lines that are neither comments, group headers nor key=value, are
// reported in `problems`.
using DesktopGroups = QMap<QString, QMap<QString, QString>>;

DesktopGroups readDesktopEntry(const QString& path, QStringList& problems)
{
    DesktopGroups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems << QStringLiteral("cannot read %1").arg(path);
        return groups;
    }
    QString group;
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // An index of -1 means no equals sign and 0 an empty key; entries ahead of the first group
        // header are refused as well.
        if (group.isEmpty() || equals <= 0) {
            problems << QStringLiteral("line %1 is not an entry: %2").arg(lineNumber).arg(line);
            continue;
        }
        const QString key = line.left(equals).trimmed();
        if (groups[group].contains(key))
            problems << QStringLiteral("key %1 twice").arg(key);
        // A repeated key is reported but still stored, so the later value wins. Only the first
        // equals sign splits the line: A = b=c gives the key A and the value b=c.
        groups[group][key] = line.mid(equals + 1).trimmed();
    }
    return groups;
}

QList<int> iconSizes()
{
    QList<int> sizes;
    for (const QString& size : QStringLiteral(ORVALIS_ICON_SIZES).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        sizes << size.toInt();
    return sizes;
}

QString iconPath(int side)
{
    // arg() fills both places with the one number, so 48 gives the folder 48x48.
    return QStringLiteral(ORVALIS_ICON_DIR "/%1x%1/apps/orvalis-viewer.png").arg(side);
}

// The icon scaled to `side` pixels, with each pixel's colour as unpremultiplied ARGB.
QImage scaledIcon(const QImage& icon, int side)
{
    return icon.convertToFormat(QImage::Format_ARGB32)
        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Each channel may be off by at most 15: red 0 to 15, green 87 to 117, blue 240 to 255. isWhite()
// needs a red above 240, so no pixel counts as both.
bool isBrandBlue(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qAbs(qRed(pixel) - 0x00) < 16 && qAbs(qGreen(pixel) - 0x66) < 16
           && qAbs(qBlue(pixel) - 0xFF) < 16;
}

bool isWhite(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

}  // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entryHasItsKeys_data();
    void entryHasItsKeys();
    void entryListsTheDocumentTypeAndMenus_data();
    void entryListsTheDocumentTypeAndMenus();
    void entryPassesTheValidator();

    void iconExistsAtEverySize_data();
    void iconExistsAtEverySize();
    void everySizeShowsTheSamePicture_data();
    void everySizeShowsTheSamePicture();

private:
    QMap<QString, QString> _entry;
};

// A failure here ends the run before the other tests read _entry. Expecting a single group also
// means that a second group with keys of its own fails the check.
void TestDesktopEntry::initTestCase()
{
    QStringList problems;
    const DesktopGroups groups = readDesktopEntry(QStringLiteral(ORVALIS_DESKTOP_FILE), problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QCOMPARE(groups.keys(), QStringList{QStringLiteral("Desktop Entry")});
    _entry = groups.value(QStringLiteral("Desktop Entry"));
}

void TestDesktopEntry::entryHasItsKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("type") << "Type"
                          << "Application";
    QTest::newRow("name") << "Name"
                          << "Orvalis Viewer";
    // %f stands for a single file, in line with a command line that refuses two.
    QTest::newRow("exec") << "Exec" << QStringLiteral(ORVALIS_EXECUTABLE " %f");
    QTest::newRow("try exec") << "TryExec" << QStringLiteral(ORVALIS_EXECUTABLE);
    // iconPath() ends in the same file name for every side, so 48 is an arbitrary choice; the
    // entry holds that name without folder or extension.
    QTest::newRow("icon") << "Icon" << QFileInfo(iconPath(48)).completeBaseName();
    QTest::newRow("terminal") << "Terminal"
                              << "false";
    // Says what the program does: a list of pages, not thumbnails.
    QTest::newRow("comment") << "Comment"
                             << QStringLiteral("Leitor de PDF com zoom, modo mão, lista de páginas e seleção de texto");
}

void TestDesktopEntry::entryHasItsKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Checked first so that a missing key is reported by name and not as an empty value.
    QVERIFY2(_entry.contains(key), qPrintable(key));
    QCOMPARE(_entry.value(key), value);
}

void TestDesktopEntry::entryListsTheDocumentTypeAndMenus_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("mime types") << "MimeType" << QStringList{"application/pdf"};
    QTest::newRow("categories") << "Categories" << QStringList{"Office", "Viewer"};
}

void TestDesktopEntry::entryListsTheDocumentTypeAndMenus()
{
    QFETCH(QString, key);
    QFETCH(QStringList, items);
    const QString list = _entry.value(key);
    // A list value ends with a semicolon.
    QVERIFY2(list.endsWith(QLatin1Char(';')), qPrintable(list));
    // Office;Viewer; splits into three parts, the last one empty and skipped. The order of the
    // items counts too.
    QCOMPARE(list.split(QLatin1Char(';'), Qt::SkipEmptyParts), items);
}

void TestDesktopEntry::entryPassesTheValidator()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QProcess process;
    // Merging lets readAll() below return standard error along with standard output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {QStringLiteral(ORVALIS_DESKTOP_FILE)});
    QVERIFY(process.waitForFinished(30000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitCode() == 0, output.constData());
    // The exit code alone does not settle it: output with this word fails the test too, while
    // warnings without it pass.
    QVERIFY2(!output.contains("error"), output.constData());
}

void TestDesktopEntry::iconExistsAtEverySize_data()
{
    QTest::addColumn<int>("side");
    for (int side : iconSizes())
        QTest::addRow("%dx%d", side, side) << side;
}

void TestDesktopEntry::iconExistsAtEverySize()
{
    QFETCH(int, side);
    const QImage icon(iconPath(side));
    QVERIFY2(!icon.isNull(), qPrintable(iconPath(side)));
    QCOMPARE(icon.size(), QSize(side, side));
    QVERIFY(icon.hasAlphaChannel());
    const QImage pixels = icon.convertToFormat(QImage::Format_ARGB32);
    // A rounded square: the corners are clear, the middle of each edge's inner band is blue.
    for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
        QCOMPARE(qAlpha(pixels.pixel(corner)), 0);
    // Two points are sampled, at the top and at the left: for side 48 they are (24, 6) and (6,
    // 24).
    const int band = side / 8;
    QVERIFY(isBrandBlue(pixels.pixel(side / 2, band)));
    QVERIFY(isBrandBlue(pixels.pixel(band, side / 2)));
    // The white badge stands on the square, and the blue shows around it.
    int white = 0;
    int blue = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            white += isWhite(pixels.pixel(x, y));
            blue += isBrandBlue(pixels.pixel(x, y));
        }
    // For side 48 the area is 2304, so white must fill 47 to 1151 pixels and blue at least 769.
    // Blended edge pixels may count as neither.
    const int area = side * side;
    QVERIFY2(white > area / 50 && white < area / 2, qPrintable(QString::number(double(white) / area)));
    QVERIFY2(blue > area / 3, qPrintable(QString::number(double(blue) / area)));
}

void TestDesktopEntry::everySizeShowsTheSamePicture_data()
{
    QTest::addColumn<int>("side");
    const QList<int> sizes = iconSizes();
    for (int side : sizes)
        if (side != sizes.last())
            QTest::addRow("%dx%d", side, side) << side;
}

void TestDesktopEntry::everySizeShowsTheSamePicture()
{
    QFETCH(int, side);
    const QImage largest(iconPath(iconSizes().last()));
    const QImage icon(iconPath(side));
    QVERIFY(!largest.isNull());
    QVERIFY(!icon.isNull());
    // Each size is drawn anew, not scaled, but shows the largest one's picture.
    const QImage expected = scaledIcon(largest, side);
    const QImage actual = icon.convertToFormat(QImage::Format_ARGB32);
    qint64 difference = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            difference += qAbs(qAlpha(a) - qAlpha(e)) + qAbs(qRed(a) - qRed(e)) + qAbs(qGreen(a) - qGreen(e))
                          + qAbs(qBlue(a) - qBlue(e));
        }
    // The sum covers four channels per pixel, so the mean is on the 0 to 255 scale. At side 48 it
    // is divided by 9216, and the test allows a sum below 110592.
    const double meanPerChannel = double(difference) / (4.0 * side * side);
    QVERIFY2(meanPerChannel < 12, qPrintable(QString::number(meanPerChannel)));
}

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"
