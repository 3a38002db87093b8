#pragma once

#include "engine/api/pdf_page_text.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <utility>

// Places in one page's text. Points and boxes are in page points, origin at the page's
// top-left corner, y down; character indices count the characters of the page's text.

// How far from a character's box the pointer still counts as being on it.
constexpr qreal kTextHitSlop = 3.0;

// The character whose box, grown by `slop` on every side, holds `point`; when several do,
// the one whose box is nearest. Characters without a box are never hit.
std::optional<int> characterAt(const PdfPageText& text, QPointF point, qreal slop = kTextHitSlop);

// The caret (0 … length of the text) nearest `point`: the start above all text, the end
// below all text; otherwise on the nearest line, before the nearest character of it when
// `point` lies left of that character's middle and after it otherwise.
int caretAt(const PdfPageText& text, QPointF point);

// The word around character `index` as [from, to): a run of letters, digits and joining
// marks. A character that is neither white space nor part of a word stands alone; white
// space and an index outside the text give an empty range at `index`.
std::pair<int, int> wordAt(const QString& text, int index);

// Boxes covering characters [from, to), one per run of neighbouring characters on the
// same line, so that a translucent fill shows no darker overlaps.
QList<QRectF> selectionRects(const PdfPageText& text, int from, int to);
