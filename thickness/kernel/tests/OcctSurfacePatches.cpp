/*
 * Builds bounded faces on analytic and B-spline surfaces, lets OCCT tessellate them and measures
 * points against the same surfaces. The three patch makers go through MakePatch, which stores the
 * surface and its projector behind the patch's untyped pointer. Distance, projection and normal
 * first run that projector through Project and then read its result, while SurfacePoint and GridOf
 * evaluate the surface directly.
 */
#include "thickness/kernel/tests/OcctSurfacePatches.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <array>
#include <cmath>
#include <utility>

namespace halvory::test {

namespace {

// The surface and one projector on it, made once: a projector samples the surface when it
// is made, which costs far more than a projection.
struct HeldSurface {
    HeldSurface(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1) : surface(s)
    {
        // Bounds the search to the face's own parameter range, not the whole underlying surface.
        projector.Init(surface, u0, u1, v0, v1);
    }
    Handle(Geom_Surface) surface;
    // Mutable because patches reach it through a pointer to const. Copies of a patch share it, so
    // a result lasts only until the next Project on any of them.
    mutable GeomAPI_ProjectPointOnSurf projector;
};

// The cast holds only for patches from MakePatch; a default-constructed SurfacePatch has a null
// surface.
const HeldSurface& HeldOf(const SurfacePatch& patch)
{
    return *static_cast<const HeldSurface*>(patch.surface.get());
}

const Handle(Geom_Surface) & SurfaceOfPatch(const SurfacePatch& patch)
{
    return HeldOf(patch).surface;
}

// The projector of the patch, run for p; false when it found no point.
bool Project(const SurfacePatch& patch, const Point& p)
{
    GeomAPI_ProjectPointOnSurf& projector = HeldOf(patch).projector;
    projector.Perform(gp_Pnt(p[0], p[1], p[2]));
    return projector.IsDone() && projector.NbPoints() > 0;
}

SurfacePatch MakePatch(const std::string& name, const Handle(Geom_Surface) & surface, double u0, double u1, double v0,
                  double v1, double deflection, bool reversed)
{
    SurfacePatch patch;
    patch.name = name;
    patch.deflection = deflection;
    patch.u0 = u0, patch.u1 = u1, patch.v0 = v0, patch.v1 = v1;
    patch.reversed = reversed;
    TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, u0, u1, v0, v1, 1e-7).Face();
    // Reversing changes only the face's orientation flag; the surface and its parametrisation stay
    // as they are.
    if (reversed)
        face.Reverse();
    // The deflection is absolute, not relative to edge length, and the one-degree angle is given
    // in radians.
    BRepMesh_IncrementalMesh mesher(face, deflection, Standard_False, 1.0 * M_PI / 180.0, Standard_False);
    TopLoc_Location loc;
    Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
    // Without a triangulation the patch keeps an empty mesh, but its surface can still be
    // measured.
    if (!tri.IsNull()) {
        // Triangulation nodes are stored in the face's local frame, so its location is applied to
        // each.
        const gp_Trsf trsf = loc.Transformation();
        for (int i = 1; i <= tri->NbNodes(); ++i) {
            const gp_Pnt p = tri->Node(i).Transformed(trsf);
            patch.mesh.nodes.push_back({p.X(), p.Y(), p.Z()});
        }
        const bool flip = face.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= tri->NbTriangles(); ++i) {
            int a, b, c;
            tri->Triangle(i).Get(a, b, c);
            // The stored triangles follow the surface, not the face's flag. Swapping two corners
            // turns the winding, so a reversed (1, 2, 3) becomes {0, 2, 1} after the shift from
            // OCCT's 1-based indices.
            if (flip)
                std::swap(b, c);
            patch.mesh.triangles.push_back({a - 1, b - 1, c - 1});
        }
    }
    patch.surface = std::make_shared<HeldSurface>(surface, u0, u1, v0, v1);
    return patch;
}

} // namespace

SurfacePatch PlanePatch(double deflection)
{
    // The x direction is already perpendicular to the normal (1 - 1 + 0 = 0), so the frame keeps
    // it as given. On a plane u and v are lengths, hence the ranges 40 and 30.
    const gp_Ax3 frame(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 2), gp_Dir(1, -1, 0));
    return MakePatch("plane", new Geom_Plane(frame), 0, 40, 0, 30, deflection, false);
}

SurfacePatch CylinderPatch(double deflection, bool concave)
{
    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    // Here u is the angle and v the height, so 0 to pi is half the cylinder. Its own normal points
    // outward; reversing the face makes it concave.
    return MakePatch(concave ? "concave cylinder" : "cylinder", new Geom_CylindricalSurface(frame, 10.0), 0, M_PI, 0, 30,
                deflection, concave);
}

SurfacePatch BSplinePatch(double deflection)
{
    // Cubic in both directions over a 4 x 4 net, 40 x 30, one pole raised and one lowered.
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            // Only two inner poles leave z = 0, so the patch's border stays flat. The even spacing
            // in x and y makes x = 40u and y = 30v.
            double z = 0.0;
            if (i == 2 && j == 2)
                z = 8.0;
            if (i == 3 && j == 3)
                z = -6.0;
            poles(i, j) = gp_Pnt(40.0 * (i - 1) / 3.0, 30.0 * (j - 1) / 3.0, z);
        }
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    // Multiplicity 4, the degree plus one, clamps both ends: the surface is a single span that
    // passes through its corner poles. The knots must also fit the pole count, 8 - 3 - 1 = 4.
    mults(1) = mults(2) = 4;
    Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    return MakePatch("B-spline", surface, 0, 1, 0, 1, deflection, false);
}

double SurfaceDistance(const SurfacePatch& patch, const Point& p)
{
    // The huge value makes a failed projection stand out in a largest distance instead of passing
    // for zero.
    return Project(patch, p) ? HeldOf(patch).projector.LowerDistance() : 1e300;
}

Point ProjectOnSurface(const SurfacePatch& patch, const Point& p)
{
    // With no projection the point comes back unchanged, so the caller cannot tell this from a
    // point already on the surface.
    if (!Project(patch, p))
        return p;
    const gp_Pnt q = HeldOf(patch).projector.NearestPoint();
    return {q.X(), q.Y(), q.Z()};
}

// Crosses the surface's derivatives at the projected parameters; a zero vector means no projection
// or a degenerate point there.
Point SurfaceNormal(const SurfacePatch& patch, const Point& p)
{
    if (!Project(patch, p))
        return {0, 0, 0};
    double u, v;
    HeldOf(patch).projector.LowerDistanceParameters(u, v);
    gp_Pnt q;
    gp_Vec du, dv;
    SurfaceOfPatch(patch)->D1(u, v, q, du, dv);
    gp_Vec n = du.Crossed(dv);
    if (n.Magnitude() < 1e-300)
        return {0, 0, 0};
    n.Normalize();
    // The derivatives know nothing of the face's orientation, so it is applied here, matching the
    // winding of the mesh.
    if (patch.reversed)
        n.Reverse();
    return {n.X(), n.Y(), n.Z()};
}

Point SurfacePoint(const SurfacePatch& patch, double u, double v)
{
    const gp_Pnt q = SurfaceOfPatch(patch)->Value(u, v);
    return {q.X(), q.Y(), q.Z()};
}

// Gives (nu + 1)(nv + 1) nodes and 2 nu nv triangles: 24 x 18 cells make 475 nodes and 864
// triangles. Both counts must be at least 1, since they divide the range.
MeshFace GridOf(const SurfacePatch& patch, int nu, int nv)
{
    MeshFace grid;
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j)
            grid.nodes.push_back(SurfacePoint(patch, patch.u0 + (patch.u1 - patch.u0) * i / nu,
                                              patch.v0 + (patch.v1 - patch.v0) * j / nv));
    // Must match the push order above, v running fastest: with nv = 18, node(1, 0) is 19.
    auto node = [nv](int i, int j) { return i * (nv + 1) + j; };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and run
            // counter-clockwise in (u, v), so they face along the surface's own normal unless
            // swapped below.
            std::array<int, 3> a = {node(i, j), node(i + 1, j), node(i + 1, j + 1)};
            std::array<int, 3> b = {node(i, j), node(i + 1, j + 1), node(i, j + 1)};
            if (patch.reversed) {
                std::swap(a[1], a[2]);
                std::swap(b[1], b[2]);
            }
            grid.triangles.push_back(a);
            grid.triangles.push_back(b);
        }
    return grid;
}

} // namespace halvory::test
