/*
 * Runs and queries feature comparisons through static functions that hold no state of their own.
 * PerformDiff wraps two host documents, compares them and gives the result to the application,
 * where it becomes the current comparison that the count functions read. Clean deletes it again,
 * so a caller reads the counts before that. The functions that load, save, get or set values pass
 * the call on to the caller's key and do nothing when it is null.
 */
#include "compare/features/qmsrvCvAPI.h"

#include <algorithm>

#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/qmsrvSettings.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

// The comparison's own block type in the coordination library.
constexpr long kApiBlockType = 1;

// Null both without an application and without a current comparison, so callers need one check for
// the two cases.
qmsrvDiffSet* ApiCurrent() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetCurrentDiffSet() : nullptr;
}

// Finds the wrapper of a host document, or has one made when there is none yet. The answer is null
// for a null document and for a wrapper that is not a qmsrvDoc, and PerformDiff reports both as
// srvNoDocumentWrapper.
qmsrvDoc* ApiWrapper(qmsrvApp& app, IModelDoc* document) {
  if (!document) return nullptr;
  CCvModelDoc* wrapper = app.FindDoc(document);
  if (!wrapper) {
    // SetCurrentDoc takes over one reference.
    document->AddRef();
    wrapper = app.SetCurrentDoc(document);
  }
  return dynamic_cast<qmsrvDoc*>(wrapper);
}

}  // namespace

void qmsrvCvAPI::Init(qmsrvError_e&) {}

bool qmsrvCvAPI::IsLoaded() { return GetSRVApp() != nullptr; }

bool qmsrvCvAPI::IsSorvikRunning() {
  qmsrvApp* app = GetSRVApp();
  return app && !app->GetDiffSets().empty();
}

void qmsrvCvAPI::PerformDiff(IModelDoc* document1, IModelDoc* document2, qmsrvDiffSet*& out, bool viewSynchronisation,
                             bool minimiseOthers, qmsrvError_e& error) {
  out = nullptr;
  qmsrvApp* app = GetSRVApp();
  if (!app) {
    error = srvNoDocumentWrapper;
    return;
  }
  if (CSettingsKey* common = app->GetCommonSettingsKey()) common->LoadFromRegistry();
  CResHandleScope resources(SrvResources());
  // Lasts until the function returns on any path, so the message table found before is shared
  // again after a stopped run too.
  SrvMessageScope texts;
  qmsrvDoc* wrapper1 = ApiWrapper(*app, document1);
  qmsrvDoc* wrapper2 = ApiWrapper(*app, document2);
  if (!wrapper1 || !wrapper2) {
    error = srvNoDocumentWrapper;
    return;
  }
  int weights[3] = {kSrvProgressWeights[0], kSrvProgressWeights[1], kSrvProgressWeights[2]};
  qmMultiProgressIndicator level(3, weights);
  auto* set = new qmsrvDiffSet(wrapper1, wrapper2);
  set->SetDoViewSynch(viewSynchronisation);
  // Until AddDiffSet this function owns the comparison, so a run that answers false is deleted
  // here. Out is then null with the error untouched, which tells this case from a failed wrapping.
  if (!set->PerformFeatureDiff()) {
    delete set;
    return;
  }
  set->SaveOrigColors();
  wrapper1->ZoomToFit();
  // The zoom comes before this, so the view handed on already shows the whole first document.
  if (CCvGraphicsView* view = wrapper1->GetActiveView()) set->SyncroniseViews(view);
  wrapper1->UpdateActiveViewDisplay();
  wrapper2->UpdateActiveViewDisplay();
  // From here the application's list owns the comparison. MinOtherThanDiffWindows works on the
  // current comparison, so it has to follow this call.
  app->AddDiffSet(set);
  if (minimiseOthers) app->MinOtherThanDiffWindows();
  out = set;
}

void qmsrvCvAPI::Clean(qmsrvDiffSet*& diffSet, qmsrvError_e&) {
  qmsrvApp* app = GetSRVApp();
  if (app) {
    // The comparison given, when the application still holds it: a pointer to one that is gone
    // (or another caller's) deletes nothing.
    const auto& held = app->GetDiffSets();
    // The search compares addresses and does not read through diffSet, so a pointer to a
    // comparison already deleted can be given.
    if (diffSet && std::find(held.begin(), held.end(), diffSet) != held.end())
      app->DeleteDiffSet(diffSet);
    else if (!diffSet)
      app->DeleteDiffSet();
  }
  diffSet = nullptr;
}

void qmsrvCvAPI::SetSaveFeatureColors(bool keep) {
  if (qmsrvDiffSet* set = ApiCurrent()) set->SetSaveFeatureColors(keep ? 1 : 0);
}

bool qmsrvCvAPI::SetDiffSetDoViewSynch(bool on) {
  qmsrvDiffSet* set = ApiCurrent();
  if (!set) return false;
  set->SetDoViewSynch(on);
  return true;
}

bool qmsrvCvAPI::GetDiffSetDoViewSynch() {
  qmsrvDiffSet* set = ApiCurrent();
  return set && set->GetDoViewSynch();
}

namespace {

// Picks the first or second document of the current comparison and applies count to it. The answer
// is 0 without an application, comparison or document, so 0 alone does not prove that nothing
// differs.
template <class Count>
int ApiCount(bool first, Count count) {
  qmsrvDiffSet* set = ApiCurrent();
  qmsrvDoc* document = set ? (first ? set->GetDocument1() : set->GetDocument2()) : nullptr;
  return document ? count(*document) : 0;
}

}  // namespace

int qmsrvCvAPI::GetDoc1NumUniqueFeats() {
  return ApiCount(true, [](qmsrvDoc& d) { return d.GetUniqueCount(); });
}

int qmsrvCvAPI::GetDoc2NumUniqueFeats() {
  return ApiCount(false, [](qmsrvDoc& d) { return d.GetUniqueCount(); });
}

int qmsrvCvAPI::GetDoc1NumModifiedFeats() {
  return ApiCount(true, [](qmsrvDoc& d) { return d.GetModifiedCount(); });
}

int qmsrvCvAPI::GetDoc2NumModifiedFeats() {
  return ApiCount(false, [](qmsrvDoc& d) { return d.GetModifiedCount(); });
}

void qmsrvCvAPI::RefreshDiffset(qmsrvDiffSet* diffSet) {
  if (!diffSet) return;
  // The cast gives null for a missing window and for one of another class. The handle check then
  // leaves out a dialog object whose window does not exist at the moment.
  if (auto* window = dynamic_cast<qmSorvikResultDlg*>(diffSet->GetResultWindow()))
    if (window->GetSafeHwnd()) window->RefreshDetails();
}

void qmsrvCvAPI::ResetBlockingStateForAllDocs() {
  qmsrvApp* app = GetSRVApp();
  if (!app) return;
  if (qmcvAdminInterface* admin = app->GetQMAdmin()) admin->PartialModifyUnBlock(kApiBlockType, app->GetCorvaneApp());
}

void qmsrvCvAPI::SetPrgBarVisibility(bool visible) { qmMultiProgressIndicator::EnableWindow(visible); }

bool qmsrvCvAPI::GetPrgBarVisibility() { return qmMultiProgressIndicator::IsWindowEnabled(); }

CSettingsKey* qmsrvCvAPI::GetsrvSettingsKey() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetSettingsKey() : nullptr;
}

CSettingsKey* qmsrvCvAPI::GetsrvCommonSettingsKey() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetCommonSettingsKey() : nullptr;
}

void qmsrvCvAPI::RestoreValFromRegistry(CSettingsKey* key) {
  if (key) key->LoadFromRegistry();
}

void qmsrvCvAPI::SaveValuesToRegistry(CSettingsKey* key) {
  if (key) key->SaveToRegistry();
}

void qmsrvCvAPI::GetValue(const CString& name, int& value, CSettingsKey* key) {
  if (key) key->GetValue(name, value);
}

// An unsigned value is read through the int form; the keys keep colours as values of their own
// kind, which the colour form reads.
void qmsrvCvAPI::GetValue(const CString& name, unsigned long& value, CSettingsKey* key) {
  if (!key) return;
  // Each read starts from the value so far, so a colour wins over an int of the same name. With 7
  // passed in, a stored int 5 gives 5, a stored colour 255 as well gives 255, and neither leaves
  // 7.
  int number = int(static_cast<unsigned int>(value));
  key->GetValue(name, number);
  COLORREF colour = COLORREF(static_cast<unsigned int>(number));
  key->GetValue(name, colour);
  value = static_cast<unsigned long>(colour);
}

void qmsrvCvAPI::GetValue(const CString& name, double& value, CSettingsKey* key) {
  if (key) key->GetValue(name, value);
}

void qmsrvCvAPI::GetValue(const CString& name, CString& value, CSettingsKey* key) {
  if (key) key->GetValue(name, value);
}

void qmsrvCvAPI::GetValue(const CString& name, CPoint& value, CSettingsKey* key) {
  if (key) key->GetValue(name, value);
}

void qmsrvCvAPI::GetValue(const CString& name, CRect& value, CSettingsKey* key) {
  if (key) key->GetValue(name, value);
}

void qmsrvCvAPI::SetValue(const CString& name, int value, CSettingsKey* key) {
  if (key) key->SetValue(name, value);
}

void qmsrvCvAPI::SetValue(const CString& name, unsigned long value, CSettingsKey* key) {
  if (!key) return;
  // Written in both forms, so that the unsigned GetValue, where the colour wins, does not return
  // an older colour. The int form keeps the same 32 bits: 4294967295 is stored there as -1.
  key->SetValue(name, int(static_cast<unsigned int>(value)));
  key->SetValue(name, COLORREF(static_cast<unsigned int>(value)));
}

void qmsrvCvAPI::SetValue(const CString& name, double value, CSettingsKey* key) {
  if (key) key->SetValue(name, value);
}

void qmsrvCvAPI::SetValue(const CString& name, const CString& value, CSettingsKey* key) {
  if (key) key->SetValue(name, value);
}

void qmsrvCvAPI::SetValue(const CString& name, const CPoint& value, CSettingsKey* key) {
  if (key) key->SetValue(name, value);
}

void qmsrvCvAPI::SetValue(const CString& name, const CRect& value, CSettingsKey* key) {
  if (key) key->SetValue(name, value);
}
