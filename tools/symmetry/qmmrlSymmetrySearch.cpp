/*
 * Looks for planes that divide a body into mirror-image halves and chains the finds into levels. A
 * search takes the body's principal frame, orders the three axes by the normals found last, and
 * tests a plane through the centre of mass for each until one passes. A test splits a copy,
 * reflects one half onto the other and compares them first by mass properties, then by faces. The
 * level constructor repeats the search inside the first half, reading the document and the
 * recorded normals from the globals, which therefore have to be set before the first level is
 * built.
 */
#include "tools/symmetry/qmmrlSymmetrySearch.h"

#include <cmath>

#include "MIL/CV/MIL_MODELER.h"
#include "MIL/MILEntityList.h"
#include "MIL/mil_tolerance.h"
#include "bodydiff/engine/BodyDiff.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IMassProperty.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IFace2.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlMirelle.h"

int g_maxSymmetryLevels = 3;
IModelDoc2* g_symmetrySearchDoc = nullptr;
qmmrlPlaneNormals* g_symmetrySearchPage = nullptr;
qmmrlSymmetryLevel* g_symmetryLevelHead = nullptr;

namespace {

// Below this volume a half is measured with a tenth as relative tolerance.
constexpr double kSmallVolume = 1.0000000000000002e-6 - 1e-9;
constexpr double kRelativeTolerance = 0.001;
constexpr double kSmallRelativeTolerance = 0.1;

// The difference is measured against a, so the order of the arguments matters. With a = 2.0 and b
// = 2.001 the quotient is 0.0005, which passes a tolerance of 0.001.
bool WithinRelative(double tolerance, double a, double b) {
  // A zero (or undefined) reference value fails: the quotient is not a number or infinite.
  return tolerance >= std::fabs(a - b) / std::fabs(a);
}

// The principal axes and the centre of mass of the body alone, through the document's
// mass-property object.
bool PrincipalFrame(IModelDoc2* doc, const MILBody& body, mil_vector axes[3], mil_position& centre) {
  IBody2* host = body.GetHostPtr();
  if (!doc || !host) return false;
  IModelDocExtension* extension = nullptr;
  doc->GetExtension(&extension);
  if (!extension) return false;
  IMassProperty* properties = nullptr;
  extension->CreateMassProperty(&properties);
  extension->Release();
  if (!properties) return false;
  VARIANT_BOOL accepted = VARIANT_FALSE;
  IBody2* bodies[1] = {host};
  bool ok = SUCCEEDED(properties->AddBodies(1, bodies, &accepted)) && accepted;
  double c[3] = {};
  ok = ok && SUCCEEDED(properties->GetCenterOfMass(c));
  // Stops at the first failing call. The axes may then be partly filled, so a caller must ignore
  // them when the result is false. There is no early return here because the mass-property object
  // still has to be released below.
  for (long k = 0; ok && k < 3; ++k) {
    double a[3] = {};
    ok = SUCCEEDED(properties->GetPrincipalAxesOfInertia(k, a));
    axes[k] = mil_unit_vector(a[0], a[1], a[2]);
  }
  properties->Release();
  centre = mil_position(c[0], c[1], c[2]);
  return ok;
}

}  // namespace

void PushPlaneNormal(qmmrlPlaneNormals* page, const mil_vector& normal) {
  if (!page) return;
  // The old newest normal has to be saved before it is overwritten, otherwise both entries would
  // hold the same vector.
  page->before = page->newest;
  page->newest = normal;
}

mil_vector GetPlaneNormal(const qmmrlPlaneNormals* page, int which) {
  if (!page) return mil_vector();
  return which == 0 ? page->newest : page->before;
}

// The rotation is cyclic, so the axes keep their order around the triple: a match at index 0 turns
// (a0, a1, a2) into (a1, a2, a0), a match at index 1 into (a2, a0, a1). A match at index 2 is
// already last, and without a match the triple stays as it is.
void MoveParallelAxisLast(const mil_vector& direction, mil_vector axes[3]) {
  for (int i = 0; i < 3; ++i) {
    if (parallel(direction, axes[i]) != 1) continue;
    const mil_vector a0 = axes[0], a1 = axes[1], a2 = axes[2];
    if (i == 0) {
      axes[0] = a1;
      axes[1] = a2;
      axes[2] = a0;
    } else if (i == 1) {
      axes[0] = a2;
      axes[1] = a0;
      axes[2] = a1;
    }
    return;
  }
}

bool GetBodyMassProperties(const MILBody& body, mil_position& centre, double& volume, double& area, double& mass,
                           double& xx, double& yy, double& zz, double& xy, double& zx, double& yz) {
  // The last two products are passed as yz, zx, while this function's own parameters run zx, yz.
  // Keep the crossing when changing either list.
  return body.GetMassProperties(&centre, &volume, &area, &mass, &xx, &yy, &zz, &xy, &yz, &zx).value;
}

// Reflects the body in place despite the const reference: afterwards the caller's body is the
// mirrored one.
bool MirrorBodyInPlane(const MILBody& body, const mil_vector& normal, const mil_position& point) {
  return body.ReflectAboutPlane(normal, point);
}

int HalvesAgreeInMass(const MILBody& reflectedFirst, const MILBody& second) {
  mil_position centre1, centre2;
  double a[9] = {}, b[9] = {};
  if (!GetBodyMassProperties(reflectedFirst, centre1, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]) ||
      !GetBodyMassProperties(second, centre2, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]))
    return 0;
  // The first half's volume picks the tolerance for the whole comparison. At a volume of 5e-7 it
  // is 0.1, so a second half of 4.6e-7 passes with a deviation of 0.08; above the limit the same
  // deviation fails.
  const double tolerance = a[0] < kSmallVolume ? kSmallRelativeTolerance : kRelativeTolerance;
  // Volume, area and mass, then the moments about the axes (scaled alike; products of inertia
  // are not compared).
  for (int k = 0; k < 3; ++k)
    if (!WithinRelative(tolerance, a[k], b[k])) return 0;
  for (int k = 3; k < 6; ++k)
    if (!WithinRelative(tolerance, a[k] * 1000.0, b[k] * 1000.0)) return 0;
  return same_point(centre1, centre2) ? 1 : 0;
}

int HalvesMirrorFaceByFace(const MILBody& reflectedFirst, const MILBody& second) {
  IBody2* a = reflectedFirst.GetHostPtr();
  IBody2* b = second.GetHostPtr();
  if (!a || !b) return 0;
  long faces1 = 0, faces2 = 0;
  a->GetFaceCount(&faces1);
  b->GetFaceCount(&faces2);
  // Differing face counts already rule out a one-to-one match, so the costly comparison is
  // skipped.
  if (faces1 == 0 || faces1 != faces2) return 0;
  // Compared as the part check compares its halves.
  const double scale = ComparisonScale(a);
  // One factor, taken from the first body, is applied to both so that their sizes stay comparable.
  // The scaling is undone after the comparison, so no return may be placed in between.
  ScaleBodies({a, b}, scale);
  int nIdentical = 0, nChanged = 0, nOnly1 = 0, nOnly2 = 0;
  IFace2 **identical1 = nullptr, **identical2 = nullptr, **changed1 = nullptr, **changed2 = nullptr;
  IFace2 **only1 = nullptr, **only2 = nullptr;
  const bool compared = BodyDiffBodies(a, b, &nIdentical, &identical1, &identical2, &nChanged, &changed1, &changed2,
                                       &nOnly1, &only1, &nOnly2, &only2);
  ScaleBodies({a, b}, 1.0 / scale);
  // Releases the faces and frees the arrays whatever the verdict. The two identical lists share
  // one count, and an array left null with a count of zero passes through without effect.
  for (auto [faces, n] : {std::pair{identical1, nIdentical}, {identical2, nIdentical}, {changed1, nChanged},
                          {changed2, nChanged}, {only1, nOnly1}, {only2, nOnly2}}) {
    for (int i = 0; i < n; ++i)
      if (faces[i]) faces[i]->Release();
    delete[] faces;
  }
  // Empty difference lists are not enough: the identical count must also reach the face count, so
  // 5 matches on a body of 6 faces give 0.
  return compared && nChanged == 0 && nOnly1 == 0 && nOnly2 == 0 && nIdentical == faces1 ? 1 : 0;
}

int TrySymmetryPlane(const MILBody& body, const mil_vector& normal, const mil_position& point, MILBody& firstHalf,
                     MILBody& secondHalf) {
  // The split is made on a copy so that the body stays whole for the next candidate plane.
  const MILBody copy = body.Copy();
  if (!copy) return 0;
  MILEntityList inner, outer;
  if (!copy.TrySplitByPlane(point, normal, inner, outer)) return 0;
  // One piece is required on either side. A U-shaped body cut across both legs leaves two pieces
  // on one side and is rejected.
  if (inner.GetCount() != 1 || outer.GetCount() != 1) return 0;
  const MILBody h1(static_cast<IBody2*>(inner.GetAt(0)));
  const MILBody h2(static_cast<IBody2*>(outer.GetAt(0)));
  // The halves handed out are taken before the first one is reflected.
  const MILBody c1 = h1.Copy();
  const MILBody c2 = h2.Copy();
  if (!c1 || !c2) return 0;

  const MDLFace first = body.GetFirstMDLFace();
  const MDLEntity entity = first.GetEntity().value;
  BodyDiffBegin(entity.GetHostPtr(), "TRV_KX_");
  const bool mirrored = MirrorBodyInPlane(h1, normal, point);
  // Closes the bracket opened by BodyDiffBegin before the result is tested, so a failed reflection
  // leaves it closed too.
  BodyDiffEnd();
  if (!mirrored) return 0;
  // The mass properties screen out most planes cheaply; they cannot tell mirror images from
  // halves that merely weigh alike (with the slack a small body has, a lead more on one side
  // passes), so a plane is offered only where the part check finds the halves symmetric.
  if (!HalvesAgreeInMass(h1, h2) || !HalvesMirrorFaceByFace(h1, h2)) return 0;
  // By now h1 lies mirrored on h2's side; c1 still holds it as it was cut. The outputs are
  // assigned on success alone, so a rejected plane leaves them untouched.
  firstHalf = c1;
  secondHalf = c2;
  return 1;
}

int FindSymmetryPlane(IModelDoc2* doc, const MILBody& body, MILBody& firstHalf, MILBody& secondHalf,
                      mil_position& point, mil_vector& normal) {
  if (ICorvane* app = g_pToolApp ? g_pToolApp->GetCorvaneApp() : nullptr) {
    IModeler* modeller = nullptr;
    app->GetModeler(&modeller);
    if (modeller) {
      // The first modeller registered stays the layer's.
      MIL_MODELER holder(modeller);
      modeller->Release();
    }
  }
  mil_vector axes[3];
  mil_position centre;
  if (!PrincipalFrame(doc, body, axes, centre)) return 0;
  // The older normal is applied second and so decides which axis ends up last. With axes X, Y, Z,
  // newest X and older Y, the first call gives Y, Z, X and the second Z, X, Y: Z is tried first
  // and the directions already used come later.
  MoveParallelAxisLast(GetPlaneNormal(g_symmetrySearchPage, 0), axes);
  MoveParallelAxisLast(GetPlaneNormal(g_symmetrySearchPage, 1), axes);
  for (const mil_vector& candidate : axes) {
    MILBody h1, h2;
    if (!TrySymmetryPlane(body, candidate, centre, h1, h2)) continue;
    firstHalf = h1;
    secondHalf = h2;
    // Searches of deeper levels record their normals here as well, so each find influences the
    // axis order of the next search.
    PushPlaneNormal(g_symmetrySearchPage, candidate);
    point = centre;
    normal = candidate;
    return 1;
  }
  return 0;
}

qmmrlSymmetryLevel::qmmrlSymmetryLevel(qmmrlSymmetryLevel* parent_, const MILBody& first, const MILBody& second,
                                       int level_, const mil_position& point_, const mil_vector& normal_)
    : level(level_), parent(parent_), firstHalf(first), secondHalf(second), normal(normal_), point(point_) {
  // With a limit of 3, a level numbered 2 stops here, so a chain numbered from 0 has at most three
  // levels.
  if (level >= g_maxSymmetryLevels - 1) return;
  MILBody h1, h2;
  mil_position p;
  mil_vector n;
  // Building the child runs its own search at once, so the whole chain exists when the outermost
  // constructor returns. Without a further plane child stays null and the chain ends.
  if (FindSymmetryPlane(g_symmetrySearchDoc, firstHalf, h1, h2, p, n))
    child = new qmmrlSymmetryLevel(this, h1, h2, level + 1, p, n);
}

// Deleting a level deletes the levels below it in turn; the parent is not owned.
qmmrlSymmetryLevel::~qmmrlSymmetryLevel() { delete child; }
