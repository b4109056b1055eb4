#include "tools/geometrycheck/checks/DrtSliverFaceCheck.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/mil_tolerance.h"
#include "tools/geometrycheck/checks/DrtProgress.h"

namespace {

// The start and mid points of the loop's co-edges from its first, at most edgeCount co-edges;
// false when a point cannot be had.
bool LoopPoints(const MILCoEdge& first, int edgeCount, std::vector<mil_position>& points)
{
    MILCoEdge coedge = first;
    for (int k = 1; coedge; ++k) {
        const MILResult<mil_position> start = coedge.GetStartPoint();
        const MILResult<mil_position> mid = coedge.GetMidPoint();
        if (!start.ok() || !mid.ok()) return false;
        points.push_back(start.value);
        points.push_back(mid.value);
        coedge = coedge.Next();
        if (!coedge || coedge.GetHostPtr() == first.GetHostPtr() || k + 1 > edgeCount) break;
    }
    if (points.size() != 2) return true;
    // One co-edge: its three-quarter point makes the polygon a triangle.
    double t0 = 0.0, t1 = 0.0;
    if (!first.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).ok()) return false;
    const MILResult<mil_position> quarter = first.GetPointAt(t0 + 0.75 * (t1 - t0));
    if (!quarter.ok()) return false;
    points.push_back(quarter.value);
    return true;
}

// Gauss-Legendre rule of kGaussPoints nodes on [-1, 1], by Newton's method on the Legendre
// polynomial.
constexpr int kGaussPoints = 8;
struct GaussRule {
    double x[kGaussPoints];
    double w[kGaussPoints];
};

const GaussRule& Gauss()
{
    static const GaussRule rule = [] {
        GaussRule r{};
        const int n = kGaussPoints;
        // The polynomial of degree n and its derivative at x.
        auto legendre = [n](double x, double& derivative) {
            double p0 = 1.0, p1 = x;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = n * (x * p1 - p0) / (x * x - 1.0);
            return p1;
        };
        for (int i = 0; i < n; ++i) {
            double x = std::cos(mil_pi * (i + 0.75) / (n + 0.5));
            double derivative = 0.0;
            for (int step = 0; step < 100; ++step) {
                const double dx = legendre(x, derivative) / derivative;
                x -= dx;
                if (std::fabs(dx) < 1e-16) break;
            }
            legendre(x, derivative);
            r.x[i] = x;
            r.w[i] = 2.0 / ((1.0 - x * x) * derivative * derivative);
        }
        return r;
    }();
    return rule;
}

// One co-edge of a face's boundary: its parameter range, lower end first.
struct BoundarySpan {
    MILCoEdge coedge;
    double a = 0.0, b = 0.0;
};

// Half the integral of (r - origin) x dr along the spans, each cut into `pieces` equal pieces of
// one Gauss rule each, in the co-edges' directions; `extent` receives the largest distance of a
// node from the origin. False when a point cannot be had.
bool BoundaryVectorArea(const std::vector<BoundarySpan>& spans, int pieces, const mil_position& origin,
                        mil_vector& area, double& extent)
{
    const GaussRule& rule = Gauss();
    mil_vector sum;
    for (const BoundarySpan& span : spans) {
        const double half = 0.5 * (span.b - span.a) / pieces;
        for (int k = 0; k < pieces; ++k) {
            const double mid = span.a + (2 * k + 1) * half;
            for (int i = 0; i < kGaussPoints; ++i) {
                mil_position p;
                mil_vector d;
                if (!span.coedge.DerivativeAt(mid + half * rule.x[i], &p, &d).ok()) return false;
                const mil_vector r = p - origin;
                extent = std::max(extent, len(r));
                sum += (rule.w[i] * half) * cross(r, d);
            }
        }
    }
    area = 0.5 * sum;
    return true;
}

// Co-edges a loop may have before its walk is taken as broken.
constexpr int kMaxLoopCoEdges = 100000;
// How far the host's measured area may fall below the vector area of a flat face's boundary,
// relative to it: the area's own accuracy and the edges' distance (within their tolerance) from
// the boundary on the surface, which the area is measured within. A millionth leaves room.
constexpr double kMeasuredAreaAccuracy = 1e-6;
// Pieces per co-edge beyond which the boundary integral is not refined further.
constexpr int kMaxPieces = 32;

}  // namespace

bool DrtBoundaryAreaBound(const MILFace& face, double& bound)
{
    MILEntityList loops;
    if (!face.GetAllLoops(loops).ok() || loops.GetCount() == 0) return false;
    std::vector<BoundarySpan> spans;
    std::vector<mil_vector> normals;
    // Where each loop's co-edges fail to meet, added up; and the largest distance of an end
    // from the first loop's start.
    double gaps = 0.0, extent = 0.0;
    mil_position origin;
    for (int l = 0; l < loops.GetCount(); ++l) {
        const MILCoEdge first = MILLoop(static_cast<ILoop2*>(loops.GetAt(l))).FirstCoEdge();
        if (!first) return false;
        MILCoEdge coedge = first;
        mil_position loopStart, previousEnd;
        for (int k = 0;; ++k) {
            if (k == kMaxLoopCoEdges) return false;
            BoundarySpan span;
            mil_position start, end;
            if (!coedge.GetStartEndParamsPos(&span.a, &span.b, &start, &end).ok()) return false;
            if (spans.empty()) origin = start;
            if (k == 0)
                loopStart = start;
            else
                gaps += distance(previousEnd, start);
            previousEnd = end;
            extent = std::max({extent, distance(start, origin), distance(end, origin)});
            if (span.a > span.b) std::swap(span.a, span.b);
            span.coedge = coedge;
            spans.push_back(span);
            const MILResult<mil_unit_vector> normal = coedge.GetMidNormal();
            if (!normal.ok()) return false;
            normals.push_back(normal.value);
            coedge = coedge.Next();
            if (!coedge) return false;
            if (coedge.GetHostPtr() == first.GetHostPtr()) break;
        }
        gaps += distance(previousEnd, loopStart);
    }
    // Refined until halving the pieces changes the integral by a millionth of it.
    mil_vector coarse, fine;
    if (!BoundaryVectorArea(spans, 1, origin, coarse, extent)) return false;
    double error = 0.0;
    for (int pieces = 2;; pieces *= 2) {
        if (!BoundaryVectorArea(spans, pieces, origin, fine, extent)) return false;
        error = len(fine - coarse);
        if (error <= 1e-6 * len(fine) || pieces == kMaxPieces) break;
        coarse = fine;
    }
    // A face whose boundary runs the other way round its normals (or that turns more than a
    // right angle away from its vector area) gets no bound: its measured area need not be the
    // vector area's match.
    for (const mil_vector& n : normals)
        if (!(dot(fine, n) > 0.0)) return false;
    // What the gaps' closing would add: at most half of each gap times its distance from the
    // origin.
    bound = len(fine) * (1.0 - kMeasuredAreaAccuracy) - error - 0.5 * extent * gaps;
    return bound > 1e-12 * extent * extent;
}

bool DrtLoopPolygonArea(const MILFace& face, double& area)
{
    const MILResult<int> loops = face.GetNumLoops();
    if (!loops.ok() || loops.value != 1) return false;
    MILEntityList edges;
    const int edgeCount = face.GetEdges(edges).value;
    const MILLoop loop = face.FirstValidLoop();
    const MILCoEdge first = loop ? loop.FirstCoEdge() : MILCoEdge();
    if (!first) return false;
    std::vector<mil_position> points;
    if (!LoopPoints(first, edgeCount, points) || points.empty()) return false;

    // The face's normal at the first point, the first co-edge's start: taken through the
    // co-edge, which knows the point's surface parameters where the face keeps its curve.
    const mil_position p0 = points.front();
    const MILResult<mil_unit_vector> normal = first.GetStartNormal();
    if (!normal.ok() || (normal.value.x == 0.0 && normal.value.y == 0.0 && normal.value.z == 0.0)) return false;
    const mil_vector n = normal.value;
    // Projected onto the plane across the normal and taken relative to the first point.
    std::vector<mil_vector> r;
    r.reserve(points.size());
    for (const mil_position& p : points) {
        const mil_vector d = p - p0;
        r.push_back(d - dot(d, n) * n);
    }
    mil_vector sum;
    for (size_t i = 0; i < r.size(); ++i) sum += cross(r[i], r[(i + 1) % r.size()]);
    area = len(sum) / 2.0;
    return true;
}

DrtSliverFaceAlgorithm::DrtSliverFaceAlgorithm() : DrtSliverFaceAlgorithm(DrtParameters()) {}

DrtSliverFaceAlgorithm::DrtSliverFaceAlgorithm(const DrtParameters& parameters)
    : DrtAlgorithm(parameters), m_areaTolerance(parameters.AreaTolerance())
{
}

double DrtSliverFaceAlgorithm::ReferenceArea(double perimeter) const
{
    int mode = 0;
    double m = 0.0;
    Parameters().GetMode(mode);
    Parameters().GetModeValue(m);
    if (mode == 1) return m / (2.0 * mil_pi * (m * m + 1.0) * (m * m + 1.0)) * perimeter * perimeter;
    if (mode == 2) return m * perimeter;
    const double w = Parameters().ThresholdFor(perimeter);
    return (perimeter / 2.0 - w) * w;
}

Outcome DrtSliverFaceAlgorithm::FindInFaces(const DrtFaceList& faces, DrtResultList<DrtSliverFace>& results) const
{
    for (int f = 0; f < faces.GetCount(); ++f) {
        IFace2* host = faces.GetAt(f);
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_PRE_SLIVER_ANALYSIS), host)) return DrtUserAbort();
        const MILFace face(host);
        DrtSliverFace* record = nullptr;
        double perimeter = 0.0;
        // A face whose perimeter cannot be measured is not judged; one without edges (a closed
        // sphere or torus) has no width to be narrow in.
        if (DrtMeasureFacePerimeter(face, perimeter) && perimeter > 0.0) {
            const double d = ReferenceArea(perimeter);
            double area = 0.0;
            bool sliver = false;
            if (d < 0.0) {
                sliver = DrtMeasureFaceArea(face, area);
            } else {
                // The polygon, then the lower bound of the area from the boundary, reject most
                // ordinary faces; the area is measured only for faces whose bound is not clearly
                // above d.
                double polygon = 0.0, bound = 0.0;
                const bool rejected = (DrtLoopPolygonArea(face, polygon) && polygon > d) ||
                                      (DrtBoundaryAreaBound(face, bound) && bound > 2.0 * d);
                sliver = !rejected && DrtMeasureFaceArea(face, area) && area < d - m_areaTolerance;
            }
            if (sliver) {
                record = new DrtSliverFace;
                record->SetFace(host);
                record->SetArea(area);
                record->SetPerimeter(perimeter);
                DrtAppendResult(results, record);
            }
        }
        if (!DrtNotifyProgress(DrtPhaseCode(DRT_POST_SLIVER_ANALYSIS), record)) return DrtUserAbort();
    }
    return Outcome(0);
}

Outcome DrtSliverFaceAlgorithm::FindInBodies(DrtResultList<DrtSliverFace>& results) const
{
    return DrtRunOverBodyFaces([&](const DrtFaceList& faces) { return FindInFaces(faces, results); });
}

Outcome DrtSliverFaceAlgorithm::RemoveFaces(const DrtResultList<DrtSliverFace>& results) const
{
    const int visited = DrtVisitedBodyCount();
    for (int b = 0; b < visited; ++b) {
        const MILBody body = DrtVisitedBody(b);
        for (int i = 0; i < results.GetCount(); ++i) {
            DrtSliverFace* record = results.GetAt(i);
            IFace2* host = nullptr;
            record->GetFace(host);
            // A face is deleted only from its own body: another body's deletion would answer
            // for it (and overwrite the mark its own body gave).
            if (!host || MILFace(host).Body().GetHostPtr() != body.GetHostPtr()) continue;
            MILEntityList faces;
            faces.Add(host);
            record->SetRemoved(body.DeleteFaces(faces, 0).value ? 1 : 0);
        }
    }
    return Outcome(0);
}

Outcome DrtFindSliverFaces(const MILBody&, DrtParameters parameters, DrtResultList<DrtSliverFace>& results)
{
    return DrtGuarded([&] { return DrtSliverFaceAlgorithm(parameters).FindInBodies(results); });
}

Outcome DrtFindSliverFacesInFaces(const DrtFaceList& faces, DrtParameters parameters,
                                  DrtResultList<DrtSliverFace>& results)
{
    return DrtGuarded([&] { return DrtSliverFaceAlgorithm(parameters).FindInFaces(faces, results); });
}

Outcome DrtFindSliverFacesOfBodies(DrtParameters parameters, DrtResultList<DrtSliverFace>& results)
{
    return DrtFindSliverFaces(MILBody(), parameters, results);
}

Outcome DrtRemoveSliverFaces(const MILBody&, const DrtResultList<DrtSliverFace>& results)
{
    return DrtGuarded([&] { return DrtSliverFaceAlgorithm().RemoveFaces(results); });
}
