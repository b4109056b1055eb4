/*
 * Turns a value within a range into a colour by interpolating between two ends, either in hue or
 * per RGB channel. Both modes share m_ends with different layouts, and each setter acts only in
 * its own mode, so the mode must be chosen before the ends are set. GetColor answers 0, leaving
 * the colour untouched, when the value or range is unusable.
 */
#include "thickness/kernel/qmtklColorMap.h"

#include <cmath>

namespace {

constexpr double kSlack = 1e-5;

// k is a position on the hue circle, wrapped by one turn. The channel climbs from m1 to m2 over
// the first sixth, stays until a half, falls until two thirds and then rests at m1.
double Channel(double m1, double m2, double k)
{
    if (k < -1e-5)
        k += 1;
    else if (k > 1.00001)
        k -= 1;
    if (6 * k < 0.99999)
        return m1 + (m2 - m1) * 6 * k;
    if (2 * k < 0.99999)
        return m2;
    if (3 * k < 1.99999)
        return m1 + (m2 - m1) * (2.0 / 3 - k) * 6;
    return m1;
}

double Round255(double unit)
{
    const double value = unit * 255;
    const double i = std::trunc(value);
    // Halves go away from zero: 0.5 gives 127.5 and so 128.
    if (std::fabs(value - i) < 0.49999)
        return i;
    return value > 1e-5 ? i + 1 : i - 1;
}

} // namespace

void qmtklColorMap::SetHslParameters(double hueA, double hueB, double saturation, double lightness)
{
    if (mode != 0)
        return;
    if (!(hueA > -kSlack && hueB > -kSlack && saturation > -kSlack && lightness > -kSlack))
        return;
    m_ends[0] = saturation;
    m_ends[1] = lightness;
    m_ends[2] = hueA;
    m_ends[3] = hueB;
}

void qmtklColorMap::SetRgbEnds(double r1, double g1, double b1, double r2, double g2, double b2)
{
    if (mode != 1)
        return;
    if (r1 <= -kSlack && g1 <= -kSlack && b1 <= -kSlack && r2 <= -kSlack && g2 <= -kSlack && b2 <= -kSlack)
        return;
    m_ends[0] = r1;
    m_ends[1] = r2;
    m_ends[2] = g1;
    m_ends[3] = g2;
    m_ends[4] = b1;
    m_ends[5] = b2;
    m_nEnds = 6;
}

int qmtklColorMap::GetColor(double value, double& r, double& g, double& b) const
{
    if (!std::isfinite(value) || !std::isfinite(m_dMin) || !std::isfinite(m_dMax))
        return 0;
    if (m_dMin > m_dMax + kSlack)
        return 0;
    if (value < m_dMin - kSlack || value > m_dMax + kSlack)
        return 0;
    double lo = m_dMin, hi = m_dMax;
    // A range of no width would divide by zero. Widened on both sides, equal limits give f = 0.5
    // for that value.
    if (m_dMin < m_dMax + kSlack && m_dMin > m_dMax - kSlack) {
        lo -= kSlack;
        hi += kSlack;
    }
    const double f = (value - lo) / (hi - lo);
    if (mode == 0) {
        // Without reverse the lowest value gets hueB: ends 0 and 170 run from 170 / 255 = 2/3,
        // blue, down to 0, red. RGB mode starts at its first end instead.
        const double hue = reverse ? m_ends[2] + (m_ends[3] - m_ends[2]) * f : m_ends[3] - (m_ends[3] - m_ends[2]) * f;
        HslToRgb(hue / 255, m_ends[0] / 255, m_ends[1] / 255, r, g, b);
        return 1;
    }
    // RGB mode reads six ends: a map switched to RGB without its ends has no colours.
    if (mode != 1 || m_nEnds != 6)
        return 0;
    for (int c = 0; c < 3; ++c) {
        const double c1 = m_ends[2 * c], c2 = m_ends[2 * c + 1];
        const double v = reverse ? c2 - (c2 - c1) * f : c1 + (c2 - c1) * f;
        (c == 0 ? r : c == 1 ? g : b) = v;
    }
    return 1;
}

void qmtklColorMap::HslToRgb(double h, double s, double l, double& r, double& g, double& b)
{
    double rr, gg, bb;
    if (s == 0) {
        rr = gg = bb = l;
    } else {
        const double m2 = l < 0.50001 ? l * (1 + s) : l + s - l * s;
        const double m1 = 2 * l - m2;
        rr = Channel(m1, m2, h + 1.0 / 3);
        gg = Channel(m1, m2, h);
        bb = Channel(m1, m2, h - 1.0 / 3);
    }
    r = Round255(rr);
    g = Round255(gg);
    b = Round255(bb);
}

// Expects channels from 0 to 1, while HslToRgb gives 0 to 255.
void qmtklColorMap::RgbToHsl(double r, double g, double b, double& h, double& s, double& l)
{
    const double mx = std::fmax(r, std::fmax(g, b));
    const double mn = std::fmin(r, std::fmin(g, b));
    l = (mx + mn) / 2;
    const double d = mx - mn;
    if (mx == mn) {
        s = 0;
        h = 0;
        return;
    }
    s = l < 0.49999 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h /= 6;
    // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.083, wrapped to
    // 0.917.
    if (h < -1e-5)
        h += 1;
}
