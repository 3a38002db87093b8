/*
 * Takes hue and chroma from CAM16 but tone from luminance alone, dropping CAM16's own lightness;
 * the way back is left to the solver.
 */
#include "theme/hct/hct_color.h"

#include "theme/hct/cam16.h"
#include "theme/hct/hct_solver.h"
#include "theme/hct/srgb.h"

namespace hct {

HctColor HctColor::fromRgb(QRgb rgb)
{
    const Vec3 linear = linearRgbOf(rgb);
    const Cam16 cam = Cam16::fromLinearRgb(linear);
    return HctColor{cam.hue, cam.chroma, lstarFromY(luminanceOf(linear))};
}

QRgb HctColor::toRgb() const
{
    return solveHct(hue, chroma, tone);
}

}  // namespace hct
