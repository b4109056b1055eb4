#pragma once

// The sample grid and the surface evaluation shared by the surface recognisers and the offset
// grid of the fits.

#include "MIL/Common/KMIL/MILFace.h"
#include "MIL/Common/KMIL/MILSurface.h"
#include "MIL/mil_par_box.h"
#include "MIL/mil_vector.h"

// Point and unit normal at (u, v); false when the host evaluation fails.
inline bool EvalRecognitionSample(const MILSurface& surface, double u, double v, mil_position& point,
                                  mil_unit_vector& normal)
{
    const MILResult<bool> r = surface.EvalAtUVParam(u, v, point, normal);
    return r.ok() && r.value;
}

// The 10 x 10 grid of a parameter box: nine equal steps in each direction, each parameter the
// previous one plus the step, u in the inner loop. visit(i, j, u, v) answers false to stop;
// the walk answers false when it was stopped.
template <class Visit>
bool WalkRecognitionGrid(const mil_par_box& box, Visit&& visit)
{
    const double du = (box.u.high - box.u.low) / 9.0;
    const double dv = (box.v.high - box.v.low) / 9.0;
    double v = box.v.low;
    for (int j = 0; j < 10; ++j, v += dv) {
        double u = box.u.low;
        for (int i = 0; i < 10; ++i, u += du)
            if (!visit(i, j, u, v))
                return false;
    }
    return true;
}

// The face's surface and its parameter box; false when either cannot be had.
inline bool OpenRecognitionSurface(const MILFace& face, MILSurface& surface, mil_par_box& box)
{
    if (face.IsNull())
        return false;
    surface = face.GetSurface();
    if (surface.IsNull())
        return false;
    return surface.GetUVRange(box).ok();
}

// The two principal curvatures of the surface at a point; false when the host cannot evaluate
// them, which the curvature screens count as a negative answer.
inline bool PrincipalCurvaturesAt(const MILSurface& surface, const mil_position& point, double& first,
                                  double& second)
{
    mil_unit_vector d1, d2, n;
    const MILResult<bool> r = surface.EvalAtPos(point, d1, first, d2, second, n);
    return r.ok() && r.value;
}
