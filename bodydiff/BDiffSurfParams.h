#pragma once

// Defining parameters of analytic faces as the body comparison reads them once per face, and
// the comparisons between two such records. Kinds: 0 plane, 1 cylinder or cone, 2 sphere,
// 3 torus, 4 other (extrusions and revolutions too), 5 not determined; kinds 4 and 5 have no
// record, and every comparison treats a missing record as null.

#include "MIL/mil_box.h"
#include "MIL/mil_vector.h"

class MILFace;

class BDiffSurfParams {
public:
    virtual ~BDiffSurfParams() = default;
};

class BDiffPlaneParams : public BDiffSurfParams {
public:
    mil_position root;
    mil_unit_vector normal;
};

// A cylinder has half-angle 0.
class BDiffConeParams : public BDiffSurfParams {
public:
    mil_position root;
    mil_unit_vector axis;
    double radius = 0.0;
    double halfAngle = 0.0;
};

class BDiffSphParams : public BDiffSurfParams {
public:
    mil_position centre;
    double radius = 0.0;
};

class BDiffTorParams : public BDiffSurfParams {
public:
    mil_position centre;
    double firstRadius = 0.0;
    double secondRadius = 0.0;
    mil_unit_vector axis;
};

// The kind of a face as the comparison sees it: its host surface's kind, or, when that is
// "other", the kind recognised on the face (recognised is then set).
int BDiffFaceKind(const MILFace& face, bool& recognised);

// A new record of kind 0 to 3 (deleted through the base by the caller), read from the host
// surface or, for a recognised face, from the recognised parameters; a failed read leaves the
// values it produced (zeros when it wrote nothing). Any other kind leaves out untouched.
// Always true.
bool BDiffMakeSurfParams(const MILFace& face, int kind, BDiffSurfParams*& out, bool recognised);

// True when either record is null. Planes: the normals are parallel or opposite within the
// angular tolerance of the options; cylinders, cones and tori: the axis lines coincide within
// the layer's linear tolerance; any other kind: true.
bool BDiffSameOrientation(int kind, const BDiffSurfParams* a, const BDiffSurfParams* b);
// True when either record is null. Lengths equal within the options' linear tolerance
// (strictly): radii of cylinders, cones and spheres, both radii of tori; cone half-angles
// within the angular tolerance. Planes and any other kind: true.
bool BDiffSameSize(int kind, const BDiffSurfParams* a, const BDiffSurfParams* b);
// Kinds 0 to 3: false when either record is null, else whether the roots (centres) lie within
// the options' linear tolerance of each other. Any other kind: true.
bool BDiffSameRoot(int kind, const BDiffSurfParams* a, const BDiffSurfParams* b);

// Whether both faces are of the same kind (BDiffFaceKind); kind1 gets the first face's kind.
bool BDiffSameSurfaceKind(const MILFace& face1, const MILFace& face2, int& kind1);

// Product of the lengths of the box's three intervals.
double BDiffBoxVolume(const mil_box& box);
