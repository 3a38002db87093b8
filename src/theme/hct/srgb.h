#pragma once

#include "theme/hct/matrix3.h"

#include <QRgb>

// sRGB, CIE XYZ (D65) and CIE L*. Linear sRGB channels, XYZ and the luminance Y are on a
// 0..100 scale throughout the colour code.
namespace hct {

double linearized(int channel);      // 0..255 -> 0..100
double delinearized(double linear);  // 0..100 -> 0..255, neither rounded nor clamped
Vec3 linearRgbOf(QRgb rgb);
QRgb rgbFromLinear(const Vec3& linear);  // rounded and clamped to 0..255, opaque

const Mat3& xyzFromLinearRgb();
const Vec3& whitePointD65();
double luminanceOf(const Vec3& linear);  // Y of a linear sRGB colour

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarOf(QRgb rgb);
QRgb grayFromLstar(double lstar);

}  // namespace hct
