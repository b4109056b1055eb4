// The feature lists' simplification: the small-feature search run for the current part or for
// one component of an assembly, its candidates' features joining the list's found features, and
// the rows of the candidates.
#include "controls/qmCvLengthUnit.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmSmallFeatureSearch.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnComponentSearch.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

namespace {

constexpr UINT kRvnStrCandidateState = 3035;

// The host type names of the simplify page's categories 1 to 5.
const char* const* CategoryTypeNames(int item) {
  // Each list ends in a null pointer, which is where the loop in Categories stops.
  static const char* const kFillets[] = {"Fillet", "VarFillet", nullptr};
  static const char* const kChamfers[] = {"Chamfer", nullptr};
  static const char* const kHoles[] = {"SketchHole", "HoleWzd", nullptr};
  static const char* const kExtrudes[] = {"Boss", "Cut", nullptr};
  static const char* const kRevolves[] = {"Revolution", "RevCut", nullptr};
  static const char* const* const kItems[] = {kFillets, kChamfers, kHoles, kExtrudes, kRevolves};
  // Numbers outside 1 to 5 give null. Categories dereferences the result unchecked, so its loop
  // must stay within that range.
  return item >= 1 && item <= 5 ? kItems[item - 1] : nullptr;
}

// The property sheet's value takes precedence, then the stored setting, then the default, so the
// search also works without a window.
double RvnSimplificationFactor() {
  if (g_pRVNSheet) return g_pRVNSheet->GetSimplificationFactor();
  qmrvnApp* app = GetRVNApp();
  qmrvnSettings* settings = app ? app->GetSettings() : nullptr;
  return settings ? settings->GetSimplificationFactor() : kRvnDefaultSimplificationFactor;
}

// What the simplify page chose: all categories or the type names of the chosen ones, the factor
// (mode 0 counts it in tenths) and the four factors of the size search.
struct Categories {
  bool all = true;
  CString typeNames;
  // In mode 0 the value is divided by 0.1, so a factor of 0.05 is passed on as 0.5. The row texts
  // call RvnSimplificationFactor themselves and therefore use the undivided value.
  double factor = 0.0;
  double fillet = 0.0, chamfer = 0.0, hole = 0.0, extrude = 0.0;

  explicit Categories(int mode) {
    // Without a main window every category is searched.
    all = !g_pRVNSheet || g_pRVNSheet->GetSimplifyCategoryData(0) == 1;
    if (!all)
      for (int item = 1; item <= 5; ++item)
        if (g_pRVNSheet->GetSimplifyCategoryData(item) == 1)
          for (const char* const* name = CategoryTypeNames(item); *name; ++name) typeNames += CString(*name) + ",";
    factor = RvnSimplificationFactor();
    if (mode == 0) factor /= 0.1;
    // One type name stands for its whole category: finding "Boss" in "Boss,Cut," gives the extrude
    // factor. A category that was not chosen gets 0.0. Revolves have no factor among the four;
    // their names reach just the search by type.
    auto of = [&](const char* key) { return all || typeNames.Find(key) >= 0 ? factor : 0.0; };
    fillet = of("Fillet");
    chamfer = of("Chamfer");
    hole = of("SketchHole");
    extrude = of("Boss");
  }
};

bool RvnStopAsked() { return g_nRVNCancelled != 0 || g_nRVNCancelRequested != 0; }

// Takes over the string and frees it, so the caller must not use or free it afterwards.
CString RvnBstrText(BSTR text) {
  CString out(halvory::com::ToString(text));
  SysFreeString(text);
  return out;
}

// The candidates a stop left unlisted keep their records, but their models, which nothing else
// holds, go.
void RvnDropUnlistedModels(QMFpArray<qmAPSFeature*>& candidates, int listed) {
  for (int i = listed; i < candidates.GetSize(); ++i)
    if (qmAPSFeature* candidate = candidates[i]) {
      delete candidate->feature;
      // The record stays in the array, so its pointer is cleared to keep later readers from
      // reaching the deleted model.
      candidate->feature = nullptr;
    }
}

}  // namespace

// The record owns one reference to the component as well as the part document wrapper, and gives
// up both here.
qmrvnComponentRecord::~qmrvnComponentRecord() {
  if (component) component->Release();
  component = nullptr;
  delete partDoc;
  partDoc = nullptr;
}

// Mode 1 runs the volume-change search and any other mode the size search. New candidates with a
// model then pass into `found` and get a row each, until the list ends or the user stops. The
// first two arguments are not used.
void qmFeatureList::FindCandidates(int, int, int mode) {
  ReportStatus(0, -1);
  if (PumpMessagesAndCheckCancel() == 1 || RvnStopAsked()) return;
  const Categories c(mode);
  int error = 0;
  int count = -1;
  // The volume-change search empties the array first; the size search appends.
  const int first = mode == 1 ? 0 : candidates.GetSize();
  if (mode == 1) {
    count = DispatchSimplifyByType(c.factor, c.all, c.typeNames, candidates, &error, nullptr);
  } else {
    QMFpArray<IFeature*> hostFeatures;
    count = FindSimplifiableFeatures(c.fillet, c.chamfer, c.hole, c.extrude, 0, &error, hostFeatures, candidates);
    // The host features handed back alongside the candidates are not needed here and are released
    // at once.
    ReleaseFoundFeatures(hostFeatures);
  }
  // A count of -1 means that the search failed. Nothing from this run has been listed yet, so the
  // models of all its candidates go.
  if (RvnStopAsked() || count == -1) {
    RvnDropUnlistedModels(candidates, first);
    return;
  }
  ReportStatus(3, 0);
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* current = app ? app->GetCurrentDoc() : nullptr;
  const CString configuration = current ? current->GetActiveConfigurationName() : CString();
  ReportStatus(0, -1);
  ReportStatus(3, count);
  int listed = first;
  for (; listed < candidates.GetSize(); ++listed) {
    // Leaving before `listed` advances makes it point at the first untouched candidate. With 5 new
    // ones and a stop at index 2, models 0 and 1 stay in `found` and those of 2 to 4 are deleted
    // below.
    if (PumpMessagesAndCheckCancel() == 1 || RvnStopAsked()) break;
    qmAPSFeature* candidate = candidates[listed];
    modFeature* feature = candidate ? candidate->feature : nullptr;
    if (!feature) continue;
    found.Add(feature);
    // The feature has to be in `found` already, since the row stores its index and
    // InsertResultItem reads the feature through it.
    AddCandidateRow(candidate, found.GetSize() - 1, 0, mode == 1);
    feature->configurationName = configuration;
    feature->toolText3 = configuration;
    ReportStatus(5, -1);
    ReportStatus(6, -1);
  }
  RvnDropUnlistedModels(candidates, listed);
  if (!g_nRVNCancelled) ReportStatus(7, count);
}

// Runs the same searches on one component's document and stamps each result with the component,
// its path and its configuration. Unlike FindCandidates it adds no rows and reports no progress
// itself.
void qmFeatureList::FindCandidatesInComponent(qmrvnCvPartDoc* document, qmrvnComponentRecord* record, int mode) {
  if (!record || RvnStopAsked() || !document) return;
  const Categories c(mode);
  CString configuration;
  if (record->component) {
    BSTR name = nullptr;
    if (SUCCEEDED(record->component->GetReferencedConfiguration(&name)) && name) configuration = RvnBstrText(name);
  }
  // The configuration that the assembly refers to is shown before the search, so that it works on
  // the geometry this instance uses and not on whichever configuration was last active.
  if (IModelDoc* model = document->GetModelDoc()) {
    BstrArg name(configuration);
    VARIANT_BOOL shown = VARIANT_FALSE;
    model->ShowConfiguration2(name, &shown);
  }
  CString modelPath;
  if (record->component) {
    BSTR path = nullptr;
    if (SUCCEEDED(record->component->GetPathName(&path)) && path) modelPath = RvnBstrText(path);
  }
  int error = 0;
  // The search hands its candidates over in this list's own array, which the caller finds empty.
  const int first = mode == 1 ? 0 : candidates.GetSize();
  if (mode == 1) {
    DispatchSimplifyByType(c.factor, c.all, c.typeNames, candidates, &error, document);
  } else {
    QMFpArray<IFeature*> hostFeatures;
    FindSimplifiableFeaturesInDocument(c.fillet, c.chamfer, c.hole, c.extrude, 0, document, &error, hostFeatures,
                                       candidates);
    ReleaseFoundFeatures(hostFeatures);
  }
  int listed = first;
  if (!RvnStopAsked())
    for (; listed < candidates.GetSize(); ++listed) {
      if (RvnStopAsked()) break;
      qmAPSFeature* candidate = candidates[listed];
      modFeature* feature = candidate ? candidate->feature : nullptr;
      if (!feature) continue;
      candidate->componentText = record->componentName;
      candidate->component = record->component;
      found.Add(feature);
      feature->component = record->component;
      feature->toolText1 = record->componentName;
      feature->toolText2 = modelPath;
      feature->configurationName = configuration;
      feature->toolText3 = configuration;
      // RvnOpsTakeAssemblyEntries later reads the assembly document's entries by found index, so
      // this call has to stay paired with found.Add, in the same order.
      if (record->assembly) record->assembly->AddFoundComponent(record->componentName, configuration);
      // The record receives the same pointers as the list, not copies, so a candidate or feature
      // must not be deleted through both.
      record->candidates.Add(candidate);
      record->found.Add(feature);
    }
  RvnDropUnlistedModels(candidates, listed);
}

// Gives six texts in fixed order: name, label, criterion, value, limit and state. A null candidate
// yields six empty texts, and without an open model the value and limit stay empty.
std::vector<CString> qmFeatureList::CandidateRowTexts(qmAPSFeature* candidate, bool volumeSizes) {
  std::vector<CString> texts(6);
  if (!candidate) return texts;
  texts[0] = candidate->displayName;
  texts[1] = candidate->label;
  texts[2] = candidate->criterionText;
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetActiveDoc() : nullptr;
  if (IModelDoc2* model = doc ? doc->GetModelDoc2() : nullptr) {
    {
      qmCvLengthUnit units(model);
      if (volumeSizes) {
        texts[3] = units.FormatVolume(candidate->value);
        // The stored volume limit does not include the factor, so it is applied here: a limit of
        // 200 with a factor of 0.05 shows as 10. Size limits are shown as stored.
        texts[4] = units.FormatVolume(candidate->limit * RvnSimplificationFactor());
      } else {
        texts[3] = units.FormatValue(candidate->value, true, false);
        texts[4] = units.FormatValue(candidate->limit, true, false);
      }
    }
    model->Release();
  }
  qmrvnResourceScope scope;
  texts[5].LoadString(kRvnStrCandidateState);
  return texts;
}

// The tree has a single text per row, so just the name, at position 0, is passed on.
void qmFeatureList::AddCandidateRow(qmAPSFeature* candidate, int index, int state, bool volumeSizes) {
  InsertResultItem(CandidateRowTexts(candidate, volumeSizes)[0], index, state);
}

void qmFeatureList::AddCandidateRowWithText(const CString& leading, qmAPSFeature* candidate, int index, int state,
                                            bool volumeSizes) {
  // The leading text comes first and is the one the tree shows.
  std::vector<CString> texts = CandidateRowTexts(candidate, volumeSizes);
  // Inserting in front moves the candidate's own texts up by one, so the name is now at position
  // 1.
  texts.insert(texts.begin(), leading);
  InsertResultItem(texts[0], index, state);
}
