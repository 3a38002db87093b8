#pragma once

#include "theme/theme.h"

// Text at `size` in the surrounding body style, with the line height scaled along so the
// lines keep the body text's proportions.
inline TextStyle bodyTextOfSize(const Theme& theme, qreal size, int weight = 400)
{
    const TextStyle body = theme.text.bodyMedium;
    TextStyle style = body.withSize(size).withWeight(weight);
    style.lineHeight = size * body.lineHeight / body.size;
    return style;
}
