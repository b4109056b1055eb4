// The modeller's measures of a face about an axis (forwarded to the face's own, so both share one
// body of code) and the farthest point of a face's tessellation in a direction.

#include <cmath>
#include <vector>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/Common/KMIL/MILEntities.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/ITessellation.h"

// Like the three methods after it, this one never uses the holder's modeller, so a null holder
// gives the same answer as any other. The face is not checked for null here either; the face's own
// method decides that.
bool MIL_MODELER::GetMaxDistanceFromAxis(const MILFace& face, const mil_position& root, const mil_vector& direction,
                                         double& distance, double range[2]) const
{
    return face.GetMaxDistanceFromAxis(root, direction, distance, range);
}

bool MIL_MODELER::GetMaxDistanceInSlab(const MILFace& face, const mil_position& root, const mil_vector& direction,
                                       const mil_position& a, const mil_position& b, bool useBoundary, int n,
                                       double& distance) const
{
    return face.GetMaxDistanceInSlab(root, direction, a, b, useBoundary, n, distance);
}

bool MIL_MODELER::GetMinDistanceInSlab(const MILFace& face, const mil_position& root, const mil_vector& direction,
                                       const mil_position& a, const mil_position& b, bool useBoundary, int n,
                                       double& distance) const
{
    return face.GetMinDistanceInSlab(root, direction, a, b, useBoundary, n, distance);
}

bool MIL_MODELER::GetRadiusProfile(const MILFace& face, const mil_position& root, const mil_vector& direction,
                                   const mil_position& a, const mil_position& b, bool useBoundary, int n, int bins,
                                   double* radii, double* positions) const
{
    return face.GetRadiusProfile(root, direction, a, b, useBoundary, n, bins, radii, positions);
}

namespace {

// Three corners per facet of the face: the first fin's two vertices and the vertex of the
// second fin that is not one of them. False when the tessellation cannot be read.
bool FacetCorners(ITessellation* tess, IFace2* face, std::vector<mil_position>& corners)
{
    // A face with zero facets is not a failure: the list stays empty and the answer is true. False
    // is kept for a count or a facet list that the host refuses.
    long facetCount = 0;
    if (tess->GetFaceFacetCount(face, &facetCount) != S_OK || facetCount < 0) return false;
    std::vector<long> facets(static_cast<size_t>(facetCount));
    if (facetCount > 0 && tess->IGetFaceFacets(face, facetCount, facets.data()) != S_OK) return false;
    const auto pointOf = [&](long vertex, mil_position& p) {
        double xyz[3] = {0.0, 0.0, 0.0};
        if (tess->IGetVertexPoint(vertex, xyz) != S_OK) return false;
        p = mil_position(xyz[0], xyz[1], xyz[2]);
        return true;
    };
    const auto same = [](const mil_position& a, const mil_position& b) {
        return std::fabs(a.x - b.x) <= 1e-8 && std::fabs(a.y - b.y) <= 1e-8 && std::fabs(a.z - b.z) <= 1e-8;
    };
    // A facet whose fins or points cannot be read is skipped, so corners may hold fewer than three
    // entries per facet reported, but always whole triples.
    for (long facet : facets) {
        long finCount = 0;
        if (tess->GetFacetFinCount(facet, &finCount) != S_OK || finCount < 2) continue;
        std::vector<long> fins(static_cast<size_t>(finCount));
        if (tess->IGetFacetFins(facet, finCount, fins.data()) != S_OK) continue;
        long first[2] = {0, 0}, second[2] = {0, 0};
        if (tess->IGetFinVertices(fins[0], first) != S_OK || tess->IGetFinVertices(fins[1], second) != S_OK)
            continue;
        mil_position p0, p1, q0, q1;
        if (!pointOf(first[0], p0) || !pointOf(first[1], p1) || !pointOf(second[0], q0) || !pointOf(second[1], q1))
            continue;
        corners.push_back(p0);
        corners.push_back(p1);
        // The second fin shares one vertex with the first, in either direction. With a first fin
        // A-B and a second fin B-C, q0 equals p1 and q1 = C is taken; with C-B, q0 = C matches
        // neither and is taken itself. Points are compared by coordinates within 1e-8, not by
        // vertex number.
        corners.push_back(!same(q0, p0) && !same(q0, p1) ? q0 : q1);
    }
    return true;
}

}  // namespace

// Corners are ranked by their projection on the line through the interior point along the
// direction, so sideways distance does not count. On each false return out keeps what the caller
// passed in.
bool MIL_MODELER::FarthestFacePoint(const MILFace& face, const mil_vector& direction, mil_position& out) const
{
    if (face.IsNull() || direction == mil_null_vector) return false;
    const mil_vector along = normalise(direction);
    const MILBody body = face.Body();
    if (body.IsNull()) return false;
    // The tessellation is requested from the owning body, but for a list holding just this face.
    IFace2* host = face.GetHostPtr();
    ITessellation* raw = nullptr;
    if (body.GetHostPtr()->IGetTessellation(1, &host, &raw) != S_OK || !raw) return false;
    // The handle holds its own reference, so the one received with raw can be released at once
    // while raw stays usable until the method returns.
    MDLHandle<ITessellation> tess;
    tess = raw;
    raw->Release();
    // The options have to be set before Tessellate runs. FacetCorners looks facets up by face,
    // hence the face-facet map; normals and parameters are not read here.
    raw->put_NeedVertexNormal(0);
    raw->put_NeedVertexParams(0);
    raw->put_NeedFaceFacetMap(1);
    raw->put_Tolerance(0.02);
    VARIANT_BOOL done = 0;
    if (raw->Tessellate(&done) != S_OK || done != 1) return false;
    std::vector<mil_position> corners;
    if (!FacetCorners(raw, host, corners)) return false;

    const mil_position centre = face.GetInteriorPoint().value;
    mil_position best;
    // Starting below zero lets the first corner ahead win whatever its distance.
    double bestDistance = -1.0;
    for (const mil_position& p : corners) {
        mil_vector line = along;
        const mil_position onLine = project_to_line(p, centre, line);
        // A corner that projects onto the centre has no direction to normalise, so it must be
        // dropped before the next test.
        if (within_distance(onLine, centre, 1e-8)) continue;
        // Both vectors lie on one line, so the dot product is close to 1 ahead of the centre and
        // to -1 behind it. With the centre at z = 5 and direction (0, 0, 1), a corner at z = 3 is
        // dropped, while z = 7 and z = 9 give distances 2 and 4 and the last one wins.
        if (!(dot_clamped(normalise(onLine - centre), along) > 1e-8)) continue;
        const double d = distance(centre, onLine);
        // Of corners equally far within 1e-8, the first one found is kept.
        if (d > bestDistance + 1e-8) {
            bestDistance = d;
            best = p;
        }
    }
    // Only a corner found is moved: without one the answer stays the origin.
    if (bestDistance >= 1e-8 && !face.IsPlanar().value) {
        // The tolerance is read back from the host instead of reusing the constant; at 0.02 the
        // shift is 0.00002. If it cannot be read, the 0.0 set here leaves the corner where it is.
        double tolerance = 0.0;
        raw->get_Tolerance(&tolerance);
        best = best + (tolerance / 1000.0) * along;
    }
    out = best;
    return true;
}
