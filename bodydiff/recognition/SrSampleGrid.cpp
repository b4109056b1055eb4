/*
 * Evaluates a surface once over a grid of (u, v) places and answers later geometric questions from
 * the stored samples. BuildSampleGrid picks the layout, Sample calls the trait for each place, and
 * SrDeriveSample adds the normal and curvatures to the samples that could be evaluated. The
 * extractions then gather points, vectors or curvatures into two scratch lists owned by the grid,
 * so a result must be used or copied before the next extraction into the same list. Undefined
 * curvatures carry a marker of about 10001, just above the cap of about 10000, and the comparisons
 * with the cap drop them.
 */
#include "bodydiff/recognition/SrSampleGrid.h"

#include <cmath>

namespace {

// Both switches are shared by the whole process and read when a grid is built; grids that already
// exist keep their layout.
int g_srGridMode = 0;
// On by default, yet the default mode of 0 still gives the uniform grid until the mode is set to
// 1.
bool g_srGrevillePermitted = true;

// Below this length an iso-curve's tangent gives no curvature (a pole).
constexpr double kSrTangentMinimum = 1e-11;
// Below this first fundamental determinant the Gaussian curvature is not taken.
constexpr double kSrMetricMinimum = 1e-6;

// Curvature of the iso-curve with tangent a and second derivative c, signed against n.
double SrIsoCurvature(const mil_vector& a, const mil_vector& c, const mil_vector& n)
{
    // Written as a negated comparison so that a NaN length also ends up undefined.
    if (!(len(a) > kSrTangentMinimum))
        return kSrUndefined;
    const double aa = dot(a, a);
    // The double cross product keeps the part of c at right angles to a, scaled by |a| squared;
    // dividing by |a| to the fourth gives the curvature vector. On a circle of radius 2 with a =
    // (0, 2, 0) and c = (-2, 0, 0) it is (-8, 0, 0) / 16, of length 0.5, which is 1/2 as expected.
    const mil_vector w = cross(cross(a, c), a) / (aa * aa);
    const double k = len(w);
    // Only the sign of the dot product counts, so n need not be a unit vector. A curvature vector
    // at right angles to n, or a zero n, gives a positive value.
    return dot(n, w) < 0.0 ? -k : k;
}

}  // namespace

void SrSetGridMode(int mode) { g_srGridMode = mode; }
int SrGridMode() { return g_srGridMode; }
void SrSetGrevillePermitted(bool permitted) { g_srGrevillePermitted = permitted; }
bool SrGrevillePermitted() { return g_srGrevillePermitted; }

// How much is derived depends on the order the trait reached: from 1 the normal, from 2 the
// curvatures as well. Fields beyond that keep their defaults.
void SrDeriveSample(SrGridPoint& s)
{
    const mil_vector n = cross(s.Su, s.Sv);
    if (s.order > 0)
        s.N = normalise(n);
    if (s.order < 2)
        return;
    s.kU = SrIsoCurvature(s.Su, s.Suu, n);
    s.kV = SrIsoCurvature(s.Sv, s.Svv, n);
    const double e = dot(s.Su, s.Su);
    const double f = dot(s.Su, s.Sv);
    const double g = dot(s.Sv, s.Sv);
    // This equals the squared length of Su x Sv, so it nears zero where the tangents shrink or
    // become parallel, and dividing by it would blow the result up. Perpendicular tangents of
    // lengths 0.001 and 0.5 give 2.5e-7, which is below the minimum.
    const double det = e * g - f * f;
    if (det < kSrMetricMinimum) {
        s.K = kSrUndefined;
        return;
    }
    const double l = dot(s.N, s.Suu);
    const double m = dot(s.N, s.Suv);
    const double nn = dot(s.N, s.Svv);
    // Reversing N changes the sign of l, m and nn together, so K does not depend on the side. On a
    // sphere of radius 2 with both tangents of length 2 at right angles, l = nn = -2, m = 0 and
    // det = 16, giving 4 / 16 = 0.25.
    s.K = (l * nn - m * m) / det;
}

// The scratch lists are given the full sample count, the most that one extraction can append.
SrSampleGrid::SrSampleGrid(int nRows, int nCols)
    : m_rows(nRows),
      m_cols(nCols),
      m_samples(static_cast<size_t>(nRows) * static_cast<size_t>(nCols)),
      m_points(nRows * nCols),
      m_values(nRows * nCols)
{
}

// us must hold one value per row and vs one per column.
void SrSampleGrid::Sample(SrSurfaceTrait& trait, const mil_interval& uRange, const mil_interval& vRange,
                          const double* us, const double* vs)
{
    m_uRange = uRange;
    m_vRange = vRange;
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_cols; ++j) {
            // Samples are stored row by row, as At expects: with 10 columns, sample (2, 3) is
            // element 23.
            SrGridPoint& s = m_samples[static_cast<size_t>(i * m_cols + j)];
            s.u = us[i];
            s.v = vs[j];
            // The trait writes into locals, so an evaluation that fails after setting some outputs
            // leaves no half-filled sample.
            mil_position p;
            mil_vector su, sv, suu, svv, suv;
            int order = -1;
            // A failed place keeps its u and v but stays at order -1 with a zero normal and
            // undefined kU and kV. The remaining samples are still taken.
            if (trait.Evaluate(s.u, s.v, p, order, su, sv, suu, svv, suv) != 0)
                continue;
            s.P = p;
            s.Su = su;
            s.Sv = sv;
            s.Suu = suu;
            s.Svv = svv;
            s.Suv = suv;
            s.order = order;
            SrDeriveSample(s);
        }
    // Taken from sample (0, 0) alone; -1 when that evaluation failed or the grid is empty.
    m_order = m_rows > 0 && m_cols > 0 ? m_samples[0].order : -1;
}

// Works in two steps: the trait first tells the sizes, then fills arrays allocated to them.
std::unique_ptr<SrBSplineData> ReadBSplineData(SrSurfaceTrait& trait)
{
    int nU = 0, nV = 0, nUKnots = 0, nVKnots = 0, nCtrl = 0;
    if (trait.GetBSplineSizes(nU, nV, nUKnots, nVKnots, nCtrl) != 0)
        return nullptr;
    // A negative count would become a huge size in the casts below.
    if (nUKnots < 0 || nVKnots < 0 || nCtrl < 0)
        return nullptr;
    auto data = std::make_unique<SrBSplineData>();
    data->uKnots.assign(static_cast<size_t>(nUKnots), 0.0);
    data->vKnots.assign(static_cast<size_t>(nVKnots), 0.0);
    data->points.assign(static_cast<size_t>(nCtrl), mil_position());
    data->weights.assign(static_cast<size_t>(nCtrl), 1.0);
    // These three go in as array capacities and are overwritten with the counts really written,
    // which is why the locals are kept for the check afterwards.
    data->nUKnots = nUKnots;
    data->nVKnots = nVKnots;
    data->nCtrl = nCtrl;
    if (trait.GetBSplineData(data->uOrder, data->vOrder, data->nU, data->nV, data->uPeriodic, data->vPeriodic,
                             data->dimension, data->nUKnots, data->uKnots.data(), data->nVKnots,
                             data->vKnots.data(), data->nCtrl, data->points.data(), data->weights.data()) != 0)
        return nullptr;
    // The trait never writes past the sizes it was given; counts beyond them are refused.
    if (data->nUKnots < 0 || data->nUKnots > nUKnots || data->nVKnots < 0 || data->nVKnots > nVKnots ||
        data->nCtrl < 0 || data->nCtrl > nCtrl)
        return nullptr;
    // Trims the arrays so that their sizes agree with the counts: room for 12 knots with 10
    // written leaves 10.
    data->uKnots.resize(static_cast<size_t>(data->nUKnots));
    data->vKnots.resize(static_cast<size_t>(data->nVKnots));
    data->points.resize(static_cast<size_t>(data->nCtrl));
    data->weights.resize(static_cast<size_t>(data->nCtrl));
    return data;
}

SrValueList GrevilleAbscissae(const double* knots, int count, int degree)
{
    // A degree below 1 or null knots gives no values, which also keeps the division by the degree
    // away from zero. Too few knots make n negative, and the result is empty again.
    const int n = degree >= 1 && knots ? count - degree - 1 : 0;
    SrValueList values(n > 0 ? n : 0);
    // Each average skips the outermost knots of its span. For degree 3 and knots 0, 0, 0, 0, 1, 1,
    // 1, 1, n is 4 and the values are 0, 1/3, 2/3 and 1. The highest index read is count - 2.
    for (int i = 1; i <= n; ++i) {
        double sum = 0.0;
        for (int j = i; j < i + degree; ++j)
            sum += knots[j];
        values.Append(sum / degree);
    }
    return values;
}

std::unique_ptr<SrSampleGrid> BuildSampleGrid(SrSurfaceTrait* trait)
{
    if (!trait)
        return nullptr;
    mil_par_pos low, high;
    if (trait->GetParameterRange(low, high) != 0)
        return nullptr;
    const mil_interval uRange(low.u, high.u);
    const mil_interval vRange(low.v, high.v);

    std::unique_ptr<SrBSplineData> data;
    if (g_srGridMode == 1) {
        // Read even when the Greville layout is not permitted, so that a uniform grid built in
        // mode 1 carries the B-spline data too.
        data = ReadBSplineData(*trait);
        if (data && g_srGrevillePermitted) {
            const SrValueList us = GrevilleAbscissae(data->uKnots.data(), data->nUKnots, data->uOrder - 1);
            const SrValueList vs = GrevilleAbscissae(data->vKnots.data(), data->nVKnots, data->vOrder - 1);
            // Both directions need abscissae; if either has none, control falls through to the
            // uniform grid.
            if (us.Count() > 0 && vs.Count() > 0) {
                auto grid = std::make_unique<SrSampleGrid>(us.Count(), vs.Count());
                grid->Sample(*trait, uRange, vRange, us.Data(), vs.Data());
                grid->m_bspline = std::move(data);
                return grid;
            }
        }
    }

    auto grid = std::make_unique<SrSampleGrid>(kSrGridRows, kSrGridCols);
    double us[kSrGridRows], vs[kSrGridCols];
    // Dividing by one less than the count puts samples on both ends of the range: from 0 to 18 the
    // ten values are 0, 2, 4 and so on up to 18.
    for (int i = 0; i < kSrGridRows; ++i)
        us[i] = uRange.low + uRange.length() * i / (kSrGridRows - 1);
    for (int j = 0; j < kSrGridCols; ++j)
        vs[j] = vRange.low + vRange.length() * j / (kSrGridCols - 1);
    grid->Sample(*trait, uRange, vRange, us, vs);
    // Still null unless mode 1 was set and the trait described itself as a B-spline.
    grid->m_bspline = std::move(data);
    return grid;
}

// ---- lines and extraction -------------------------------------------------------------------

SrGridLine SrSampleGrid::MakeLine(int direction, int end) const
{
    // Direction 1 fixes u and counts rows, any other direction fixes v and counts columns. On a 10
    // x 10 grid, direction 0 with end 1 gives the high v and index 9.
    SrGridLine line;
    line.direction = direction;
    if (end == 0) {
        line.parameter = direction == 1 ? m_uRange.low : m_vRange.low;
        line.end = 0;
        line.index = 0;
    } else if (end == 1) {
        line.parameter = direction == 1 ? m_uRange.high : m_vRange.high;
        line.end = 1;
        line.index = direction == 1 ? m_rows - 1 : m_cols - 1;
    } else {
        line.parameter = 0.0;
        line.end = -1;
        line.index = 0;
    }
    return line;
}

namespace {

// Calls visit(sample) for every sample of the line, in order; nothing for a line outside.
template <class Visit>
void SrVisitLine(const SrSampleGrid& grid, const SrGridLine& line, Visit&& visit)
{
    // Only direction and index choose the samples; the line's parameter and end play no part here.
    const int k = line.index;
    if (line.direction == 1) {
        // At does not check its indices, so an outside line has to be stopped before the loop.
        if (k < 0 || k >= grid.Rows())
            return;
        for (int j = 0; j < grid.Cols(); ++j)
            visit(grid.At(k, j));
    } else {
        if (k < 0 || k >= grid.Cols())
            return;
        for (int i = 0; i < grid.Rows(); ++i)
            visit(grid.At(i, k));
    }
}

}  // namespace

SrPointList& SrSampleGrid::LinePoints(const SrGridLine& line)
{
    m_points.Clear();
    SrVisitLine(*this, line, [&](const SrGridPoint& s) { m_points.Append(s.P); });
    return m_points;
}

// Shares the scratch list with LinePoints and AllNormals, so points taken from the same grid must
// be copied before this call. Along a row v varies, hence Su is the derivative that leads off the
// line.
SrPointList& SrSampleGrid::LineCrossTangents(const SrGridLine& line)
{
    m_points.Clear();
    const bool row = line.direction == 1;
    SrVisitLine(*this, line, [&](const SrGridPoint& s) { m_points.Append(row ? s.Su : s.Sv); });
    return m_points;
}

SrValueList& SrSampleGrid::LineCrossCurvatures(const SrGridLine& line)
{
    m_values.Clear();
    const bool row = line.direction == 1;
    SrVisitLine(*this, line, [&](const SrGridPoint& s) {
        const double k = row ? s.kU : s.kV;
        // Dropping undefined values can make the list shorter than the line, so a position in it
        // need not match a sample index.
        if (k < kSrValueCap)
            m_values.Append(k);
    });
    return m_values;
}

SrPointList& SrSampleGrid::AllNormals()
{
    m_points.Clear();
    for (const SrGridPoint& s : m_samples)
        if (len(s.N) > 1e-10)
            m_points.Append(s.N);
    return m_points;
}

SrValueList& SrSampleGrid::AllCurvatures(int which)
{
    m_values.Clear();
    for (const SrGridPoint& s : m_samples) {
        const double k = which == 0 ? s.kU : s.kV;
        if (k < kSrValueCap)
            m_values.Append(k);
    }
    return m_values;
}

SrValueList& SrSampleGrid::AllGaussianCurvatures()
{
    m_values.Clear();
    for (const SrGridPoint& s : m_samples)
        if (s.K < kSrValueCap)
            m_values.Append(s.K);
    return m_values;
}

// Goes through AllCurvatures and so overwrites the scratch values.
double SrSampleGrid::MeanCurvature(int which) { return AllCurvatures(which).Mean(); }

int SrSampleGrid::StraighterFamily()
{
    // The sign is dropped after averaging, so 0.5 and -0.1 count as 0.2. On a cylinder of radius 2
    // with u along the axis, u is 0 and v is 0.5, and the answer is 1; a plane ties at 0 and also
    // gives 1.
    const double u = std::fabs(MeanCurvature(0));
    const double v = std::fabs(MeanCurvature(1));
    return u <= v ? 1 : 0;
}

// With equal parameter steps the wider circle of a cone has the longer first step, so the result
// can point from the narrow end to the wide one. An empty grid answers 0 and leaves out unset.
int SrSampleGrid::OrientAcrossLines(int family, mil_vector& out) const
{
    if (m_rows < 1 || m_cols < 1)
        return 0;
    // The first two samples of the first and of the last line across the family.
    const bool rows = family == 1;
    const int last = rows ? m_rows - 1 : m_cols - 1;
    const int along = rows ? m_cols : m_rows;
    auto sample = [&](int line, int position) -> const SrGridPoint& {
        return rows ? At(line, position) : At(position, line);
    };
    const mil_position& p0 = sample(0, 0).P;
    const mil_position& q0 = sample(last, 0).P;
    // Lines of a single sample have no step; both lengths are then 0 and the tie goes to the first
    // line.
    const double s1 = along > 1 ? distance(sample(0, 1).P, p0) : 0.0;
    const double s2 = along > 1 ? distance(sample(last, 1).P, q0) : 0.0;
    // First steps of 1 on the first line and 3 on the last give q0 - p0 and the answer 1.
    if (s2 > s1) {
        out = q0 - p0;
        return 1;
    }
    out = p0 - q0;
    return 0;
}

double SrSampleGrid::LineCurvatureAt(int family, int line, int position) const
{
    // A line of family 1 is a column, so position becomes the row index and the arguments change
    // places in At. Outside indices return the undefined marker, which lets callers catch them
    // with the same cap test as a pole.
    if (family == 1) {
        if (line < 0 || line >= m_cols || position < 0 || position >= m_rows)
            return kSrUndefined;
        return At(position, line).kU;
    }
    if (line < 0 || line >= m_rows || position < 0 || position >= m_cols)
        return kSrUndefined;
    return At(line, position).kV;
}

// Looks only at the first sample of each line; later samples may still be undefined.
int SrSampleGrid::ReferenceLine(int family) const
{
    const int last = family == 1 ? m_cols - 1 : m_rows - 1;
    if (last < 0)
        return -1;
    if (LineCurvatureAt(family, 0, 0) < kSrValueCap)
        return 0;
    // With a single line the last is also the first, which has just been tried.
    if (last > 0 && LineCurvatureAt(family, last, 0) < kSrValueCap)
        return last;
    // The two ends are already ruled out, so only inner lines remain: for 10 lines the full order
    // is 0, 9, then 1 to 8.
    for (int k = 1; k < last; ++k)
        if (LineCurvatureAt(family, k, 0) < kSrValueCap)
            return k;
    return -1;
}
