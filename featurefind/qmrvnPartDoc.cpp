/*
 * Maps host feature types to a part's feature lists and carries picks between the host's selection
 * and the main window. One static slot table drives both the lists a document creates and the
 * lookup from a host type name to a slot, so slot numbers agree between the two. Host selection
 * calls made here run with m_nSelecting raised, and the selection event handler checks that field
 * to tell the document's own selections from the user's. Features fetched from the host are
 * counted references: the suppression count releases each one as it walks, while a picked feature
 * is handed to the caller together with its reference.
 */
#include "featurefind/qmrvnPartDoc.h"

#include <cstring>

#include "featurefind/lists/qmFeatureLists.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"

namespace {

// Whole names are compared, so a thin or cut variant needs its own entry: "Cut" does not cover
// "CutThin".
constexpr const char* kRvnSolidTypes[] = {
    "Chamfer", "Fillet", "Cavity", "Draft", "MirrorSolid", "CirPattern", "LPattern", "MirrorPattern", "Shell",
    "Blend", "BlendCut", "Extrusion", "Boss", "Cut", "BossThin", "CutThin", "RefCurve", "Revolution", "RevCut",
    "RevolutionThin", "RevCutThin", "Dome", "Rib", "Sweep", "SweepCut", "Stock", "SurfCut", "Thicken", "ThickenCut",
    "VarFillet", "SketchHole", "HoleWzd", "Imported", "BaseBody", "DerivedLPattern", "CosmeticThread", "TablePattern",
    "SketchPattern", "Scale", "PLine", "BreakCornerFeat", "CurvePattern"};

}  // namespace

// An entry's position is its slot number, and other code depends on it: the fillet scans use slots
// 2 and 3, and "Extrusion" is sent to slot 7. The constructor reads exactly kRvnListCount entries,
// so the table and that constant must change together, and an entry inserted in the middle shifts
// the later slots.
const std::vector<qmrvnListSlot>& PartListSlots() {
  static const std::vector<qmrvnListSlot> slots = {
      {"qmHoleList", {"SketchHole"}, 2797, &NewHoleList},
      {"qmHoleWzdList", {"HoleWzd"}, 2798, &NewHoleWzdList},
      {"qmSimFilletList", {"Fillet"}, 2799, &NewSimFilletList},
      {"qmVarFilletList", {"VarFillet"}, 2800, &NewVarFilletList},
      {"qmChamferList", {"Chamfer"}, 2801, &NewChamferList},
      {"qmDraftList", {"Draft"}, 2802, &NewDraftList},
      {"qmRibList", {"Rib"}, 2803, &NewRibList},
      {"qmBossExtrudeList", {"Boss", "BossThin"}, 2804, &NewBossExtrudeList},
      {"qmCutExtrudeList", {"Cut", "CutThin"}, 2805, &NewCutExtrudeList},
      {"qmBossRevolveList", {"Revolution", "RevolutionThin"}, 2806, &NewBossRevolveList},
      {"qmCutRevolveList", {"RevCut", "RevCutThin"}, 2807, &NewCutRevolveList},
      {"qmBossSweepList", {"Sweep"}, 2921, &NewBossSweepList},
      {"qmCutSweepList", {"SweepCut"}, 2922, &NewCutSweepList},
      {"qmBossLoftList", {"Blend"}, 2923, &NewBossLoftList},
      {"qmCutLoftList", {"BlendCut"}, 2924, &NewCutLoftList},
      {"qmDomeList", {"Dome"}, 2808, &NewDomeList},
      {"qmShellList", {"Shell"}, 2900, &NewShellList},
      {"qmScaleList", {"Scale"}, 2903, &NewScaleList},
      {"qmLinearPatternList", {"LPattern"}, 2885, &NewLinearPatternList},
      {"qmCircularPatternList", {"CirPattern"}, 2884, &NewCircularPatternList},
      {"qmCurveDrivenPatternList", {"CurvePattern"}, 2974, &NewCurveDrivenPatternList},
      {"qmMirrorList", {"MirrorPattern", "MirrorSolid"}, 2870, &NewMirrorList},
      {"qmTablePatternList", {"TablePattern"}, 2873, &NewTablePatternList},
      {"qmSketchPatternList", {"SketchPattern"}, 2879, &NewSketchPatternList},
  };
  return slots;
}

int PartListSlotOfHostType(const CString& typeName) {
  // No slot names "Extrusion" among its host types, so without this line it would give -1. The 7
  // is the position of qmBossExtrudeList and must follow it if the table is reordered.
  if (typeName == "Extrusion") return 7;
  const auto& slots = PartListSlots();
  // The first slot holding the name wins: "CutThin" is the second type of the ninth entry and
  // gives 8.
  for (size_t i = 0; i < slots.size(); ++i)
    for (const char* type : slots[i].hostTypes)
      if (typeName == type) return int(i);
  return -1;
}

bool IsSolidFeatureType(IFeature* feature) {
  if (!feature) return false;
  const CString type = RvnFeatureTypeName(feature);
  for (const char* name : kRvnSolidTypes)
    if (type == name) return true;
  return false;
}

// ---- qmrvnPartDoc ------------------------------------------------------------------------------

qmrvnPartDoc::qmrvnPartDoc(IModelDoc* doc) : CCvPartDoc(doc) {
  const auto& slots = PartListSlots();
  // A slot without a create function stays null, so users of GetList must expect null even for a
  // valid slot number.
  for (int i = 0; i < kRvnListCount; ++i) m_lists[i] = slots[size_t(i)].create ? slots[size_t(i)].create() : nullptr;
  const int index = g_pRVNSheet ? g_pRVNSheet->GetFeatureIndex() : 0;
  // GetList checks the range, so an index outside 0 to 23 leaves the document without a current
  // list instead of reading past the array.
  m_pCurrentList = GetList(index);
  m_nCurrentTypeIndex = 0;
}

qmrvnPartDoc::~qmrvnPartDoc() {
  for (qmFeatureList*& list : m_lists) {
    delete list;
    list = nullptr;
  }
  m_pCurrentList = nullptr;
}

// Makes one FindStep on the slot's list; what the step puts in match is dropped and only current
// goes to the caller. An empty slot answers null just as a finished scan does.
modFeature* qmrvnPartDoc::SeekOfSlot(int slot, bool first) {
  qmFeatureList* list = GetList(slot);
  modFeature* current = nullptr;
  modFeature* match = nullptr;
  if (!list || !list->FindStep(first, true, true, &current, &match)) return nullptr;
  return current;
}

void qmrvnPartDoc::SetList(int slot, qmFeatureList* list) {
  if (slot < 0 || slot >= kRvnListCount) {
    // Ownership passes with the call even when the slot number is refused, so the caller must not
    // use the list afterwards.
    delete list;
    return;
  }
  // Compared before the delete below: if the replaced list was the current one, m_pCurrentList
  // would otherwise keep pointing at freed memory.
  if (m_pCurrentList == m_lists[slot]) m_pCurrentList = list;
  delete m_lists[slot];
  m_lists[slot] = list;
}

// ---- qmrvnCvPartDoc ----------------------------------------------------------------------------

qmrvnCvPartDoc::qmrvnCvPartDoc(IModelDoc* doc) : qmrvnPartDoc(doc) {}

qmrvnCvPartDoc::~qmrvnCvPartDoc() = default;

short qmrvnCvPartDoc::SelectFeature(bool select, modFeature* feature) {
  // Raised for the whole call and lowered by the destructor on each return path, so OnPartEvent5
  // takes no pick from selection events that arrive meanwhile.
  struct Selecting {
    int& flag;
    explicit Selecting(int& f) : flag(f) { flag = 1; }
    ~Selecting() { flag = 0; }
  } selecting(m_nSelecting);
  qmrvnResourceScope scope;
  IModelDoc* doc = GetModelDoc();
  if (!doc || !feature) return 0;
  short result = 0;
  if (select) {
    if (feature->hostSelectionMark) return 0;
    const CString name = feature->GetName();
    IModelDoc2* model = GetModelDoc2();
    IModelDocExtension* extension = nullptr;
    if (model) model->GetExtension(&extension);
    if (extension) {
      VARIANT_BOOL ok = VARIANT_FALSE;
      extension->SelectByID2(BstrArg(name), BstrArg(CString("BODYFEATURE")), 0, 0, 0, VARIANT_TRUE, 0, nullptr, 0, &ok);
      if (!ok)
        extension->SelectByID2(BstrArg(name), BstrArg(CString("BODYFEATURE")), 0, 0, 0, VARIANT_TRUE, 0, nullptr, 0,
                               &ok);
      result = ok ? 1 : 0;
      extension->Release();
    }
    if (model) model->Release();
  } else if (feature->hostFeature) {
    // Deselecting goes through the held host pointer, not the name; without that pointer the
    // result stays 0 and the mark is left as it was.
    VARIANT_BOOL ok = VARIANT_FALSE;
    feature->hostFeature->DeSelect(&ok);
    result = ok ? 1 : 0;
  }
  // A refused call leaves the mark alone, so a selection that failed can be asked for again
  // instead of being stopped by the mark test above.
  if (g_pRVNSheet && !g_pRVNSheet->IsBusy() && result) feature->hostSelectionMark = select ? 1 : 0;
  return result;
}

int qmrvnCvPartDoc::CountSuppressedBodyFeatures() {
  qmrvnResourceScope scope;
  IFeature* feature = GetFirstFeature();
  int count = 0;
  while (feature) {
    if (IsSolidFeatureType(feature)) {
      VARIANT_BOOL suppressed = VARIANT_FALSE;
      feature->IsSuppressed(&suppressed);
      if (suppressed) ++count;
    }
    // The next feature is fetched while this one is still held, because the call goes through the
    // current pointer; the new reference is released in the following round.
    IFeature* next = nullptr;
    feature->GetNextFeature(&next);
    feature->Release();
    feature = next;
  }
  return count;
}

void qmrvnCvPartDoc::GetSelectedFeature(QMFpArray<IFeature*>& out) {
  out.RemoveAll();
  IModelDoc2* model = GetModelDoc2();
  if (!model) return;
  ISelectionMgr* selection = nullptr;
  model->GetSelectionManager(&selection);
  if (selection) {
    long count = 0;
    selection->GetSelectedObjectCount2(-1, &count);
    // Positions count from 1 and the walk runs backwards, so the latest pick is tried first: with
    // three objects selected the order is 3, 2, 1. Objects that yield no feature are passed over.
    for (long i = count; i >= 1; --i) {
      long type = 0;
      selection->GetSelectedObjectType3(i, -1, &type);
      IUnknown* object = nullptr;
      selection->GetSelectedObject6(i, -1, &object);
      if (!object) continue;
      IFeature* taken = nullptr;
      if (type == halvory::host::kSelFeature) {
        object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&taken));
      } else if (type == halvory::host::kSelFace) {
        IFace2* face = nullptr;
        object->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face));
        IFeature* owner = nullptr;
        if (face) face->IGetFeature(&owner);
        if (owner) {
          // The face's feature joins the selection (the notification that causes is this
          // document's own); it is taken when the host lists it as a body feature.
          VARIANT_BOOL ok = VARIANT_FALSE;
          ++m_nSelecting;
          owner->Select2(VARIANT_TRUE, 0, &ok);
          --m_nSelecting;
          // The count is read again because Select2 appends: with one face selected it goes from 1
          // to 2, and the type is then read at position 2.
          long after = 0, addedType = 0;
          selection->GetSelectedObjectCount2(-1, &after);
          selection->GetSelectedObjectType3(after, -1, &addedType);
          // The owner's reference either moves to taken or is released, so neither path leaks it.
          if (ok && addedType == halvory::host::kSelFeature)
            taken = owner;
          else
            owner->Release();
        }
        if (face) face->Release();
      }
      object->Release();
      // The reference travels into the array, so the caller must release it; the break keeps the
      // array to one entry at most.
      if (taken) {
        out.Add(taken);
        break;
      }
    }
    selection->Release();
  }
  model->Release();
}

int qmrvnCvPartDoc::OnPartEvent5() {
  CMyPropertySheet* sheet = g_pRVNSheet;
  if (sheet && !sheet->IsBusy() && !m_nSelecting && GetModelDoc()) {
    QMFpArray<IFeature*> picked;
    GetSelectedFeature(picked);
    if (picked.GetSize() > 0) {
      // In a mode outside 0 to 2 the pick is ignored, but its reference is still released below.
      if (sheet->GetMode() >= 0 && sheet->GetMode() <= 2) sheet->TakePickedFeature(picked[0]);
      for (IFeature* f : picked) f->Release();
    }
  }
  return CCvPartDoc::OnPartEvent5();
}
