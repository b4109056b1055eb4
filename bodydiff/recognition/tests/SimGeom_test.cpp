// Recognised shapes: kinds, defaults, the byte-exact text of each kind, the readers on their own
// texts and on texts they must refuse, and the axis accessor.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bodydiff/recognition/SimGeom.h"

namespace {

// ToText hands out an array that the caller frees with delete[], which the unique_ptr does. A null
// result becomes a visible marker, because building a std::string from a null pointer is
// undefined.
std::string TextOf(const CSimGeomSurface& s)
{
    char* raw = nullptr;
    EXPECT_EQ(s.ToText(&raw), 1);
    std::unique_ptr<char[]> owned(raw);
    return raw ? std::string(raw) : std::string("<null>");
}

// Curves follow the same ownership rule as surfaces.
std::string TextOf(const CSimGeomCurve& c)
{
    char* raw = nullptr;
    EXPECT_EQ(c.ToText(&raw), 1);
    std::unique_ptr<char[]> owned(raw);
    return raw ? std::string(raw) : std::string("<null>");
}

// printf's fixed notation with sixteen decimals, the reference of the stored format.
std::string Fixed(double x)
{
    // The first call only measures: it returns the length without the terminating zero. The buffer
    // gets one more character for that zero, and the final resize drops it again.
    const int n = std::snprintf(nullptr, 0, "%.16f", x);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.16f", x);
    s.resize(static_cast<size_t>(n));
    return s;
}

// Lines are compared as whole strings, so a changed digit count, separator or trailing blank
// fails. Simple values are spelled out, and Fixed supplies the digits of those that are not short
// decimals, such as 0.1 or an arctangent.
TEST(SimGeomText, EachKindWritesItsLineByteForByte)
{
    const std::string z = "0.0000000000000000";
    const std::string one = "1.0000000000000000";
    const std::string two = "2.0000000000000000";
    struct Case {
        std::unique_ptr<CSimGeomSurface> surface;
        std::string text;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<CSimGeomPlanarSurface>(mil_position(0, 0, 0), mil_vector(0, 0, 1)),
                     "1 " + z + " " + z + " " + z + " " + z + " " + z + " " + one});
    // The cylinder is built from a radial vector, but its line holds only that vector's length:
    // centre, axis, radius 2, an angle of 0 and the sense. It has the same fields as a cone's
    // line, which lets one reader take both.
    cases.push_back({std::make_unique<CSimGeomCylindricalSurface>(mil_position(0, 0, 0), mil_vector(0, 2, 0),
                                                                  mil_vector(0, 0, 1), 1),
                     "2 " + z + " " + z + " " + z + " " + z + " " + z + " " + one + " " + two + " " + z + " 1"});
    // A negative sine still writes a positive half-angle; radius is the radial's length.
    cases.push_back({std::make_unique<CSimGeomConicalSurface>(mil_position(1, -2, 0.5), mil_vector(3, 4, 0),
                                                              mil_vector(0, 0, -1), -0.5, std::sqrt(0.75), 0),
                     "3 " + one + " -" + two + " 0.5000000000000000 " + z + " " + z + " -" + one +
                         " 5.0000000000000000 " + Fixed(std::atan2(0.5, std::sqrt(0.75))) + " 0"});
    // A sense byte other than 1 is written as 0; a negative major radius is kept.
    cases.push_back({std::make_unique<CSimGeomToroidalSurface>(mil_position(0, 0, 1), mil_vector(1, 0, 0), -0.25, 3.0, 2),
                     "4 " + z + " " + z + " " + one + " " + one + " " + z + " " + z + " -0.2500000000000000 " +
                         "3.0000000000000000 0"});
    cases.push_back({std::make_unique<CSimGeomSphericalSurface>(mil_position(1e300, 0, 0), 0.1, 1),
                     "5 " + Fixed(1e300) + " " + z + " " + z + " " + Fixed(0.1) + " 1"});
    // An extrusion has no position: its line is the direction followed by one number.
    cases.push_back({std::make_unique<CSimGeomExtrudeSurface>(mil_vector(0, 1, 0), 0.125),
                     "6 " + z + " " + one + " " + z + " 0.1250000000000000"});
    // The constructor takes the axis first and the point second, while the line holds the point
    // first. Swapping them in either place would still give a well-formed line with the wrong
    // meaning.
    cases.push_back({std::make_unique<CSimGeomRevolvedSurface>(mil_vector(0, 0, 1), mil_position(2, 0, 0)),
                     "7 " + two + " " + z + " " + z + " " + z + " " + z + " " + one});
    for (const Case& c : cases) EXPECT_EQ(TextOf(*c.surface), c.text) << c.surface->Kind();
    // 1e300 has 301 digits before the decimal point, so this one field takes 318 characters. A
    // text buffer sized for ordinary coordinates would not hold it.
    EXPECT_EQ(Fixed(1e300).size(), 301u + 1u + 16u);

    char* raw = nullptr;
    // The absence of a shape is written as the single character 0, again in an array the caller
    // frees with delete[]. A null target is answered with 0 instead of being written through.
    ASSERT_EQ(WriteNoSurfaceText(&raw), 1);
    EXPECT_STREQ(raw, "0");
    delete[] raw;
    ASSERT_EQ(WriteNoCurveText(&raw), 1);
    EXPECT_STREQ(raw, "0");
    delete[] raw;
    EXPECT_EQ(WriteNoCurveText(nullptr), 0);
}

// The start point (3, 4, 0) lies 5 from the centre while the circle's radial has length 1, so the
// expected 5 shows which of them gives the radius. The ellipse takes its semi-axis before its
// normal but writes the normal first. A parabola writes only its kind, so its geometry cannot be
// read back from text.
TEST(SimGeomText, CurvesWriteTheirLineAndDropTheEdgePoints)
{
    const mil_position start(3, 4, 0), end(-3, 4, 0), mid(0, 5, 0);
    EXPECT_EQ(TextOf(CSimGeomLinearCurve({1, 2, 3}, {0, 1, 0}, start, end, mid)),
              "1 1.0000000000000000 2.0000000000000000 3.0000000000000000 0.0000000000000000 1.0000000000000000 "
              "0.0000000000000000");
    // Radius: the distance from the centre to the start point.
    EXPECT_EQ(TextOf(CSimGeomCircularCurve({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, start, end, mid)),
              "2 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 "
              "1.0000000000000000 5.0000000000000000");
    // Centre, normal, semi-axis, ratio.
    EXPECT_EQ(TextOf(CSimGeomEllipticalCurve({0, 0, 0}, {4, 0, 0}, {0, 0, 1}, 0.5, start, end, mid)),
              "3 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 "
              "1.0000000000000000 4.0000000000000000 0.0000000000000000 0.0000000000000000 0.5000000000000000");
    EXPECT_EQ(TextOf(CSimGeomParabolicCurve({1, 1, 1}, {0, 0, 0}, {0, 0, 1}, start, end)), "4");
}

// The array is in kind order, so index k must report kind k + 1. Inserting a shape or reordering
// the array breaks the checks that depend on it.
TEST(SimGeomObjects, KindsDefaultsAndData)
{
    const std::unique_ptr<CSimGeomSurface> surfaces[] = {
        std::make_unique<CSimGeomPlanarSurface>(),    std::make_unique<CSimGeomCylindricalSurface>(),
        std::make_unique<CSimGeomConicalSurface>(),   std::make_unique<CSimGeomToroidalSurface>(),
        std::make_unique<CSimGeomSphericalSurface>(), std::make_unique<CSimGeomExtrudeSurface>(),
        std::make_unique<CSimGeomRevolvedSurface>()};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(surfaces[k]->Kind(), k + 1);
        EXPECT_TRUE(surfaces[k]->IsKind(k + 1));
        EXPECT_FALSE(surfaces[k]->IsKind(0));
        mil_vector d(9, 9, 9);
        mil_position p(9, 9, 9);
        // Only the cylinder, cone and torus answer GetAxis. The others return false and leave the
        // outputs alone, which the preset 9 shows. GetRecognisedAxis, tested further down, also
        // answers for spheres and revolved surfaces.
        const bool hasAxis = k + 1 == 2 || k + 1 == 3 || k + 1 == 4;
        EXPECT_EQ(surfaces[k]->GetAxis(d, p), hasAxis) << k + 1;
        if (!hasAxis) {
            EXPECT_EQ(d.x, 9.0);
        }
    }
    mil_position c;
    mil_vector axis;
    double major = 0, minor = 0, radius = 0, value = 0, ratio = 0;
    unsigned char sense = 7;
    // A default object reports -1 for its sizes, a value that cannot be taken for a measured zero.
    // The sense starts at 7, so reading 0 proves that it was written.
    CSimGeomToroidalSurface().GetData(c, axis, major, minor, sense);
    EXPECT_EQ(major, -1.0);
    EXPECT_EQ(minor, -1.0);
    EXPECT_EQ(sense, 0);
    CSimGeomSphericalSurface().GetData(c, radius, sense);
    EXPECT_EQ(radius, -1.0);
    CSimGeomExtrudeSurface().GetData(axis, value);
    EXPECT_EQ(value, -1.0);
    mil_vector semi, normal;
    mil_position s, e, m;
    CSimGeomEllipticalCurve().GetData(c, semi, normal, ratio, s, e, m);
    EXPECT_EQ(ratio, -1.0);

    mil_vector radial;
    double sine = 0, cosine = 0;
    // GetData returns the radial vector and the sine and cosine as they were passed in, whereas
    // the text keeps only the radial's length and one angle.
    CSimGeomConicalSurface({1, 2, 3}, {0, 1, 0}, {0, 0, 1}, 0.6, 0.8, 1).GetData(c, radial, axis, sine, cosine, sense);
    EXPECT_EQ(c.y, 2.0);
    EXPECT_EQ(radial.y, 1.0);
    EXPECT_EQ(axis.z, 1.0);
    EXPECT_EQ(sine, 0.6);
    EXPECT_EQ(cosine, 0.8);
    EXPECT_EQ(sense, 1);
}

// The type argument is not the number that Kind returns: here a sphere is 4 and a torus 5, while
// their kinds are 5 and 4. Passing Kind() straight through would be refused for these two, as the
// cases with sphere 5 and torus 4 show.
TEST(SimGeomObjects, RecognisedAxisByType)
{
    const CSimGeomCylindricalSurface cylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1);
    const CSimGeomConicalSurface cone({2, 0, 0}, {0, 1, 0}, {0, 1, 0}, 0.5, 0.5, 1);
    const CSimGeomSphericalSurface sphere({3, 0, 0}, 1.0, 1);
    const CSimGeomToroidalSurface torus({4, 0, 0}, {1, 0, 0}, 5.0, 1.0, 1);
    const CSimGeomRevolvedSurface revolved({0, -1, 0}, {5, 0, 0});
    struct Case {
        const CSimGeomSurface* s;
        int type;
        int answer;
        double pointX, dirY;
    };
    for (const Case& c : {Case{&cylinder, 2, 1, 1, 0}, Case{&cone, 3, 1, 2, 1}, Case{&sphere, 4, 1, 3, 9},
                          Case{&torus, 5, 1, 4, 0}, Case{&revolved, 7, 1, 5, -1}, Case{&cylinder, 3, 0, 9, 9},
                          Case{&sphere, 5, 0, 9, 9}, Case{&torus, 4, 0, 9, 9}, Case{&cone, 6, 0, 9, 9},
                          Case{nullptr, 2, 0, 9, 9}}) {
        // The value 9 marks what was not written. A sphere has a centre but no direction, so it
        // answers 1, sets the point and leaves the vector at 9. A mismatched type or a null
        // surface answers 0 and changes neither.
        mil_vector d(9, 9, 9);
        mil_position p(9, 9, 9);
        EXPECT_EQ(GetRecognisedAxis(c.s, c.type, d, p), c.answer) << c.type;
        EXPECT_EQ(p.x, c.pointX) << c.type;
        EXPECT_EQ(d.y, c.dirY) << c.type;
    }
}

TEST(SimGeomReaders, ReadBackWhatIsWritten)
{
    const CSimGeomConicalSurface cone({1.5, -2, 0.25}, {0, 3, 0}, {0, 0, 1}, 0.6, 0.8, 1);
    const std::string coneText = TextOf(cone);
    mil_position root;
    mil_vector axis;
    double radius = 0, angle = 0;
    bool sense = false;
    ASSERT_EQ(ReadConicalText(coneText.c_str(), root, axis, radius, angle, sense), 1);
    EXPECT_EQ(root.x, 1.5);
    EXPECT_EQ(root.z, 0.25);
    EXPECT_EQ(axis.z, 1.0);
    EXPECT_EQ(radius, 3.0);
    EXPECT_NEAR(angle, std::atan2(0.6, 0.8), 1e-15);
    EXPECT_TRUE(sense);
    // A cylinder text is read by the conical reader and gives the angle 0.
    const std::string cylText = TextOf(CSimGeomCylindricalSurface({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, 0));
    // The angle and sense are preset to values the text does not contain, so 0 and false below can
    // only come from the reader.
    angle = 5;
    sense = true;
    ASSERT_EQ(ReadConicalText(cylText.c_str(), root, axis, radius, angle, sense), 1);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(radius, 2.0);
    EXPECT_FALSE(sense);

    const std::string torusText = TextOf(CSimGeomToroidalSurface({0, 0, 0}, {0, 0, 1}, -0.5, 2.0, 1));
    double major = 0, minor = 0;
    ASSERT_EQ(ReadToroidalText(torusText.c_str(), root, axis, major, minor, sense), 1);
    EXPECT_EQ(major, -0.5);
    EXPECT_EQ(minor, 2.0);

    // The fixed notation writes every digit of 1e300 before the point, so even this centre comes
    // back exactly.
    const std::string sphereText = TextOf(CSimGeomSphericalSurface({1e300, 0, -4}, 3.0, 1));
    ASSERT_EQ(ReadSphericalText(sphereText.c_str(), root, radius, sense), 1);
    EXPECT_EQ(root.x, 1e300);
    EXPECT_EQ(root.z, -4.0);
    EXPECT_EQ(radius, 3.0);

    mil_vector dir;
    double value = 0;
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is valid throughout the call. Keeping that pointer for a later statement would leave it
    // dangling.
    ASSERT_EQ(ReadExtrudeText(TextOf(CSimGeomExtrudeSurface({0, 1, 0}, 0.75)).c_str(), dir, value), 1);
    EXPECT_EQ(value, 0.75);
    mil_position point;
    ASSERT_EQ(ReadRevolvedText(TextOf(CSimGeomRevolvedSurface({0, 0, -1}, {2, 3, 4})).c_str(), axis, point), 1);
    EXPECT_EQ(axis.z, -1.0);
    EXPECT_EQ(point.y, 3.0);
    ASSERT_EQ(ReadPlanarText(TextOf(CSimGeomPlanarSurface({0, 0, 7}, {0, 1, 0})).c_str(), root, dir), 1);
    EXPECT_EQ(root.z, 7.0);
    EXPECT_EQ(dir.y, 1.0);

    // One point serves as start, end and middle, since none of the three is written. For the
    // circle it still matters: it lies 2 from the centre, and that is the radius read back.
    const mil_position s(0, 2, 0);
    ASSERT_EQ(ReadLinearText(TextOf(CSimGeomLinearCurve({1, 1, 1}, {1, 0, 0}, s, s, s)).c_str(), root, dir), 1);
    EXPECT_EQ(dir.x, 1.0);
    ASSERT_EQ(ReadCircularText(TextOf(CSimGeomCircularCurve({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, s, s, s)).c_str(), root,
                               axis, radius),
              1);
    EXPECT_EQ(radius, 2.0);
    mil_vector semi, normal;
    double ratio = 0;
    // The reader hands out the semi-axis before the normal, the reverse of their order in the
    // line.
    ASSERT_EQ(ReadEllipticalText(TextOf(CSimGeomEllipticalCurve({0, 0, 0}, {4, 0, 0}, {0, 0, 1}, 0.5, s, s, s)).c_str(),
                                 root, semi, normal, ratio),
              1);
    EXPECT_EQ(semi.x, 4.0);
    EXPECT_EQ(normal.z, 1.0);
    EXPECT_EQ(ratio, 0.5);
    // Blanks after the last field are allowed.
    ASSERT_EQ(ReadSphericalText("5 1 2 3 4 0 \n", root, radius, sense), 1);
    // Numbers without a decimal point are accepted too: the text gives the centre (1, 2, 3),
    // radius 4 and sense 0.
    EXPECT_EQ(radius, 4.0);
    EXPECT_FALSE(sense);
}

// A null text reads as 0, and a text that does not start with a number as -1. Leading blanks are
// skipped, and fields after the kind are not examined.
TEST(SimGeomReaders, KindReaders)
{
    EXPECT_EQ(ReadSurfaceKind(nullptr), 0);
    EXPECT_EQ(ReadSurfaceKind(""), -1);
    EXPECT_EQ(ReadSurfaceKind("abc"), -1);
    EXPECT_EQ(ReadSurfaceKind("  3 1.0"), 3);
    EXPECT_EQ(ReadCurveKind("4"), 4);
    EXPECT_EQ(ReadCurveKind(nullptr), 0);
}

// The texts vary a valid cylinder line, 2 0 0 0 0 0 1 2 0 1: the kind, three numbers each for root
// and axis, then radius, angle and sense. The presets must survive each refusal, so a reader may
// not store fields as it goes and then find the line incomplete.
TEST(SimGeomReaders, TextsThatDoNotParseWholeAreRefusedAndWriteNothing)
{
    const std::vector<std::string> texts = {
        "",
        "2",                                      // kind only
        "2 0 0 0 0 0 1 2",                        // missing angle and sense
        "2 0 0 0 0 0 1 2 0",                      // missing sense
        "2 0 0 0 0 0 1 2 0 1 7",                  // a field too many
        "2 0 0 0 0 0 1 2 0 1 x",                  // trailing text
        "2 0 0 0 0 0 1 2,5 0 1",                  // a decimal comma
        "4 0 0 0 0 0 1 2 0 1",                    // torus text
        "1 0 0 0 0 0 1",                          // planar text
        "x 0 0 0 0 0 1 2 0 1",
    };
    for (const std::string& t : texts) {
        mil_position root(9, 9, 9);
        mil_vector axis(9, 9, 9);
        double radius = 9, angle = 9;
        bool sense = true;
        EXPECT_EQ(ReadConicalText(t.c_str(), root, axis, radius, angle, sense), 0) << t;
        EXPECT_EQ(root.x, 9.0) << t;
        EXPECT_EQ(axis.z, 9.0) << t;
        EXPECT_EQ(radius, 9.0) << t;
        EXPECT_EQ(angle, 9.0) << t;
        EXPECT_TRUE(sense) << t;
    }
    // The other readers share these variables, so a write by one of them shows in the checks at
    // the end. Some texts have the right number of fields under the wrong kind, such as the line
    // text starting with 2; others have the right kind but lack the last field, such as the
    // ellipse without its ratio.
    mil_position p(9, 9, 9);
    mil_vector v(9, 9, 9);
    double d = 9;
    bool b = true;
    EXPECT_EQ(ReadPlanarText(nullptr, p, v), 0);
    EXPECT_EQ(ReadPlanarText("5 0 0 0 1 1", p, v), 0);
    EXPECT_EQ(ReadSphericalText("1 0 0 0 0 0 1", p, d, b), 0);
    EXPECT_EQ(ReadToroidalText("3 0 0 0 0 0 1 2 0 1", p, v, d, d, b), 0);
    EXPECT_EQ(ReadExtrudeText("6 0 1 0", v, d), 0);
    EXPECT_EQ(ReadRevolvedText("7 0 0 0 0 0", v, p), 0);
    EXPECT_EQ(ReadLinearText("2 0 0 0 1 0 0", p, v), 0);
    EXPECT_EQ(ReadCircularText("2 0 0 0 0 0 1", p, v, d), 0);
    mil_vector v2(9, 9, 9);
    EXPECT_EQ(ReadEllipticalText("3 0 0 0 0 0 1 4 0 0", p, v, v2, d), 0);
    EXPECT_EQ(p.x, 9.0);
    EXPECT_EQ(v.x, 9.0);
    EXPECT_EQ(v2.x, 9.0);
    EXPECT_EQ(d, 9.0);
    EXPECT_TRUE(b);
}

}  // namespace
