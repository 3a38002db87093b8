#pragma once

#include <QRgb>

namespace hct {

// The colours of one hue and chroma at every tone (CIE L*, 0..100).
class TonalPalette {
public:
    TonalPalette(double hue, double chroma);

    double hue() const { return _hue; }
    double chroma() const { return _chroma; }
    QRgb tone(double tone) const;

private:
    double _hue;
    double _chroma;
};

}  // namespace hct
