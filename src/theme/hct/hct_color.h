#pragma once

#include <QRgb>

namespace hct {

// A colour as hue and chroma (CAM16, standard viewing conditions) and tone (CIE L*).
struct HctColor {
    double hue = 0;  // degrees, 0 <= hue < 360
    double chroma = 0;
    double tone = 0;  // 0..100

    static HctColor fromRgb(QRgb rgb);
    // The displayable colour nearest to this one: same hue and tone, chroma reduced when needed.
    QRgb toRgb() const;
};

}  // namespace hct
