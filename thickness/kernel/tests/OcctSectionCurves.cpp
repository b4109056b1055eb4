/*
 * Cuts a mesh's exact solid with a plane, turns the cut's edges into short straight segments, and
 * measures rays against them. ExactSectionCurves makes the loose, unordered segments once;
 * RayToSection then tests a ray in that same plane against each of them, so many rays cost one
 * Boolean.
 */
#include "thickness/kernel/tests/OcctSectionCurves.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pln.hxx>

#include <cmath>

namespace halvory::test {

SectionCurves ExactSectionCurves(const Mesh& mesh, const double point[3], const double normal[3], double deflection)
{
    SectionCurves out;
    if (!mesh.shape)
        return out;
    const auto& shape = *static_cast<const TopoDS_Shape*>(mesh.shape.get());
    const gp_Pln plane(gp_Pnt(point[0], point[1], point[2]), gp_Dir(normal[0], normal[1], normal[2]));
    BRepAlgoAPI_Section section(shape, plane);
    section.Build();
    for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
        GCPnts_QuasiUniformDeflection points(curve, deflection);
        if (!points.IsDone())
            continue;
        for (int i = 1; i < points.NbPoints(); ++i) {
            const gp_Pnt a = points.Value(i), b = points.Value(i + 1);
            out.segments.push_back({Point{a.X(), a.Y(), a.Z()}, Point{b.X(), b.Y(), b.Z()}});
        }
    }
    return out;
}

double RayToSection(const SectionCurves& curves, const double origin[3], const double direction[3],
                    const double normal[3], double minimum)
{
    // In-plane coordinates: along the ray, and across it.
    const double across[3] = {normal[1] * direction[2] - normal[2] * direction[1],
                              normal[2] * direction[0] - normal[0] * direction[2],
                              normal[0] * direction[1] - normal[1] * direction[0]};
    // t runs along the ray and is a distance when direction has unit length; w is signed, so a
    // sign change between two ends means the segment crosses the ray's line.
    auto coords = [&](const Point& p, double& t, double& w) {
        const double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        t = d[0] * direction[0] + d[1] * direction[1] + d[2] * direction[2];
        w = d[0] * across[0] + d[1] * across[1] + d[2] * across[2];
    };
    double best = -1;
    for (const auto& s : curves.segments) {
        double ta, wa, tb, wb;
        coords(s[0], ta, wa);
        coords(s[1], tb, wb);
        // Equal w means the segment is parallel to the ray, where the division below would fail.
        if ((wa > 0 && wb > 0) || (wa < 0 && wb < 0) || wa == wb)
            continue;
        // Ends at t = 4, w = -1 and t = 6, w = 3 meet the line at 4 + 2 * (-1 / -4) = 4.5.
        const double t = ta + (tb - ta) * (wa / (wa - wb));
        if (t > minimum && (best < 0 || t < best))
            best = t;
    }
    return best;
}

} // namespace halvory::test
