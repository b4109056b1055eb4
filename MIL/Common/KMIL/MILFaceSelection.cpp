// Planar face selection on bodies.

#include "MIL/Common/KMIL/MILFaceSelection.h"

#include <cmath>

#include "MIL/Common/KMIL/MILEntities.h"
#include "MIL/Common/KMIL/MILSameSurface.h"
#include "MIL/MILEntityList.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"

namespace {

// Normals count as parallel when |cos| exceeds this (about 0.81 degrees).
constexpr double kSelectionParallelCosine = 0.9999;

// The cast is not checked at run time, so a list given to these helpers must hold IFace2 pointers
// only.
MILFace SelectionFaceAt(const MILEntityList& list, int i) { return MILFace(static_cast<IFace2*>(list.GetAt(i))); }

// The dot product is read as a cosine, and its absolute value lets opposite normals count as
// parallel too. A tilt of 0.5 degrees gives 0.99996 and passes; 1 degree gives 0.99985 and fails.
bool SelectionNormalsParallel(const mil_vector& a, const mil_vector& b)
{
    return std::fabs(dot_clamped(a, b)) > kSelectionParallelCosine;
}

// The host surface is a plane, or a free-form surface that the face recognises as one.
bool IsPlanarForSelection(const MILFace& face)
{
    const MILSurface surface = face.Surface();
    if (surface.IsNull()) return false;
    const int kind = surface.SurfaceType();
    return kind == 0 || (kind == 4 && face.SurfaceType() == 0);
}

// Stricter than IsPlanarForSelection: a free-form surface is refused here even when the face
// recognises it as a plane.
bool IsHostPlaneForSelection(const MILFace& face)
{
    const MILSurface surface = face.Surface();
    return !surface.IsNull() && surface.SurfaceType() == 0;
}

mil_position StartOfFirstCoEdge(const MILLoop& loop) { return loop.FirstCoEdge().GetStartPoint().value; }

mil_position OuterReferencePoint(const MILFace& face) { return StartOfFirstCoEdge(face.GetOuterLoopHandle()); }

double SelectionBoxDiagonal(const mil_box& box) { return distance(box.low_corner(), box.high_corner()); }

// One scan serves the three axes; coordinate picks the component of the reference point to
// compare. The strict comparisons keep the first of equal faces: for the values 2, 5, 5, 1 the
// second face becomes highest and the fourth lowest.
template <class Coordinate>
void FacesWithExtreme(const MILEntityList& faces, MILFace& highest, MILFace& lowest, Coordinate coordinate)
{
    const int n = faces.GetCount();
    // Returning before the outputs are touched is what leaves the caller's faces as they were for
    // an empty list.
    if (n == 0) return;
    MILFace high = SelectionFaceAt(faces, 0), low = high;
    // A single face is both highest and lowest, so its reference point need not be read.
    if (n > 1) {
        double top = coordinate(OuterReferencePoint(high)), bottom = top;
        for (int i = 1; i < n; ++i) {
            const MILFace face = SelectionFaceAt(faces, i);
            const double c = coordinate(OuterReferencePoint(face));
            if (c > top) {
                top = c;
                high = face;
            }
            if (c < bottom) {
                bottom = c;
                low = face;
            }
        }
    }
    highest = high;
    lowest = low;
}

}  // namespace

bool PlanarFacesNormalTo(MILBody body, const mil_vector& direction, MILEntityList& list)
{
    MILEntityList faces;
    body.AllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace face = SelectionFaceAt(faces, i);
        // The type test comes first, so a plane normal is asked only of faces that count as
        // planar.
        if (!IsPlanarForSelection(face)) continue;
        if (SelectionNormalsParallel(face.GetPlaneNormal().value, direction)) list.AddUnique(face.GetHostPtr());
    }
    return true;
}

void AxisPlanarFaces(const MILBody& body, MILEntityList& x, MILEntityList& y, MILEntityList& z)
{
    MILEntityList faces;
    body.AllFaces(faces);
    const mil_unit_vector axes[3] = {mil_x_axis, mil_y_axis, mil_z_axis};
    MILEntityList* lists[3] = {&x, &y, &z};
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace face = SelectionFaceAt(faces, i);
        if (!IsHostPlaneForSelection(face)) continue;
        const mil_vector n = face.GetPlaneNormal().value;
        // With this cosine limit a normal can match one axis at most, so a face reaches one of the
        // three lists or none.
        for (int a = 0; a < 3; ++a) {
            if (!SelectionNormalsParallel(n, axes[a])) continue;
            MILEntityList& list = *lists[a];
            bool onListedPlane = false;
            // The face is compared with what the list already holds, including entries the caller
            // passed in. Of several faces on one plane the first met stays and the others are
            // dropped, which AddUnique alone would not do, since it sees them as different
            // pointers.
            for (int k = 0; k < list.GetCount() && !onListedPlane; ++k)
                onListedPlane = SameSurface(SelectionFaceAt(list, k), face);
            if (!onListedPlane) list.AddUnique(face.GetHostPtr());
        }
    }
}

void ExtremePlanarFacesAlong(MILBody body, MILFace& against, MILFace& along, const mil_vector& direction)
{
    const mil_box box = body.GetBox().value;
    const mil_unit_vector u = normalise(direction);
    // The measuring point lies ten box diagonals from the centre, well outside the body, so a
    // smaller distance to it means a position farther along the direction. For a cube of side 2
    // centred on the origin and direction +x, the point is at about x = 34.6; the face at x = 1
    // measures 33.6 and the one at x = -1 measures 35.6.
    const mil_position far = box.centre() + (10.0 * SelectionBoxDiagonal(box)) * u;
    MILEntityList faces;
    body.AllFaces(faces);
    MILFace nearestFace, farthestFace;
    double nearestDistance = 0.0, farthestDistance = 0.0;
    bool any = false;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace face = SelectionFaceAt(faces, i);
        // The face is asked, not its host surface, so the answer is the face's own recognition of
        // its type.
        if (face.SurfaceType() != 0) continue;
        // The normal is taken at a point of the face's boundary, the start of the first valid
        // loop.
        const mil_position reference = StartOfFirstCoEdge(face.FirstValidLoop());
        if (parallel(face.GetNormalAt(reference).value, u) == 0) continue;
        const MILResult<double> measured = face.GetDistanceTo(far);
        // A face whose distance cannot be measured takes no part, so it can neither win nor set
        // the starting values.
        if (measured.status != MIL_STATUS_OK) continue;
        const double d = measured.value;
        // The first candidate sets both ends; when it stays the only one, along and against come
        // back as the same face.
        if (!any) {
            nearestFace = farthestFace = face;
            nearestDistance = farthestDistance = d;
            any = true;
        } else if (d < nearestDistance - mil_linear_tolerance) {
            nearestFace = face;
            nearestDistance = d;
        } else if (d > farthestDistance + mil_linear_tolerance) {
            farthestFace = face;
            farthestDistance = d;
        }
    }
    // Nearest to the far point means farthest along the direction, hence the crossed names. Both
    // outputs are written even without a candidate, which sets them to null.
    along = nearestFace;
    against = farthestFace;
}

MILFace NearestParallelPlanarFace(const MILBody& body, const MILFace& face)
{
    const mil_vector normal = face.GetPlaneNormal().value;
    const mil_position root = OuterReferencePoint(face);
    MILEntityList faces;
    body.AllFaces(faces);
    MILFace best;
    double bestDistance = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILFace candidate = SelectionFaceAt(faces, i);
        if (!IsHostPlaneForSelection(candidate)) continue;
        if (!SelectionNormalsParallel(candidate.GetPlaneNormal().value, normal)) continue;
        const mil_position p = OuterReferencePoint(candidate);
        // The distance runs from the candidate's reference point to its projection on the plane
        // through root, so it has no sign and both sides count alike. With one plane 3 above and
        // another 2 below, the lower one wins.
        const double d = distance(p, project_to_plane(p, root, normal));
        // The null test lets the first candidate in whatever its distance; after that the strict
        // comparison keeps the earlier of two equals.
        if (best.IsNull() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

void FacesWithExtremeX(const MILEntityList& faces, MILFace& highest, MILFace& lowest)
{
    FacesWithExtreme(faces, highest, lowest, [](const mil_position& p) { return p.x; });
}

void FacesWithExtremeY(const MILEntityList& faces, MILFace& highest, MILFace& lowest)
{
    FacesWithExtreme(faces, highest, lowest, [](const mil_position& p) { return p.y; });
}

void FacesWithExtremeZ(const MILEntityList& faces, MILFace& highest, MILFace& lowest)
{
    FacesWithExtreme(faces, highest, lowest, [](const mil_position& p) { return p.z; });
}

// A failed host call becomes a default box, which LargestBody then passes over through is_empty.
mil_box BodyBox(const MILBody& body)
{
    const MILResult<mil_box> box = body.GetBox();
    return box.status == MIL_STATUS_OK ? box.value : mil_box();
}

void LargestBody(const MILEntityList& bodies, MILBody& body)
{
    bool any = false;
    double best = 0.0;
    for (int i = 0; i < bodies.GetCount(); ++i) {
        const MILBody candidate(static_cast<IBody2*>(bodies.GetAt(i)));
        const mil_box box = BodyBox(candidate);
        if (box.is_empty()) continue;
        // Size here is the diagonal, not the volume: a 10 x 1 x 1 bar (about 10.1) beats a 5 x 5 x
        // 5 cube (about 8.7).
        const double d = SelectionBoxDiagonal(box);
        // The flag lets the first body with a box win even if its diagonal is 0; a later body must
        // be strictly larger.
        if (!any || d > best) {
            body = candidate;
            best = d;
            any = true;
        }
    }
}
