/*
 * Converts linear sRGB colours to CAM16 hue, chroma and lightness, and back. Going forward, one
 * matrix gives the adapted cone responses, a curve compresses them, and weighted sums of the
 * results lead to the three values; linearRgbFromCam16 undoes these steps in reverse order. Both
 * directions read the same standard viewing conditions, which they must share to be inverses of
 * each other.
 */
#include "theme/hct/cam16.h"

#include "theme/hct/srgb.h"
#include "theme/hct/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {
namespace {

// Linear sRGB straight to the cone responses scaled by the degree of adaptation, and back.
struct ConeTransform {
    Mat3 adaptedFromLinear;
    Mat3 linearFromAdapted;

    // Folds three steps into one matrix, applied from the right: linear sRGB to XYZ, XYZ to cones,
    // then the scaling by rgbD.
    ConeTransform()
    {
        const ViewingConditions& vc = ViewingConditions::standard();
        adaptedFromLinear = multiply(diagonal(vc.rgbD), multiply(cam16ConesFromXyz(), xyzFromLinearRgb()));
        linearFromAdapted = inverse(adaptedFromLinear);
    }

    static const ConeTransform& instance()
    {
        static const ConeTransform transform;
        return transform;
    }
};

// The curve works on the magnitude and the sign is put back after, because pow of a negative
// number with a fractional exponent is NaN.
double compressed(double adapted, double fl)
{
    const double factor = std::pow(fl * std::abs(adapted) / 100.0, 0.42);
    return std::copysign(400.0 * factor / (factor + 27.13), adapted);
}

double decompressed(double response, double fl)
{
    const double magnitude = std::abs(response);
    // Solves m = 400f / (f + 27.13) for f. A magnitude above 400, which the curve cannot produce,
    // would make this negative and is clamped to 0.
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), response);
}

Vec3 responsesOf(const Vec3& linear)
{
    const double fl = ViewingConditions::standard().fl;
    const Vec3 adapted = multiply(ConeTransform::instance().adaptedFromLinear, linear);
    return {compressed(adapted[0], fl), compressed(adapted[1], fl), compressed(adapted[2], fl)};
}

// The red-green and yellow-blue opponent axes.
double opponentA(const Vec3& r)
{
    return (11.0 * r[0] - 12.0 * r[1] + r[2]) / 11.0;
}
double opponentB(const Vec3& r)
{
    return (r[0] + r[1] - 2.0 * r[2]) / 9.0;
}

double eccentricity(double hueRadians)
{
    return 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
}

double chromaExponentBase(const ViewingConditions& vc)
{
    return std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
}

}  // namespace

Cam16 Cam16::fromLinearRgb(const Vec3& linear)
{
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 r = responsesOf(linear);
    const double a = opponentA(r);
    const double b = opponentB(r);
    const double u = (20.0 * r[0] + 20.0 * r[1] + 21.0 * r[2]) / 20.0;
    const double p2 = (40.0 * r[0] + 20.0 * r[1] + r[2]) / 20.0;

    const double hueRadians = std::atan2(b, a);
    double hue = hueRadians * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    // A tiny negative hue plus 360 can round to exactly 360, which belongs at 0.
    if (hue >= 360.0)
        hue -= 360.0;

    const double achromatic = std::max(0.0, p2 * vc.nbb);
    const double j = 100.0 * std::pow(achromatic / vc.aw, vc.c * vc.z);
    const double p1 = 50000.0 / 13.0 * eccentricity(hueRadians) * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = chromaExponentBase(vc) * std::pow(t, 0.9);
    return Cam16{hue, alpha * std::sqrt(j / 100.0), j};
}

double cam16HueRadians(const Vec3& linear)
{
    const Vec3 r = responsesOf(linear);
    return std::atan2(opponentB(r), opponentA(r));
}

Vec3 linearRgbFromCam16(double j, double chroma, double hueRadians)
{
    const ViewingConditions& vc = ViewingConditions::standard();
    // Avoids dividing by zero for black. With alpha at 0, t, a and b are 0 too, and the three
    // responses come out equal.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / chromaExponentBase(vc), 1.0 / 0.9);
    const double p1 = 50000.0 / 13.0 * eccentricity(hueRadians) * vc.nc * vc.ncb;
    const double achromatic = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p2 = achromatic / vc.nbb;

    const double hueSin = std::sin(hueRadians);
    const double hueCos = std::cos(hueRadians);
    // The distance from grey in the a-b plane, found by solving the forward formula for t, whose
    // divisor itself depends on a and b.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hueCos + 108.0 * t * hueSin);
    const double a = gamma * hueCos;
    const double b = gamma * hueSin;

    // Inverts the sums for p2, a and b. With a = b = 0 each response is 460 / 1403 of p2, and the
    // forward weights, 61 / 20 together, give p2 back.
    const Vec3 responses{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                         (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    const Vec3 adapted{decompressed(responses[0], vc.fl), decompressed(responses[1], vc.fl),
                       decompressed(responses[2], vc.fl)};
    return multiply(ConeTransform::instance().linearFromAdapted, adapted);
}

}  // namespace hct
