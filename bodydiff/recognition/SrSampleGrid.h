#pragma once

// Sample grids of a surface for the grid analysis: the surface is seen only through
// SrSurfaceTrait (a point with first and second derivatives at (u, v), the parameter range and
// the B-spline structure), sampled once on a regular grid, and every later question is answered
// from the stored samples.
//
// u is the first parameter, v the second. The u-curves are the iso-curves along which u varies
// (v fixed), the v-curves those along which v varies. Row i holds the samples at u = u_i, so a
// row is a v-curve; column j holds the samples at v = v_j, so a column is a u-curve. Quantities
// that can be undefined carry kSrUndefined, and every extraction keeps only values below
// kSrValueCap, so the marker never enters a list.

#include <memory>
#include <vector>

#include "MIL/mil_interval.h"
#include "MIL/mil_par_vector.h"
#include "MIL/mil_vector.h"
#include "bodydiff/recognition/SrPointList.h"

inline constexpr double kSrValueCap = 1.0 / 0.0001;
inline constexpr double kSrUndefined = 1.0 / 0.0001 + 1.0;

// Every operation answers 0 on success and 1 on failure. Not deleted through this interface.
class SrSurfaceTrait {
public:
    virtual int Evaluate(double u, double v, mil_position& point, int& order, mil_vector& su, mil_vector& sv,
                         mil_vector& suu, mil_vector& svv, mil_vector& suv) = 0;
    virtual int GetParameterRange(mil_par_pos& low, mil_par_pos& high) = 0;
    virtual int GetBSplineSizes(int& nU, int& nV, int& nUKnots, int& nVKnots, int& nCtrl) = 0;
    // nUKnots, nVKnots and nCtrl come in as the sizes of the caller's arrays (those that
    // GetBSplineSizes answered) and go out as the counts written; data that does not fit them
    // is refused. weights receives 1 for every point of a non-rational surface.
    virtual int GetBSplineData(int& uOrder, int& vOrder, int& nU, int& nV, int& uPeriodic, int& vPeriodic,
                               int& dimension, int& nUKnots, double* uKnots, int& nVKnots, double* vKnots,
                               int& nCtrl, mil_position* points, double* weights) = 0;

protected:
    ~SrSurfaceTrait() = default;
};

// The B-spline description read from a trait.
struct SrBSplineData {
    int uOrder = 0, vOrder = 0;
    int nUKnots = 0, nVKnots = 0;
    std::vector<double> uKnots, vKnots;
    int nU = 0, nV = 0, nCtrl = 0;
    int uPeriodic = 0, vPeriodic = 0, dimension = 3;
    std::vector<mil_position> points;
    std::vector<double> weights;
};

// One sample with the quantities derived from it. kU and kV are signed against Su x Sv.
struct SrGridPoint {
    double u = 0.0, v = 0.0;
    mil_position P;
    mil_vector Su, Sv, Suu, Svv, Suv;
    int order = -1;       // -1: not evaluated
    mil_vector N;         // unit, or zero where Su x Sv has no direction
    double kU = kSrUndefined;
    double kV = kSrUndefined;
    double K = -1.0;      // Gaussian curvature
};

struct SrGridLine {
    int direction = 0;        // 1 a row (a v-curve at fixed u), 0 a column (a u-curve at fixed v)
    double parameter = -1.0;  // the fixed u (row) or v (column); -1 when not given
    int end = -1;             // 0 the first line of its direction, 1 the last, -1 neither
    int index = 0;
};

// The uniform grid size and the layout switches. Grid mode 1 selects the Greville layout (one
// sample per control point at the Greville abscissae), any other value the uniform grid; the
// permission switch must also be on for the Greville layout.
inline constexpr int kSrGridRows = 10;
inline constexpr int kSrGridCols = 10;
void SrSetGridMode(int mode);
int SrGridMode();
void SrSetGrevillePermitted(bool permitted);
bool SrGrevillePermitted();

class SrSampleGrid {
public:
    SrSampleGrid(int nRows, int nCols);
    SrSampleGrid(const SrSampleGrid&) = delete;
    SrSampleGrid& operator=(const SrSampleGrid&) = delete;

    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    int Order() const { return m_order; }
    const mil_interval& URange() const { return m_uRange; }
    const mil_interval& VRange() const { return m_vRange; }
    const SrGridPoint& At(int i, int j) const { return m_samples[static_cast<size_t>(i * m_cols + j)]; }
    const SrBSplineData* BSplineData() const { return m_bspline.get(); }
    SrPointList& ScratchPoints() { return m_points; }
    SrValueList& ScratchValues() { return m_values; }

    SrGridLine MakeLine(int direction, int end) const;

    // Each extraction clears the grid's scratch list and fills it; its contents hold until the
    // next extraction into the same list. A line whose index lies outside the grid gives none.
    SrPointList& LinePoints(const SrGridLine& line);
    // Su along a row, Sv along a column.
    SrPointList& LineCrossTangents(const SrGridLine& line);
    // kU along a row, kV along a column.
    SrValueList& LineCrossCurvatures(const SrGridLine& line);
    // Every unit normal (zero normals left out).
    SrPointList& AllNormals();
    // kU (which 0) or kV (which 1) of every sample.
    SrValueList& AllCurvatures(int which);
    SrValueList& AllGaussianCurvatures();

    // The mean of AllCurvatures (which), 0 for none.
    double MeanCurvature(int which);
    // 1 when the u-curves are on average no more curved than the v-curves, else 0. Family 1 is
    // the u-curves (the columns), family 0 the v-curves (the rows).
    int StraighterFamily();
    // Compares the first step of the first and the last line across family f (rows 0 and last
    // for f = 1, columns for f = 0); out points towards the line whose first step is longer (the
    // first on a tie): 1 when that is the last line, else 0.
    int OrientAcrossLines(int family, mil_vector& out) const;
    // The curvature of line k of family f at position m: kU of sample (m, k) for f = 1, kV of
    // sample (k, m) for f = 0; kSrUndefined outside the grid.
    double LineCurvatureAt(int family, int line, int position) const;
    // The first line of family f, trying 0, last, 1, 2, ..., whose curvature at its first sample
    // is below the cap; -1 when none is.
    int ReferenceLine(int family) const;

private:
    friend std::unique_ptr<SrSampleGrid> BuildSampleGrid(SrSurfaceTrait* trait);
    // Sets the ranges and evaluates sample (i, j) at (us[i], vs[j]) for every row i, column j.
    void Sample(SrSurfaceTrait& trait, const mil_interval& uRange, const mil_interval& vRange, const double* us,
                const double* vs);

    int m_rows, m_cols;
    std::vector<SrGridPoint> m_samples;
    int m_order = -1;
    mil_interval m_uRange, m_vRange;
    SrPointList m_points;
    SrValueList m_values;
    std::unique_ptr<SrBSplineData> m_bspline;
};

// The uniform grid (kSrGridRows x kSrGridCols samples over the parameter range), or the Greville
// grid when the grid mode is 1. Null when there is no trait or its parameter range cannot be
// read: a grid of samples all taken at one place would pass for a plane.
std::unique_ptr<SrSampleGrid> BuildSampleGrid(SrSurfaceTrait* trait);
// Null when the trait cannot describe itself as a B-spline.
std::unique_ptr<SrBSplineData> ReadBSplineData(SrSurfaceTrait& trait);
// The n - p - 1 averages (t[i] + ... + t[i + p - 1]) / p for i = 1 .. n - p - 1; none for p < 1.
SrValueList GrevilleAbscissae(const double* knots, int count, int degree);
// The derived quantities of a sample whose point and derivatives are set.
void SrDeriveSample(SrGridPoint& sample);
