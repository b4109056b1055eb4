// The symmetry page's automatic mode: the planes of the part's one body are searched, the
// halves of each level are shown in the model while its feature tree is rolled back, and the
// user picks one half. When the page closes after that choice, reference planes are made for
// the levels down to the chosen half and the part is split by them, keeping the piece at the
// chosen half. Everything else the mode changed is put back whichever way the page closes.
#include <cmath>
#include <vector>

#include "MIL/CV/MIL_MODELER.h"
#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CResHandleScope.h"
#include "platform/com/Variant.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/IRefGeometry.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlSymmetrySearch.h"
#include "ui/ResourceStrings.h"

namespace {

// String resource ids. 118 to 120 go to a message box when the mode is refused or finds nothing,
// 128 goes to the page's message label, and 126 is the name given to EndSplitBody.
enum AutoPlaneText : int {
  kAutoTextNotOneBody = 118,
  kAutoTextNoPlane = 119,
  kAutoTextSectionView = 120,
  kAutoTextFeatureName = 126,
  kAutoTextPlaneFound = 128,
};

// How the halves are drawn while the user chooses: a dark red, and the option the search's
// bodies are shown with.
constexpr long kHalfColour = 100;
constexpr long kHalfDisplayOption = 1;
// Actions for EditRollback: 3 goes with the name of the feature to stand before, 4 with the one to
// stand after.
constexpr long kRollBackBeforeFeature = 3;
constexpr long kRollBackAfterFeature = 4;
constexpr long kDensityPreference = 7;

void ShowAutoMessage(int id) { AfxMessageBox(LoadResString(id), MB_OK); }

// The flag is set back to 1, not to its earlier value, so do not call this where g_followSelection
// has to stay 0.
void ClearHostSelection(IModelDoc* host) {
  if (!host) return;
  g_followSelection = 0;
  host->ClearSelection2(VARIANT_TRUE);
  g_followSelection = 1;
}

CString FeatureNameOf(IFeature* feature) {
  BSTR name = nullptr;
  if (feature) feature->GetName(&name);
  return TakeBstr(name);
}

// Fails for a null body or a failed call and then leaves `centre` untouched. SubmitOtherBodies
// relies on this to pass over null pieces.
bool CentreOfMass(IBody2* body, double density, mil_position& centre) {
  double values[12] = {};
  if (!body || FAILED(body->IGetMassProperties(density, values))) return false;
  centre = mil_position(values[0], values[1], values[2]);
  return true;
}

// Moves the roll-back bar: with a name, relative to that feature; without, to the end.
void MoveRollBackBar(IFeatureManager* manager, long action, const CString& name) {
  if (!manager) return;
  VARIANT_BOOL done = VARIANT_FALSE;
  // The BstrArg temporary lives to the end of this full expression, so the string stays valid
  // during the call. Taking the pointer out into a variable first would leave it dangling.
  manager->EditRollback(action, name.IsEmpty() ? nullptr : static_cast<BSTR>(BstrArg(name)), &done);
}

}  // namespace

// A refusal before the mode flag is set goes through LeaveAutoPlaneMode. A search that finds
// nothing is undone at the end of this method, where the group boxes have not been switched yet.
void qmPMPageMirelle::EnterAutoPlaneMode() {
  CResHandleScope scope;
  if (!m_pDoc) return;
  auto refuse = [&](int text) {
    ShowAutoMessage(text);
    m_pOptionPlane->SetChecked(1);
    m_pOptionAutomatic->SetChecked(0);
    LeaveAutoPlaneMode();
  };
  if (m_pDoc->GetSolidBodyCount() != 1) return refuse(kAutoTextNotOneBody);
  if (m_pDoc->IsViewDisplayState0()) return refuse(kAutoTextSectionView);

  // The flag is up before the cancel handler and the search run, so whatever they call already
  // sees IsAutomaticMode() as true.
  m_nAutomaticMode = 1;
  // The old reference is released before a new one is fetched. The manager must be in place before
  // PrepareAutoPlane, which moves the roll-back bar through it.
  if (m_pFeatureManager) m_pFeatureManager->Release();
  m_pFeatureManager = nullptr;
  if (IModelDoc2* doc = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr) {
    doc->GetFeatureManager(&m_pFeatureManager);
    doc->Release();
  }
  // The cancel handler is called as a plain step here. The code below goes on using the page's
  // controls, so an override must leave them usable.
  OnCloseCancel();

  if (PrepareAutoPlane()) {
    m_pOptionPlane->SetChecked(0);
    ShowGroup(m_pGroupOptions, false);
    ShowGroup(m_pGroupColours, false);
    ShowGroup(m_pGroupResults, false);
    ShowGroup(m_pGroupBody, true);
    m_pBoxAcceptBody->SetSelectionFocus();
    return;
  }
  ShowAutoMessage(kAutoTextNoPlane);
  m_pOptionPlane->SetChecked(1);
  m_pOptionAutomatic->SetChecked(0);
  RollBackToEnd();
  m_nAutomaticMode = 0;
}

// Also reached from a refusal, when the mode may never have begun. The old flag is therefore read
// before it is cleared, and halves and render mode are touched only if the mode was on. The level
// chain is hidden but not deleted; the next successful search or the closing of the page does
// that.
void qmPMPageMirelle::LeaveAutoPlaneMode() {
  const bool wasAutomatic = m_nAutomaticMode != 0;
  m_nAutomaticMode = 0;
  RollBackToEnd();
  // The halves shown for the choice and the render mode the search set go with the mode.
  if (wasAutomatic) {
    HideLevelBodies();
    if (m_pDoc) m_pDoc->RestoreViewRenderMode();
  }
  ShowGroup(m_pGroupOptions, true);
  ShowGroup(m_pGroupColours, true);
  ShowGroup(m_pGroupResults, false);
  ShowGroup(m_pGroupBody, false);
}

// True only when FindSymmetryPlane returns 1. The bar's position, the label and the shown halves
// change only in that case, while the clean-up at the end runs for both outcomes.
bool qmPMPageMirelle::PrepareAutoPlane() {
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  // Ownership differs between the two getters: the result of GetModelDoc2 is released by its
  // caller throughout these methods, that of GetModelDoc is not.
  IModelDoc2* doc = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr;
  IPartDoc* part = nullptr;
  if (host) host->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  bool result = false;
  IBody2* body = doc && part && m_pDoc && m_pDoc->EnsureBody() ? m_pDoc->GetBody() : nullptr;
  if (body) {
    g_maxSymmetryLevels = 3;
    g_symmetrySearchDoc = doc;
    // The object is created once and then reset in place, so its address stays the same.
    // g_symmetrySearchPage keeps pointing at it after the search, until ReleaseAutoPlaneState
    // clears the pointer.
    if (!m_pPlaneNormals) m_pPlaneNormals = std::make_unique<qmmrlPlaneNormals>();
    *m_pPlaneNormals = qmmrlPlaneNormals{};
    mil_position point;
    mil_vector normal;
    g_symmetrySearchPage = m_pPlaneNormals.get();
    MILBody first, second;
    if (FindSymmetryPlane(doc, MILBody(body), first, second, point, normal) == 1) {
      // Saved before any half is drawn; LeaveAutoPlaneMode and FinishAutoPlaneMode hold the
      // matching restore.
      m_pDoc->SaveViewRenderMode();
      result = true;
      m_nPlaneFound = 1;
      m_pOptionPlane->SetVisible(false);
      m_pOptionAutomatic->SetVisible(false);
      {
        CResHandleScope scope;
        m_pLabelMessage->SetText(LoadResString(kAutoTextPlaneFound));
      }
      // Where the bar stands now: just below the newest feature that is not rolled back.
      m_strRollForwardFeature.Empty();
      long count = 0;
      doc->GetTreeItemCount(&count);
      // Walks from the last item back and stops at the first that is not rolled back. With five
      // items of which 4 and 3 are rolled back, the name of item 2 is kept. A failed query counts
      // as rolled back.
      for (long i = count - 1; i >= 0; --i) {
        IFeature* item = nullptr;
        doc->IGetTreeItem(i, &item);
        if (!item) continue;
        VARIANT_BOOL rolledBack = VARIANT_TRUE;
        const bool clear = SUCCEEDED(item->IsRolledBack(&rolledBack)) && !rolledBack;
        if (clear) m_strRollForwardFeature = FeatureNameOf(item);
        item->Release();
        if (clear) break;
      }
      // Moves the bar, so it must come after the loop above: once the bar has moved, that loop
      // would find a different feature.
      FindFeatureBeforeOriginProfile();

      // Halves of an earlier search are hidden while their chain still exists; after the delete
      // there would be no way to reach them.
      HideLevelBodies();
      delete g_symmetryLevelHead;
      g_symmetryLevelHead = new qmmrlSymmetryLevel(nullptr, first, second, 0, point, normal);
      for (qmmrlSymmetryLevel* level = g_symmetryLevelHead; level; level = level->child) {
        // Each level shows its first half, and only the deepest also its second. Three levels thus
        // put 3 + 1 = 4 bodies in front of the user.
        if (IBody2* half = level->firstHalf.GetHostPtr()) half->IDisplay3(part, kHalfColour, kHalfDisplayOption);
        if (!level->child)
          if (IBody2* half = level->secondHalf.GetHostPtr()) half->IDisplay3(part, kHalfColour, kHalfDisplayOption);
      }
    }
    g_symmetrySearchDoc = nullptr;
  }
  ClearHostSelection(host);
  m_pButtonCheck->SetVisible(false);
  if (part) part->Release();
  if (doc) doc->Release();
  return result;
}

// Walks the tree from its end and remembers the feature visited just before the current one. With
// the origin profile followed by A and B, the visits are B, A, profile, so A is stored and the bar
// goes before A. If the profile is last or is not met, the name stays empty and the bar is moved
// without one.
void qmPMPageMirelle::FindFeatureBeforeOriginProfile() {
  m_strRollBackFeature.Empty();
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  if (!host) return;
  IFeature* after = nullptr;  // the feature visited last: the one after the current in the tree
  for (long position = 0;; ++position) {
    IFeature* feature = nullptr;
    if (FAILED(host->FeatureByPositionReverse(position, &feature)) || !feature) break;
    BSTR type = nullptr;
    feature->GetTypeName2(&type);
    if (TakeBstr(type) == "OriginProfileFeature") {
      if (after) m_strRollBackFeature = FeatureNameOf(after);
      feature->Release();
      break;
    }
    if (after) after->Release();
    // The reference moves from `feature` to `after`, so one feature at a time is held between
    // rounds and the last is released after the loop.
    after = feature;
  }
  if (after) after->Release();
  MoveRollBackBar(m_pFeatureManager, kRollBackBeforeFeature, m_strRollBackFeature);
  m_bRolledBack = m_pFeatureManager != nullptr;
}

// Clearing m_bRolledBack at the end makes a second call do nothing, so every path out of the mode
// can call this without checking first.
void qmPMPageMirelle::RollBackToEnd() {
  // A bar the page did not move (a refused mode) is the user's and stays where it is.
  if (m_bIsAssembly || !m_pModelDoc || !m_bRolledBack) return;
  // The bar goes back below the feature it stood below when the mode began (to the end when
  // that was not known).
  MoveRollBackBar(m_pFeatureManager, kRollBackAfterFeature, m_strRollForwardFeature);
  m_bRolledBack = false;
}

void qmPMPageMirelle::AcceptBody() {
  // Set before CloseOk because FinishAutoPlaneMode reads it to decide between splitting the part
  // and only cleaning up.
  m_nCreateOnClose = 1;
  CloseOk();
}

void qmPMPageMirelle::HideLevelBodies() {
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  IPartDoc* part = nullptr;
  if (host) host->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(&part));
  if (!part) return;
  for (qmmrlSymmetryLevel* level = g_symmetryLevelHead; level; level = level->child)
    for (const MILBody* half : {&level->firstHalf, &level->secondHalf})
      if (IBody2* body = half->GetHostPtr()) body->IHide(part);
  part->Release();
}

// The level chain is global, so it is deleted only by a page that found a plane itself. After
// FinishAutoPlaneMode the head is null and this block is skipped.
void qmPMPageMirelle::ReleaseAutoPlaneState() {
  if (g_symmetrySearchPage == m_pPlaneNormals.get()) g_symmetrySearchPage = nullptr;
  // A page that goes without closing (the document or the host going) takes its halves along:
  // they hold the document while they live.
  if (m_nPlaneFound && g_symmetryLevelHead) {
    HideLevelBodies();
    delete g_symmetryLevelHead;
    g_symmetryLevelHead = nullptr;
  }
  if (m_pFeatureManager) m_pFeatureManager->Release();
  m_pFeatureManager = nullptr;
}

// The tree is rolled forward and the display settings restored before the split starts, and the
// chain is deleted last because CreateLevelPlanes still walks it.
void qmPMPageMirelle::FinishAutoPlaneMode() {
  RollBackToEnd();
  m_pDoc->RestoreBodyStates(false);
  m_pDoc->RestoreDisplaySettings();
  m_pDoc->RestoreViewRenderMode();
  HideLevelBodies();
  IModelDoc* host = m_pModelDoc->GetModelDoc();
  IBody2* body = nullptr;
  if (m_nCreateOnClose == 1) {
    if (host) host->GraphicsRedraw2();
    if (m_pFeatureManager) m_pFeatureManager->Release();
    m_pFeatureManager = nullptr;
    if (IModelDoc2* doc = m_pModelDoc->GetModelDoc2()) {
      doc->GetFeatureManager(&m_pFeatureManager);
      doc->Release();
    }
    if (m_pFeatureManager) m_pFeatureManager->PreSplitBody();
    CreateLevelPlanes(&body, true);
    // Null when no half in the chain is the accepted one; then no pieces are submitted, yet
    // EndSplitBody still runs.
    if (body) SubmitOtherBodies(body);
    CResHandleScope scope;
    if (m_pFeatureManager) {
      VARIANT_BOOL done = VARIANT_FALSE;
      m_pFeatureManager->EndSplitBody(BstrArg(LoadResString(kAutoTextFeatureName)), &done);
    }
  } else {
    if (host) host->GraphicsRedraw2();
    // With `create` false no plane is made and `body` stays null; the call only clears the
    // selection.
    CreateLevelPlanes(&body, false);
  }
  if (body) body->Release();
  // The halves hold their document while they live; the chain has served its purpose.
  delete g_symmetryLevelHead;
  g_symmetryLevelHead = nullptr;
}

// Walks down from the top level and makes one plane per level until the accepted half is met. If
// that is the first half of level 2 of 3, levels 1 and 2 get planes and level 3 none. The planes
// made are left selected in the host.
void qmPMPageMirelle::CreateLevelPlanes(IBody2** body, bool create) {
  if (body) *body = nullptr;
  std::vector<IRefPlane*> planes;
  bool keepCreating = true;
  const mil_vector none;
  auto make = [&](const qmmrlSymmetryLevel& level) {
    std::vector<mil_position> points;
    // Three points a third of a turn apart are never in line, so they fix the plane; the radius
    // has no effect on which plane it is.
    CirclePoints(3, 1.0, level.normal, level.point, points);
    if (IRefPlane* plane = CreatePlaneFrom3Points(points[0], points[1], points[2])) planes.push_back(plane);
  };
  for (qmmrlSymmetryLevel* level = g_symmetryLevelHead; level; level = level->child) {
    // Both halves of the deepest level lie on one plane: it is made once.
    bool made = false;
    IBody2* halfA = level->firstHalf.GetHostPtr();
    if (halfA && create && !(level->normal == none) && keepCreating) {
      make(*level);
      made = true;
      if (IsSameObject(halfA, m_pAcceptedBody)) {
        keepCreating = false;
        if (body && !*body) {
          // The caller releases the body it gets back, so it needs a reference of its own; the
          // chain keeps its own hold on the half.
          halfA->AddRef();
          *body = halfA;
        }
      }
    }
    // Second halves are compared only at the deepest level. The plane is normally made already by
    // the branch above; it is made here only if that level has no first half.
    IBody2* halfB = level->secondHalf.GetHostPtr();
    if (!level->child && halfB && create && IsSameObject(halfB, m_pAcceptedBody) && !(level->normal == none) &&
        keepCreating) {
      if (!made) make(*level);
      if (body && !*body) {
        halfB->AddRef();
        *body = halfB;
      }
    }
  }
  // Cleared before the loop so that earlier picks do not mix with the planes selected below.
  ClearHostSelection(m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr);
  for (IRefPlane* plane : planes) {
    IFeature* feature = nullptr;
    plane->GetFeature(&feature);
    if (feature) {
      VARIANT_BOOL selected = VARIANT_FALSE;
      g_followSelection = 0;
      feature->Select2(VARIANT_TRUE, 0, &selected);
      g_followSelection = 1;
      feature->Release();
    }
    plane->Release();
  }
}

void qmPMPageMirelle::CirclePoints(int n, double r, const mil_vector& d, const mil_position& c,
                                   std::vector<mil_position>& points) {
  const mil_vector x(1, 0, 0), y(0, 1, 0);
  // cross(d, x) is zero when d lies along x and could not be normalised, so y is used there. The
  // test matches only a unit vector, so d should have length 1. For d = (0,0,1), e1 is (0,1,0) and
  // e2 is (-1,0,0).
  const mil_vector e1 = d == x || d == -x ? mil_vector(normalise(y)) : mil_vector(normalise(cross(d, x)));
  const mil_vector e2 = normalise(cross(d, e1));
  points.clear();
  for (int i = 0; i < n; ++i) {
    // With n = 3 the angles are 0, 120 and 240 degrees. For r = 1 about the origin and d = (0,0,1)
    // the points are (0,1,0), (-0.866,-0.5,0) and (0.866,-0.5,0).
    const double a = 6.28318530717958 / n * i;
    points.push_back(c + r * (std::cos(a) * e1 + std::sin(a) * e2));
  }
}

IRefPlane* qmPMPageMirelle::CreatePlaneFrom3Points(const mil_position& p1, const mil_position& p2,
                                                   const mil_position& p3) {
  // Works on the application's active document, not on the page's own, so the part must be active
  // when the planes are made.
  CCvModelDoc* active = g_pToolApp ? g_pToolApp->GetActiveDoc() : nullptr;
  IModelDoc2* doc = active ? active->GetModelDoc2() : nullptr;
  if (!doc) return nullptr;
  const double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z}, c[3] = {p3.x, p3.y, p3.z};
  IRefPlane* plane = nullptr;
  doc->CreatePlaneFixed2(a, b, c, VARIANT_BOOL(1), &plane);
  doc->Release();
  return plane;
}

// The accepted half is not itself one of the split's pieces, so its counterpart is found by
// position: the piece whose centre of mass lies nearest to that of `body` is kept out of the list.
void qmPMPageMirelle::SubmitOtherBodies(IBody2* body) {
  IModelDoc* host = m_pModelDoc ? m_pModelDoc->GetModelDoc() : nullptr;
  IModelDoc2* doc = m_pModelDoc ? m_pModelDoc->GetModelDoc2() : nullptr;
  IFeatureManager* manager = nullptr;
  if (doc) doc->GetFeatureManager(&manager);
  if (doc) doc->Release();
  if (!manager || !host) {
    if (manager) manager->Release();
    return;
  }
  VARIANT pieces;
  VariantInit(&pieces);
  manager->GetSplitBodies(&pieces);
  ClearHostSelection(host);

  double density = 1.0;
  host->GetUserPreferenceDoubleValue(kDensityPreference, &density);
  mil_position reference;
  std::vector<IBody2*> bodies;
  // If the reference centre fails or the host returns something other than an array of objects,
  // `bodies` stays empty and nothing is submitted.
  if (CentreOfMass(body, density, reference) && pieces.vt == VARTYPE(VT_ARRAY | VT_UNKNOWN) && pieces.parray) {
    // These start values make an empty range, so the loop does not run if the bounds cannot be
    // read.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(pieces.parray, 1, &lower);
    SafeArrayGetUBound(pieces.parray, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
      IUnknown* element = nullptr;
      SafeArrayGetElement(pieces.parray, &i, &element);
      IBody2* piece = nullptr;
      if (element) element->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&piece));
      // SafeArrayGetElement adds a reference to the element, which is given back here; `piece`
      // holds its own from QueryInterface until the end of the method.
      if (element) element->Release();
      bodies.push_back(piece);
    }
  }
  // The nearest piece: the first, or a later one strictly nearer.
  int nearest = -1;
  double best = 0.0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    mil_position centre;
    if (!CentreOfMass(bodies[i], density, centre)) continue;
    const double d = distance(centre, reference);
    // Distances 2, 0.5 and 0.5 choose index 1, since a tie does not replace the earlier piece.
    if (nearest < 0 || d < best) {
      nearest = int(i);
      best = d;
    }
  }
  if (nearest >= 0) {
    // Cannot wrap below zero: a nearest piece exists, so `bodies` has at least one entry.
    const ULONG others = ULONG(bodies.size() - 1);
    VARIANT list, names, objects;
    VariantInit(&list);
    VariantInit(&names);
    VariantInit(&objects);
    // With a single piece the three variants stay empty and PostSplitBody is still called.
    if (others > 0) {
      list.vt = VARTYPE(VT_ARRAY | VT_UNKNOWN);
      list.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, others);
      names.vt = VARTYPE(VT_ARRAY | VT_BSTR);
      names.parray = SafeArrayCreateVector(VT_BSTR, 0, others);
      objects.vt = VARTYPE(VT_ARRAY | VT_UNKNOWN);
      objects.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, others);
      LONG k = 0;
      for (size_t i = 0; i < bodies.size(); ++i) {
        // `k` counts only the pieces written. With four pieces and the nearest at 1, i = 0, 2, 3
        // fill slots 0, 1, 2.
        if (int(i) == nearest) continue;
        SafeArrayPutElement(list.parray, &k, static_cast<IUnknown*>(bodies[i]));
        BSTR empty = SysAllocStringFrom("");
        // SafeArrayPutElement copies the string and adds a reference to an object, so the string
        // can be freed at once and the bodies are still released separately below.
        SafeArrayPutElement(names.parray, &k, empty);
        SysFreeString(empty);
        ++k;
      }
    }
    IFeature* made = nullptr;
    manager->PostSplitBody(list, -1, names, objects, &made);
    if (made) made->Release();
    VariantClear(&list);
    VariantClear(&names);
    VariantClear(&objects);
  }
  for (IBody2* piece : bodies)
    if (piece) piece->Release();
  VariantClear(&pieces);
  manager->Release();
}
