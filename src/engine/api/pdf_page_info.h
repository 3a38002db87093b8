#pragma once

#include <QSizeF>

// Size and rotation of one page, in PDF points as the page is shown (rotation applied).
struct PdfPageInfo {
    QSizeF size;
    int rotation = 0;  // degrees clockwise: 0, 90, 180 or 270
    bool known = false;
};
