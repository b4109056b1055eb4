/*
 * Builds a clamped bicubic B-spline surface by filling a 6 x 5 pole net and then the knot and
 * multiplicity arrays that the OCCT constructor takes with it. The arrays have to match: in each
 * direction the multiplicities sum to the poles plus the degree plus one.
 */
#include "bodydiff/recognition/tests/SrGridFaces.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

namespace halvory::test {

Handle(Geom_Surface) BicubicBump()
{
    TColgp_Array2OfPnt poles(1, 6, 1, 5);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 5; ++j) {
            const bool middle = i >= 3 && i <= 4 && j >= 2 && j <= 4;
            poles.SetValue(i, j, gp_Pnt(0.8 * (i - 1), 0.75 * (j - 1), middle ? (j == 3 ? 1.2 : 0.7) : 0.0));
        }
    TColStd_Array1OfReal uKnots(1, 4), vKnots(1, 3);
    TColStd_Array1OfInteger uMults(1, 4), vMults(1, 3);
    const double uk[] = {0.0, 1.0, 2.5, 4.0};
    for (int i = 1; i <= 4; ++i) {
        uKnots.SetValue(i, uk[i - 1]);
        // In u that is 4 + 1 + 1 + 4 = 10 = 6 + 3 + 1.
        uMults.SetValue(i, i == 1 || i == 4 ? 4 : 1);
    }
    const double vk[] = {0.0, 1.2, 3.0};
    for (int j = 1; j <= 3; ++j) {
        vKnots.SetValue(j, vk[j - 1]);
        vMults.SetValue(j, j == 1 || j == 3 ? 4 : 1);
    }
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 3);
}

}  // namespace halvory::test
