/*
 * Measures one facet at a time and leaves the result, with a details record when asked for, on the
 * facet itself. The ray methods get their rays from GetDirections, send them through the grid and
 * keep the nearest accepted hit. The sphere method turns a stored value or a one-ray measurement
 * into the far point of a sphere search, while the clearance method tests one fixed sphere on the
 * other side. The section method looks for the nearest facet, first close by and then widely.
 * Since the sphere and section methods read the facet's value as a seed, what it holds before
 * Compute decides their path.
 */
#include "thickness/kernel/qmtklOperation.h"

#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklParameters.h"

#include <algorithm>
#include <cmath>

void qmtklOperation::GetOrigin(const qmtklLibFacet* facet, double out[3])
{
    facet->GetCentroid(out);
}

int qmtklOperation::ClearDetails(const qmtklParameters*, qmtklGrid*, qmtklLibFacet* facet)
{
    facet->SetDetails(nullptr);
    return 0;
}

int qmtklRayFiring::AcceptHit(const qmtklLibFacet* facet, const qmtklLibFacet* hit, const qmtklParameters* params)
{
    const double angle = params ? params->acceptanceAngle : 75.0;
    const double c = std::cos(angle * 3.14159265358979323846 / 180);
    // The normals of two parallel walls facing each other give -1. At 75 degrees the cosine is
    // about 0.2588, so the product must lie below about -0.2588, meaning normals more than about
    // 105 degrees apart; a perpendicular hit (0) is refused.
    return (-c - 1e-5) > qmtklDot3(facet->Normal(), hit->Normal());
}

int qmtklRayFiring::Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet)
{
    // Done first, so that a facet that ends without a hit does not keep an earlier record.
    ClearDetails(params, grid, facet);
    // One list for every facet the thread measures: GetDirections empties it first, and at its
    // capacity of 10 emptying frees nothing, so a facet costs no allocation here.
    static thread_local QMFpArray<qmtklDirection> directions(10, 1);
    GetDirections(facet, directions);
    double origin[3];
    GetOrigin(facet, origin);
    qmtklLibFacet* best = nullptr;
    int bestIndex = -1;
    // Also a ceiling: a hit counts only when its squared distance is below 1e9, a length of about
    // 31623.
    double bestSquared = 1e9;
    if (grid) {
        for (int i = 0; i < directions.GetSize(); ++i) {
            double squared = 1e9;
            qmtklLibFacet* hit = grid->FindNearestHit(origin, directions[i].v, params, squared, facet);
            // Written as a negated comparison, so a distance that is not a number is refused too;
            // at equal distances the earlier ray stays.
            if (!hit || !(bestSquared > squared))
                continue;
            // Ray 0 runs along the normal and skips the angle test. A refused tilted hit leaves
            // bestSquared alone, so a farther hit of a later ray can still win.
            if (i > 0 && !AcceptHit(facet, hit, params))
                continue;
            best = hit;
            bestIndex = i;
            bestSquared = squared;
        }
    }
    if (!best) {
        // Marks a facet whose rays found nothing; being below 1e-5, it also counts as no seed in
        // the sphere and section methods.
        facet->SetValue(-2.0);
        return 0;
    }
    const double thickness = std::sqrt(bestSquared);
    facet->SetValue(thickness);
    facet->SetOppositeFacet(best);
    if (params && params->recordDetails) {
        auto* details = new qmtklFacetDetails;
        details->faceId = facet->GetFace() ? facet->GetFace()->GetId() : -1;
        details->facetId = facet->GetId();
        details->rayIndex = bestIndex;
        details->value = thickness;
        // 180 minus the angle between the two normals.
        details->angle = 180.0 - qmtklAngleBetween(facet->Normal(), best->Normal());
        std::copy(origin, origin + 3, details->origin);
        const double* d = directions[bestIndex].v;
        // The distance leads to the hit only along a direction of length one, which is why the
        // tilted rays are normalised.
        for (int k = 0; k < 3; ++k)
            details->hitPoint[k] = origin[k] + thickness * d[k];
        std::copy(d, d + 3, details->direction);
        facet->GetNormal(details->normal);
        if (directions.GetSize() >= 2)
            std::copy(directions[1].v, directions[1].v + 3, details->secondDirection);
        facet->SetDetails(details);
    }
    return 0;
}

// The single ray has index 0, so its hit is taken at whatever angle the other facet stands.
void qmtkl1RayThickness::GetDirections(const qmtklLibFacet* facet, QMFpArray<qmtklDirection>& directions)
{
    directions.RemoveAll();
    qmtklDirection n;
    facet->GetNormal(n.v);
    directions.Add(n);
}

namespace {

// Either sign counts, since a normal along an axis may point both ways.
bool AboutOne(double x)
{
    return (x > 0.99999 && x < 1.00001) || (x > -1.00001 && x < -0.99999);
}

} // namespace

void qmtkl5RayThickness::GetDirections(const qmtklLibFacet* facet, QMFpArray<qmtklDirection>& directions)
{
    directions.RemoveAll();
    qmtklDirection n;
    facet->GetNormal(n.v);
    directions.Add(n);
    // A facet without a normal (degenerate, measured in the second pass) has no plane to
    // tilt in: its one zero ray finds nothing.
    if (qmtklLength(n.v) == 0.0)
        return;
    // Two unit vectors at right angles to the normal and to each other, along which the rays are
    // tilted.
    double u[3], w[3];
    // The axis cases also protect the divisions below: if y and z were both nearly zero, x would
    // be about one and be caught here.
    if (AboutOne(n.v[0])) {
        u[0] = 0, u[1] = 1, u[2] = 0;
        w[0] = 0, w[1] = 0, w[2] = 1;
    } else if (AboutOne(n.v[1])) {
        u[0] = 1, u[1] = 0, u[2] = 0;
        w[0] = 0, w[1] = 0, w[2] = 1;
    } else if (AboutOne(n.v[2])) {
        u[0] = 1, u[1] = 0, u[2] = 0;
        w[0] = 0, w[1] = 1, w[2] = 0;
    } else {
        // Solves u . n = 0 with u[0] = 1, dividing by a component that is not nearly zero. For n =
        // (0.6, 0.8, 0), u is (1, -0.75, 0), normalised (0.8, -0.6, 0), and w becomes (0, 0, 1).
        if (std::fabs(n.v[2]) < 1e-5) {
            u[0] = 1, u[1] = -n.v[0] / n.v[1], u[2] = 0;
        } else {
            u[0] = 1, u[1] = 0, u[2] = -n.v[0] / n.v[2];
        }
        qmtklNormalise(u);
        w[0] = w[1] = w[2] = 0;
        double c[3];
        qmtklCross(u, n.v, c);
        if (qmtklNormalise(c))
            std::copy(c, c + 3, w);
    }
    const double* tilts[4] = {u, w, u, w};
    const double signs[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        qmtklDirection d;
        // Adding a unit vector at right angles gives 45 degrees: n = (0, 0, 1) and u = (1, 0, 0)
        // make (1, 0, 1), normalised to about (0.707, 0, 0.707).
        for (int i = 0; i < 3; ++i)
            d.v[i] = n.v[i] + signs[k] * tilts[k][i];
        qmtklNormalise(d.v);
        directions.Add(d);
    }
}

// ---- sphere methods ------------------------------------------------------------------------

namespace {

// The part of a record that the sphere and section methods share; the caller fills in the centre
// and hands the record to the facet.
qmtklFacetDetails* NewDetails(const qmtklLibFacet* facet, double value)
{
    auto* details = new qmtklFacetDetails;
    details->faceId = facet->GetFace() ? facet->GetFace()->GetId() : -1;
    details->facetId = facet->GetId();
    details->value = value;
    facet->GetCentroid(details->origin);
    facet->GetNormal(details->normal);
    return details;
}

} // namespace

void qmtklSphereThickness::RecordSphere(qmtklLibFacet* facet, double r, double value)
{
    qmtklFacetDetails* details = NewDetails(facet, value);
    for (int k = 0; k < 3; ++k)
        details->centre[k] = details->origin[k] + r * details->normal[k];
    facet->SetDetails(details);
}

void qmtklSphereThickness::Store(const qmtklParameters* params, qmtklLibFacet* facet, double r)
{
    // Compares diameters, not radii. With tolerance 0.01, r = 0.005 gives 0.01 and is stored as 0,
    // while r = 0.006 is stored as 0.012. A zero result gets no record.
    if (params->tolerance + 1e-5 > 2 * r) {
        facet->SetValue(0.0);
        return;
    }
    facet->SetValue(2 * r);
    if (params->recordDetails)
        RecordSphere(facet, r, 2 * r);
}

int qmtklSphereThickness::Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet)
{
    if (!params || !grid || !facet)
        return 0;
    double origin[3], far[3];
    facet->GetCentroid(origin);
    const double* n = facet->Normal();
    double a = facet->GetValue();
    // A usable seed saves the ray: the far point is set at that distance along the normal. Only
    // when the search answers -1 does the ray measurement below run.
    if (a >= 1e-5) {
        for (int k = 0; k < 3; ++k)
            far[k] = origin[k] + a * n[k];
        const double r = grid->GetSphereRadius(params, facet, origin, far);
        if (r != -1.0) {
            Store(params, facet, r);
            return 0;
        }
    }
    // The qualified name keeps this call from entering the sphere method again; GetDirections is
    // still virtual and supplies the one ray.
    qmtklRayFiring::Compute(params, grid, facet);
    a = facet->GetValue();
    // The record just made describes a ray; Store writes one for the sphere instead.
    ClearDetails(params, grid, facet);
    // Leaves the ray's value in place, which is -2 when nothing was hit.
    if (a < 1e-5)
        return 0;
    // A sphere inside the wall that touches the centroid cannot be wider than the wall along the
    // normal, so no search is needed.
    if (a < params->tolerance + 1e-5) {
        facet->SetValue(0.0);
        return 0;
    }
    for (int k = 0; k < 3; ++k)
        far[k] = origin[k] + a * n[k];
    // A failed search (-1) counts as a wall below the tolerance.
    Store(params, facet, grid->GetSphereRadius(params, facet, origin, far));
    return 0;
}

int qmtklSphereClearance::Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet)
{
    if (!params || !grid || !facet)
        return 0;
    const double d = params->clearanceDiameter;
    // Without a usable diameter the facet keeps the value it had.
    if (d < 1e-5)
        return 0;
    double origin[3], centre[3];
    facet->GetCentroid(origin);
    const double* n = facet->Normal();
    // The normal points into the material, so the minus sign puts the centre outside. With d = 2
    // it lies 1 from the centroid, which is the radius, so the sphere just touches the facet
    // there.
    for (int k = 0; k < 3; ++k)
        centre[k] = origin[k] - (d / 2) * n[k];
    if (grid->IsSphereEmpty(facet, origin, centre, d / 2)) {
        facet->SetValue(0.0);
        return 0;
    }
    // The value is the tested diameter, whatever the depth at which something enters the sphere.
    facet->SetValue(d);
    if (params->recordDetails)
        RecordSphere(facet, d / 2, d);
    return 0;
}

// ---- section method ------------------------------------------------------------------------

void qmtklSectionThickness::Record(const qmtklParameters* params, qmtklLibFacet* facet, double value)
{
    if (!params->recordDetails)
        return;
    qmtklFacetDetails* details = NewDetails(facet, value);
    // No sphere is involved here, so the centroid stands in as the centre.
    std::copy(details->origin, details->origin + 3, details->centre);
    facet->SetDetails(details);
}

void qmtklSectionThickness::StoreDistance(const qmtklParameters* params, qmtklLibFacet* facet, double distance)
{
    // One rule whichever search found the distance: 0 only below the tolerance.
    facet->SetValue(distance < params->tolerance + 1e-5 ? 0.0 : distance);
}

int qmtklSectionThickness::Fallback(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet)
{
    // The zeros matter for a facet without a face or body: the radius is then 0, and with a
    // tolerance of zero or more the facet gets 0 without a search.
    double box[6] = {0, 0, 0, 0, 0, 0};
    if (facet->GetFace() && facet->GetFace()->GetBody())
        facet->GetFace()->GetBody()->GetBox(box);
    const double lo[3] = {box[0], box[1], box[2]};
    const double hi[3] = {box[3], box[4], box[5]};
    // Half the diagonal of the body's box: sides of 3, 4 and 12 give a diagonal of 13 and a radius
    // of 6.5.
    double radius = std::sqrt(qmtklDistanceSquared(lo, hi)) / 2;
    const int result = ClearDetails(params, grid, facet);
    if (radius < params->tolerance + 1e-5) {
        facet->SetValue(0.0);
        return result;
    }
    double origin[3];
    facet->GetCentroid(origin);
    qmtklLibFacet* found = nullptr;
    grid->FindNearestWithin(origin, radius, found, params->tolerance);
    facet->SetOppositeFacet(found);
    StoreDistance(params, facet, radius);
    Record(params, facet, radius);
    return result;
}

int qmtklSectionThickness::Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet)
{
    if (!params || !grid || !facet)
        return 0;
    const double a = facet->GetValue();
    // Also catches the -2 left by a ray measurement that hit nothing.
    if (a < 1e-5)
        return Fallback(params, grid, facet);
    double origin[3];
    facet->GetCentroid(origin);
    // Goes in as the search limit and comes back as the distance found. A seed of 3 searches up to
    // 6.
    double radius = 2 * a;
    qmtklLibFacet* found = nullptr;
    // The structure answers at once, without a facet, when twice the seed is already below
    // the tolerance: nothing was measured then, and the wide search decides.
    if (!grid->FindNearestWithin(origin, radius, found, params->tolerance) || !found)
        return Fallback(params, grid, facet);
    facet->SetOppositeFacet(found);
    StoreDistance(params, facet, radius);
    Record(params, facet, radius);
    return 0;
}
