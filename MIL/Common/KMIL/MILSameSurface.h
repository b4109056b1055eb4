#pragma once

// Whether two faces lie on one underlying surface: from their analytic parameters where both are
// analytic, by sampling one face's surface against the other where either is free-form.

class MILFace;

// On the layer's surface kinds (plane, cylinder or cone, sphere, torus, other).
bool SameSurface(const MILFace& p, const MILFace& q);
// On the extended kinds, with extrusions and surfaces of revolution.
bool SameSurfaceExtended(const MILFace& p, const MILFace& q);
// 4 x 4 points of p's surface over p's parameter box (the high ends left out) all have
// parameters on q's surface. False when the box cannot be read or has no positive, finite
// extent.
bool SurfaceSamplesAccepted(const MILFace& p, const MILFace& q);
