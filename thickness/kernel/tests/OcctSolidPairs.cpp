/*
 * Each maker builds an exact solid from OCCT primitives, cutting one from another where needed,
 * and passes it with the chord tolerance to MeshOfShape. DistanceToSolids goes the other way: it
 * takes the OCCT shape back out of each mesh, so it measures against the exact solids and not
 * their triangles.
 */
#include "thickness/kernel/tests/OcctSolidPairs.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include <stdexcept>

namespace halvory::test {

Mesh MeshBoxBetween(const Point& low, const Point& high, double deflection)
{
    return MeshOfShape(
        BRepPrimAPI_MakeBox(gp_Pnt(low[0], low[1], low[2]), gp_Pnt(high[0], high[1], high[2])).Shape(), deflection);
}

Mesh MeshSlottedBlock(double slotWidth, double deflection)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 20, 10).Shape();
    // Longer than the block in y (-1 to 21) and higher than its top, so no slot face but the walls
    // and floor touches the cut. A width of 2 puts the walls at x = 19 and 21.
    const TopoDS_Shape slot =
        BRepPrimAPI_MakeBox(gp_Pnt(20 - slotWidth / 2, -1, 5), gp_Pnt(20 + slotWidth / 2, 21, 11)).Shape();
    BRepAlgoAPI_Cut cut(block, slot);
    return MeshOfShape(cut.Shape(), deflection);
}

Mesh MeshPlateWithHole(double half, double thickness, double hole, double deflection)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-half, -half, 0), gp_Pnt(half, half, thickness)).Shape();
    // Starts 1 below the plate and ends 1 above it: thickness 10 gives z from -1 to 11.
    const TopoDS_Shape drill =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), hole, thickness + 2).Shape();
    BRepAlgoAPI_Cut cut(plate, drill);
    return MeshOfShape(cut.Shape(), deflection);
}

Mesh MeshPin(double radius, double z0, double z1, double deflection)
{
    return MeshOfShape(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, z0), gp::DZ()), radius, z1 - z0).Shape(),
                       deflection);
}

double DistanceToSolids(const std::vector<const Mesh*>& solids, const double p[3])
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    // One compound lets a single query give the minimum over all solids; null meshes and meshes
    // without a shape are skipped.
    for (const Mesh* mesh : solids)
        if (mesh && mesh->shape)
            builder.Add(compound, *static_cast<const TopoDS_Shape*>(mesh->shape.get()));
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(gp_Pnt(p[0], p[1], p[2])).Vertex(), compound);
    if (!distance.IsDone())
        throw std::runtime_error("no distance to the solids");
    return distance.Value();
}

} // namespace halvory::test
