#pragma once

#include <QRgb>

namespace hct {

// The sRGB colour with CAM16 hue `hueDegrees`, CIE L* `tone` and the requested CAM16 chroma;
// where that chroma is out of the sRGB gamut, the displayable colour of that hue and tone with
// the largest chroma.
QRgb solveHct(double hueDegrees, double chroma, double tone);

}  // namespace hct
