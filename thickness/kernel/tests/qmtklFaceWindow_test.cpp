// The face window: plane coordinates of a face scaled into 0 .. 1 by the larger extent.
#include "thickness/kernel/qmtklFaceWindow.h"

#include <gtest/gtest.h>

namespace face_window_test {

namespace {

TEST(qmtklFaceWindow, MapsByTheLargerExtent)
{
    qmtklFaceWindow window(qmtklPoint(0, 0, 1), qmtklPoint(10, 20, 5));
    double u = 0, v = 0;
    window.ToWindow(qmtklPoint(12, 21, 5), u, v);
    EXPECT_EQ(u, -1.0); // no extents yet
    EXPECT_EQ(v, -1.0);

    window.SetFromCorners(qmtklPoint(10, 20, 5), qmtklPoint(14, 22, 5));
    EXPECT_EQ(window.GetWidth(), 4.0);
    EXPECT_EQ(window.GetHeight(), 2.0);
    window.ToWindow(qmtklPoint(12, 21, 5), u, v);
    EXPECT_DOUBLE_EQ(u, 0.5);
    EXPECT_DOUBLE_EQ(v, 0.25); // the same scale on both axes
    // A point off the plane maps like its projection.
    window.ToWindow(qmtklPoint(14, 22, 40), u, v);
    EXPECT_DOUBLE_EQ(u, 1.0);
    EXPECT_DOUBLE_EQ(v, 0.5);
    qmtklPoint a(0, 0, 0), b(0, 0, 0);
    window.Corners(a, b);
    EXPECT_TRUE(a.IsEqual(qmtklPoint(10, 20, 5)));
    EXPECT_TRUE(b.IsEqual(qmtklPoint(14, 22, 5)));

    // Zero width or height: (-1, -1).
    window.SetExtents(1, 0, 1, 5);
    window.ToWindow(qmtklPoint(12, 21, 5), u, v);
    EXPECT_EQ(u, -1.0);
    EXPECT_EQ(v, -1.0);
    window.SetExtents(0, 3, 6, 3);
    window.ToWindow(qmtklPoint(12, 21, 5), u, v);
    EXPECT_EQ(v, -1.0);
}

TEST(qmtklFaceWindow, TiltedPlane)
{
    // A plane through the origin facing +y: the window runs over x and z.
    qmtklFaceWindow window(qmtklPoint(0, 1, 0), qmtklPoint(0, 0, 0));
    window.SetFromCorners(qmtklPoint(0, 0, 0), qmtklPoint(-8, 0, 4));
    EXPECT_NEAR(window.GetWidth(), 8.0, 1e-12);
    EXPECT_NEAR(window.GetHeight(), 4.0, 1e-12);
    qmtklPoint a(1, 1, 1), b(0, 0, 0);
    window.Corners(a, b);
    EXPECT_TRUE(a.IsEqual(qmtklPoint(0, 0, 0)));
    EXPECT_TRUE(b.IsEqual(qmtklPoint(-8, 0, 4)));
    double u, v;
    window.ToWindow(qmtklPoint(-4, 7, 2), u, v);
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(v, 0.25, 1e-12);
}

} // namespace

} // namespace face_window_test
