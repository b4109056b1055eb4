#pragma once

// Conversions and closeness checks shared by the recognition tests. Only the tests include
// this header.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "MIL/mil_vector.h"

namespace halvory::test {

inline constexpr double kPi = 3.14159265358979323846;

inline mil_vector Vec(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }
inline mil_position Pos(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

// Relative closeness to 1e-9 of the larger magnitude (absolute below 1).
inline void ExpectClose(double actual, double expected, const std::string& what)
{
    const double scale = std::max(1.0, std::fabs(expected));
    EXPECT_NEAR(actual, expected, 1e-9 * scale) << what;
}

}  // namespace halvory::test
