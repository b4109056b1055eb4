#include "thickness/kernel/qmtklOperation.h"

#include "thickness/kernel/qmtklFacetDetails.h"
#include "thickness/kernel/qmtklGeometry.h"
#include "thickness/kernel/qmtklGrid.h"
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
    return (-c - 1e-5) > qmtklDot3(facet->Normal(), hit->Normal());
}

int qmtklRayFiring::Compute(const qmtklParameters* params, qmtklGrid* grid, qmtklLibFacet* facet)
{
    ClearDetails(params, grid, facet);
    QMFpArray<qmtklDirection> directions(5, 1);
    GetDirections(facet, directions);
    double origin[3];
    GetOrigin(facet, origin);
    qmtklLibFacet* best = nullptr;
    int bestIndex = -1;
    double bestSquared = 1e9;
    if (grid) {
        for (int i = 0; i < directions.GetSize(); ++i) {
            double squared = 1e9;
            qmtklLibFacet* hit = grid->FindNearestHit(origin, directions[i].v, params, squared, facet);
            if (!hit || !(bestSquared > squared))
                continue;
            if (i > 0 && !AcceptHit(facet, hit, params))
                continue;
            best = hit;
            bestIndex = i;
            bestSquared = squared;
        }
    }
    if (!best) {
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

void qmtkl1RayThickness::GetDirections(const qmtklLibFacet* facet, QMFpArray<qmtklDirection>& directions)
{
    directions.RemoveAll();
    qmtklDirection n;
    facet->GetNormal(n.v);
    directions.Add(n);
}

namespace {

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
    double u[3], w[3];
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
        for (int i = 0; i < 3; ++i)
            d.v[i] = n.v[i] + signs[k] * tilts[k][i];
        qmtklNormalise(d.v);
        directions.Add(d);
    }
}
