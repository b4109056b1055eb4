/*
 * Writes the result bodies of a volume comparison as body features into the result document or
 * into a compared document. Each save goes through the same stages: features are made and named,
 * selected by that name into a folder for their set, and the set folders are grouped in one outer
 * folder. The feature lists passed between the stages hold one reference per entry, dropped before
 * a list is refilled. The three save methods share the folder number and the same-file flag, so
 * both must be settled before the names are built. A stop by the user is polled between stages and
 * takes precedence over a failure.
 */
#include "compare/geometry/CVolumeResultSave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNvtProgress.h"
#include "compare/geometry/CVolumeComparison.h"
#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/com/ComBase.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

using halvory::com::ComPtr;

namespace {

// Message strings of the saved features' and folders' names.
constexpr int kVsStrCommon = 31;
constexpr int kVsStrOwnMaterial = 32;
constexpr int kVsStrOtherMaterial = 34;
constexpr int kVsStrResultFolder = 87;

constexpr long kVsFolderContainingSelection = 2;
constexpr long kVsSuppressEveryConfiguration = 2;
constexpr long kVsSuppressNamedConfigurations = 3;

// One flag for the whole process, not one per comparison; the saves read it through
// IsSameFileComparison, so it has to be set before they start.
bool g_vsSameFile = false;

CString VsText(int id) {
  CResHandleScope scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr);
  return LoadResString(id);
}

// Without a progress window there is nothing to stop, so the answer is false.
bool VsStopped() {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  return window && !window->CanContinue();
}

// The returned pointer holds its own reference from QueryInterface; the caller's reference on
// object is untouched. It is null for a null object or one that is not a feature.
ComPtr<IFeature> VsFeature(IUnknown* object) {
  ComPtr<IFeature> feature;
  if (object) object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
  return feature;
}

CString VsName(IFeature* feature) {
  BSTR name = nullptr;
  if (feature) feature->GetName(&name);
  return TakeBstr(name);
}

// Best effort: a name the host does not accept leaves the feature under its present name and does
// not change the result of the save.
void VsRename(IFeature* feature, const CString& name) {
  VARIANT_BOOL done = VARIANT_FALSE;
  if (feature) feature->SetName(BstrArg(name), &done);
}

// Gives back the one reference each entry holds and empties the list, so calling it again on the
// same list does nothing.
void VsRelease(std::vector<IUnknown*>& features) {
  for (IUnknown* feature : features)
    if (feature) feature->Release();
  features.clear();
}

ComPtr<IModelDoc2> VsModel(CAddInDoc* doc) {
  return doc ? ComPtr<IModelDoc2>::Attach(doc->GetModelDoc2()) : ComPtr<IModelDoc2>();
}

// A folder holding what is selected in the document, or null.
ComPtr<IFeature> VsFolderOfSelection(IModelDoc2* model) {
  ComPtr<IFeatureManager> manager;
  ComPtr<IFeature> folder;
  if (model && SUCCEEDED(model->GetFeatureManager(manager.Put())) && manager)
    manager->InsertFeatureTreeFolder2(kVsFolderContainingSelection, folder.Put());
  return folder;
}

void VsClearSelection(CAddInDoc* doc) {
  if (IModelDoc* model = doc ? doc->GetModelDoc() : nullptr) model->ClearSelection2(VARIANT_TRUE);
}

int VsConfigurationCount(CAddInDoc* doc) {
  long count = 0;
  if (IModelDoc* model = doc ? doc->GetModelDoc() : nullptr) model->GetConfigurationCount(&count);
  return int(count);
}

// The value is read only after FindValue has found it, so an absent setting leaves the caller's
// default in place.
COLORREF VsColour(const char* name, COLORREF missing) {
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  COLORREF colour = missing;
  if (settings && settings->FindValue(name)) settings->GetValue(name, colour);
  return colour;
}

// The progress of a save, under the tool's resources (the window's template is the tool's): one
// step per result body, the item counter from 0.
struct VsProgress {
  // At least one step is passed on, so a save without result bodies still gets a valid range.
  explicit VsProgress(int steps)
      : scope(m_pTheApp ? m_pTheApp->GetResourceHandle() : nullptr), level(steps > 0 ? steps : 1) {
    ReportItem(qmnvtItemStart, 0);
  }
  // Declared before level on purpose: members are built in this order and destroyed in reverse, so
  // the tool's resources are in force for the window's whole life.
  CResHandleScope scope;
  qmMultiProgressIndicator level;
};

}  // namespace

void SetSameFileComparison(bool sameFile) { g_vsSameFile = sameFile; }
bool IsSameFileComparison() { return g_vsSameFile; }

// Returns one more than the largest number found among the feature names, without filling gaps: 1,
// 2 and 5 give 6. With no model, no features or no numbered name the answer is 1.
int NextResultFolderNumber(CAddInDoc* doc) {
  const CString prefix = VsText(kVsStrResultFolder);
  long largest = 0;
  ComPtr<IModelDoc2> model = VsModel(doc);
  ComPtr<IFeatureManager> manager;
  long count = 0;
  if (model && SUCCEEDED(model->GetFeatureManager(manager.Put())) && manager &&
      SUCCEEDED(manager->GetFeatureCount(VARIANT_TRUE, &count)) && count > 0) {
    std::vector<IFeature*> features(size_t(count), nullptr);
    manager->GetFeatures(VARIANT_TRUE, count, features.data());
    for (IFeature* feature : features) {
      if (!feature) continue;
      // The name is read before the release, because GetFeatures fills the array with raw pointers
      // whose references are given back here one by one.
      CString rest = VsName(feature);
      feature->Release();
      rest.TrimLeft(prefix.GetString());
      const std::string digits = rest.str();
      // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
      // otherwise reject a good number.
      errno = 0;
      char* end = nullptr;
      // Parsing ends at the first character that is no digit, so a rest of "3-2" counts as 3.
      const long long number = std::strtoll(digits.c_str(), &end, 10);
      // A number too large for a folder's counter is no folder's number.
      if (end == digits.c_str() || errno == ERANGE || number < 1 || number >= INT_MAX) continue;
      if (number > largest) largest = long(number);
    }
  }
  // The loop keeps only numbers below INT_MAX, so adding one still fits an int.
  return int(largest + 1);
}

// ---- Body features and folders ------------------------------------------------------------------

namespace {

// One body feature per body in the document, named by the body's place (from 1) in the list.
template <class Name>
int VsMakeBodyFeatures(CAddInDoc* doc, const CDiffSet::BodyList& bodies, std::vector<IUnknown*>& features,
                       int steps, Name&& name) {
  // Done before the document is checked, so the list is empty even when the call fails at once.
  VsRelease(features);
  IPartDoc* part = doc ? doc->GetPartDoc() : nullptr;
  if (!part) return qmnvtSaveFailed;
  int result = qmnvtSaveDone, n = 0;
  for (IBody2* body : bodies) {
    // Counts before the attempt, so the numbers follow the bodies and not the successes: when the
    // second of three bodies fails, the names end in 1 and 3.
    ++n;
    ComPtr<IFeature> feature;
    if (SUCCEEDED(part->CreateFeatureFromBody3(body, VARIANT_FALSE, 1, feature.Put())) && feature) {
      VsRename(feature.Get(), name(n));
      // The reference moves into the list, which has to be emptied with VsRelease.
      features.push_back(feature.Detach());
      doc->MarkResultsSaved();
    } else {
      // A failed body is remembered but the remaining ones are still tried.
      result = qmnvtSaveFailed;
    }
    // Reported for failed bodies too, so the steps add up. A stop returns at once and leaves the
    // features made so far in the document and in the list.
    if (!ReportItem(qmnvtItemDone, steps)) return qmnvtSaveStopped;
  }
  return result;
}

}  // namespace

// The step count covers the bodies of all sets, not just this list, so progress runs on from one
// set to the next. A name X gives X1, X2 and so on.
int CDiffSet::CreateBodyFeatures(const BodyList& bodies, std::vector<IUnknown*>& features, CString name) {
  return VsMakeBodyFeatures(m_pVolDoc, bodies, features, CountResultBodies(), [&](int n) {
    CString text;
    text.Format("%s%d", name, n);
    return text;
  });
}

// Puts the folder number before the body's place: with m_NextFolderNumber 3 the second body of a
// set named X becomes X3-2. The number must therefore be set before the call.
int CDiffSet::CreateNumberedBodyFeatures(CAddInDoc* doc, const BodyList& bodies, std::vector<IUnknown*>& features,
                                         CString name) {
  return VsMakeBodyFeatures(doc, bodies, features, CountResultBodies(), [&](int n) {
    CString text;
    text.Format("%s%d-%d", name, m_NextFolderNumber, n);
    return text;
  });
}

// Hands the caller one reference through folder, which stays null when the set is empty, the user
// stops or no folder could be made. The features are found by name, so they must already carry
// their final names.
int CDiffSet::FolderBodyFeaturesNumbered(CAddInDoc* doc, const std::vector<IUnknown*>& features, CString name,
                                         IUnknown*& folder) {
  folder = nullptr;
  ComPtr<IModelDoc2> model = VsModel(doc);
  if (!model) return qmnvtSaveFailed;
  // An empty set makes no folder.
  if (features.empty()) return qmnvtSaveDone;
  int result = qmnvtSaveDone;
  // Only the saved features go into the folder, whatever the user had selected.
  VsClearSelection(doc);
  for (IUnknown* object : features) {
    // Each selection is added to the ones before it. A feature that cannot be selected makes the
    // result a failure, but the folder is still made from the others.
    ComPtr<IFeature> feature = VsFeature(object);
    VARIANT_BOOL selected = VARIANT_FALSE;
    if (!feature || FAILED(model->SelectByID2(BstrArg(VsName(feature.Get())), BstrArg(CString("BODYFEATURE")), 0, 0,
                                              0, VARIANT_TRUE, 0, &selected)) ||
        !selected)
      result = qmnvtSaveFailed;
  }
  if (VsStopped()) return qmnvtSaveStopped;
  ComPtr<IFeature> made = VsFolderOfSelection(model.Get());
  if (made) {
    CString text = name;
    // Zero means no number; FolderBodyFeatures relies on this.
    if (m_NextFolderNumber > 0) text.Format("%s%d", name, m_NextFolderNumber);
    VsRename(made.Get(), text);
    folder = made.Detach();
  } else {
    result = qmnvtSaveFailed;
  }
  VsClearSelection(doc);
  return result;
}

int CDiffSet::FolderBodyFeatures(const std::vector<IUnknown*>& features, CString name) {
  const int saved = m_NextFolderNumber;
  // The result document's folders carry no number.
  m_NextFolderNumber = 0;
  IUnknown* folder = nullptr;
  const int result = FolderBodyFeaturesNumbered(m_pVolDoc, features, name, folder);
  // Put back because the numbered saves into the compared documents use the same member.
  m_NextFolderNumber = saved;
  if (folder) folder->Release();
  return result;
}

// Only the three colour values change; the other six are the part's own. COLORREF keeps red in the
// lowest byte, so 0xE10000 gives red 0, green 0 and blue 225 / 255, about 0.88.
int CDiffSet::ColorBodyFeatures(const std::vector<IUnknown*>& features, COLORREF colour) {
  IPartDoc* part = m_pVolDoc ? m_pVolDoc->GetPartDoc() : nullptr;
  if (!part) return qmnvtSaveFailed;
  double values[9] = {};
  part->GetMaterialPropertyValues(values);
  values[0] = (colour & 0xFF) / 255.0;
  values[1] = ((colour >> 8) & 0xFF) / 255.0;
  values[2] = ((colour >> 16) & 0xFF) / 255.0;
  int result = qmnvtSaveDone;
  for (IUnknown* object : features) {
    ComPtr<IFeature> feature = VsFeature(object);
    if (!feature || FAILED(feature->SetMaterialPropertyValues(values))) result = qmnvtSaveFailed;
  }
  return VsStopped() ? qmnvtSaveStopped : result;
}

// Selects the given set folders and wraps them in one outer folder. An empty configuration name
// means the folder is not tied to a configuration.
void CDiffSet::GroupFeaturesInFolder(CAddInDoc* doc, const std::vector<IUnknown*>& folders, CString configuration) {
  ComPtr<IModelDoc2> model = VsModel(doc);
  if (!model) return;
  VsClearSelection(doc);
  for (IUnknown* object : folders) {
    VARIANT_BOOL done = VARIANT_FALSE;
    if (ComPtr<IFeature> folder = VsFeature(object)) folder->Select2(VARIANT_TRUE, 1, &done);
  }
  if (ComPtr<IFeature> group = VsFolderOfSelection(model.Get())) {
    const CString base = VsText(kVsStrResultFolder);
    CString name = base;
    if (m_NextFolderNumber > 0) name.Format("%s%i", base, m_NextFolderNumber);
    VsRename(group.Get(), name);
    if (IsSameFileComparison() && VsConfigurationCount(m_pDoc1) > 1 && !configuration.IsEmpty()) {
      // One file in two configurations: the folder is there only in its configuration.
      VsRename(group.Get(), base + " for Config-" + configuration);
      VARIANT_BOOL done = VARIANT_FALSE;
      // The order matters: the first call acts on every configuration, the second then brings the
      // folder back in the named one. The other way round, the first would undo the second.
      group->SetSuppression2(0, kVsSuppressEveryConfiguration, 0, nullptr, &done);
      BSTR names[1] = {SysAllocString(configuration.str().c_str())};
      group->SetSuppression2(1, kVsSuppressNamedConfigurations, 1, names, &done);
      SysFreeString(names[0]);
    }
  }
  VsClearSelection(doc);
}

// ---- The three saves ------------------------------------------------------------------------------

int CDiffSet::SaveResultsToVolDoc() {
  if (!m_pVolDoc) return qmnvtSaveFailed;
  if (m_bResultsSaved) return qmnvtSaveAlreadySaved;
  VsProgress progress(CountResultBodies());
  // The defaults are in COLORREF order, blue first: 0xE10000 is a pure blue, 0x404080 is red 128
  // with green and blue 64, and 0x808000 is green and blue 128.
  const COLORREF amb = VsColour(kNvtPart1SubtractColor, 0xE10000);
  const COLORREF bma = VsColour(kNvtPart2SubtractColor, 0x404080);
  const COLORREF common = VsColour(kNvtIntersectBodyColor, 0x808000);
  // Stands in for document 2's list when there is no document 2; colouring and foldering an empty
  // list succeed without doing anything.
  std::vector<IUnknown*> empty;
  std::vector<IUnknown*>& bmaFeatures = m_pDoc2 ? m_pDoc2->GetSavedBodyFeatures() : empty;
  const BodyList none;
  const BodyList& bmaBodies = m_pDoc2 ? m_pDoc2->GetSubtractBodies() : none;
  int result = qmnvtSaveDone;
  // From here each step runs only while result is still zero, so the first failure or stop skips
  // the rest. A set whose operation failed is passed over without failing the save.
  if (IsBooleanSuccess(m_CommonResult)) result = CreateBodyFeatures(m_CommonBodies, m_CommonFeatures, VsText(kVsStrCommon));
  if (!result && IsBooleanSuccess(m_BmAResult))
    result = CreateBodyFeatures(bmaBodies, bmaFeatures, VsText(kVsStrOtherMaterial));
  if (!result && IsBooleanSuccess(m_AmBResult))
    result = CreateBodyFeatures(m_AmBBodies, m_AmBFeatures, VsText(kVsStrOwnMaterial));
  if (!result) result = ColorBodyFeatures(m_CommonFeatures, common);
  if (!result) result = FolderBodyFeatures(m_CommonFeatures, VsText(kVsStrCommon));
  if (!result) result = ColorBodyFeatures(m_AmBFeatures, amb);
  if (!result) result = FolderBodyFeatures(m_AmBFeatures, VsText(kVsStrOwnMaterial));
  if (!result) result = ColorBodyFeatures(bmaFeatures, bma);
  if (!result) result = FolderBodyFeatures(bmaFeatures, VsText(kVsStrOtherMaterial));
  GroupFeaturesInFolder(m_pVolDoc, {}, CString());
  // The saved features show the results from now on: the temporary bodies go.
  ShowIntersectBodies(false);
  ShowPart1SubtractBodies(false);
  ShowPart2SubtractBodies(false);
  m_pVolDoc->Redraw();
  if (VsStopped()) result = qmnvtSaveStopped;
  // Set whatever the result, so while it stays set a further call returns qmnvtSaveAlreadySaved
  // and adds no second set of features.
  m_bResultsSaved = true;
  return result;
}

namespace {

// One save into a document: the sets (each only when its operation succeeded and its flag is
// set) as body features, a folder for each set saved, and the folder of the folders.
struct VsSet {
  // The host's code of the set's operation. Code 6 counts as a success with no bodies, which leads
  // to no features and no folder.
  int code;
  bool wanted;
  // Both pointers refer to lists owned by the comparison or its documents, so a VsSet must not
  // outlive them.
  const CDiffSet::BodyList* bodies;
  std::vector<IUnknown*>* features;
  int name;
};

// A failure or stop ends the making of features and folders, but the grouping still runs on the
// folders collected until then.
int VsSaveInto(CDiffSet& set, CAddInDoc* doc, VsSet (&sets)[3], const CString& configuration) {
  int result = qmnvtSaveDone;
  bool made[3] = {false, false, false};
  for (int i = 0; i < 3 && !result; ++i) {
    if (!IsBooleanSuccess(sets[i].code) || !sets[i].wanted) continue;
    result = set.CreateNumberedBodyFeatures(doc, *sets[i].bodies, *sets[i].features, VsText(sets[i].name));
    made[i] = true;
  }
  // The folders in the order common, own material, other's material.
  std::vector<IUnknown*> folders;
  // The sets are stored as common, other's material, own material, hence 0, 2, 1.
  for (int i : {0, 2, 1}) {
    if (result || !made[i]) continue;
    IUnknown* folder = nullptr;
    result = set.FolderBodyFeaturesNumbered(doc, *sets[i].features, VsText(sets[i].name), folder);
    if (folder) folders.push_back(folder);
  }
  set.GroupFeaturesInFolder(doc, folders, configuration);
  // The folders stay in the document; only the references taken for the grouping are dropped.
  VsRelease(folders);
  return result;
}

}  // namespace

int CDiffSet::SaveResultsToDoc1(bool& saveBmA, bool& saveAmB, bool& saveCommon, bool saveIntoSecond) {
  if (!m_pDoc1 || !m_pDoc2) return qmnvtSaveFailed;
  VsProgress progress(CountResultBodies());
  m_NextFolderNumber = NextResultFolderNumber(m_pDoc1);
  std::vector<IUnknown*>& bmaFeatures = m_pDoc2->GetSavedBodyFeatures();
  VsSet sets[3] = {{m_CommonResult, saveCommon, &m_CommonBodies, &m_CommonFeatures, kVsStrCommon},
                   {m_BmAResult, saveBmA, &m_pDoc2->GetSubtractBodies(), &bmaFeatures, kVsStrOtherMaterial},
                   {m_AmBResult, saveAmB, &m_AmBBodies, &m_AmBFeatures, kVsStrOwnMaterial}};
  // The name is passed on only for a same-file comparison; otherwise it stays empty and the outer
  // folder is not limited to a configuration.
  const CString first = IsSameFileComparison() ? m_pDoc1->GetActiveConfigurationName() : CString();
  int result = VsSaveInto(*this, m_pDoc1, sets, first);
  if (!result && IsSameFileComparison() && saveIntoSecond) {
    // Both documents are one file: the set of document 2's configuration goes into it too,
    // with the subtractions as document 2 sees them.
    ++m_NextFolderNumber;
    // All three lists are emptied here because VsSaveInto refills only the wanted sets; the
    // features of the first pass stay in the document. If the first pass used number 4, this one
    // uses 5.
    VsRelease(m_CommonFeatures);
    VsRelease(m_AmBFeatures);
    VsRelease(bmaFeatures);
    // Only the bodies change places; the names stay, so B minus A is now saved as own material.
    sets[1].bodies = &m_AmBBodies;
    sets[2].bodies = &m_pDoc2->GetSubtractBodies();
    result = VsSaveInto(*this, m_pDoc1, sets, m_pDoc2->GetActiveConfigurationName());
  }
  return VsStopped() ? qmnvtSaveStopped : result;
}

int CDiffSet::SaveResultsToDoc2(bool& saveBmA, bool& saveAmB, bool& saveCommon) {
  if (!m_pDoc1 || !m_pDoc2) return qmnvtSaveFailed;
  VsProgress progress(CountResultBodies());
  // Document 2's own material is B minus A, the other's A minus B.
  VsSet sets[3] = {{m_CommonResult, saveCommon, &m_CommonBodies, &m_CommonFeatures, kVsStrCommon},
                   {m_BmAResult, saveBmA, &m_AmBBodies, &m_pDoc2->GetSavedBodyFeatures(), kVsStrOtherMaterial},
                   {m_AmBResult, saveAmB, &m_pDoc2->GetSubtractBodies(), &m_AmBFeatures, kVsStrOwnMaterial}};
  // Uses m_NextFolderNumber as it stands, whereas SaveResultsToDoc1 works it out from the
  // document, so the number must be settled before this call.
  const int result = VsSaveInto(*this, m_pDoc2, sets, CString());
  return VsStopped() ? qmnvtSaveStopped : result;
}
