#pragma once

#include "theme/hct/matrix3.h"

namespace hct {

// A colour's appearance in the CAM16 model under the standard viewing conditions.
struct Cam16 {
    double hue = 0;  // degrees, 0 <= hue < 360
    double chroma = 0;
    double j = 0;  // lightness, 0..100

    static Cam16 fromLinearRgb(const Vec3& linear);
};

// The CAM16 hue angle, in radians (-pi..pi), of a linear sRGB colour.
double cam16HueRadians(const Vec3& linear);

// The linear sRGB colour with the given CAM16 lightness, chroma and hue (radians). The result
// is outside 0..100 when the colour is not displayable.
Vec3 linearRgbFromCam16(double j, double chroma, double hueRadians);

}  // namespace hct
