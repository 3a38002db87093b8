#pragma once

// Files that several of the engine's test programs read, written through PdfFixtures.

#include "support/pdf_fixtures.h"

#include <QSizeF>
#include <QString>
#include <array>

namespace engine_test_files {

// An A4 page filled with lines of text: many characters, each with a box to find.
constexpr int denseLineCount = 36;
QString denseLine(int line);
// One A4 page of denseLineCount lines, denseLine(0) at the top; empty on failure.
QString writeDensePage(PdfFixtures& fixtures, const QString& name = QStringLiteral("dense.pdf"));

// One page of uprightSize holding the line pageLabel(0) (at [0]), and copies of it turned
// clockwise by 90, 180 and 270 degrees through its /Rotate entry (at [1], [2], [3]); the
// turned copies are empty where the qpdf tool is missing.
inline constexpr QSizeF uprightSize{300, 400};
std::array<QString, 4> writeTurnedPages(PdfFixtures& fixtures);

// The rows of a table over the page's quarter turns, in a column "rotation" (0, 90, 180, 270)
// that indexes writeTurnedPages() by rotation / 90.
void addQuarterTurnRows();

}  // namespace engine_test_files
