/*
 * Writes the text-heavy and rotated PDFs and supplies the matching table rows, so that a row's
 * rotation / 90 finds its file.
 */
#include "support/engine_test_files.h"

#include <QTest>

namespace engine_test_files {

QString denseLine(int line)
{
    return QStringLiteral("Line %1: The quick brown fox jumps over the lazy dog 0123456789")
        .arg(line, 2, 10, QLatin1Char('0'));
}

QString writeDensePage(PdfFixtures& fixtures, const QString& name)
{
    QStringList lines;
    for (int line = 0; line < denseLineCount; ++line)
        lines << denseLine(line);
    return fixtures.write(name, {{QSizeF(595, 842), lines}});
}

std::array<QString, 4> writeTurnedPages(PdfFixtures& fixtures)
{
    std::array<QString, 4> turned;
    turned[0] = fixtures.uniform(QStringLiteral("upright.pdf"), 1, uprightSize);
    // Without the upright page or qpdf, entries 1 to 3 stay empty. Otherwise quarter 2, for
    // example, writes turned180.pdf.
    if (!turned[0].isEmpty() && PdfFixtures::hasQpdfTool()) {
        for (int quarter = 1; quarter < 4; ++quarter)
            turned[quarter] =
                fixtures.rotated(turned[0], QStringLiteral("turned%1.pdf").arg(quarter * 90), quarter * 90);
    }
    return turned;
}

void addQuarterTurnRows()
{
    QTest::addColumn<int>("rotation");
    QTest::newRow("upright") << 0;
    QTest::newRow("90") << 90;
    QTest::newRow("180") << 180;
    QTest::newRow("270") << 270;
}

}  // namespace engine_test_files
