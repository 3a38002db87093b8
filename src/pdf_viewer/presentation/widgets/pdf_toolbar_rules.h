#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The toolbar's text rules, free of widgets.

// The zoom factor as a whole percentage: zoomLevel × 100 rounded to the nearest integer,
// halves away from zero, followed by "%" (0.125 gives "13%").
QString zoomPercentageText(double zoomLevel);

// Reads the page field's text as a page number: white space around it is ignored, one
// leading + or - is allowed, then decimal digits, or hexadecimal digits after 0x or 0X;
// the value must fit in 64 bits. Anything else (empty, letters, a decimal point, trailing
// characters, a value too large) gives nothing.
std::optional<qint64> parsePageFieldText(const QString& text);
