// The host wrappers over whole real models of OCCT's sample data: every face, edge, loop,
// co-edge and vertex read through the wrappers and held against OCCT's own answers for the
// same shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "MIL/CV/MDL/MDLBody.h"
#include "MIL/CV/MDL/MDLCoEdge.h"
#include "MIL/CV/MDL/MDLCurve.h"
#include "MIL/CV/MDL/MDLEdge.h"
#include "MIL/CV/MDL/MDLFace.h"
#include "MIL/CV/MDL/MDLLoop.h"
#include "MIL/CV/MDL/MDLSurface.h"
#include "MIL/tests/MilHostBodies.h"
#include "MIL/tests/MilOcctShapes.h"
#include "MIL/tests/MilWrapperFixture.h"

namespace {

using namespace halvory::test;

// The layer's surface kind of an OCCT face (0 plane, 1 cylinder or cone, 2 sphere, 3 torus,
// 4 other, 5 extrusion, 6 revolution).
int SurfaceKindOf(const TopoDS_Face& face)
{
    switch (BRepAdaptor_Surface(face, false).GetType()) {
    case GeomAbs_Plane: return 0;
    case GeomAbs_Cylinder:
    case GeomAbs_Cone: return 1;
    case GeomAbs_Sphere: return 2;
    case GeomAbs_Torus: return 3;
    case GeomAbs_SurfaceOfExtrusion: return 5;
    case GeomAbs_SurfaceOfRevolution: return 6;
    default: return 4;
    }
}

// The layer's curve kind of an OCCT edge (0 line, 1 circle, 2 ellipse, 3 parabola,
// 4 B-spline, 5 hyperbola, 6 offset, 8 other).
int CurveKindOf(const TopoDS_Edge& edge)
{
    switch (BRepAdaptor_Curve(edge).GetType()) {
    case GeomAbs_Line: return 0;
    case GeomAbs_Circle: return 1;
    case GeomAbs_Ellipse: return 2;
    case GeomAbs_Parabola: return 3;
    case GeomAbs_BezierCurve:
    case GeomAbs_BSplineCurve: return 4;
    case GeomAbs_Hyperbola: return 5;
    case GeomAbs_OffsetCurve: return 6;
    default: return 8;
    }
}

// Host edges are OCCT's edges that are neither seams nor degenerated. A seam is an edge that one
// face uses twice, once each way; an edge on the seam line between two faces of one surface is
// an edge of both.
bool IsHostEdge(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces)
{
    if (BRep_Tool::Degenerated(edge)) return false;
    for (const TopoDS_Shape& f : faces) {
        bool along = false, against = false;
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
            if (!ex.Current().IsSame(edge)) continue;
            along = along || ex.Current().Orientation() == TopAbs_FORWARD;
            against = against || ex.Current().Orientation() == TopAbs_REVERSED;
        }
        if (along && against) return false;
    }
    return true;
}

double Relative(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

class MDLRealModels : public MilWrapperTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MDLRealModels, WrappersAnswerAsOcctMeasures)
{
    const TopoDS_Shape shape = OcctModel(GetParam());
    ASSERT_FALSE(shape.IsNull()) << GetParam();
    ASSERT_EQ(shape.ShapeType(), TopAbs_SOLID);
    ComPtr<IBody2> host = BodyOfShape(shape);
    ASSERT_TRUE(host);
    const MDLBody body(host.Get());

    // The body: volume and face count.
    GProp_GProps volume;
    BRepGProp::VolumeProperties(shape, volume, 1e-10);  // the host integrates as finely
    double hostVolume = 0;
    ASSERT_TRUE(body.GetMassProperties(nullptr, &hostVolume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr).value);
    EXPECT_LT(Relative(hostVolume, volume.Mass()), 1e-9) << hostVolume << " " << volume.Mass();
    EXPECT_FALSE(body.CheckIfSheet().value);
    EXPECT_TRUE(body.IsValid().value);

    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    const std::vector<ComPtr<IFace2>> hostFaces = FacesOf(host.Get());
    ASSERT_EQ(static_cast<int>(hostFaces.size()), faces.Extent());
    MILEntityList all;
    EXPECT_EQ(body.GetAllFaces(all).value, faces.Extent());
    all.RemoveAll();

    // Each face against OCCT's face of the same place in the shape's order.
    std::map<int, int> kindsWanted, kindsGot;
    int coEdgeUses = 0;
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face face = TopoDS::Face(faces(i));
        const MDLFace wrapped(hostFaces[static_cast<size_t>(i - 1)].Get());
        GProp_GProps area;
        BRepGProp::SurfaceProperties(face, area, 1e-10);
        EXPECT_LT(Relative(wrapped.GetArea().value, area.Mass()), 1e-9) << "face " << i;
        EXPECT_EQ(wrapped.GetSense().value, face.Orientation() == TopAbs_FORWARD) << "face " << i;

        double uv[4] = {};
        ASSERT_TRUE(wrapped.GetUVBounds(uv).value);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        EXPECT_NEAR(uv[0], u0, 1e-9) << "face " << i;
        EXPECT_NEAR(uv[1], u1, 1e-9) << "face " << i;
        EXPECT_NEAR(uv[2], v0, 1e-9) << "face " << i;
        EXPECT_NEAR(uv[3], v1, 1e-9) << "face " << i;

        MILResult<MDLSurface> surface = wrapped.GetSurface();
        ASSERT_FALSE(surface.value.IsNull()) << "face " << i;
        int kind = -1;
        ASSERT_TRUE(surface.value.GetType(kind).value);
        ++kindsGot[kind];
        ++kindsWanted[SurfaceKindOf(face)];

        // Point, normal and curvatures in the middle of the parameter box.
        const double u = (u0 + u1) / 2, v = (v0 + v1) / 2;
        BRepLProp_SLProps props(BRepAdaptor_Surface(face, false), u, v, 2, 1e-9);
        mil_position point;
        mil_unit_vector normal, first, second, normalAgain;
        ASSERT_TRUE(surface.value.EvalAtUVParam(u, v, point, normal).value) << "face " << i;
        const gp_Pnt p = props.Value();
        EXPECT_LT(distance(point, mil_position(p.X(), p.Y(), p.Z())), 1e-9) << "face " << i;
        if (props.IsNormalDefined()) {
            const gp_Dir n = props.Normal();
            EXPECT_NEAR(normal.x * n.X() + normal.y * n.Y() + normal.z * n.Z(), 1, 1e-9) << "face " << i;
        }
        double k1 = 0, k2 = 0;
        if (props.IsCurvatureDefined() &&
            surface.value.EvalCurvaturesAtUV(u, v, first, k1, second, k2, normalAgain).value) {
            const double scale = std::max({1.0, std::fabs(props.MaxCurvature()), std::fabs(props.MinCurvature())});
            // The host signs them positive where the surface bends away from its normal,
            // OCCT negative: the host's larger is OCCT's smaller negated.
            EXPECT_NEAR(k1, -props.MinCurvature(), 1e-6 * scale) << "face " << i;
            EXPECT_NEAR(k2, -props.MaxCurvature(), 1e-6 * scale) << "face " << i;
        }

        // Loops: the co-edges of every loop, each with a partner on a neighbouring face that
        // leads back to it.
        MILEntityList loops;
        const int loopCount = wrapped.GetAllLoops(loops).value;
        for (int l = 0; l < loopCount; ++l) {
            const MDLLoop loop(static_cast<ILoop2*>(loops.GetAt(l)));
            EXPECT_EQ(loop.IsExternal().value, l == 0) << "face " << i << " loop " << l;
            const MDLCoEdge start = loop.GetFirstCoEdge().value;
            int walked = 0;
            for (MDLCoEdge c = start; !c.IsNull() && walked <= 10000;) {
                ++walked;
                const MDLCoEdge partner = c.GetPartner().value;
                EXPECT_FALSE(partner.IsNull()) << "face " << i;
                if (!partner.IsNull()) {
                    EXPECT_EQ(partner.GetPartner().value, c);
                }
                EXPECT_EQ(c.GetLoop().value, loop);
                c = c.GetNext().value;
                if (c == start) break;
            }
            EXPECT_EQ(walked, loop.GetNumEdges().value) << "face " << i << " loop " << l;
            coEdgeUses += walked;
        }
        loops.RemoveAll();
    }
    EXPECT_EQ(kindsGot, kindsWanted);

    // Edges: count, total length, curve kinds and adjacent faces.
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    double lengthWanted = 0;
    int edgesWanted = 0;
    std::map<int, int> curvesWanted, curvesGot;
    TopTools_IndexedMapOfShape ends;
    for (int i = 1; i <= facesOfEdge.Extent(); ++i) {
        const TopoDS_Edge edge = TopoDS::Edge(facesOfEdge.FindKey(i));
        if (!IsHostEdge(edge, facesOfEdge(i))) continue;
        ++edgesWanted;
        lengthWanted += GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(edge), 1e-12);
        ++curvesWanted[CurveKindOf(edge)];
        const TopoDS_Vertex a = TopExp::FirstVertex(edge), b = TopExp::LastVertex(edge);
        if (!a.IsSame(b)) {
            ends.Add(a);
            ends.Add(b);
        }
    }
    MILEntityList edges;
    ASSERT_EQ(body.GetAllEdges(edges).value, edgesWanted);
    EXPECT_EQ(coEdgeUses, 2 * edgesWanted);  // a closed solid uses every edge twice
    double lengthGot = 0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MDLEdge edge(static_cast<IEdge*>(edges.GetAt(i)));
        lengthGot += edge.GetLength().value;
        int kind = -1;
        ASSERT_TRUE(edge.GetCurve().value.GetType(kind).value);
        ++curvesGot[kind];
        MDLFace left, right;
        EXPECT_TRUE(edge.GetAdjFaces(left, right).value) << "edge " << i;
        EXPECT_FALSE(left.IsNull() || right.IsNull()) << "edge " << i;
        MILEntityList coedges;
        EXPECT_EQ(edge.GetAllCoEdges(coedges).value, 2) << "edge " << i;
        coedges.RemoveAll();
    }
    edges.RemoveAll();
    EXPECT_LT(Relative(lengthGot, lengthWanted), 1e-9) << lengthGot << " " << lengthWanted;
    EXPECT_EQ(curvesGot, curvesWanted);

    MILEntityList vertices;
    EXPECT_EQ(body.GetAllVertices(vertices).value, ends.Extent());
    vertices.RemoveAll();
    EXPECT_EQ(Reported(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(OcctSamples, MDLRealModels,
                         ::testing::Values("occ/Pump_Nut.brep", "occ/Ball.brep", "occ/bottle.brep", "occ/mal_vis.brep",
                                           "occ/mal_ecrou.brep", "occ/mal_tige.brep", "occ/solid.brep", "occ/Axis_of_bearing.brep",
                                           "occ/Pump_TopCover.brep",
                                           "occ/CrankArm.brep"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(name.find('/') + 1);
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

}  // namespace
