/*
 * Classifies a sampled surface by fitting points, lines, circles and planes to the grid's normals,
 * line points and curvatures. The plane, extrusion, revolution, section, developable and knot-line
 * tests go through a cache that runs each at most once, and a planar grid fails the extrusion,
 * revolution and section tests outright. Cone and cylinder read the extrusion, torus and sphere
 * the revolution, and the radius, circle and boundary-line queries the sections, so callers may
 * ask in whatever order they like. Throughout, a grid line of direction d belongs to family 1 - d.
 */
#include "bodydiff/recognition/SrSurfaceAnalyser.h"

#include <cmath>

#include "MIL/mil_tolerance.h"

namespace {

// Runs a cached test once: the state and, when it passed, a copy of the result are kept.
template <class C, class Run>
bool SrRunCached(C& cached, bool haveGrid, Run&& run)
{
    // Without a grid the state stays -1 and the answer is false. The run fills a local result, so
    // whatever a failing run has half written never reaches the cache.
    if (cached.state == -1 && haveGrid) {
        decltype(cached.result) r{};
        const bool passed = run(r);
        cached.state = passed ? 1 : 0;
        if (passed)
            cached.result = r;
    }
    return cached.state == 1;
}

// A cached test a planar grid fails without running it; the result copied to `out` when it passed.
template <class C, class Planar, class Run>
bool SrRunNonPlanar(C& cached, bool haveGrid, Planar&& planar, Run&& run, decltype(cached.result)* out)
{
    // The planar test is asked only while this one is undecided. Setting the state to 0 here makes
    // SrRunCached skip the run and answer false from then on.
    if (cached.state == -1 && haveGrid && planar())
        cached.state = 0;
    const bool passed = SrRunCached(cached, haveGrid, run);
    if (passed && out)
        *out = cached.result;
    return passed;
}

mil_vector SrAsVector(const mil_position& p) { return {p.x, p.y, p.z}; }

// Line k of the given direction as a grid line (1 a row, 0 a column).
SrGridLine SrLineAt(int direction, int k) { return SrGridLine{direction, -1.0, -1, k}; }

// Positions below this curvature count as flat in the sections and knot-line tests.
constexpr double kSrFlatCurvature = 1e-6;

}  // namespace

// Takes ownership of the grid, which may be null: the cached tests then answer false, and the
// derived ones stop there before they touch m_grid.
SrSurfaceAnalyser::SrSurfaceAnalyser(std::unique_ptr<SrSampleGrid> grid) : m_grid(std::move(grid)) {}

// ---- plane ----------------------------------------------------------------------------------

bool SrSurfaceAnalyser::RunPlanar(SrPlane& r)
{
    SrSampleGrid& g = *m_grid;
    mil_position mean;
    // The normals are compared as points, so a plane is a grid whose normals all fall together
    // within the fine tolerance.
    if (!g.AllNormals().AllNear(mil_fine_tolerance, &mean))
        return false;
    // The root is a real sample from the middle of the grid, for example row 2 of 5, while the
    // normal is the mean over all samples.
    r.root = g.At(g.Rows() / 2, g.Cols() / 2).P;
    r.normal = SrAsVector(mean);
    return true;
}

bool SrSurfaceAnalyser::Planar(SrPlane* out)
{
    const bool passed = SrRunCached(m_planar, m_grid != nullptr, [&](SrPlane& r) { return RunPlanar(r); });
    if (passed && out)
        *out = m_planar.result;
    return passed;
}

// ---- extrusion ------------------------------------------------------------------------------

bool SrSurfaceAnalyser::RunExtrusion(SrExtrusionResult& r)
{
    SrSampleGrid& g = *m_grid;
    // The normals of an extrusion lie on one circle of the unit sphere: a great circle for a
    // cylinder, a small one for a cone, whose half-angle the circle's offset gives.
    SrCircle normals;
    if (!g.AllNormals().FitCircle(&normals))
        return false;
    // On a cone the normals' circle lies sin(halfAngle) from the origin and has radius
    // cos(halfAngle). An offset of 0.5 with radius 0.866 gives atan2(0.5, 0.866) = 0.524, or 30
    // degrees; a cylinder's great circle has offset 0 and gives 0.
    r.halfAngle = std::fabs(std::atan2(len(SrAsVector(normals.centre)), normals.radius));
    const int f = g.StraighterFamily();
    mil_vector towardsLonger;
    const int e = g.OrientAcrossLines(f, towardsLonger);
    // The circle's normal has no preferred sense, so it is turned against towardsLonger. Cone
    // relies on this when it orients its own axis.
    r.axis = dot(towardsLonger, normals.normal) > 0.0 ? -normals.normal : normals.normal;
    r.section = g.MakeLine(f, e);
    SrPlane plane;
    // The section counts as perpendicular only if it is planar and its plane's normal is parallel
    // to the axis. Cone and Cylinder refuse the surface otherwise, as an oblique section would not
    // give the true radius.
    r.sectionPerpendicular =
        g.LinePoints(r.section).FitPlane(&plane) && parallel(r.axis, plane.normal, mil_fine_tolerance) != 0;
    r.reserved = false;
    return true;
}

bool SrSurfaceAnalyser::Extrusion(SrExtrusionResult* out)
{
    return SrRunNonPlanar(
        m_extrusion, m_grid != nullptr, [&] { return Planar(); }, [&](SrExtrusionResult& r) { return RunExtrusion(r); }, out);
}

// ---- revolution -----------------------------------------------------------------------------

bool SrSurfaceAnalyser::RevolutionCheck(int d, SrRevolutionResult& r)
{
    SrSampleGrid& g = *m_grid;
    // Lines of direction d are tried as the circles of latitude. The result is written only after
    // the last test that can fail, so a failed check leaves r untouched for the next attempt.
    const int count = d == 1 ? g.Rows() : g.Cols();
    SrPointList axes(count);
    SrPointList centres(count);
    mil_vector reference;
    bool first = true;
    for (int k = 0; k < count; ++k) {
        const SrPointList& points = g.LinePoints(SrLineAt(d, k));
        if (points.AllNear(kSrDistanceMargin))
            continue;  // a pole
        SrCircle circle;
        if (!points.FitCircle(&circle))
            return false;
        // The first circle that is not a pole sets the sense of the axis. Later normals that
        // oppose it are flipped, since (0,0,1) and (0,0,-1) describe the same axis but would fail
        // AllNear.
        if (first) {
            reference = circle.normal;
            first = false;
        } else if (dot(circle.normal, reference) < 0.0) {
            circle.normal = -circle.normal;
        }
        axes.Append(circle.normal);
        centres.Append(circle.centre);
    }
    mil_position meanAxis;
    SrLine axisLine;
    // Three conditions make a revolution: the circles share one normal, their centres lie on one
    // line, and that line runs along the normal.
    if (!axes.AllNear(mil_fine_tolerance, &meanAxis) || !centres.FitLine(&axisLine))
        return false;
    const mil_vector axis = SrAsVector(meanAxis);
    if (parallel(axis, axisLine.direction, mil_fine_tolerance) == 0)
        return false;
    r.root = axisLine.root;
    r.axis = axis;
    r.profile = g.MakeLine(1 - d, 0);
    // The profile is planar and its plane holds the axis.
    SrPointList& profile = g.LinePoints(r.profile);
    // The profile must be planar by itself before the two axis points are added. If the second fit
    // also passes, the plane holds two points of the axis and therefore all of it.
    r.meridianPlanar = profile.FitPlane() && profile.Append(r.root) && profile.Append(r.root + r.axis) &&
                       profile.FitPlane();
    return true;
}

bool SrSurfaceAnalyser::RunRevolution(SrRevolutionResult& r)
{
    // The lines running across the straighter family are the likelier circles, so they go first;
    // the other direction is tried only if they fail.
    const int f = m_grid->StraighterFamily();
    return RevolutionCheck(f, r) || RevolutionCheck(1 - f, r);
}

bool SrSurfaceAnalyser::Revolution(SrRevolutionResult* out)
{
    return SrRunNonPlanar(
        m_revolution, m_grid != nullptr, [&] { return Planar(); }, [&](SrRevolutionResult& r) { return RunRevolution(r); }, out);
}

// ---- shapes derived from the extrusion and the revolution -----------------------------------

bool SrSurfaceAnalyser::Cone(SrConeResult* out)
{
    SrExtrusionResult e;
    if (!Extrusion(&e))
        return false;
    SrCircle section;
    if (!m_grid->LinePoints(e.section).FitCircle(&section) || !e.sectionPerpendicular)
        return false;
    // For a true cone the axis ends up pointing away from the extrusion's axis: from the narrow
    // end towards the wide end. Below the linear tolerance it stays the circle's normal.
    mil_vector axis = section.normal;
    // The first flip aligns the axis with e.axis, the second turns it away. With e.axis (0,0,-1),
    // a section normal of (0,0,1) is flipped twice and one of (0,0,-1) once, so both end as
    // (0,0,1).
    const double ltol = mil_linear_tolerance;
    if (dot(axis, e.axis) < -ltol && e.halfAngle >= ltol)
        axis = -axis;
    if (e.halfAngle >= ltol)
        axis = -axis;
    if (out)
        *out = SrConeResult{section.centre, axis, section.radius, e.halfAngle, e.reserved ? 1 : 0};
    return true;
}

bool SrSurfaceAnalyser::Cylinder(SrCylinderResult* out)
{
    SrExtrusionResult e;
    if (!Extrusion(&e))
        return false;
    SrCircle section;
    if (!m_grid->LinePoints(e.section).FitCircle(&section) || !e.sectionPerpendicular)
        return false;
    // Cone sets no lower limit on the half-angle, so this limit is what separates a cylinder. The
    // negated form also rejects a NaN.
    if (!(e.halfAngle <= 1e-10))
        return false;
    if (out)
        *out = SrCylinderResult{section.centre, section.normal, section.radius};
    return true;
}

bool SrSurfaceAnalyser::Torus(SrTorusResult* out)
{
    SrRevolutionResult r;
    if (!Revolution(&r))
        return false;
    SrCircle profile;
    if (!m_grid->LinePoints(r.profile).FitCircle(&profile) || !r.meridianPlanar)
        return false;
    // The torus centre is the point of the axis nearest the profile circle's centre. With the z
    // axis and a profile of radius 1 centred at (5,0,2), the centre is (0,0,2), the major radius 5
    // and the minor radius 1.
    const mil_position centre = ProjectToLine(SrLine{r.root, r.axis}, profile.centre);
    if (out)
        *out = SrTorusResult{centre, r.axis, distance(centre, profile.centre), profile.radius};
    return true;
}

bool SrSurfaceAnalyser::Sphere(SrSphereResult* out)
{
    SrRevolutionResult r;
    if (!Revolution(&r))
        return false;
    SrCircle profile;
    if (!m_grid->LinePoints(r.profile).FitCircle(&profile))
        return false;
    // A circular profile sweeps out a sphere only when its centre lies on the axis; away from the
    // axis it sweeps out a torus.
    if (!NearLine(SrLine{r.root, r.axis}, profile.centre, kSrDistanceMargin) || !r.meridianPlanar)
        return false;
    if (out)
        *out = SrSphereResult{profile.centre, profile.radius};
    return true;
}

// ---- similar sections -----------------------------------------------------------------------

void SrSurfaceAnalyser::SectionPlanes(SrSectionResult& r)
{
    SrSampleGrid& g = *m_grid;
    const int d = r.first.direction;
    const int count = d == 1 ? g.Rows() : g.Cols();
    SrPointList vectors(count);
    std::vector<int> lineOf(static_cast<size_t>(count), 0);
    for (int k = 0; k < count; ++k) {
        const SrPointList& points = g.LinePoints(SrLineAt(d, k));
        SrPlane plane;
        SrLine line;
        const bool planar = points.FitPlane(&plane);
        const bool straight = points.FitLine(&line);
        const bool degenerate = points.AllNear(kSrDistanceMargin);
        // A line that is neither planar nor straight ends the check with done still false, which
        // SectionsCheck returns as failure. A line shrunk to a point is merely passed over.
        if (!planar && !straight) {
            if (!degenerate)
                return;
            continue;
        }
        // A straight line lies in many planes, so its fitted plane normal would be arbitrary; its
        // direction is compared instead.
        const mil_vector v = straight ? line.direction : plane.normal;
        if (!degenerate || planar) {
            lineOf[static_cast<size_t>(vectors.Count())] = k;
            vectors.Append(v);
        }
    }
    r.parallelPlanes = vectors.AllNear(mil_fine_tolerance);
    r.perpendicular = true;
    if (r.constantRatio)
        for (int i = 0; i < vectors.Count(); ++i) {
            const int k = lineOf[static_cast<size_t>(i)];
            const SrGridPoint& s = d == 1 ? g.At(k, 0) : g.At(0, k);
            // A plane normal at right angles to the surface normal means the section plane
            // contains the surface normal, tested at the first sample of each line.
            if (!perpendicular(SrAsVector(vectors.At(i)), s.N, mil_fine_tolerance)) {
                r.perpendicular = false;
                break;
            }
        }
    r.done = true;
}

bool SrSurfaceAnalyser::SectionsCheck(int family, SrSectionResult& r)
{
    SrSampleGrid& g = *m_grid;
    const int lines = family == 1 ? g.Cols() : g.Rows();
    const int positions = family == 1 ? g.Rows() : g.Cols();
    const int ref = g.ReferenceLine(family);
    if (ref < 0)
        return false;
    // The ratio of the reference line's curvature to each line's, position by position: one
    // point (line, mean ratio, 0) per line.
    SrPointList& ratios = g.ScratchPoints();
    // Both lists are the grid's scratch storage. This one is refilled for every line and reused
    // after the loop for the mean ratios.
    SrValueList& values = g.ScratchValues();
    ratios.Clear();
    bool failed = false;
    const double tolerance = 5.0 * mil_coarse_tolerance;
    for (int i = 0; i < lines; ++i) {
        values.Clear();
        for (int j = 0; j < positions; ++j) {
            // Magnitudes: which way a line curves follows the side the normal is on, not
            // the shape of the sections.
            const double c = std::fabs(g.LineCurvatureAt(family, ref, j));
            const double d = std::fabs(g.LineCurvatureAt(family, i, j));
            // Dividing by a flat line's curvature is avoided: flat against flat counts as ratio 1,
            // while flat against a curved reference means the sections are not similar. Positions
            // above the cap are left out of the mean.
            if (d < kSrFlatCurvature) {
                if (c > kSrFlatCurvature) {
                    failed = true;
                    break;
                }
                values.Append(1.0);
            } else if (d > kSrValueCap) {
                continue;
            } else {
                values.Append(c / d);
            }
        }
        // A line whose positions were all left out adds no ratio point, so it cannot upset the
        // fits below.
        if (values.Count() > 0) {
            double m = 0.0;
            if (!values.AllNearMean(tolerance, &m))
                return false;
            ratios.Append(mil_position(i, m, 0.0));
        }
    }
    if (failed)
        return false;
    r.first = g.MakeLine(1 - family, 0);
    r.cross = g.MakeLine(family, 0);
    ratios.CopyComponent(values, 1);
    r.constantRatio = values.AllNearMean(tolerance);
    // With a reference circle of radius 2 and lines of radius 2, 3 and 4, the ratios are 1, 1.5
    // and 2. The points (0,1), (1,1.5) and (2,2) are collinear, so the ratio is linear but not
    // constant.
    r.linearRatio = r.constantRatio || ratios.FitLine();
    SectionPlanes(r);
    return r.done;
}

bool SrSurfaceAnalyser::RunSections(SrSectionResult& r)
{
    // The section test compares curvatures, so a grid of order below 2 is refused before one is
    // read.
    if (m_grid->Order() < 2)
        return false;
    const int f = m_grid->StraighterFamily();
    r = SrSectionResult{};
    if (SectionsCheck(1 - f, r))
        return true;
    // The reset is needed because SectionsCheck fills in lines and ratio flags before
    // SectionPlanes can still fail it.
    r = SrSectionResult{};
    return SectionsCheck(f, r);
}

bool SrSurfaceAnalyser::Sections(SrSectionResult* out)
{
    return SrRunNonPlanar(
        m_sections, m_grid != nullptr, [&] { return Planar(); }, [&](SrSectionResult& r) { return RunSections(r); }, out);
}

bool SrSurfaceAnalyser::SectionRadius(double* radius)
{
    SrSectionResult s;
    // Only the first section is measured, so its radius speaks for the others only when the
    // curvature ratio is constant.
    if (!Sections(&s) || !s.constantRatio)
        return false;
    SrCircle circle;
    if (!m_grid->LinePoints(s.first).FitCircle(&circle))
        return false;
    if (radius)
        *radius = circle.radius;
    return true;
}

bool SrSurfaceAnalyser::CircularSections()
{
    SrSectionResult s;
    return Sections(&s) && m_grid->LinePoints(s.first).FitCircle();
}

bool SrSurfaceAnalyser::BoundaryLines(SrBoundaryLines* out)
{
    SrSectionResult s;
    if (!Sections(&s))
        return false;
    // One family must be straight, judged by its first line; the boundary lines returned run in
    // the other direction.
    int c = 0;
    if (m_grid->LinePoints(s.first).FitLine())
        c = s.cross.direction;
    else if (m_grid->LinePoints(s.cross).FitLine())
        c = s.first.direction;
    else
        return false;
    if (!s.perpendicular)
        return false;
    if (out)
        *out = SrBoundaryLines{m_grid->MakeLine(c, 0), m_grid->MakeLine(c, 1)};
    return true;
}

// ---- developable, knot lines, curvature classes ---------------------------------------------

bool SrSurfaceAnalyser::RunDevelopable()
{
    if (m_grid->Order() < 2)
        return false;
    double m = 0.0;
    if (!m_grid->AllGaussianCurvatures().AllNearMean(mil_fine_tolerance, &m))
        return false;
    // A surface of constant negative curvature is no more developable than a sphere.
    return std::fabs(m) <= kSrFlatCurvature;
}

bool SrSurfaceAnalyser::Developable()
{
    // A planar grid is not failed beforehand here, because a plane has zero Gaussian curvature and
    // is developable.
    return SrRunCached(m_developable, m_grid != nullptr, [&](NoResult&) { return RunDevelopable(); });
}

bool SrSurfaceAnalyser::RunKnotLines(SrKnotLineResult& r)
{
    SrSampleGrid& g = *m_grid;
    const int f = g.StraighterFamily();
    const SrBSplineData* b = g.BSplineData();
    if (!b)
        return false;
    const std::vector<double>& t = f == 1 ? b->uKnots : b->vKnots;
    const int order = f == 1 ? b->uOrder : b->vOrder;
    const int n = static_cast<int>(t.size());
    if (n == 0)
        return false;
    // The span boundaries of a clamped knot vector whose interior knots are all simple.
    r.values.assign(1, t[0]);
    // For order 4 and knots 0,0,0,0,1,2,3,3,3,3 the loop visits i = 4 to 6 and yields 0, 1, 2, 3.
    // A repeated interior knot gives a zero step and fails the test. Starting at 1 or more keeps
    // t[i - 1] in range.
    for (int i = order < 1 ? 1 : order; i <= n - order && i < n; ++i) {
        if (std::fabs(t[static_cast<size_t>(i)] - t[static_cast<size_t>(i - 1)]) < kSrDistanceMargin)
            return false;
        r.values.push_back(t[static_cast<size_t>(i)]);
    }
    r.count = static_cast<int>(r.values.size());
    r.family = f;
    r.first = SrGridLine{f, -1.0, -1, 0};
    r.last = SrGridLine{f, -1.0, -1, f == 1 ? g.Rows() - 1 : g.Cols() - 1};
    // The code is a sum: 1 for flat cross curvature plus 2 for cross tangents that agree along the
    // line.
    auto code = [&](const SrGridLine& line) {
        const bool same = g.LineCrossTangents(line).AllNear(mil_fine_tolerance);
        double m = 0.0;
        const bool flat = g.LineCrossCurvatures(line).AllNearMean(kSrFlatCurvature, &m) && m < kSrFlatCurvature;
        return flat ? (same ? 3 : 1) : (same ? 2 : 0);
    };
    r.firstCode = code(r.first);
    r.lastCode = code(r.last);
    return true;
}

bool SrSurfaceAnalyser::KnotLines(SrKnotLineResult* out)
{
    const bool passed =
        SrRunCached(m_knotLines, m_grid != nullptr, [&](SrKnotLineResult& r) { return RunKnotLines(r); });
    if (passed && out)
        *out = m_knotLines.result;
    return passed;
}

int SrSurfaceAnalyser::CurvatureClass(int which)
{
    const SrValueList& k = m_grid->AllCurvatures(which);
    double m = 0.0;
    // The tests run in order and the first that holds decides; -1 is left for curvatures that
    // satisfy none. The caller must have checked that there is a grid.
    if (k.AllNearMean(mil_fine_tolerance, &m) && std::fabs(m) < kSrFlatCurvature)
        return 0;
    if (k.AllAtLeast(mil_fine_tolerance))
        return 1;
    if (k.AllAtMost(mil_fine_tolerance))
        return 2;
    return -1;
}

SrCurvatureClasses SrSurfaceAnalyser::CurvatureClasses()
{
    SrCurvatureClasses c;
    if (!m_grid)
        return c;
    c.classU = CurvatureClass(0);
    c.classV = CurvatureClass(1);
    // Flatness is settled before the undecided class, so 0 with -1 still combines to 1. Otherwise
    // 1 with 1 gives 2, and 1 with 2 gives 3.
    if (c.classU == 0)
        c.combined = c.classV != 0 ? 1 : 0;
    else if (c.classV == 0)
        c.combined = 1;
    else if (c.classU == -1 || c.classV == -1)
        c.combined = -1;
    else
        c.combined = c.classU == c.classV ? 2 : 3;
    return c;
}
