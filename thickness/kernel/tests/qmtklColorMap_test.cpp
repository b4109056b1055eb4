#include "thickness/kernel/qmtklColorMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace color_map_test {

namespace {

struct Rgb {
    double r, g, b;
};

TEST(qmtklColorMap, HslSweepOfTheThicknessDisplay)
{
    qmtklColorMap map;
    map.SetHslParameters(0, 135, 255, 100.0);
    map.SetRange(1.0, 3.0);
    Rgb c{};
    ASSERT_EQ(map.GetColor(3.0, c.r, c.g, c.b), 1);
    EXPECT_EQ(c.r, 200.0); // the high end: hue 0, pure red at lightness 100/255
    EXPECT_EQ(c.g, 0.0);
    EXPECT_EQ(c.b, 0.0);
    Rgb low{};
    ASSERT_EQ(map.GetColor(1.0, low.r, low.g, low.b), 1);
    double h, s, l;
    qmtklColorMap::RgbToHsl(low.r / 255, low.g / 255, low.b / 255, h, s, l);
    EXPECT_NEAR(h, 135.0 / 255, 0.01); // the low end shows hue B
    map.reverse = 1;
    ASSERT_EQ(map.GetColor(1.0, c.r, c.g, c.b), 1);
    EXPECT_EQ(c.r, 200.0);
}

TEST(qmtklColorMap, RangeSlackAndRefusals)
{
    qmtklColorMap map;
    map.SetHslParameters(0, 135, 255, 100.0);
    map.SetRange(1.0, 3.0);
    Rgb c{7, 7, 7};
    struct Case {
        double value;
        int ok;
    };
    const Case cases[] = {{1.0 - 5e-6, 1}, {1.0 - 2e-5, 0}, {3.0 + 5e-6, 1}, {3.0 + 2e-5, 0}, {NAN, 0}, {INFINITY, 0}};
    for (const Case& k : cases) {
        c = {7, 7, 7};
        EXPECT_EQ(map.GetColor(k.value, c.r, c.g, c.b), k.ok) << k.value;
        if (!k.ok) {
            EXPECT_EQ(c.r, 7.0); // nothing written
        }
    }
    map.SetRange(3.0, 1.0); // inverted
    EXPECT_EQ(map.GetColor(2.0, c.r, c.g, c.b), 0);
    // min = max: widened around the value, which then maps to the middle of the sweep.
    map.SetRange(2.0, 2.0);
    ASSERT_EQ(map.GetColor(2.0, c.r, c.g, c.b), 1);
    qmtklColorMap mid;
    mid.SetHslParameters(0, 135, 255, 100.0);
    mid.SetRange(0.0, 2.0);
    Rgb m{};
    mid.GetColor(1.0, m.r, m.g, m.b);
    EXPECT_EQ(c.r, m.r);
    EXPECT_EQ(c.g, m.g);
    EXPECT_EQ(c.b, m.b);
    double lo, hi;
    map.GetRange(lo, hi);
    EXPECT_EQ(lo, 2.0);
}

TEST(qmtklColorMap, ParameterCallsAreIgnoredInTheWrongModeOrWithNegatives)
{
    qmtklColorMap map;
    map.SetRange(0, 1);
    map.SetHslParameters(0, 135, -1, 100); // one negative: ignored, ends stay zero
    Rgb c{};
    ASSERT_EQ(map.GetColor(1.0, c.r, c.g, c.b), 1);
    EXPECT_EQ(c.r, 0.0); // saturation 0 and lightness 0: black
    map.SetRgbEnds(255, 0, 0, 0, 0, 255); // HSL mode: ignored
    map.mode = 1;
    // Switched to RGB without ends: no colour, and nothing read past the HSL values.
    EXPECT_EQ(map.GetColor(0.5, c.r, c.g, c.b), 0);
    map.SetRgbEnds(-1, -1, -1, -1, -1, 0); // one value not negative: accepted
    ASSERT_EQ(map.GetColor(1.0, c.r, c.g, c.b), 1);
    EXPECT_EQ(c.b, 0.0);
    map.SetRgbEnds(-1, -1, -1, -1, -1, -1); // all negative: ignored
    map.SetRgbEnds(255, 0, 0, 0, 0, 255);
    ASSERT_EQ(map.GetColor(0.25, c.r, c.g, c.b), 1);
    EXPECT_DOUBLE_EQ(c.r, 191.25); // not rounded in RGB mode
    EXPECT_DOUBLE_EQ(c.b, 63.75);
    map.reverse = 1;
    ASSERT_EQ(map.GetColor(0.25, c.r, c.g, c.b), 1);
    EXPECT_DOUBLE_EQ(c.r, 63.75);
    map.mode = 5;
    EXPECT_EQ(map.GetColor(0.25, c.r, c.g, c.b), 0);
}

TEST(qmtklColorMap, HslRgbConversions)
{
    struct Case {
        double h, s, l;
        Rgb rgb;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.5, {255, 0, 0}},
        {1.0 / 3, 1.0, 0.5, {0, 255, 0}},
        {2.0 / 3, 1.0, 0.5, {0, 0, 255}},
        {0.5, 0.0, 0.4, {102, 102, 102}}, // grey of the lightness
        {0.0, 1.0, 1.0, {255, 255, 255}},
    };
    for (const Case& k : cases) {
        Rgb out{};
        qmtklColorMap::HslToRgb(k.h, k.s, k.l, out.r, out.g, out.b);
        EXPECT_EQ(out.r, k.rgb.r) << k.h;
        EXPECT_EQ(out.g, k.rgb.g) << k.h;
        EXPECT_EQ(out.b, k.rgb.b) << k.h;
        if (k.s > 0 && k.l < 1) {
            double h, s, l;
            qmtklColorMap::RgbToHsl(out.r / 255, out.g / 255, out.b / 255, h, s, l);
            EXPECT_NEAR(h, k.h, 1e-9);
            EXPECT_NEAR(l, k.l, 0.003);
        }
    }
}

} // namespace

} // namespace color_map_test
