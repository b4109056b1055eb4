/*
 * Samples a face's surface on a grid of points and decides from the rows and columns alone whether
 * it is extruded or revolved. Each test fills a grid, pulls one line at a time out of it, drops
 * coinciding points and hands the rest to the plane, line or circle fit. The extrusion test must
 * run its plane pass first, because the normal and the direction found there steer the line pass.
 * The revolution test tries the rows as circles and then the columns. No state is kept between
 * calls.
 */
#include "bodydiff/recognition/IsoCurveTests.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/mil_par_box.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/RecognitionSampling.h"
#include "bodydiff/recognition/SimGeom.h"

namespace {

// Point filters of the tests, and the angle and normal tolerance.
constexpr double kIsoPointTolerance = 1e-6;
// Radians in the extrusion test, about 0.06 degrees. The revolution test applies the same number
// to a difference of dot products, where 1 - cos(angle) <= 0.001 allows about 2.6 degrees.
constexpr double kIsoAngleTolerance = 0.001;

// nv rows of nu points, owned here and freed with the grid.
struct IsoSampleGrid {
    std::vector<mil_position> points;
    // Pointers into the buffer of points, so they hold only while that vector is neither resized
    // nor copied elsewhere.
    std::vector<mil_position*> rows;

    bool Sample(const MILFace& face, int nu, int nv)
    {
        if (face.IsNull() || nu <= 0 || nv <= 0)
            return false;
        // The buffer gets its full size before the row pointers are taken, since a later
        // reallocation would leave them dangling. With nu = 10, row 3 starts at point 30.
        points.assign(static_cast<size_t>(nu) * static_cast<size_t>(nv), mil_position());
        rows.resize(static_cast<size_t>(nv));
        for (int j = 0; j < nv; ++j) rows[static_cast<size_t>(j)] = points.data() + static_cast<size_t>(j) * nu;
        return SampleSurfaceGrid(face.GetSurface(), nu, nv, rows.data());
    }
};

// Line k of the grid: row k, or column k when across is set.
void GridLine(const mil_position* const* rows, int nu, int nv, bool across, int k, std::vector<mil_position>& line)
{
    line.clear();
    if (across)
        for (int j = 0; j < nv; ++j) line.push_back(rows[j][k]);
    else
        line.assign(rows[k], rows[k] + nu);
}

// A filtered copy of the line (RemoveDuplicatePoints or RemoveConsecutiveDuplicates).
struct FilteredLine {
    std::unique_ptr<mil_position[]> points;
    int count = 0;

    template <class Filter>
    bool Take(const std::vector<mil_position>& line, Filter&& filter)
    {
        mil_position* out = nullptr;
        const bool ok = filter(line.data(), static_cast<int>(line.size()), kIsoPointTolerance, out, count);
        // Ownership is taken before the result is looked at, so an array handed out by a failing
        // filter is freed too.
        points.reset(out);
        return ok;
    }
};

// Fails for a straight line as well as for a twisted one, because collinear points span no plane.
// FitIsoPlanes relies on this to tell the two directions apart.
bool PlanarLine(const std::vector<mil_position>& line, mil_vector& normal)
{
    FilteredLine f;
    mil_position root;
    return f.Take(line, RemoveDuplicatePoints) && FitPlaneToPoints(f.points.get(), f.count, root, normal);
}

// Every line of one direction lies in a plane; the normal of the last.
bool PlanarLines(const mil_position* const* rows, int nu, int nv, bool across, mil_vector& normal)
{
    // There are nu columns of nv points, but nv rows of nu points.
    const int lines = across ? nu : nv;
    std::vector<mil_position> line;
    for (int k = 0; k < lines; ++k) {
        GridLine(rows, nu, nv, across, k, line);
        if (!PlanarLine(line, normal))
            return false;
    }
    return true;
}

// The circles of one direction: 1 when every line of at least three distinct points is a circle
// with the first circle's normal, 0 when one is not, -1 when a filter failed.
int CircularLines(const mil_position* const* rows, int nu, int nv, bool across, double tol, mil_vector& axis,
                  mil_position& point)
{
    const int lines = across ? nu : nv;
    std::vector<mil_position> line;
    bool fitted = false;
    mil_position refCentre;
    mil_vector refNormal;
    for (int k = 0; k < lines; ++k) {
        GridLine(rows, nu, nv, across, k, line);
        FilteredLine f;
        if (!f.Take(line, RemoveConsecutiveDuplicates))
            return -1;
        // Two points or fewer fix no circle. A line shrunk to a pole is therefore skipped and does
        // not count against the surface.
        if (f.count <= 2)
            continue;
        mil_position centre;
        mil_vector radial, normal;
        if (!FitCircleToPoints(f.points.get(), f.count, centre, radial, normal))
            return 0;
        if (!fitted) {
            fitted = true;
            refCentre = centre;
            refNormal = normal;
        } else if (std::fabs(dot_clamped(normal, refNormal) - dot_clamped(normal, normal)) > tol) {
            return 0;
        }
    }
    // When every line was skipped there is no circle to take an axis from, so the answer is no.
    if (!fitted)
        return 0;
    // Written only here, so a failed pass over the rows leaves the outputs untouched for the pass
    // over the columns.
    axis = refNormal;
    point = refCentre;
    return 1;
}

}  // namespace

bool SampleSurfaceGrid(const MILSurface& surface, int nu, int nv, mil_position* const* rows)
{
    if (!rows || nu <= 0 || nv <= 0)
        return false;
    mil_par_box box;
    const MILResult<bool> range = surface.GetUVRange(box);
    if (!range.ok() || !range.value)
        return false;
    // n points span n - 1 steps: a range of 0 to 1 with nu = 5 gives 0.25. A single point gets
    // step 0, which avoids dividing by zero and samples the low end.
    const double du = nu > 1 ? (box.u.high - box.u.low) / (nu - 1) : 0.0;
    const double dv = nv > 1 ? (box.v.high - box.v.low) / (nv - 1) : 0.0;
    double v = box.v.low;
    for (int j = 0; j < nv; ++j, v += dv) {
        // Rows are checked as they are reached, so after a failure the earlier ones may already be
        // filled.
        if (!rows[j])
            return false;
        double u = box.u.low;
        for (int i = 0; i < nu; ++i, u += du) {
            mil_unit_vector normal;
            if (!EvalRecognitionSample(surface, u, v, rows[j][i], normal))
                return false;
        }
    }
    return true;
}

bool FitIsoPlanes(const mil_position* const* rows, int nu, int nv, mil_vector& normal, int& which)
{
    if (!rows || nu < 2 || nv < 2)
        return false;
    // Row 0 decides which direction must be planar throughout.
    std::vector<mil_position> row0;
    GridLine(rows, nu, nv, false, 0, row0);
    mil_vector n;
    // A straight or non-planar row 0 switches the test to the columns. If row 0 is planar, the
    // columns are not tried even when a later row fails.
    const bool across = !PlanarLine(row0, n);
    if (!PlanarLines(rows, nu, nv, across, n))
        return false;
    normal = n;
    which = across ? 2 : 1;
    return true;
}

bool FitIsoLineAngle(const mil_position* const* rows, int nu, int nv, int which, const mil_vector& normal,
                     double& angle, double tol)
{
    if (!rows || (which != 1 && which != 2) || nu <= 1 || nv <= 1)
        return false;
    // The straight lines run across the planar ones: which = 1 means planar rows, so the columns
    // are measured here.
    const bool across = which == 1;
    const int lines = across ? nu : nv;
    std::vector<mil_position> line;
    double first = 0.0;
    for (int k = 0; k < lines; ++k) {
        GridLine(rows, nu, nv, across, k, line);
        FilteredLine f;
        mil_position root;
        mil_vector direction;
        double a = 0.0;
        if (!f.Take(line, RemoveDuplicatePoints) || !FitLineToPoints(f.points.get(), f.count, root, direction) ||
            !angle_between(direction, normal, a))
            return false;
        if (k == 0)
            first = a;
        else if (std::fabs(a - first) > tol)
            return false;
    }
    angle = first;
    return true;
}

bool TestExtrudedGrid(const MILFace& face, mil_vector& direction, double& angle)
{
    IsoSampleGrid grid;
    if (!grid.Sample(face, kIsoGridU, kIsoGridV))
        return false;
    mil_vector normal;
    int which = 0;
    double a = 0.0;
    if (!FitIsoPlanes(grid.rows.data(), kIsoGridU, kIsoGridV, normal, which) ||
        !FitIsoLineAngle(grid.rows.data(), kIsoGridU, kIsoGridV, which, normal, a, kIsoAngleTolerance))
        return false;
    direction = normal;
    angle = a;
    return true;
}

bool FitRevolvedGrid(const mil_position* const* rows, int nu, int nv, double tol, mil_vector& axis,
                     mil_position& point)
{
    if (!rows || nu <= 1 || nv <= 1)
        return false;
    // The rows first; when they are not circles, the columns must be.
    if (CircularLines(rows, nu, nv, false, tol, axis, point) == 1)
        return true;
    // Reached both when a row is no circle and when a filter failed on the rows.
    return CircularLines(rows, nu, nv, true, tol, axis, point) == 1;
}

bool TestRevolvedGrid(const MILFace& face, int nu, int nv, mil_vector& axis, mil_position& point)
{
    IsoSampleGrid grid;
    return grid.Sample(face, nu, nv) && FitRevolvedGrid(grid.rows.data(), nu, nv, kIsoAngleTolerance, axis, point);
}

int RecogniseRevolvedSurface(const MILFace& face, int build, CSimGeomSurface** out)
{
    mil_vector axis;
    mil_position point;
    if (!TestRevolvedGrid(face, kIsoGridU, kIsoGridV, axis, point))
        return SIM_SURFACE_NONE;
    if (build == 1 && out)
        *out = new (std::nothrow) CSimGeomRevolvedSurface(axis, point);
    return SIM_SURFACE_REVOLVED;
}
