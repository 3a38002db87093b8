#include "theme/hct/hct_solver.h"

#include "theme/hct/cam16.h"
#include "theme/hct/srgb.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace hct {
namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double sanitizedRadians(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

// True when, turning counter-clockwise from a, b comes before c.
bool inCyclicOrder(double a, double b, double c)
{
    return sanitizedRadians(b - a) < sanitizedRadians(c - a);
}

bool anyBelowZero(const Vec3& v)
{
    return v[0] < 0 || v[1] < 0 || v[2] < 0;
}

bool anyAbove(const Vec3& v, double limit)
{
    return v[0] > limit || v[1] > limit || v[2] > limit;
}

// Newton's method on the CAM16 lightness J until the colour has luminance y. Gives up, so
// the gamut boundary is searched instead, as soon as the colour leaves the gamut.
std::optional<QRgb> solveInGamut(double hueRadians, double chroma, double y)
{
    double j = std::sqrt(y) * 11.0;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const Vec3 linear = linearRgbFromCam16(j, chroma, hueRadians);
        if (anyBelowZero(linear))
            return std::nullopt;
        const double luminance = luminanceOf(linear);
        if (!(luminance > 0))
            return std::nullopt;
        if (round == kRounds - 1 || std::abs(luminance - y) < 0.002) {
            if (anyAbove(linear, 100.01))
                return std::nullopt;
            return rgbFromLinear(linear);
        }
        // Y grows roughly with the square of J.
        j -= (luminance - y) * j / (2.0 * luminance);
    }
    return std::nullopt;
}

// The corners of the polygon where the plane of luminance y cuts the linear sRGB cube: the
// points on the cube's edges with that luminance.
std::vector<Vec3> constantLuminancePolygon(double y)
{
    const Vec3& weights = xyzFromLinearRgb()[1];
    std::vector<Vec3> corners;
    for (int free = 0; free < 3; ++free) {
        const int first = (free + 1) % 3;
        const int second = (free + 2) % 3;
        for (double firstValue : {0.0, 100.0}) {
            for (double secondValue : {0.0, 100.0}) {
                const double value = (y - weights[first] * firstValue - weights[second] * secondValue) / weights[free];
                if (value < 0.0 || value > 100.0)
                    continue;
                Vec3 corner{};
                corner[free] = value;
                corner[first] = firstValue;
                corner[second] = secondValue;
                corners.push_back(corner);
            }
        }
    }
    return corners;
}

Vec3 lerp(const Vec3& from, const Vec3& to, double t)
{
    return {std::lerp(from[0], to[0], t), std::lerp(from[1], to[1], t), std::lerp(from[2], to[2], t)};
}

// The most chromatic displayable colour of luminance y and the given hue: the point of the
// constant-luminance polygon's outline with that hue.
Vec3 gamutBoundary(double y, double hueRadians)
{
    const std::vector<Vec3> corners = constantLuminancePolygon(y);
    if (corners.empty())
        return {y, y, y};

    // The corners just before and just after the hue, going round the polygon.
    Vec3 before = corners.front();
    Vec3 after = corners.front();
    double largestOffset = -1.0;
    double smallestOffset = kTwoPi + 1.0;
    for (const Vec3& corner : corners) {
        const double offset = sanitizedRadians(cam16HueRadians(corner) - hueRadians);
        if (offset > largestOffset) {
            largestOffset = offset;
            before = corner;
        }
        if (offset < smallestOffset) {
            smallestOffset = offset;
            after = corner;
        }
    }

    double beforeHue = cam16HueRadians(before);
    constexpr int kSteps = 40;
    for (int step = 0; step < kSteps; ++step) {
        const Vec3 middle = lerp(before, after, 0.5);
        const double middleHue = cam16HueRadians(middle);
        if (inCyclicOrder(beforeHue, hueRadians, middleHue)) {
            after = middle;
        } else {
            before = middle;
            beforeHue = middleHue;
        }
    }
    return lerp(before, after, 0.5);
}

}  // namespace

QRgb solveHct(double hueDegrees, double chroma, double tone)
{
    if (!std::isfinite(hueDegrees))
        hueDegrees = 0.0;
    if (!std::isfinite(chroma))
        chroma = 0.0;
    if (!std::isfinite(tone))
        tone = 0.0;
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return grayFromLstar(std::clamp(tone, 0.0, 100.0));

    const double hueRadians = sanitizedRadians(hueDegrees * std::numbers::pi / 180.0);
    const double y = yFromLstar(tone);
    if (const std::optional<QRgb> exact = solveInGamut(hueRadians, chroma, y))
        return *exact;
    return rgbFromLinear(gamutBoundary(y, hueRadians));
}

}  // namespace hct
