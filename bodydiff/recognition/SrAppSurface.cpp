/*
 * Answers the grid analysis's questions about a host surface by wrapping the handle in a
 * MILSurface for each call and copying the results out. Every query returns 0 on success and 1 on
 * failure, the reverse of the true and false of the list fits, and writes its outputs only once
 * the host call has succeeded. Nothing is cached, so the two B-spline queries each read the whole
 * description anew. A caller asks GetBSplineSizes first, allocates arrays of those sizes and then
 * calls GetBSplineData.
 */
#include "bodydiff/recognition/SrAppSurface.h"

#include <algorithm>
#include <memory>

#include "MIL/Common/KMIL/MILSurface.h"

namespace {

// The B-spline description of the host surface, its arrays released with it.
struct SrHostBSpline {
    int uOrder = 0, vOrder = 0, nU = 0, nV = 0, uPeriodic = 0, vPeriodic = 0, dimension = 0;
    int nUKnots = 0, nVKnots = 0, nCtrl = 0;
    std::unique_ptr<double[]> uKnots, vKnots, weights;
    std::unique_ptr<mil_position[]> points;

    bool Read(ISurface* surface)
    {
        double* uk = nullptr;
        double* vk = nullptr;
        double* w = nullptr;
        mil_position* p = nullptr;
        const MILSurface host(surface);
        const MILResult<bool> r = host.GetBSurfParams(uOrder, vOrder, nU, nV, uPeriodic, vPeriodic, dimension,
                                                      nUKnots, uk, nVKnots, vk, nCtrl, p, w);
        // Ownership is taken before the result is looked at, so arrays handed out by a call that
        // then reports failure are still released. Pointers the call left alone are null, which
        // reset accepts.
        uKnots.reset(uk);
        vKnots.reset(vk);
        weights.reset(w);
        points.reset(p);
        return r.ok() && r.value;
    }
};

}  // namespace

int SrAppSurface::Evaluate(double u, double v, mil_position& point, int& order, mil_vector& su, mil_vector& sv,
                           mil_vector& suu, mil_vector& svv, mil_vector& suv)
{
    if (!m_surface)
        return 1;
    const MILSurface host(m_surface);
    // Vector j x 3 + i holds the derivative of u-order i and v-order j; vector 0 is the point.
    mil_vector d[9];
    mil_position p;
    mil_unit_vector normal;
    const MILResult<bool> r = host.Evaluate(u, v, 2, 2, p, d, &normal);
    if (!r.ok() || !r.value)
        return 1;
    point = p;
    order = 2;
    // By the index rule above, suv has i = 1 and j = 1 and so sits at 1 x 3 + 1 = 4, and svv has j
    // = 2 and sits at 6. Vectors 5, 7 and 8 are mixed derivatives of higher total order and are
    // dropped, as is the normal.
    su = d[1];
    suu = d[2];
    sv = d[3];
    suv = d[4];
    svv = d[6];
    return 0;
}

int SrAppSurface::GetParameterRange(mil_par_pos& low, mil_par_pos& high)
{
    if (!m_surface)
        return 1;
    mil_par_box box;
    const MILResult<bool> r = MILSurface(m_surface).GetUVRange(box);
    if (!r.ok() || !r.value)
        return 1;
    low = box.low();
    high = box.high();
    return 0;
}

int SrAppSurface::GetBSplineSizes(int& nU, int& nV, int& nUKnots, int& nVKnots, int& nCtrl)
{
    SrHostBSpline b;
    if (!m_surface || !b.Read(m_surface))
        return 1;
    nU = b.nU;
    nV = b.nV;
    nUKnots = b.nUKnots;
    nVKnots = b.nVKnots;
    nCtrl = b.nCtrl;
    return 0;
}

// The three counts work both ways: on entry they give the room in the caller's arrays, on success
// they are replaced by the numbers actually written.
int SrAppSurface::GetBSplineData(int& uOrder, int& vOrder, int& nU, int& nV, int& uPeriodic, int& vPeriodic,
                                 int& dimension, int& nUKnots, double* uKnots, int& nVKnots, double* vKnots,
                                 int& nCtrl, mil_position* points, double* weights)
{
    SrHostBSpline b;
    if (!m_surface || !b.Read(m_surface))
        return 1;
    // All room and null checks come before the first write, so a refused call leaves the caller's
    // counts and arrays as they were.
    if (b.nUKnots > nUKnots || b.nVKnots > nVKnots || b.nCtrl > nCtrl || !uKnots || !vKnots || !points ||
        !weights)
        return 1;
    uOrder = b.uOrder;
    vOrder = b.vOrder;
    nU = b.nU;
    nV = b.nV;
    uPeriodic = b.uPeriodic;
    vPeriodic = b.vPeriodic;
    dimension = b.dimension;
    nUKnots = b.nUKnots;
    nVKnots = b.nVKnots;
    nCtrl = b.nCtrl;
    std::copy(b.uKnots.get(), b.uKnots.get() + b.nUKnots, uKnots);
    std::copy(b.vKnots.get(), b.vKnots.get() + b.nVKnots, vKnots);
    std::copy(b.points.get(), b.points.get() + b.nCtrl, points);
    // A surface without weights gets 1.0 for each control point, which is the same surface in
    // rational form, so the caller needs no separate case.
    if (b.weights)
        std::copy(b.weights.get(), b.weights.get() + b.nCtrl, weights);
    else
        std::fill(weights, weights + b.nCtrl, 1.0);
    return 0;
}
