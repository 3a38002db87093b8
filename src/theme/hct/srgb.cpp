/*
 * Converts between 8-bit sRGB, linear light, luminance and L*. A packed colour is decoded channel
 * by channel, weighted into Y with the middle row of the XYZ matrix, then mapped to L*. The way
 * back from L* yields a gray, since a lightness alone carries no hue.
 */
#include "theme/hct/srgb.h"

#include <algorithm>
#include <cmath>

namespace hct {
namespace {
constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;

// Both branches give 6/29 at kLabEpsilon, so the curve has no step where the cube root takes over
// from the straight line.
double labF(double t)
{
    return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16.0) / 116.0;
}

double labInverseF(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kLabEpsilon ? ft3 : (116.0 * ft - 16.0) / kLabKappa;
}

int channelFromLinear(double linear)
{
    // Out-of-gamut input is expected here: a negative value becomes 0 and one above 100 ends at
    // 255.
    const double value = std::round(delinearized(linear));
    if (!(value > 0))  // also catches NaN
        return 0;
    return static_cast<int>(std::min(value, 255.0));
}
}  // namespace

double linearized(int channel)
{
    const double normalized = channel / 255.0;
    // The threshold is 0.0031308 * 12.92, the same joint as in delinearized(), so channels 0 to 10
    // take the linear part.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double delinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double encoded =
        normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
}

Vec3 linearRgbOf(QRgb rgb)
{
    return {linearized(qRed(rgb)), linearized(qGreen(rgb)), linearized(qBlue(rgb))};
}

QRgb rgbFromLinear(const Vec3& linear)
{
    return qRgb(channelFromLinear(linear[0]), channelFromLinear(linear[1]), channelFromLinear(linear[2]));
}

const Mat3& xyzFromLinearRgb()
{
    // The sRGB primaries under D65; the middle row is the luminance weights.
    static const Mat3 matrix{Vec3{0.41233895, 0.35762064, 0.18051042}, Vec3{0.2126, 0.7152, 0.0722},
                             Vec3{0.01932141, 0.11916382, 0.95034478}};
    return matrix;
}

const Vec3& whitePointD65()
{
    static const Vec3 white{95.047, 100.0, 108.883};
    return white;
}

double luminanceOf(const Vec3& linear)
{
    const Vec3& weights = xyzFromLinearRgb()[1];
    return weights[0] * linear[0] + weights[1] * linear[1] + weights[2] * linear[2];
}

double yFromLstar(double lstar)
{
    // For L* 50, (50 + 16) / 116 is about 0.569, whose cube gives a Y of about 18.4.
    return 100.0 * labInverseF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarOf(QRgb rgb)
{
    return lstarFromY(luminanceOf(linearRgbOf(rgb)));
}

QRgb grayFromLstar(double lstar)
{
    const double y = yFromLstar(lstar);
    // The luminance weights sum to 1, so three equal channels of y have exactly that luminance, up
    // to rounding.
    return rgbFromLinear({y, y, y});
}

}  // namespace hct
