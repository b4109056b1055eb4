/*
 * Names the kind of an edge by fitting curves to points sampled along it, and builds the matching
 * curve object on request. One set of samples serves the fits, which run from the simplest curve
 * to the more general, and the first that holds decides. The ellipse and parabola fits also depend
 * on switches shared by all callers.
 */
#include "bodydiff/recognition/CurveRecognition.h"

#include <new>

#include "MIL/Common/KMIL/MILEdge.h"
#include "MIL/mil_interval.h"
#include "bodydiff/recognition/ConicFits.h"
#include "bodydiff/recognition/FittingNumerics.h"
#include "bodydiff/recognition/SimGeom.h"

namespace {

// One unlocked instance serves the whole process, so a change affects every later recognition.
struct CurveRecognitionSwitches {
    bool ellipse = false;
    bool parabola = false;
};

CurveRecognitionSwitches g_curveSwitches;

bool EdgePointAt(const MILEdge& edge, double t, mil_position& point)
{
    const MILResult<bool> r = edge.GetParamInfo(t, &point, nullptr);
    return r.ok() && r.value;
}

// The edge's end points, its mid point and its samples at equal steps over the parameter
// interval, low to high. False when any of them cannot be evaluated: a sample left unset would
// put a point that is not on the edge into the fitted set.
struct EdgeSamples {
    mil_position start, end, mid;
    mil_position points[kCurveSampleCount];

    bool Take(const MILEdge& edge)
    {
        double t0 = 0.0, t1 = 0.0;
        const MILResult<bool> ends = edge.GetStartEndParamsPos(&t0, &t1, &start, &end);
        if (!ends.ok() || !ends.value)
            return false;
        if (!EdgePointAt(edge, (t0 + t1) / 2.0, mid))
            return false;
        const mil_interval range(t0, t1);
        // 20 samples leave 19 steps: an interval from 0 to 38 is sampled at 0, 2, 4 and so on to
        // 38. Since t grows by repeated addition, the last sample may miss the upper end by
        // rounding.
        const double step = range.length() / (kCurveSampleCount - 1);
        double t = range.low;
        for (int k = 0; k < kCurveSampleCount; ++k, t += step)
            if (!EdgePointAt(edge, t, points[k]))
                return false;
        return true;
    }
};

}  // namespace

void SetCurveRecognitionSwitches(bool ellipse, bool parabola)
{
    g_curveSwitches.ellipse = ellipse;
    g_curveSwitches.parabola = parabola;
}

bool EllipseRecognitionOn() { return g_curveSwitches.ellipse; }
bool ParabolaRecognitionOn() { return g_curveSwitches.parabola; }

int RecogniseCurve(const MILEdge& edge, int build, CSimGeomCurve** out)
{
    // Cleared before sampling, so each early return leaves the caller a null pointer.
    if (out)
        *out = nullptr;
    const bool make = build == 1 && out;
    EdgeSamples s;
    if (!s.Take(edge))
        return SIM_CURVE_NONE;
    const mil_position* points = s.points;
    mil_position centre;
    mil_vector first, second;
    if (FitLineToPoints(points, kCurveSampleCount, centre, first)) {
        // If the allocation fails, the kind is still returned while *out stays null, so callers
        // must test the pointer as well.
        if (make)
            *out = new (std::nothrow) CSimGeomLinearCurve(centre, first, s.start, s.end, s.mid);
        return SIM_CURVE_LINEAR;
    }
    // Tried before the ellipse because a circle is also an ellipse of ratio 1.
    if (FitCircleToPoints(points, kCurveSampleCount, centre, first, second)) {
        if (make)
            *out = new (std::nothrow) CSimGeomCircularCurve(centre, first, second, s.start, s.end, s.mid);
        return SIM_CURVE_CIRCULAR;
    }
    double ratio = 0.0;
    if (g_curveSwitches.ellipse && FitEllipseToPoints(points, kCurveSampleCount, centre, first, second, ratio)) {
        if (make)
            *out = new (std::nothrow) CSimGeomEllipticalCurve(centre, first, second, ratio, s.start, s.end, s.mid);
        return SIM_CURVE_ELLIPTICAL;
    }
    mil_position vertex;
    // The shared variables change meaning here: centre receives a second point on the axis, and
    // first the plane's normal.
    if (g_curveSwitches.parabola && FitParabolaToPoints(points, kCurveSampleCount, centre, vertex, first)) {
        if (make)
            *out = new (std::nothrow) CSimGeomParabolicCurve(centre, vertex, first, s.start, s.end);
        return SIM_CURVE_PARABOLIC;
    }
    return SIM_CURVE_NONE;
}
