// The automatic symmetry-plane search: the planes through a body's centre of mass normal to its
// principal axes of inertia are tried in turn; a plane is a symmetry plane when it cuts the
// body into exactly two pieces whose mass properties agree once one piece is reflected in it
// and whose faces the body comparison then finds identical one by one.
// The search works on copies; the model is not changed. After a plane is found the search goes
// on inside one of the two halves, down to the number of levels allowed.
#pragma once

#include "MIL/Common/KMIL/MILBody.h"
#include "MIL/mil_vector.h"

struct IBody2;
struct IModelDoc2;

// The two plane normals found last (the newest and the one before); the page that searches
// keeps one and sets both to the zero vector before its first search.
struct qmmrlPlaneNormals {
  mil_vector newest;
  mil_vector before;
};

// The levels allowed (the page sets 3), the document deeper levels measure their halves in,
// and the normals steering the next search.
extern int g_maxSymmetryLevels;
extern IModelDoc2* g_symmetrySearchDoc;
extern qmmrlPlaneNormals* g_symmetrySearchPage;

// 1 when a plane was found: the halves, a point of the plane (the centre of mass of the body)
// and its unit normal are handed out. The normal is recorded as the newest of
// g_symmetrySearchPage.
int FindSymmetryPlane(IModelDoc2* doc, const MILBody& body, MILBody& firstHalf, MILBody& secondHalf,
                      mil_position& point, mil_vector& normal);
// 1 when the plane through the point divides the body into two halves that mirror each other in
// mass; the halves handed out are fresh copies, the first the one the next level searches.
int TrySymmetryPlane(const MILBody& body, const mil_vector& normal, const mil_position& point, MILBody& firstHalf,
                     MILBody& secondHalf);
// Rotates the triple so that the first axis pointing along the direction comes last.
void MoveParallelAxisLast(const mil_vector& direction, mil_vector axes[3]);
void PushPlaneNormal(qmmrlPlaneNormals* page, const mil_vector& normal);
// 0 the newest, 1 the one before.
mil_vector GetPlaneNormal(const qmmrlPlaneNormals* page, int which);
bool GetBodyMassProperties(const MILBody& body, mil_position& centre, double& volume, double& area, double& mass,
                           double& xx, double& yy, double& zz, double& xy, double& zx, double& yz);
bool MirrorBodyInPlane(const MILBody& body, const mil_vector& normal, const mil_position& point);
// 1 when the first half, reflected in the plane, and the second agree in volume, area, mass and
// the moments about the axes (within 0.001 of the first's, 0.1 under a volume of 1e-6) and in
// their centres of mass.
int HalvesAgreeInMass(const MILBody& reflectedFirst, const MILBody& second);
// 1 when the body comparison finds every face of the reflected first half identical to one of
// the second's and leaves none over: the part check's verdict "symmetric".
int HalvesMirrorFaceByFace(const MILBody& reflectedFirst, const MILBody& second);

// One plane found; its constructor searches the next level inside the first half.
class qmmrlSymmetryLevel {
 public:
  qmmrlSymmetryLevel(qmmrlSymmetryLevel* parent, const MILBody& firstHalf, const MILBody& secondHalf, int level,
                     const mil_position& point, const mil_vector& normal);
  ~qmmrlSymmetryLevel();
  qmmrlSymmetryLevel(const qmmrlSymmetryLevel&) = delete;
  qmmrlSymmetryLevel& operator=(const qmmrlSymmetryLevel&) = delete;

  int level = 0;
  qmmrlSymmetryLevel* child = nullptr;
  qmmrlSymmetryLevel* parent = nullptr;
  MILBody firstHalf;
  MILBody secondHalf;
  mil_vector normal;
  mil_position point;
};

// The chain the page's last search built (its first level); kept until the next search.
extern qmmrlSymmetryLevel* g_symmetryLevelHead;
