// The grid analysis, asked in the face recognition's order, against RecogniseSurface and
// against the faces' own analytic kinds, on every face of OCCT's sample models made B-spline.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "bodydiff/recognition/SimGeom.h"
#include "bodydiff/recognition/SrAppSurface.h"
#include "bodydiff/recognition/SrRecognitionHandle.h"
#include "bodydiff/recognition/SurfaceRecognition.h"
#include "bodydiff/recognition/tests/RecognitionFaces.h"
#include "bodydiff/recognition/tests/RecognitionState.h"

namespace sr_model_tests {

using namespace halvory::test;

// The kind the face recognition would build from the first test that passes; a cone of
// half-angle 0 counts as a cylinder.
int GridKind(SrRecognitionHandle& h)
{
    double half = 0;
    if (h.IsPlanar() == 0)
        return SIM_SURFACE_PLANAR;
    if (h.GetCone(nullptr, nullptr, nullptr, &half, nullptr) == 0)
        return half < 1e-6 ? SIM_SURFACE_CYLINDRICAL : SIM_SURFACE_CONICAL;
    if (h.IsSpherical() == 0)
        return SIM_SURFACE_SPHERICAL;
    if (h.IsToroidal() == 0)
        return SIM_SURFACE_TOROIDAL;
    if (h.IsRevolution() == 0)
        return SIM_SURFACE_REVOLVED;
    if (h.IsExtrusion() == 0)
        return SIM_SURFACE_EXTRUDE;
    return SIM_SURFACE_NONE;
}

// The analytic kind of the face before it was made B-spline; none for free-form faces.
int OriginalKind(const TopoDS_Face& face)
{
    switch (BRepAdaptor_Surface(face).GetType()) {
    case GeomAbs_Plane: return SIM_SURFACE_PLANAR;
    case GeomAbs_Cylinder: return SIM_SURFACE_CYLINDRICAL;
    case GeomAbs_Cone: return SIM_SURFACE_CONICAL;
    case GeomAbs_Sphere: return SIM_SURFACE_SPHERICAL;
    case GeomAbs_Torus: return SIM_SURFACE_TOROIDAL;
    default: return SIM_SURFACE_NONE;
    }
}

struct ModelCase {
    const char* file;
    int faces;
    int analytic;       // faces that were planes, cylinders, cones, spheres or tori
    int foundAnalytic;  // of those, faces the grid gives their own kind
    int agree;          // faces on which the grid and RecogniseSurface name the same kind
};

// Pump_Nut: two sliver cones (0.0018 rad by 0.002) whose normals are too close for a circle
// fit; Ball: two free-form faces RecogniseSurface takes for tori; Pump_TopCover: a cylinder
// RecogniseSurface refuses.
const ModelCase kModels[] = {
    {"Pump_Nut.brep", 25, 25, 23, 23},
    {"Ball.brep", 17, 12, 12, 15},
    {"Pump_TopCover.brep", 8, 6, 6, 7},
};

class SrModelFaces : public RecognitionStateTest {};

TEST_F(SrModelFaces, WhereTheGridAndRecogniseSurfaceAgree)
{
    const char* names[] = {"none", "plane", "cylinder", "cone", "torus", "sphere", "extrude", "revolve"};
    for (const ModelCase& m : kModels) {
        TopoDS_Shape shape;
        BRep_Builder builder;
        const std::string path = std::string("/usr/share/opencascade/data/occ/") + m.file;
        ASSERT_TRUE(BRepTools::Read(shape, path.c_str(), builder)) << path;
        BRepBuilderAPI_NurbsConvert nurbs(shape, Standard_True);
        std::map<std::pair<int, int>, int> table;  // (grid, RecogniseSurface) -> faces
        int faces = 0, analytic = 0, foundAnalytic = 0, agree = 0;
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
            const TopoDS_Face original = TopoDS::Face(e.Current());
            const auto body = ShapeBody(nurbs.ModifiedShape(original));
            ASSERT_TRUE(body);
            const MILFace face(FirstFace(body.Get()).Get());
            const MILSurface surface = face.GetSurface();
            ASSERT_FALSE(surface.IsNull());
            ASSERT_NE(surface.SurfaceType(), 0) << "the face is B-spline now";
            SrAppSurface trait(surface.GetHostPtr());
            SrRecognitionHandle h(&trait);
            ASSERT_EQ(h.Create(), 0);
            const int grid = GridKind(h);
            h.Destroy();
            SetRecognitionTolerance(0.001);
            const int recognised = RecogniseSurface(face, 0, nullptr);
            ++table[{grid, recognised}];
            ++faces;
            const int kind = OriginalKind(original);
            if (kind != SIM_SURFACE_NONE) {
                ++analytic;
                foundAnalytic += grid == kind;
            }
            agree += grid == recognised;
        }
        std::printf("%s: %d faces; grid (rows) against RecogniseSurface (columns)\n", m.file, faces);
        for (const auto& [kinds, count] : table)
            std::printf("  %-8s %-8s %d\n", names[kinds.first], names[kinds.second], count);
        EXPECT_EQ(faces, m.faces) << m.file;
        EXPECT_EQ(analytic, m.analytic) << m.file;
        EXPECT_EQ(foundAnalytic, m.foundAnalytic) << m.file;
        EXPECT_EQ(agree, m.agree) << m.file;
    }
}

}  // namespace sr_model_tests
