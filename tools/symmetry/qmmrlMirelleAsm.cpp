/*
 * Pairs the components of an assembly that mirror each other across a plane and turns the answer
 * into result records. Data starts in m_componentBodies, which holds copies of the visible
 * components' bodies; the side lists name its components, m_pairs grows from comparing the upper
 * and lower lists, and m_unpaired is what remains. The steps depend on their order: the bodies
 * must be in the plane's frame before they are sorted, sorted before the upper side is reflected,
 * and reflected before they are compared. Component pointers in these lists carry no references of
 * their own; m_owners and m_held keep the components alive until the destructor.
 */
#include "tools/symmetry/qmmrlMirelleAsm.h"

#include <algorithm>

#include "bodydiff/BodyDiffOptions.h"
#include "bodydiff/engine/BodyDiff.h"
#include "framework/CCvAssemblyDoc.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlProgress.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

// How far a body must reach beyond the plane to lie on a side.
constexpr double kAsmSideTolerance = 1e-4;
// How close the extreme points of two matching bodies lie.
constexpr double kExtremeTolerance = 1e-9;

// Releases the faces and then frees the array itself, so an array from the comparison must be
// passed here just once. Null arrays and null entries are skipped, which lets the caller pass
// every output without checking which ones were filled.
void FreeFaces(IFace2** faces, int count) {
  if (!faces) return;
  for (int i = 0; i < count; ++i)
    if (faces[i]) faces[i]->Release();
  delete[] faces;
}

// The number of faces of a that found an identical face in b.
int IdenticalFaceCount(IBody2* a, IBody2* b) {
  int nIdentical = 0, nModified = 0, nOnly1 = 0, nOnly2 = 0;
  IFace2 **identical1 = nullptr, **identical2 = nullptr, **modified1 = nullptr, **modified2 = nullptr;
  IFace2 **only1 = nullptr, **only2 = nullptr;
  // Compared at a size where the comparison's tolerance is small against the bodies' details.
  const double scale = ComparisonScale(a);
  // Both bodies take the factor derived from a. With a factor for each, two equal bodies of
  // different scale would no longer compare as equal.
  ScaleBodies({a, b}, scale);
  BodyDiffBodies(a, b, &nIdentical, &identical1, &identical2, &nModified, &modified1, &modified2, &nOnly1, &only1,
                 &nOnly2, &only2);
  // The bodies are shared with the later comparisons and with RestoreBodies, so the size is put
  // back before returning; a factor of 8, for example, is undone by 0.125.
  ScaleBodies({a, b}, 1.0 / scale);
  // The identical and modified faces come as two parallel arrays, one for each body, with a single
  // count for both. Only the count of identical faces is kept, but all six arrays have to be
  // freed.
  FreeFaces(identical1, nIdentical);
  FreeFaces(identical2, nIdentical);
  FreeFaces(modified1, nModified);
  FreeFaces(modified2, nModified);
  FreeFaces(only1, nOnly1);
  FreeFaces(only2, nOnly2);
  return nIdentical;
}

bool Contains(const std::vector<IComponent2*>& list, IComponent2* c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// Gives null for an empty result, so a record array is non-null exactly when its count is above
// zero.
COMPONENTNODE* NewComponentRecords(size_t n) { return n ? new COMPONENTNODE[n] : nullptr; }

}  // namespace

qmmrlAssemblyResults::~qmmrlAssemblyResults() {
  // Records no page took over put back what attaching them changed.
  for (int i = 0; i < nPairs; ++i) {
    if (upper) upper[i].RestoreModel();
    if (partners) partners[i].RestoreModel();
  }
  for (int i = 0; unpaired && i < nUnpaired; ++i) unpaired[i].RestoreModel();
  delete[] upper;
  delete[] partners;
  delete[] unpaired;
}

// Called once the page has taken the arrays. Clearing the pointers and counts keeps the destructor
// from restoring the model or deleting records that now belong to the page.
void qmmrlAssemblyResults::Disown() {
  upper = partners = unpaired = nullptr;
  nPairs = nUnpaired = 0;
}

qmmrlMirelleAsm::qmmrlMirelleAsm(IFace2* planarFace, IMathTransform* planeTransform)
    : qmmrlMirelle(nullptr, planarFace, planeTransform) {}

qmmrlMirelleAsm::~qmmrlMirelleAsm() {
  for (auto& [component, bodies] : m_componentBodies)
    for (IBody2* body : bodies) body->Release();
  // These references also cover the component pointers used as keys in m_componentBodies, which is
  // why the loop above releases bodies only.
  for (auto& [body, component] : m_owners) {
    body->Release();
    component->Release();
  }
  for (IComponent2* c : m_held) c->Release();
}

// Takes over the caller's reference without adding one. A component held twice is listed twice and
// released twice, which matches the two references received.
IComponent2* qmmrlMirelleAsm::Hold(IComponent2* component) {
  if (component) m_held.push_back(component);
  return component;
}

// Finds the component by comparing body pointers against a table that is built on the first call.
// The returned component is borrowed from m_owners; null means no component hands out this body.
IComponent2* qmmrlMirelleAsm::GetOwningComponent(IBody2* body) {
  // The host hands out each component's bodies placed in the assembly, the same objects every
  // time: the owner is the component whose bodies include this one.
  if (!m_ownersRead) {
    // Set before the lookup, so when the document gives no assembly interface the table stays
    // empty and later calls do not try again.
    m_ownersRead = true;
    auto* wrapper = dynamic_cast<CCvAssemblyDoc*>(m_pDoc);
    IModelDoc* host = wrapper ? wrapper->GetModelDoc() : nullptr;
    IAssemblyDoc* assembly = nullptr;
    if (host) host->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
    if (!assembly) return nullptr;
    long count = 0;
    assembly->GetComponentCount(VARIANT_FALSE, &count);
    std::vector<IComponent2*> components(size_t(std::max(0L, count)), nullptr);
    if (count > 0) assembly->GetComponents(VARIANT_FALSE, count, components.data());
    assembly->Release();
    for (IComponent2* c : components) {
      if (!c) continue;
      IComponentBodies* placed = nullptr;
      c->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(&placed));
      IEnumBodies2* bodies = nullptr;
      if (placed) placed->EnumBodies(-1, &bodies);
      if (bodies) {
        IBody2* b = nullptr;
        long got = 0;
        while (bodies->Next(1, &b, &got) == S_OK && got == 1 && b) {
          // The table needs a reference of its own, because the one that came with the component
          // array is released at the end of this pass. The body's reference moves from the
          // enumerator into the table.
          c->AddRef();
          m_owners.emplace_back(b, c);
          b = nullptr;
        }
        bodies->Release();
      }
      if (placed) placed->Release();
      c->Release();
    }
  }
  for (auto& [b, c] : m_owners)
    if (b == body) return c;
  return nullptr;
}

std::vector<IBody2*>* qmmrlMirelleAsm::BodiesOf(IComponent2* component) {
  for (auto& [c, bodies] : m_componentBodies)
    if (c == component) return &bodies;
  return nullptr;
}

// Fills m_componentBodies with copies, so the later moves and reflections do not touch the
// assembly's own bodies. Bodies that are hidden or have no owner are left out.
bool qmmrlMirelleAsm::PrepareBodies() {
  auto* wrapper = dynamic_cast<CCvAssemblyDoc*>(m_pDoc);
  if (!m_pDoc || !wrapper) return false;
  wrapper->ResetComponentInfo();
  QMFpArray<IBody2*> list;
  m_pDoc->GetBodies(list);
  bool ok = true;
  for (int i = 0; i < list.GetSize(); ++i) {
    IBody2* body = list[i];
    // The list hands over a reference for each body. After a null entry the run has failed, but
    // the loop goes on so that the remaining references are still released.
    if (!ok || !body) {
      if (body) body->Release();
      ok = false;
      continue;
    }
    IComponent2* component = GetOwningComponent(body);
    // Starts as hidden, so a body whose component was not found stays out of the check.
    VARIANT_BOOL hidden = VARIANT_TRUE;
    if (component) component->IsHidden(VARIANT_TRUE, &hidden);
    if (component && !hidden) {
      IBody2* copy = nullptr;
      body->ICopy(&copy);
      if (copy) {
        if (std::vector<IBody2*>* bodies = BodiesOf(component))
          bodies->push_back(copy);
        else
          m_componentBodies.emplace_back(component, std::vector<IBody2*>{copy});
      }
    }
    body->Release();
  }
  return ok;
}

// Needs at least one moved body in each component and stops at the first component where none
// moved. Without any components the answer is false, which also covers an assembly with nothing
// visible.
bool qmmrlMirelleAsm::TransformToPlane() {
  // The host hands the bodies out placed in the assembly already: only the plane's move is left.
  if (!m_bHasPlaneTransform) return false;
  bool moved = false;
  for (auto& [component, bodies] : m_componentBodies) {
    moved = false;
    for (IBody2* body : bodies) {
      VARIANT_BOOL done = VARIANT_FALSE;
      if (SUCCEEDED(body->ISetXform(m_planeTransform, &done)) && done) moved = true;
    }
    if (!moved) break;
  }
  return moved;
}

// Gives each component 1 (upper), -1 (lower) or 0 (across) from the z extents of its bodies. A
// body from z = 0 to 0.05 counts as above, since its bottom is not under -0.0001; touching the
// plane does not make it cross. One body above and another below turn the component's side from 1
// to 0.
bool qmmrlMirelleAsm::SortBySide() {
  std::vector<std::pair<IComponent2*, int>> sides;
  for (auto& [component, bodies] : m_componentBodies) {
    bool sided = false;
    int side = 0;
    for (IBody2* body : bodies) {
      double x = 0, y = 0, top = 0, bottom = 0;
      long flag = 0;
      body->GetExtremePoint(0, 0, 1, &x, &y, &top, &flag);
      body->GetExtremePoint(0, 0, -1, &x, &y, &bottom, &flag);
      const bool above = top > kAsmSideTolerance;
      const bool below = bottom < -kAsmSideTolerance;
      // A crossing body settles the component as across. The branches below change only a side of
      // 1 or -1, so later bodies cannot move it back.
      if (above && below) {
        side = 0;
        sided = true;
      } else if (above) {
        if (!sided) side = 1, sided = true;
        else if (side == -1) side = 0;
      } else if (below) {
        if (!sided) side = -1, sided = true;
        else if (side == 1) side = 0;
      }
    }
    // A component lying in the plane has no side and takes part in nothing.
    if (sided) sides.emplace_back(component, side);
  }
  m_upperComponents.clear();
  m_lowerComponents.clear();
  m_acrossComponents.clear();
  for (auto& [component, side] : sides)
    (side > 0 ? m_upperComponents : side < 0 ? m_lowerComponents : m_acrossComponents).push_back(component);
  return true;
}

// Reflects the upper copies in place so that they lie over their possible partners. Since a
// reflection undoes itself, RestoreBodies calls this again to take it back.
bool qmmrlMirelleAsm::MirrorUpperSide() {
  for (IComponent2* component : m_upperComponents)
    if (std::vector<IBody2*>* bodies = BodiesOf(component))
      for (IBody2* body : *bodies) {
        VARIANT_BOOL done = VARIANT_FALSE;
        body->ISetXform(kMirrorTransform, &done);
      }
  return true;
}

bool qmmrlMirelleAsm::ExtremePointsMatch(IBody2* a, IBody2* b) {
  static const double kDirections[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& d : kDirections) {
    double pa[3] = {}, pb[3] = {};
    long flag = 0;
    a->GetExtremePoint(d[0], d[1], d[2], &pa[0], &pa[1], &pa[2], &flag);
    b->GetExtremePoint(d[0], d[1], d[2], &pb[0], &pb[1], &pb[2], &flag);
    // Compares all three coordinates of each point, not just the one along the direction. With a
    // limit of 1e-9, a difference of 5e-10 passes and 2e-9 fails. The test is written as a negated
    // "inside", so a coordinate that is not a number counts as a mismatch.
    for (int i = 0; i < 3; ++i)
      if (!(pb[i] - kExtremeTolerance < pa[i] && pa[i] < pb[i] + kExtremeTolerance)) return false;
  }
  return true;
}

bool qmmrlMirelleAsm::BodiesMatch(const std::vector<IBody2*>& upper, const std::vector<IBody2*>& lower) {
  if (upper.size() != lower.size()) return false;
  // Each body of the upper component needs a partner of its own: two bodies matching the same
  // lower body do not make a pair.
  std::vector<bool> used(lower.size(), false);
  for (IBody2* a : upper) {
    long faces = 0;
    a->GetFaceCount(&faces);
    bool found = false;
    for (size_t j = 0; j < lower.size() && !found; ++j) {
      if (used[j]) continue;
      IBody2* b = lower[j];
      long otherFaces = 0;
      b->GetFaceCount(&otherFaces);
      // The cheap tests come first: face count and extreme points rule out most candidates before
      // the full body comparison runs.
      if (faces != otherFaces || !ExtremePointsMatch(a, b)) continue;
      // The face counts are already equal here, so a full count of identical faces leaves no face
      // over on either body.
      if (IdenticalFaceCount(a, b) != faces) continue;
      used[j] = true;
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

// Tests every upper component against every lower one and records the matches in m_pairs. An empty
// side is a valid outcome with no pairs, not a failure.
bool qmmrlMirelleAsm::CompareSides() {
  if (m_upperComponents.empty() || m_lowerComponents.empty()) return true;
  int weights[kCheckProgressSteps];
  std::copy(kCheckProgressWeights, kCheckProgressWeights + kCheckProgressSteps, weights);
  // Stays open for the whole loop, so the levels opened by the comparison's callback nest inside
  // this one window.
  qmMultiProgressIndicator progress(kCheckProgressSteps, weights);
  BodyDiffSetProgressCallback(BodyDiffProgressCallback);
  for (IComponent2* u : m_upperComponents) {
    std::vector<IBody2*>* upper = BodiesOf(u);
    for (IComponent2* l : m_lowerComponents) {
      std::vector<IBody2*>* lower = BodiesOf(l);
      if (!upper || !lower || upper->size() != lower->size()) continue;
      if (!BodiesMatch(*upper, *lower)) continue;
      // A later partner replaces an earlier one.
      auto it = std::find_if(m_pairs.begin(), m_pairs.end(), [u](const auto& p) { return p.first == u; });
      if (it != m_pairs.end())
        it->second = l;
      else
        m_pairs.emplace_back(u, l);
    }
  }
  BodyDiffSetProgressCallback(nullptr);
  return true;
}

// Undoes the moves in reverse order: first the reflection, which is defined in the plane's frame,
// then the move into that frame.
bool qmmrlMirelleAsm::RestoreBodies() {
  if (!m_bHasPlaneTransform) return false;
  MirrorUpperSide();
  for (auto& [component, bodies] : m_componentBodies)
    for (IBody2* body : bodies) {
      VARIANT_BOOL done = VARIANT_FALSE;
      body->ISetXform(m_inversePlaneTransform, &done);
    }
  return true;
}

// Sets *parent to the parent even when the answer is false because that parent is not a
// sub-assembly. Null means the component has no parent. The caller must not release it, since Hold
// has taken the reference.
bool qmmrlMirelleAsm::GetSubAssemblyParent(IComponent2* component, IComponent2** parent) {
  *parent = nullptr;
  if (!component) return false;
  component->GetParent(parent);
  if (!*parent) return false;
  Hold(*parent);
  auto* wrapper = dynamic_cast<CCvAssemblyDoc*>(m_pDoc);
  return wrapper && wrapper->IsAssemblyComponent(*parent);
}

// Climbs until a component has no parent and returns the last one reached, which is the component
// itself when it is already at the top. The parents on the way are held, so the result stays valid
// for the life of this object.
IComponent2* qmmrlMirelleAsm::GetTopLevelAncestor(IComponent2* component) {
  IComponent2* top = component;
  IComponent2* parent = nullptr;
  if (top) top->GetParent(&parent);
  while (parent) {
    Hold(parent);
    top = parent;
    parent = nullptr;
    top->GetParent(&parent);
  }
  return top;
}

// Replaces parts inside sub-assemblies by their top-level components. Unpaired parts go first,
// because one of them is enough to make its whole sub-assembly unpaired. If S1 holds p and q, S2
// holds r and s, and only p and r match, then q and s put S1 and S2 in the unpaired list and the
// pair p, r is dropped. If q and s match as well, the result is the single pair S1, S2.
void qmmrlMirelleAsm::RollUpToTopLevel() {
  std::vector<IComponent2*> unpaired;
  auto addUnpaired = [&unpaired](IComponent2* c) {
    if (c && !Contains(unpaired, c)) unpaired.push_back(c);
  };
  for (IComponent2* c : m_unpaired) {
    IComponent2* parent = nullptr;
    if (GetSubAssemblyParent(c, &parent)) {
      addUnpaired(GetTopLevelAncestor(c));
    } else if (!Contains(unpaired, c)) {
      unpaired.push_back(c);
    }
  }
  std::vector<std::pair<IComponent2*, IComponent2*>> pairs;
  for (auto [u, l] : m_pairs) {
    IComponent2* parent = nullptr;
    if (!GetSubAssemblyParent(u, &parent)) {
      pairs.emplace_back(u, l);
      continue;
    }
    IComponent2* tu = GetTopLevelAncestor(u);
    IComponent2* tl = GetTopLevelAncestor(l);
    // One unpaired top component spoils the pair, so its counterpart is listed as unpaired too.
    if (Contains(unpaired, tu) || Contains(unpaired, tl)) {
      addUnpaired(tu);
      addUnpaired(tl);
      continue;
    }
    IComponent2* lowerParent = nullptr;
    if (!GetSubAssemblyParent(l, &lowerParent)) tl = l;
    // Several part pairs can lead to the same upper sub-assembly; it keeps one entry, with the
    // latest partner.
    auto it = std::find_if(pairs.begin(), pairs.end(), [tu](const auto& p) { return p.first == tu; });
    if (it != pairs.end())
      it->second = tl;
    else
      pairs.emplace_back(tu, tl);
  }
  m_unpaired = std::move(unpaired);
  m_pairs = std::move(pairs);
}

// Starts with the across and lower components as unpaired, then goes through the upper ones: a
// paired one removes its partner from the list, an unpaired one joins it. With uppers A and B,
// lowers C and D and the pair A, C, the list goes from C, D to D, B.
bool qmmrlMirelleAsm::ReportResults() {
  m_unpaired.clear();
  for (IComponent2* c : m_acrossComponents) m_unpaired.push_back(c);
  for (IComponent2* c : m_lowerComponents) m_unpaired.push_back(c);
  for (IComponent2* u : m_upperComponents) {
    auto it = std::find_if(m_pairs.begin(), m_pairs.end(), [u](const auto& p) { return p.first == u; });
    if (it == m_pairs.end()) {
      m_unpaired.push_back(u);
      continue;
    }
    m_unpaired.erase(std::remove(m_unpaired.begin(), m_unpaired.end(), it->second), m_unpaired.end());
  }
  const qmmrlOptions* options = g_pToolApp ? g_pToolApp->GetSettings() : nullptr;
  if (options && options->TreatSubAsmAsComponent != 0) RollUpToTopLevel();

  qmmrlAssemblyResults r;
  r.upper = NewComponentRecords(m_pairs.size());
  r.partners = NewComponentRecords(m_pairs.size());
  for (auto [u, l] : m_pairs) {
    r.upper[r.nPairs].Attach(u);
    r.upper[r.nPairs].SetKind(COMPONENT_SYMMETRIC);
    r.partners[r.nPairs].Attach(l);
    r.partners[r.nPairs].SetKind(COMPONENT_SYMMETRIC);
    ++r.nPairs;
  }
  r.unpaired = NewComponentRecords(m_unpaired.size());
  for (IComponent2* c : m_unpaired) {
    r.unpaired[r.nUnpaired].Attach(c);
    r.unpaired[r.nUnpaired].SetKind(COMPONENT_UNSYMMETRIC);
    ++r.nUnpaired;
  }
  if (qmPMPageMirelle* page = m_pDoc ? m_pDoc->GetPage() : nullptr) {
    page->FillAssemblyResults(r.upper, r.partners, r.nPairs, r.unpaired, r.nUnpaired);
    r.Disown();
    return true;
  }
  // Without a page the records stay here for GetResults. The swap leaves the previous run's
  // records in r, whose destructor restores and frees them on return.
  std::swap(m_results.upper, r.upper);
  std::swap(m_results.partners, r.partners);
  std::swap(m_results.unpaired, r.unpaired);
  std::swap(m_results.nPairs, r.nPairs);
  std::swap(m_results.nUnpaired, r.nUnpaired);
  return true;
}
