// Bodies built from the planar faces of sheets: a solid of constant thickness from a body's
// first face, holes included, and one sheet from two coplanar sheets by way of united slabs.

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/MILEntityList.h"
#include "platform/host/ILoop2.h"

namespace {

// Thickness of the slabs that the coplanar sheets are united through.
constexpr double kCoplanarSlabThickness = 0.01;

MILLoop PlanarSolidLoopAt(const MILEntityList& list, int i) { return MILLoop(static_cast<ILoop2*>(list.GetAt(i))); }

}  // namespace

bool MILBody::ExtrudeFirstFace(const mil_vector& direction, double distance, MILBody& result) const
{
    if (IsNull()) return false;
    const MILFace face = GetFirstFace();
    MILLoop outer = face.GetOuterLoop().value;
    int holes = face.GetNumInnerLoops().value;
    MILEntityList outerLoops, innerLoops;
    face.GetOuterAndInnerLoops(&outerLoops, &innerLoops);
    int firstHole = 0;
    if (outerLoops.GetCount() == 0) {
        if (holes > 1) return false;
        if (holes == 1) {
            outer = PlanarSolidLoopAt(innerLoops, 0);
            firstHole = 1;
        }
    }
    MILFace caps[2];
    const MILBody solid = outer.Extrude(direction, distance, caps);
    if (solid.IsNull()) return false;
    // Each hole is swept the same way as the outer loop, so that it runs through the solid.
    for (int i = firstHole; i < holes && i < innerLoops.GetCount(); ++i) {
        const MILBody hole = PlanarSolidLoopAt(innerLoops, i).Extrude(direction, distance);
        if (hole.IsNull() || !solid.SubtractIfSingleResult(hole)) return false;
    }
    result = solid;
    return true;
}

bool MILBody::UniteCoplanarSheets(const MILBody& other, MILBody& result) const
{
    result = MILBody();
    if (IsNull() || other.IsNull()) return false;
    if (GetNumFaces().value != 2 || other.GetNumFaces().value != 2) return false;
    if (!GetFirstFace().IsCoplanarWith(other.GetFirstFace())) return false;
    const MILBody a = Copy(), b = other.Copy();
    if (a.IsNull() || b.IsNull()) return false;
    const MILFace fa = a.GetFirstFace(), fb = b.GetFirstFace();
    mil_position root;
    mil_unit_vector up;
    if (fa.GetPlane(root, up).status != MIL_STATUS_OK || up == mil_null_vector) return false;
    MILBody slabA, slabB;
    if (!fa.ExtrudeFace(-up, kCoplanarSlabThickness, slabA) || slabA.IsNull()) return false;
    if (!fb.ExtrudeFace(-up, kCoplanarSlabThickness, slabB) || slabB.IsNull()) return false;
    // The host answers the lumps of a union as separate bodies: slabs that do not touch would
    // leave one of them, with a single top face, so the union counts only as one body.
    if (!slabA.CombineIfSingle(slabB)) return false;
    const MILBody& slab = slabA;
    // The union keeps the faces of both slabs where they meet in one plane: merged here, the
    // top of overlapping or abutting sheets is one face.
    slab.RemoveRedundantTopology();
    MILEntityList faces;
    slab.AllFaces(faces);
    MILFace top;
    int tops = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace f(static_cast<IFace2*>(faces.GetAt(i)));
        mil_position r;
        mil_unit_vector n;
        if (f.GetPlane(r, n).status != MIL_STATUS_OK) continue;
        if (n == up) {
            top = f;
            ++tops;
        }
    }
    if (tops != 1) return false;
    const MILBody sheet = top.CreateSheetBody();
    if (sheet.IsNull() || !sheet.IsValid().value) return false;
    sheet.RemoveRedundantTopology();
    result = sheet;
    return true;
}
