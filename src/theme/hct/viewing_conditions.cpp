/*
 * Derives the CAM16 constants of a viewing environment once, so that colour conversions can reuse
 * them. The white point is taken to cone space first, because both the adaptation factors and the
 * achromatic response of the white are built from its cones.
 */
#include "theme/hct/viewing_conditions.h"

#include "theme/hct/srgb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

const Mat3& cam16ConesFromXyz()
{
    static const Mat3 matrix{Vec3{0.401288, 0.650173, -0.051461}, Vec3{-0.250268, 1.204414, 0.045854},
                             Vec3{-0.002079, 0.048952, 0.953127}};
    return matrix;
}

ViewingConditions ViewingConditions::make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
                                          double surround, bool discountingIlluminant)
{
    // A black background would make n zero and the division for nbb infinite; the floor of 0.1
    // keeps n positive.
    backgroundLstar = std::max(0.1, backgroundLstar);
    const Vec3 whiteCones = multiply(cam16ConesFromXyz(), whitePoint);

    ViewingConditions vc;
    const double f = 0.8 + surround / 10.0;
    // A surround of 2 gives f = 1.0 and c = 0.69, a surround of 0 gives f = 0.8 and c = 0.525.
    vc.c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0) : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
    vc.nc = f;
    double d = discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    // With d = 1 the white's cones are scaled to exactly 100; with d = 0 the factor is 1 and
    // nothing adapts.
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / whiteCones[i]) + 1.0 - d;

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    vc.n = yFromLstar(backgroundLstar) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;

    Vec3 whiteResponse{};
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * whiteCones[i] / 100.0, 0.42);
        whiteResponse[i] = 400.0 * factor / (factor + 27.13);
    }
    vc.aw = (2.0 * whiteResponse[0] + whiteResponse[1] + 0.05 * whiteResponse[2]) * vc.nbb;
    return vc;
}

const ViewingConditions& ViewingConditions::standard()
{
    // Built on the first call and shared by later ones.
    static const ViewingConditions conditions =
        make(whitePointD65(), 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return conditions;
}

}  // namespace hct
