/*
 * Wraps any hue into one turn, -30 becoming 330, and solves each tone on request, caching nothing.
 */
#include "theme/hct/tonal_palette.h"

#include "theme/hct/hct_solver.h"

#include <cmath>

namespace hct {

TonalPalette::TonalPalette(double hue, double chroma)
{
    hue = std::fmod(hue, 360.0);
    _hue = hue < 0 ? hue + 360.0 : hue;
    _chroma = chroma;
}

QRgb TonalPalette::tone(double tone) const
{
    return solveHct(_hue, _chroma, tone);
}

}  // namespace hct
