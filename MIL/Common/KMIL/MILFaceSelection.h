#pragma once

// Planar faces of a body picked by their orientation and position, and two helpers on body
// boxes. Lists hold raw host pointers, each added once with a reference.

#include "MIL/mil_box.h"
#include "MIL/mil_vector.h"

class MILBody;
class MILEntityList;
class MILFace;

// Adds the planar faces whose normal is parallel to direction (either way, |cos| > 0.9999).
// Always true.
bool PlanarFacesNormalTo(MILBody body, const mil_vector& direction, MILEntityList& list);
// The host-planar faces normal to each axis, one face per underlying plane.
void AxisPlanarFaces(const MILBody& body, MILEntityList& x, MILEntityList& y, MILEntityList& z);
// Of the planar faces parallel to direction, the one farthest along it (along) and the one
// farthest against it (against); a later face replaces an earlier one only when farther by more
// than the linear tolerance. Both stay null without such a face.
void ExtremePlanarFacesAlong(MILBody body, MILFace& against, MILFace& along, const mil_vector& direction);
// The host-planar face of the body parallel to face that lies nearest to face's plane (the first
// of equals); null when there is none.
MILFace NearestParallelPlanarFace(const MILBody& body, const MILFace& face);
// Of a list of faces, the first with the largest and the first with the smallest coordinate of
// its reference point (the start of the first co-edge of its outer loop). An empty list leaves
// both as they were.
void FacesWithExtremeX(const MILEntityList& faces, MILFace& highest, MILFace& lowest);
void FacesWithExtremeY(const MILEntityList& faces, MILFace& highest, MILFace& lowest);
void FacesWithExtremeZ(const MILEntityList& faces, MILFace& highest, MILFace& lowest);
// The host's box of the body; an empty box when the host gives none.
mil_box BodyBox(const MILBody& body);
// The first body with the longest box diagonal; bodies without a box are passed over. body is
// left as it was when no body has a box.
void LargestBody(const MILEntityList& bodies, MILBody& body);
