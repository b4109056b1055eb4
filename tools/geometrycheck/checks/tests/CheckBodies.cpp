/*
 * Builds small OCCT solids and sheets whose size, angle or knot structure is set by arguments,
 * loads sample files, and measures a shape with OCCT's own tools. The OcctMeasures constructor
 * numbers the shape's edges and faces and fills tables of lengths, perimeters, areas and
 * adjacency; the queries then take those numbers, which start at 1, and read the tables or
 * evaluate the geometry afresh. EdgeOf and FaceOf lead from a host entity to the matching number:
 * an edge is found by its middle point, a face by the set of its edges' numbers, and 0 means no
 * match.
 */
#include "tools/geometrycheck/checks/tests/CheckBodies.h"

#include <cmath>
#include <memory>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <ShapeAnalysis_CheckSmallFace.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/MILEntityList.h"
#include "MIL/tests/MilOcctShapes.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

namespace {

// The result is not simplified, so faces that end up side by side in one plane stay separate
// faces.
TopoDS_Shape Fused(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    BRepAlgoAPI_Fuse fuse(a, b);
    return fuse.Shape();
}

TopoDS_Shape BoxAt(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// Radians per degree: multiply to get radians, divide to get degrees.
constexpr double kDegree = M_PI / 180.0;

// The tangent of the edge where it ends (atEnd) or starts in the wire's direction.
gp_Vec WireTangent(const TopoDS_Edge& edge, bool atEnd)
{
    BRepAdaptor_Curve curve(edge);
    const bool reversed = edge.Orientation() == TopAbs_REVERSED;
    // A reversed edge is walked from its last parameter to its first, so its end in the wire is at
    // FirstParameter. With atEnd true and a reversed edge the two flags are equal and the first
    // parameter is taken.
    const double t = (atEnd != reversed) ? curve.LastParameter() : curve.FirstParameter();
    gp_Pnt p;
    gp_Vec d;
    curve.D1(t, p, d);
    // D1 points towards growing parameter whatever the edge's orientation, so a reversed edge
    // needs the opposite vector.
    return reversed ? -d : d;
}

// Whether two one-sided derivatives point different ways; false when either vanishes.
bool DerivativesTurn(const gp_Vec& left, const gp_Vec& right)
{
    // A vanishing derivative has no direction, and its length would be a zero divisor below.
    if (left.Magnitude() < 1e-12 || right.Magnitude() < 1e-12) return false;
    const double sine = left.Crossed(right).Magnitude() / (left.Magnitude() * right.Magnitude());
    // Only direction counts: derivatives of different length along one line do not turn. The sine
    // is also zero for exactly opposite vectors, so the sign of the dot product is needed to catch
    // a curve that doubles back.
    return sine > 1e-9 || left.Dot(right) < 0;
}

// The face's unit normal, its orientation applied, at the edge's parameter t.
gp_Dir NormalOnEdge(const TopoDS_Edge& edge, const TopoDS_Face& face, double t)
{
    double f = 0, l = 0;
    // The parameter t of the 3D curve is used on the curve in the surface's u, v plane as it is,
    // which relies on both curves running at the same parameter.
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, f, l);
    const gp_Pnt2d uv = pcurve->Value(t);
    // With false the adaptor keeps the surface's own range and is not restricted to the face's
    // bounds, which are not needed to evaluate one point.
    BRepAdaptor_Surface surface(face, false);
    BRepLProp_SLProps props(surface, uv.X(), uv.Y(), 1, 1e-9);
    gp_Dir n = props.Normal();
    // The properties come from the bare surface, so the face's orientation has to be applied by
    // hand; otherwise the normals of two neighbouring faces could not be compared.
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    return n;
}

}  // namespace

// Returns the solids of the file, or the whole shape as one body when it holds no solid, such as a
// sheet. The list is empty when the file cannot be read or gives a null shape.
std::vector<TopoDS_Shape> SampleBodies(const std::string& relative)
{
    const std::string path = "/usr/share/opencascade/data/" + relative;
    // The name must have an extension: without a dot, substr is given npos and throws
    // std::out_of_range. The comparison is case-sensitive, and anything but .step and .iges goes
    // to the BRep reader.
    const std::string ext = relative.substr(relative.find_last_of('.'));
    TopoDS_Shape shape;
    if (ext == ".step" || ext == ".iges") {
        halvory::platform::PrepareTranslators();
        std::unique_ptr<XSControl_Reader> reader;
        if (ext == ".step")
            reader = std::make_unique<STEPControl_Reader>();
        else
            reader = std::make_unique<IGESControl_Reader>();
        if (reader->ReadFile(path.c_str()) != IFSelect_RetDone) return {};
        reader->TransferRoots();
        // Several transferred roots come back as one compound, so the search for solids below
        // covers them together.
        shape = reader->OneShape();
    } else {
        BRep_Builder builder;
        if (!BRepTools::Read(shape, path.c_str(), builder)) return {};
    }
    std::vector<TopoDS_Shape> bodies;
    for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) bodies.push_back(solids.Current());
    if (bodies.empty() && !shape.IsNull()) bodies.push_back(shape);
    return bodies;
}

// The upper box stands on the lower one, moved along y. A shift of 0.1 leaves a strip 10 by 0.1 of
// the lower box's top uncovered, and one of the same size under the upper box's overhang.
TopoDS_Shape ShiftedBoxes(double shift) { return Fused(BoxAt(0, 0, 0, 10, 10, 10), BoxAt(0, shift, 10, 10, 10, 10)); }

// The block is a cube standing on the top face in the corner at x = y = 10, its two outer sides
// flush with the box's. A side of 0.5 puts it from 9.5 to 10 in x and y.
TopoDS_Shape BoxWithCornerBlock(double side)
{
    return Fused(BoxAt(0, 0, 0, 10, 10, 10), BoxAt(10 - side, 10 - side, 10, side, side, side));
}

// The pad is centred on the top face: dx = 2 puts it from x = 4 to 6. While dx and dy stay below
// 10, the top face keeps a ring around it.
TopoDS_Shape BoxWithPad(double dx, double dy, double dz)
{
    return Fused(BoxAt(0, 0, 0, 10, 10, 10), BoxAt(5 - dx / 2, 5 - dy / 2, 10, dx, dy, dz));
}

TopoDS_Shape RectangleSheet(double dx, double dy)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, dx, 0, dy).Face();
}

// The boundary is one closed edge that starts and ends in the same vertex, so the loop has a
// single edge.
TopoDS_Shape PlanarDisc(double r)
{
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp::XOY(), r)).Edge();
    return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(circle).Wire()).Face();
}

TopoDS_Shape SquareWithHole(double side, double r)
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), 0, side, 0, side);
    gp_Circ hole(gp_Ax2(gp_Pnt(side / 2, side / 2, 0), gp::DZ()), r);
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(hole).Edge();
    TopoDS_Wire wire = BRepBuilderAPI_MakeWire(edge).Wire();
    // The circle about +Z runs anticlockwise like the outer boundary; an inner wire must run the
    // other way so that the material lies outside the circle.
    wire.Reverse();
    face.Add(wire);
    return face.Face();
}

// A rectangle 10 wide whose bottom edge is an arc through (5, sag). Height 1 and sag 0.9 leave a
// width of 0.1 in the middle. The sag must not be zero, as three points on a line define no
// circle, and must stay below the height to keep the arc clear of the top edge.
TopoDS_Shape ConcaveStrip(double height, double sag)
{
    const Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(0, 0, 0), gp_Pnt(5, sag, 0), gp_Pnt(10, 0, 0)).Value();
    // The edges are built separately, each with its own vertices. MakeWire joins them where their
    // ends coincide, so each edge added must touch the wire made so far.
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(arc).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 0, 0), gp_Pnt(10, height, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, height, 0), gp_Pnt(0, height, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, height, 0), gp_Pnt(0, 0, 0)).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
}

TopoDS_Shape ChamferedCube(double distance)
{
    const TopoDS_Shape box = BoxAt(0, 0, 0, 10, 10, 10);
    BRepFilletAPI_MakeChamfer chamfer(box);
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(box, TopAbs_EDGE, TopAbs_FACE, faces);
    // The box is a cube, so whichever edge comes first gives an equivalent chamfer. With two equal
    // distances it does not matter either which adjacent face is the reference. A distance of 0.1
    // makes a chamfer face about 0.141 wide.
    const TopoDS_Edge edge = TopoDS::Edge(faces.FindKey(1));
    chamfer.Add(distance, distance, edge, TopoDS::Face(faces(1).First()));
    return chamfer.Shape();
}

// The apex is at the origin and the two sides from it are 10 long, so the face opposite is 20
// sin(apex / 2) wide: about 0.175 for 1 degree. The prism is 5 high.
TopoDS_Shape WedgePrism(double apexDegrees)
{
    const double half = apexDegrees * kDegree / 2;
    BRepBuilderAPI_MakePolygon triangle(gp_Pnt(0, 0, 0), gp_Pnt(10 * std::cos(half), -10 * std::sin(half), 0),
                                        gp_Pnt(10 * std::cos(half), 10 * std::sin(half), 0), true);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(triangle.Wire(), true).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 5)).Shape();
}

TopoDS_Shape GrazingCylinderCut(double angleDegrees)
{
    const double radius = 4;
    // Puts the axis 4 cos(angle) below the top face, so the cylinder breaks through at y = 5 ± 4
    // sin(angle) and the material left beside the opening ends in an edge of the given angle. At
    // 60 degrees the axis is at z = 8; at 0 the cylinder only touches the top.
    const double centre = 10 - radius * std::cos(angleDegrees * kDegree);
    // The cylinder runs from x = -1 to 11, past the box at both ends, so its end caps do not
    // coincide with the box's faces.
    const TopoDS_Shape cylinder =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-1, 5, centre), gp::DX()), radius, 12).Shape();
    BRepAlgoAPI_Cut cut(BoxAt(0, 0, 0, 10, 10, 10), cylinder);
    return cut.Shape();
}

// Two 10 by 10 squares hinged on the x axis, with the given angle between them: near 0 the second
// lies almost on the first, and at 180 it continues it in the same plane.
TopoDS_Shape FoldedSheet(double degrees)
{
    const double a = degrees * kDegree;
    const TopoDS_Face flat = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 10, 0, 10).Face();
    BRepBuilderAPI_MakePolygon raised(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0),
                                      gp_Pnt(10, 10 * std::cos(a), 10 * std::sin(a)),
                                      gp_Pnt(0, 10 * std::cos(a), 10 * std::sin(a)), true);
    const TopoDS_Face other = BRepBuilderAPI_MakeFace(raised.Wire(), true).Face();
    // Each square brings its own edge along the x axis. Sewing merges the two into one edge shared
    // by both faces; without it NormalAngle would find one face at each edge and return 0.
    BRepBuilderAPI_Sewing sewing(1e-6);
    sewing.Add(flat);
    sewing.Add(other);
    sewing.Perform();
    return sewing.SewedShape();
}

// The boxes are only grouped in a compound, with no boolean operation, so they stay two solids
// even when they touch or overlap.
TopoDS_Shape TwoBoxes(double dx, double dy, double dz)
{
    TopoDS_Compound both;
    BRep_Builder builder;
    builder.MakeCompound(both);
    builder.Add(both, BoxAt(0, 0, 0, 10, 10, 10));
    builder.Add(both, BoxAt(dx, dy, dz, 10, 10, 10));
    return both;
}

// The number of poles must be multiplicity + 4, or the constructor throws. Multiplicity 3 takes 7
// poles: the curve passes through the fourth, and its tangent may jump there. Multiplicity 1 takes
// 5 and keeps the second derivative continuous.
Handle(Geom_BSplineCurve) CubicWithKnot(int multiplicity, const std::vector<gp_Pnt>& poles)
{
    TColgp_Array1OfPnt p(1, static_cast<int>(poles.size()));
    for (size_t i = 0; i < poles.size(); ++i) p(static_cast<int>(i) + 1) = poles[i];
    TColStd_Array1OfReal knots(1, 3);
    TColStd_Array1OfInteger mults(1, 3);
    knots(1) = 0, knots(2) = 1, knots(3) = 2;
    mults(1) = 4, mults(2) = multiplicity, mults(3) = 4;
    return new Geom_BSplineCurve(p, knots, mults, 3);
}

TopoDS_Shape CurvePrism(const Handle(Geom_Curve)& curve)
{
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(curve).Edge(), gp_Vec(0, 0, 5)).Shape();
}

// A sheet cubic in one direction and linear in the other, with a knot line of full multiplicity in
// the middle. Both variants are C0 by their knots; only the bent one has a crease. alongV swaps
// the parameter directions and leaves the shape in space the same.
TopoDS_Shape KnotLineSheet(bool bent, bool alongV)
{
    // Heights of the seven control rows; the fourth sits on the knot line.
    const double straight[7] = {0, 1, 2, 2, 2, 1, 0};
    // The derivative at the knot line is three times the step between neighbouring rows: here (3,
    // 0, 3) before and (3, 0, -3) after, a right-angled crease. The straight heights give (3, 0,
    // 0) on both sides.
    const double kinked[7] = {0, 1, 2, 3, 2, 1, 0};
    const double* z = bent ? kinked : straight;
    TColgp_Array2OfPnt poles(1, alongV ? 2 : 7, 1, alongV ? 7 : 2);
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 2; ++j) {
            const gp_Pnt p(i - 1, 5 * (j - 1), z[i - 1]);
            if (alongV)
                poles(j, i) = p;
            else
                poles(i, j) = p;
        }
    TColStd_Array1OfReal cubicKnots(1, 3), linearKnots(1, 2);
    TColStd_Array1OfInteger cubicMults(1, 3), linearMults(1, 2);
    cubicKnots(1) = 0, cubicKnots(2) = 1, cubicKnots(3) = 2;
    // The multiplicities add up to 11, the 7 rows plus degree 3 plus 1, as a B-spline requires.
    cubicMults(1) = 4, cubicMults(2) = 3, cubicMults(3) = 4;
    linearKnots(1) = 0, linearKnots(2) = 1;
    linearMults(1) = 2, linearMults(2) = 2;
    Handle(Geom_BSplineSurface) surface =
        alongV ? new Geom_BSplineSurface(poles, linearKnots, cubicKnots, linearMults, cubicMults, 1, 3)
               : new Geom_BSplineSurface(poles, cubicKnots, linearKnots, cubicMults, linearMults, 3, 1);
    return BRepBuilderAPI_MakeFace(surface, 1e-7).Face();
}

OcctMeasures::OcctMeasures(const TopoDS_Shape& shape) : m_shape(shape)
{
    // The map ignores orientation, so an edge shared by two faces gets one number. Numbers start
    // at 1, which is why the tables below have one entry more than the map and leave entry 0
    // unused.
    TopExp::MapShapes(shape, TopAbs_EDGE, m_edges);
    TopExp::MapShapes(shape, TopAbs_FACE, m_faces);
    m_lengths.assign(m_edges.Extent() + 1, 0.0);
    m_edgeFaces.assign(m_edges.Extent() + 1, {});
    m_perimeters.assign(m_faces.Extent() + 1, 0.0);
    m_boundaryPerimeters.assign(m_faces.Extent() + 1, 0.0);
    m_faceBoundaries.assign(m_faces.Extent() + 1, {});
    m_areas.assign(m_faces.Extent() + 1, 0.0);
    m_faceEdges.assign(m_faces.Extent() + 1, {});

    ShapeAnalysis_Edge analysis;
    for (int e = 1; e <= m_edges.Extent(); ++e) {
        const TopoDS_Edge& edge = TopoDS::Edge(m_edges(e));
        Handle(Geom_Curve) curve;
        double first = 0, last = 0;
        // A degenerated edge, such as the pole of a sphere, has no 3D curve and keeps length 0.
        // The last argument, false, leaves the range unswapped for a reversed edge.
        if (BRep_Tool::Degenerated(edge) || !analysis.Curve3d(edge, curve, first, last, false)) continue;
        GeomAdaptor_Curve adaptor(curve, first, last);
        m_lengths[e] = GCPnts_AbscissaPoint::Length(adaptor, first, last);
    }
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    // Lists a face once even if it uses the edge twice, so the seam of a cylinder has one face in
    // m_edgeFaces, not two.
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
    for (int e = 1; e <= m_edges.Extent(); ++e) {
        const int i = ancestors.FindIndex(m_edges(e));
        if (i == 0) continue;
        for (const TopoDS_Shape& face : ancestors(i)) m_edgeFaces[e].push_back(m_faces.FindIndex(face));
    }
    for (int f = 1; f <= m_faces.Extent(); ++f) {
        TopTools_IndexedMapOfShape faceEdges;
        // The map holds a seam once although the face's wire runs along it twice. For a full
        // cylinder side of radius 4 and height 12, m_perimeters gets two circles and one seam,
        // about 62.27, and m_boundaryPerimeters the circles alone, about 50.27.
        TopExp::MapShapes(m_faces(f), TopAbs_EDGE, faceEdges);
        for (int k = 1; k <= faceEdges.Extent(); ++k) {
            const int e = m_edges.FindIndex(faceEdges(k));
            if (BRep_Tool::Degenerated(TopoDS::Edge(faceEdges(k)))) continue;
            m_faceEdges[f].insert(e);
            m_perimeters[f] += m_lengths[e];
            // An edge closed on the face is a seam, where the surface meets itself; it counts as
            // an edge of the face but not as part of its boundary.
            if (BRep_Tool::IsClosed(TopoDS::Edge(faceEdges(k)), TopoDS::Face(m_faces(f)))) continue;
            m_faceBoundaries[f].insert(e);
            m_boundaryPerimeters[f] += m_lengths[e];
        }
        GProp_GProps props;
        BRepGProp::SurfaceProperties(m_faces(f), props);
        // For surface properties the mass is the area.
        m_areas[f] = props.Mass();
    }
}

bool OcctMeasures::IsSpotFace(int face, double tol) const
{
    ShapeAnalysis_CheckSmallFace check;
    return check.CheckSpotFace(TopoDS::Face(m_faces(face)), tol) != 0;
}

bool OcctMeasures::IsStripFace(int face, double tol) const
{
    ShapeAnalysis_CheckSmallFace check;
    TopoDS_Edge e1, e2;
    return check.CheckStripFace(TopoDS::Face(m_faces(face)), e1, e2, tol);
}

int OcctMeasures::WireCount(int face) const
{
    int n = 0;
    for (TopExp_Explorer wires(m_faces(face), TopAbs_WIRE); wires.More(); wires.Next()) ++n;
    return n;
}

// Goes by the type of the curve, not its shape: a straight edge stored as a B-spline counts as
// curved.
bool OcctMeasures::HasCurvedEdge(int face) const
{
    for (TopExp_Explorer edges(m_faces(face), TopAbs_EDGE); edges.More(); edges.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
        if (!BRep_Tool::Degenerated(edge) && BRepAdaptor_Curve(edge).GetType() != GeomAbs_Line) return true;
    }
    return false;
}

// The angle in degrees between the oriented normals at the edge's middle parameter: 0 where the
// faces continue smoothly, 90 at a box edge. An edge without exactly two faces, such as a sheet's
// border or a seam, also gives 0.
double OcctMeasures::NormalAngle(int edge) const
{
    const auto& faces = m_edgeFaces[edge];
    if (faces.size() != 2) return 0.0;
    const TopoDS_Edge& e = TopoDS::Edge(m_edges(edge));
    double f = 0, l = 0;
    BRep_Tool::Range(e, f, l);
    const double t = 0.5 * (f + l);
    const gp_Dir n1 = NormalOnEdge(e, TopoDS::Face(m_faces(faces[0])), t);
    const gp_Dir n2 = NormalOnEdge(e, TopoDS::Face(m_faces(faces[1])), t);
    return n1.Angle(n2) / kDegree;
}

// The angles are how far the boundary turns, not the angles inside the face: 0 straight on, 90 at
// a rectangle's corner, 179 at the tip of a 1 degree wedge. They are unsigned, so concave and
// convex corners look alike.
std::vector<double> OcctMeasures::CornerAngles(int face) const
{
    std::vector<double> angles;
    const TopoDS_Face& f = TopoDS::Face(m_faces(face));
    for (TopExp_Explorer wires(f, TopAbs_WIRE); wires.More(); wires.Next()) {
        std::vector<TopoDS_Edge> edges;
        // The wire explorer follows the edges as they connect, which pairing neighbours below
        // depends on. Degenerated edges are dropped so that the real edges on either side of them
        // become neighbours.
        for (BRepTools_WireExplorer walk(TopoDS::Wire(wires.Current()), f); walk.More(); walk.Next())
            if (!BRep_Tool::Degenerated(walk.Current())) edges.push_back(walk.Current());
        for (size_t i = 0; i < edges.size(); ++i) {
            const gp_Vec arriving = WireTangent(edges[i], true);
            // The modulo pairs the last edge with the first. A loop of one edge is compared with
            // itself, so a disc gives a single angle of 0.
            const gp_Vec leaving = WireTangent(edges[(i + 1) % edges.size()], false);
            angles.push_back(arriving.Angle(leaving) / kDegree);
        }
    }
    return angles;
}

bool OcctMeasures::IsBSplineEdge(int edge) const
{
    const TopoDS_Edge& e = TopoDS::Edge(m_edges(edge));
    return !BRep_Tool::Degenerated(e) && BRepAdaptor_Curve(e).GetType() == GeomAbs_BSplineCurve;
}

bool OcctMeasures::CurveKinks(int edge) const
{
    if (!IsBSplineEdge(edge)) return false;
    BRepAdaptor_Curve adaptor(TopoDS::Edge(m_edges(edge)));
    // Ends early when the edge's part of the curve has no break in its first derivative; the knots
    // need not be looked at then.
    if (adaptor.Continuity() != GeomAbs_C0 || adaptor.NbIntervals(GeomAbs_C1) <= 1) return false;
    const Handle(Geom_BSplineCurve) curve = adaptor.BSpline();
    for (int k = 2; k < curve->NbKnots(); ++k) {
        // Only a knot as multiple as the degree can let the tangent jump; the end knots are
        // outside the loop. Such a knot may still be smooth, so the derivatives decide.
        if (curve->Multiplicity(k) != curve->Degree()) continue;
        gp_Pnt p;
        gp_Vec left, right;
        // The same knot is evaluated as the end of the span before it and then as the start of the
        // span after it, which gives the two one-sided derivatives.
        curve->LocalD1(curve->Knot(k), k - 1, k, p, left);
        curve->LocalD1(curve->Knot(k), k, k + 1, p, right);
        if (DerivativesTurn(left, right)) return true;
    }
    return false;
}

bool OcctMeasures::SurfaceKinks(int face) const
{
    BRepAdaptor_Surface adaptor(TopoDS::Face(m_faces(face)));
    if (adaptor.GetType() != GeomAbs_BSplineSurface) return false;
    if (adaptor.UContinuity() != GeomAbs_C0 && adaptor.VContinuity() != GeomAbs_C0) return false;
    if (adaptor.NbUIntervals(GeomAbs_C1) <= 1 && adaptor.NbVIntervals(GeomAbs_C1) <= 1) return false;
    const Handle(Geom_BSplineSurface) s = adaptor.BSpline();
    // Only the face's part of the surface: knot lines strictly inside the face's box, spans
    // that reach into it.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(TopoDS::Face(m_faces(face)), u0, u1, v0, v1);
    const double tol = 1e-9;
    // Strict by the tolerance, so a knot line along the face's border does not count: the face has
    // only one side of it.
    auto inside = [tol](double knot, double lo, double hi) { return knot > lo + tol && knot < hi - tol; };
    // True when the span a to b overlaps the range lo to hi by more than the tolerance.
    auto reaches = [tol](double a, double b, double lo, double hi) { return b > lo + tol && a < hi - tol; };
    gp_Pnt p;
    gp_Vec du1, dv1, du2, dv2;
    // Across each u knot line at the middle of every v span, and the other way round.
    for (int k = 2; k < s->NbUKnots(); ++k) {
        if (s->UMultiplicity(k) != s->UDegree() || !inside(s->UKnot(k), u0, u1)) continue;
        for (int l = 1; l < s->NbVKnots(); ++l) {
            if (!reaches(s->VKnot(l), s->VKnot(l + 1), v0, v1)) continue;
            const double v = 0.5 * (s->VKnot(l) + s->VKnot(l + 1));
            s->LocalD1(s->UKnot(k), v, k - 1, k, l, l + 1, p, du1, dv1);
            s->LocalD1(s->UKnot(k), v, k, k + 1, l, l + 1, p, du2, dv2);
            // Only the derivative across the knot line can jump; the one along it is common to
            // both sides. On the bent KnotLineSheet with its cubic in u, (3, 0, 3) against (3, 0,
            // -3) has sine 1 and counts as a turn.
            if (DerivativesTurn(du1, du2)) return true;
        }
    }
    // The same test with u and v exchanged, comparing the v derivatives across the v knot lines.
    for (int k = 2; k < s->NbVKnots(); ++k) {
        if (s->VMultiplicity(k) != s->VDegree() || !inside(s->VKnot(k), v0, v1)) continue;
        for (int l = 1; l < s->NbUKnots(); ++l) {
            if (!reaches(s->UKnot(l), s->UKnot(l + 1), u0, u1)) continue;
            const double u = 0.5 * (s->UKnot(l) + s->UKnot(l + 1));
            s->LocalD1(u, s->VKnot(k), l, l + 1, k - 1, k, p, du1, dv1);
            s->LocalD1(u, s->VKnot(k), l, l + 1, k, k + 1, p, du2, dv2);
            if (DerivativesTurn(dv1, dv2)) return true;
        }
    }
    return false;
}

// Takes the host edge's point at its middle parameter and looks for the shape's edge there. The
// point is used unscaled, so host body and shape must share units and position. A failed host call
// or a miss gives 0.
int OcctMeasures::EdgeOf(IEdge* host) const
{
    const MILEdge edge(host);
    double t0 = 0, t1 = 0;
    if (!edge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).ok()) return 0;
    mil_position middle;
    if (!edge.GetParamInfo(0.5 * (t0 + t1), &middle, nullptr).ok()) return 0;
    // Starts above the limit, so a distance left unset counts as a miss.
    double distance = 1.0;
    const TopoDS_Edge nearest = NearestEdge(m_shape, middle.x, middle.y, middle.z, &distance);
    if (nearest.IsNull() || distance > 1e-9) return 0;
    return m_edges.FindIndex(nearest);
}

int OcctMeasures::FaceOf(IFace2* host) const
{
    MILEntityList edges;
    MILFace(host).GetEdges(edges);
    std::set<int> numbers;
    // An edge that EdgeOf cannot place adds 0 to the set. No face's set contains 0, so the face is
    // then not matched.
    for (int i = 0; i < edges.GetCount(); ++i) numbers.insert(EdgeOf(static_cast<IEdge*>(edges.GetAt(i))));
    // The host shows no seam: a closed face without edges is the shape's only face.
    if (numbers.empty()) return m_faces.Extent() == 1 ? 1 : 0;
    for (int f = 1; f <= m_faces.Extent(); ++f)
        if (m_faceEdges[f] == numbers) return f;
    // Second try without seams: for a full cylinder side the host gives the two circles, while
    // m_faceEdges also holds the seam and so failed to match above.
    for (int f = 1; f <= m_faces.Extent(); ++f)
        if (m_faceBoundaries[f] == numbers) return f;
    return 0;
}

}  // namespace halvory::test
