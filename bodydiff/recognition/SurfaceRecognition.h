#pragma once

// Recognition of planes, cones, cylinders, tori and spheres by sampling a face's surface,
// whatever kind the host gives the surface. Every recogniser answers false for a face that is
// not of its kind; outputs may be partly written then and are meant only after success.

#include "MIL/mil_vector.h"

class MILFace;
class CSimGeomSurface;

// Tries plane, cone, cylinder, torus and sphere in that order; the kind of the first that
// succeeds (1 planar, 3 conical, 2 cylindrical, 4 toroidal, 5 spherical), 0 for none. *out is
// set to null and, only when build is exactly 1 and a kind was found, to a new recognised
// surface owned by the caller.
int RecogniseSurface(const MILFace& face, int build, CSimGeomSurface** out);

bool RecognisePlane(const MILFace& face, mil_position& root, mil_vector& normal);
bool RecogniseCylinder(const MILFace& face, mil_position& root, mil_vector& radial, mil_vector& axis,
                       unsigned char& sense);
bool RecogniseSphere(const MILFace& face, mil_position& centre, double& radius, unsigned char& sense);
bool RecogniseCone(const MILFace& face, mil_position& root, mil_vector& radial, mil_vector& axis,
                   double& sinHalfAngle, double& cosHalfAngle, unsigned char& sense);
// A spindle torus whose samples lie on the inner part gets a negative major radius.
bool RecogniseTorus(const MILFace& face, mil_position& centre, mil_vector& axis, double& majorRadius,
                    double& minorRadius, unsigned char& sense);
