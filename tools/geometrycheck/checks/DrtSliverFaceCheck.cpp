#include "tools/geometrycheck/checks/DrtSliverFaceCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/Common/KMIL/MILCoEdge.h"
#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILLoop.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/mil_tolerance.h"
#include "tools/geometrycheck/checks/DrtProgress.h"

namespace {

// The start and mid points of the loop's co-edges from its first, at most edgeCount co-edges;
// false when a point cannot be had.
bool LoopPoints(const MILCoEdge& first, int edgeCount, std::vector<mil_position>& points)
{
    MILCoEdge coedge = first;
    for (int k = 1; coedge; ++k) {
        // The start point as the co-edge's ends give it, the mid point at the mean of their
        // parameters: both from one request of the ends.
        double t0 = 0.0, t1 = 0.0;
        mil_position start, mid;
        if (!coedge.GetStartEndParamsPos(&t0, &t1, &start, nullptr).ok() ||
            !coedge.PointAt((t0 + t1) / 2.0, &mid, nullptr, nullptr).ok())
            return false;
        points.push_back(start);
        points.push_back(mid);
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

// One co-edge of a face's boundary: its parameter range, lower end first, and whether the
// co-edge runs from b to a.
struct BoundarySpan {
    MILCoEdge coedge;
    double a = 0.0, b = 0.0;
    bool backwards = false;
};

// Pieces per co-edge beyond which a boundary integral is not refined further.
constexpr int kMaxPieces = 32;

// One integral along a face's boundary, refined by halving the pieces (one Gauss rule each)
// until a halving changes it by a millionth of its length or the pieces reach kMaxPieces.
struct BoundaryIntegral {
    bool active = false;  // still refined
    bool ok = false;      // converged (or refined as far as it goes) with every point had
    mil_vector coarse, value;
    double error = 0.0;
};

// The integrals along the spans of integrand(point, first derivative), each span cut into
// `pieces` equal pieces of one Gauss rule each, in the co-edges' directions, refined as above
// side by side: each point and derivative is asked once for every integral that still needs
// it, and each integral gets the sums, in the same order, that it would get refined alone. An
// integral whose point cannot be had fails. After each halving `settled`(one, two) may end the
// refinement of both, taking them as they stand.
template <class First, class Second, class Settled>
void RefineIntegrals(const std::vector<BoundarySpan>& spans, First first, Second second, BoundaryIntegral& one,
                     BoundaryIntegral& two, Settled settled)
{
    const GaussRule& rule = Gauss();
    for (int pieces = 1; one.active || two.active; pieces *= 2) {
        mil_vector sumOne, sumTwo;
        bool had = true;
        for (const BoundarySpan& span : spans) {
            const double half = 0.5 * (span.b - span.a) / pieces;
            for (int k = 0; k < pieces && had; ++k) {
                const double mid = span.a + (2 * k + 1) * half;
                for (int i = 0; i < kGaussPoints; ++i) {
                    mil_position p;
                    mil_vector d;
                    if (!span.coedge.DerivativeAt(mid + half * rule.x[i], &p, &d).ok()) {
                        had = false;
                        break;
                    }
                    if (one.active) sumOne += (rule.w[i] * half) * first(p, d);
                    if (two.active) sumTwo += (rule.w[i] * half) * second(p, d);
                }
            }
            if (!had) break;
        }
        for (auto [integral, sum] : {std::pair{&one, &sumOne}, std::pair{&two, &sumTwo}}) {
            if (!integral->active) continue;
            if (!had) {
                integral->active = false;
                continue;
            }
            if (pieces == 1) {
                integral->coarse = *sum;
                continue;
            }
            integral->value = *sum;
            integral->error = len(integral->value - integral->coarse);
            if (integral->error <= 1e-6 * len(integral->value) || pieces == kMaxPieces) {
                integral->active = false;
                integral->ok = true;
            } else {
                integral->coarse = integral->value;
            }
        }
        if (pieces > 1 && (one.active || two.active) && settled(one, two)) return;
    }
}

// Points per co-edge of the first polygon on the face's surface, and the most it is refined to.
constexpr int kFirstPolygonPieces = 4;
constexpr int kMaxPolygonPieces = 256;
// The measured area's own accuracy, relative, with room to spare.
constexpr double kAreaAccuracy = 1e-8;
// How far above d the closer bound must be to reject a face.
constexpr double kCloserMargin = 1e-6;
// Co-edges a loop may have before its walk is taken as broken.
constexpr int kMaxLoopCoEdges = 100000;
// How far the host's measured area may fall below the vector area of a flat face's boundary,
// relative to it: the area's own accuracy and the edges' distance (within their tolerance) from
// the boundary on the surface, which the area is measured within. A millionth leaves room.
constexpr double kMeasuredAreaAccuracy = 1e-6;

}  // namespace

namespace {

// A face's boundary as the bounds read it: every loop's co-edges in walk order (the loops one
// after another, each starting at an index of loopStarts), the face's normal at each co-edge's
// middle, the first co-edge's start as origin, the largest distance of a co-edge's end or
// middle from it, and the gaps where a loop's co-edges fail to meet, added up.
struct FaceBoundary {
    std::vector<BoundarySpan> spans;
    std::vector<size_t> loopStarts;
    std::vector<mil_vector> normals;
    mil_position origin;
    double extent = 0.0;
    double gaps = 0.0;
};

// False when a loop's walk does not come back to its first co-edge or a point, parameter or
// normal cannot be had.
bool WalkBoundary(const MILFace& face, FaceBoundary& boundary)
{
    MILEntityList loops;
    if (!face.GetAllLoops(loops).ok() || loops.GetCount() == 0) return false;
    std::vector<BoundarySpan>& spans = boundary.spans;
    const mil_position& origin = boundary.origin;
    for (int l = 0; l < loops.GetCount(); ++l) {
        const MILCoEdge first = MILLoop(static_cast<ILoop2*>(loops.GetAt(l))).FirstCoEdge();
        if (!first) return false;
        boundary.loopStarts.push_back(spans.size());
        MILCoEdge coedge = first;
        mil_position loopStart, previousEnd;
        for (int k = 0;; ++k) {
            if (k == kMaxLoopCoEdges) return false;
            BoundarySpan span;
            mil_position start, end;
            if (!coedge.GetStartEndParamsPos(&span.a, &span.b, &start, &end).ok()) return false;
            if (spans.empty()) boundary.origin = start;
            if (k == 0)
                loopStart = start;
            else
                boundary.gaps += distance(previousEnd, start);
            previousEnd = end;
            boundary.extent = std::max({boundary.extent, distance(start, origin), distance(end, origin)});
            span.backwards = span.a > span.b;
            if (span.backwards) std::swap(span.a, span.b);
            span.coedge = coedge;
            spans.push_back(span);
            const MILResult<mil_unit_vector> normal = coedge.GetMidNormal();
            if (!normal.ok()) return false;
            boundary.normals.push_back(normal.value);
            coedge = coedge.Next();
            if (!coedge) return false;
            if (coedge.GetHostPtr() == first.GetHostPtr()) break;
        }
        boundary.gaps += distance(previousEnd, loopStart);
    }
    for (const BoundarySpan& span : spans) {
        mil_position p;
        if (!span.coedge.DerivativeAt(0.5 * (span.a + span.b), &p, nullptr).ok()) return false;
        boundary.extent = std::max(boundary.extent, distance(p, origin));
    }
    return true;
}

// Whether the boundary runs round every normal of the face at a co-edge's middle as the
// vector area does (less than a right angle from it), by more than `margin` along the normal.
bool RunsRoundTheNormals(const FaceBoundary& boundary, const mil_vector& area, double margin = 0.0)
{
    for (const mil_vector& n : boundary.normals)
        if (!(dot(area, n) > margin)) return false;
    return true;
}

// The polygons, one per loop, through `pieces` + 1 evenly spaced points of every co-edge's curve
// on the face, each placed on the face's surface at its parameters there and taken relative to
// the boundary's origin. Halving the spacing keeps every point (j / n and 2j / 2n are the same
// parameter) and places one between each two.
class CurveOnFacePolygon {
public:
    CurveOnFacePolygon(const MILSurface& surface, const FaceBoundary& boundary)
        : m_surface(surface), m_boundary(boundary), m_points(boundary.spans.size())
    {
    }

    // The polygons at `pieces` points per co-edge, the first time; at twice the last count
    // afterwards. False where the face keeps no curve for a co-edge or the surface cannot be
    // evaluated.
    bool Refine(int pieces)
    {
        const bool halving = m_pieces > 0 && pieces == 2 * m_pieces;
        for (size_t c = 0; c < m_points.size(); ++c) {
            const BoundarySpan& span = m_boundary.spans[c];
            std::vector<mil_vector>& points = m_points[c];
            std::vector<mil_vector> kept;
            if (halving) kept.swap(points);
            points.resize(static_cast<size_t>(pieces) + 1);
            for (int j = 0; j <= pieces; ++j) {
                if (halving && j % 2 == 0) {
                    points[j] = kept[j / 2];
                    continue;
                }
                const double s = static_cast<double>(j) / pieces;
                const double t = span.backwards ? span.b + (span.a - span.b) * s : span.a + (span.b - span.a) * s;
                mil_par_pos uv;
                if (!span.coedge.CurveOnFaceParamAt(t, uv).ok()) return false;
                mil_position p;
                if (!m_surface.Evaluate(uv.u, uv.v, 0, 0, p, nullptr, nullptr).ok()) return false;
                points[j] = p - m_boundary.origin;
            }
        }
        m_pieces = pieces;
        return true;
    }

    // Half the sum of (P_j - origin) x (P_j+1 - origin) round the polygons.
    mil_vector Area() const
    {
        mil_vector area;
        const std::vector<size_t>& starts = m_boundary.loopStarts;
        for (size_t l = 0; l < starts.size(); ++l) {
            const size_t from = starts[l];
            const size_t to = l + 1 < starts.size() ? starts[l + 1] : m_points.size();
            bool started = false;
            mil_vector first, previous;
            for (size_t c = from; c < to; ++c)
                for (const mil_vector& r : m_points[c]) {
                    if (started)
                        area += 0.5 * cross(previous, r);
                    else
                        first = r;
                    started = true;
                    previous = r;
                }
            if (started) area += 0.5 * cross(previous, first);
        }
        return area;
    }

private:
    const MILSurface& m_surface;
    const FaceBoundary& m_boundary;
    int m_pieces = 0;
    std::vector<std::vector<mil_vector>> m_points;  // per co-edge, in the walk's order
};

}  // namespace

bool DrtBoundaryAreaBound(const MILFace& face, double& bound, double enough)
{
    FaceBoundary boundary;
    if (!WalkBoundary(face, boundary)) return false;
    const std::vector<BoundarySpan>& spans = boundary.spans;
    const mil_position& origin = boundary.origin;
    const double extent = boundary.extent;
    const double gaps = boundary.gaps;
    // What the gaps' closing would add to the vector area: at most half of each gap times its
    // distance from the origin.
    const double gapShare = 0.5 * extent * gaps;
    bound = 0.0;

    // A cylinder's area is r times the integral of -z dtheta round its boundary (z along the
    // axis, theta about it), the sign taken from the side the face's normal points to: the
    // area itself, where the vector area of a whole turn vanishes. Taken beside the vector area,
    // at the same points.
    mil_position root;
    mil_vector axis;
    double radius = 0.0, halfAngle = 0.0, side = 1.0;
    BoundaryIntegral area, turn;
    area.active = true;
    const MILSurface surface = face.GetSurface();
    if (surface && surface.GetConeParams(root, radius, halfAngle, axis).ok() && halfAngle == 0.0 && radius > 0.0 &&
        len(axis) > 0.0) {
        axis = normalise(axis);
        // Heights from the origin's foot on the axis: none above the extent.
        root = root + dot(origin - root, axis) * axis;
        mil_position at;
        const MILResult<mil_unit_vector> normal = spans.front().coedge.GetMidNormal();
        if (spans.front().coedge.DerivativeAt(0.5 * (spans.front().a + spans.front().b), &at, nullptr).ok() &&
            normal.ok()) {
            const mil_vector out = (at - root) - dot(at - root, axis) * axis;
            side = dot(out, mil_vector(normal.value)) > 0.0 ? -1.0 : 1.0;
            turn.active = true;
        }
    }
    // The bound from the integrals as they stand; the vector area's side of the normals is
    // taken only when it is clear of them by `margin`.
    auto boundOf = [&](const BoundaryIntegral& area, const BoundaryIntegral& turn, double margin, double& bound) {
        bool bounded = false;
        bound = 0.0;
        // A face whose boundary runs the other way round its normals (or that turns more than a
        // right angle away from its vector area) gets no bound from it: its measured area need
        // not be the vector area's match.
        if (RunsRoundTheNormals(boundary, area.value, margin)) {
            bound = len(area.value) * (1.0 - kMeasuredAreaAccuracy) - area.error - gapShare;
            bounded = bound > 1e-12 * extent * extent;
        }
        if (turn.ok) {
            // A gap adds at most its length times its height z: r dtheta is the length across.
            const double cylinder =
                side * radius * turn.value.x * (1.0 - kMeasuredAreaAccuracy) - radius * turn.error - extent * gaps;
            if (cylinder > 1e-12 * extent * extent && cylinder > bound) {
                bound = cylinder;
                bounded = true;
            }
        }
        return bounded;
    };
    // Refining ends once the bound from the integrals as they stand, each less twice its last
    // change, is above `enough`: the caller needs no closer bound. Where a halving still
    // changes an integral its error goes down at least as fast as that change, so twice the
    // change leaves room, also for the side of the normals the vector area is on (a normal
    // within that distance of its plane could see it on the other side once refined); a vector
    // area that vanishes (a whole turn of a cylinder) never settles to a millionth of itself
    // and would otherwise be refined to the last piece.
    auto settled = [&](BoundaryIntegral& one, BoundaryIntegral& two) {
        if (!(enough < std::numeric_limits<double>::infinity())) return false;
        BoundaryIntegral a = one, t = two;
        for (BoundaryIntegral* integral : {&a, &t})
            if (integral->active) {
                integral->active = false;
                integral->ok = true;
                integral->error *= 2.0;
            }
        double early = 0.0;
        if (!a.ok || !boundOf(a, t, a.error, early) || !(early > enough)) return false;
        one = a;
        two = t;
        return true;
    };
    // The vector area: half the integral of (r - origin) x dr.
    RefineIntegrals(
        spans, [&](const mil_position& p, const mil_vector& d) { return 0.5 * cross(p - origin, d); },
        [&](const mil_position& p, const mil_vector& d) {
            const double z = dot(p - root, axis);
            const mil_vector rho = (p - root) - z * axis;
            const double rho2 = dot(rho, rho);
            return mil_vector(rho2 > 0.0 ? z * dot(cross(axis, rho), d) / rho2 : 0.0, 0.0, 0.0);
        },
        area, turn, settled);
    if (!area.ok) return false;
    return boundOf(area, turn, 0.0, bound);
}

bool DrtCurveOnFaceAreaBound(const MILFace& face, double& bound)
{
    FaceBoundary boundary;
    const MILSurface surface = face.GetSurface();
    if (!surface || !WalkBoundary(face, boundary)) return false;
    // The polygon's vector area converges as the square of the spacing: extrapolated from each
    // halving, until two extrapolations agree to a ten-thousandth of their length. Twice their
    // last change is taken for the error: on smooth curves each halving divides the error of
    // the extrapolation by sixteen.
    CurveOnFacePolygon polygon(surface, boundary);
    if (!polygon.Refine(kFirstPolygonPieces)) return false;
    mil_vector coarse = polygon.Area(), fine, extrapolated, previous;
    double error = 0.0;
    for (int pieces = 2 * kFirstPolygonPieces;; pieces *= 2) {
        if (!polygon.Refine(pieces)) return false;
        fine = polygon.Area();
        extrapolated = (4.0 * fine - coarse) / 3.0;
        if (pieces > 2 * kFirstPolygonPieces) {
            error = 2.0 * len(extrapolated - previous);
            if (error <= 1e-4 * len(extrapolated)) break;
        }
        if (pieces >= kMaxPolygonPieces) return false;
        previous = extrapolated;
        coarse = fine;
    }
    if (!RunsRoundTheNormals(boundary, extrapolated)) return false;
    bound = len(extrapolated) * (1.0 - kAreaAccuracy) - error;
    return bound > 1e-12 * boundary.extent * boundary.extent;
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
                // ordinary faces; one whose bound is above d but not clearly is held against the
                // closer bound from its curves on the face. The area is measured only for faces
                // whose bounds leave it open.
                double polygon = 0.0, bound = 0.0, closer = 0.0;
                const bool rejected =
                    (DrtLoopPolygonArea(face, polygon) && polygon > d) ||
                    (DrtBoundaryAreaBound(face, bound, 2.0 * d) &&
                     (bound > 2.0 * d ||
                      (bound > d && DrtCurveOnFaceAreaBound(face, closer) && closer > d * (1.0 + kCloserMargin))));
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
