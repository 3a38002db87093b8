#pragma once

#include "theme/hct/matrix3.h"

namespace hct {

// The CAM16 parameters that depend only on the viewing environment.
struct ViewingConditions {
    double n = 0;    // background luminance relative to the white
    double aw = 0;   // achromatic response of the white
    double nbb = 0;  // background induction factor
    double ncb = 0;  // chromatic induction factor
    double c = 0;    // surround exponent
    double nc = 0;   // chromatic induction of the surround
    double fl = 0;   // luminance-level adaptation factor
    double z = 0;    // base exponent of the lightness
    Vec3 rgbD{};     // degree of adaptation per cone channel

    // D65 white, adapting luminance 200/pi x Y(L* = 50)/100, background L* 50, average
    // surround, no discounting of the illuminant.
    static const ViewingConditions& standard();

    static ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
                                  double surround, bool discountingIlluminant);
};

// CIE XYZ to the CAM16 cone space.
const Mat3& cam16ConesFromXyz();

}  // namespace hct
