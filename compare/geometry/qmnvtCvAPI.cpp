/*
 * Offers the comparison tool to other modules as plain functions: running comparisons, reading
 * their outcome, saving volume results and reaching settings by name. CreateDiffSet has to come
 * first, because the runs look up the document wrappers it makes and give up without them. The
 * runs work on the set they are given, while the queries and the save use the application's
 * current set. A run reports twice: the status tells what the comparison found, the error code
 * whether the run also got through to its end.
 */
#include "compare/geometry/qmnvtCvAPI.h"

#include <filesystem>

#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CFaceComparison.h"
#include "compare/geometry/CSaveVolDiffResults.h"
#include "compare/geometry/CVolumeComparison.h"
#include "compare/geometry/CVolumeResultSave.h"
#include "compare/geometry/NuvantaIds.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsValue.h"
#include "platform/com/ComBase.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

using halvory::com::ComPtr;

namespace {

constexpr int kApiStrNoVolumeDocument = 2841;
constexpr long kApiToolId = 2;

// A copy for GetPrgBarVisibility to answer from; the progress indicator is told separately.
bool g_apiProgressVisible = true;

CDiffSet* ApiCurrent() { return m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr; }

CAddInDoc* ApiWrapperOf(IModelDoc* doc) { return m_pTheApp && doc ? m_pTheApp->FindDoc(doc) : nullptr; }

int ApiCount(CAddInDoc* doc, bool fresh) {
  if (!doc) return 0;
  return fresh ? doc->GetNewFaces().GetSize() : doc->GetChangedFaces().GetSize();
}

// The value of that name as the kind T of the settings tree, or null.
template <class T>
T* ApiValue(const CString& name, CSettingsKey* key) {
  // A value stored as another kind counts as missing, since the cast gives null. The readers then
  // leave the caller's variable untouched, so callers should put their default in it beforehand.
  return key ? dynamic_cast<T*>(key->FindValue(name)) : nullptr;
}

// Integers and colours share their 32 bits.
template <class Out>
void ApiGetWord(const CString& name, Out& out, CSettingsKey* key) {
  if (auto* v = ApiValue<CIntValue>(name, key)) {
    int value = 0;
    v->GetValue(value);
    out = Out(value);
  } else if (auto* c = ApiValue<CColorValue>(name, key)) {
    COLORREF value = 0;
    c->GetValue(value);
    out = Out(value);
  }
}

// Creates nothing: a name that holds neither an integer nor a colour is passed over silently.
template <class In>
void ApiSetWord(const CString& name, In value, CSettingsKey* key) {
  if (auto* v = ApiValue<CIntValue>(name, key)) v->SetValue(int(value));
  else if (auto* c = ApiValue<CColorValue>(name, key)) c->SetValue(COLORREF(value));
}

// Stores the number as given and saves the key to the registry at once, unlike the SetValue
// functions, which change only the value in memory. A value that was found proves that the key is
// not null.
void ApiSetTolerance(const char* name, double value) {
  CSettingsKey* key = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  auto* v = ApiValue<CDoubleValue>(name, key);
  if (!v) return;
  v->SetValue(value);
  key->SaveToRegistry();
}

// -1.0 stands for no application or no such value; the tolerance page's ranges are positive, so it
// cannot be mistaken for one of their values.
double ApiGetTolerance(const char* name) {
  CSettingsKey* key = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  double value = -1.0;
  if (auto* v = ApiValue<CDoubleValue>(name, key)) v->GetValue(value);
  return value;
}

// A run's answers until it succeeds (status 1, err -1) and the wrappers of both documents;
// false when there is no set or either document is not wrapped (only CreateDiffSet wraps).
bool ApiBeginRun(IModelDoc* doc1, IModelDoc* doc2, CDiffSet* set, DiffStatus& status, qmError_e& err,
                 CAddInDoc*& wrapper1, CAddInDoc*& wrapper2) {
  status = DiffStatusNotRun;
  err = qmErrRunIncomplete;
  if (!set || !m_pTheApp) return false;
  wrapper1 = ApiWrapperOf(doc1);
  wrapper2 = ApiWrapperOf(doc2);
  return wrapper1 && wrapper2;
}

// The application has a current diff set for this one when it has none.
void ApiMakeCurrent(CDiffSet* set) {
  // CreateDiffSet has normally added the set already; the test keeps it from being added a second
  // time.
  if (m_pTheApp && !m_pTheApp->GetCurrentDiffSet()) m_pTheApp->AddDiffSet(set);
}

}  // namespace

namespace qmnvtCvAPI {

// ---- Lifecycle and state ---------------------------------------------------------------------

bool IsLoaded() { return m_pTheApp != nullptr; }

// True as soon as a diff set exists, even if no comparison has run on it yet.
bool IsNuvantaRunning() { return m_pTheApp && !m_pTheApp->GetDiffSets().empty(); }

bool IsResultUICreated() {
  CDiffSet* set = ApiCurrent();
  return set && set->GetResultDialog();
}

// Reports no error in any case, also when there is nothing to delete.
void Clean(qmError_e& err) {
  err = qmErrNone;
  CDiffSet* set = ApiCurrent();
  if (!set) return;
  // The result dialog's closing deletes its diff set.
  if (CWnd* dialog = set->GetResultDialog()) {
    // Must be followed by the return: the set is gone once the dialog has closed, and deleting it
    // below would free it twice.
    dialog->SendMessage(WM_CLOSE, 0, 0);
    return;
  }
  m_pTheApp->DeleteDiffSet(set);
}

void ResetBlockingStateForAllDocs() {
  if (m_pTheApp && m_pTheApp->GetQMAdmin()) m_pTheApp->GetQMAdmin()->PartialModifyUnBlock(kApiToolId, m_pTheApp->GetCVptr());
}

void SetPrgBarVisibility(bool visible) {
  g_apiProgressVisible = visible;
  qmMultiProgressIndicator::EnableWindow(visible);
}

bool GetPrgBarVisibility() { return g_apiProgressVisible; }

bool SetDiffSetDoViewSynch(bool on) {
  CDiffSet* set = ApiCurrent();
  if (!set) return false;
  set->m_bDoViewSynch = on;
  return true;
}

bool GetDiffSetDoViewSynch() {
  CDiffSet* set = ApiCurrent();
  return set && set->m_bDoViewSynch;
}

// The choice is kept in the current set alone, so a call made before CreateDiffSet has no effect.
void SetSaveFaceColors(bool on) {
  if (CDiffSet* set = ApiCurrent()) set->m_bSaveFaceColors = on;
}

// ---- Running a comparison ------------------------------------------------------------------------

void CreateDiffSet(CDiffSet*& set, IModelDoc* doc1, IModelDoc* doc2) {
  // The caller's pointer is written only on success. Pass it in as null to be able to tell that no
  // set was made.
  if (!m_pTheApp) return;
  CAddInDoc* wrapper1 = ApiWrapperOf(doc1);
  if (!wrapper1 && doc1) {
    doc1->AddRef();  // the wrapper takes a reference of its own
    wrapper1 = m_pTheApp->CreateDoc(doc1);
  }
  CAddInDoc* wrapper2 = ApiWrapperOf(doc2);
  if (!wrapper2 && doc2) {
    doc2->AddRef();
    wrapper2 = m_pTheApp->CreateDoc(doc2);
  }
  if (!wrapper1 || !wrapper2) return;
  set = new CDiffSet(false, nullptr);
  set->SetDocs(wrapper1, wrapper2);
  // Toggles are saved before they are cleared, so that the saved state is the one the documents
  // came with.
  for (CAddInDoc* doc : {wrapper1, wrapper2}) {
    doc->SaveToggles();
    doc->ClearToggles32And33();
    doc->ClearToggle31();
  }
  // Added last, so that the application does not get a set that still lacks its documents.
  m_pTheApp->AddDiffSet(set);
}

void PerformFaceDiff(IModelDoc* doc1, IModelDoc* doc2, CDiffSet*& set, DiffStatus& status, qmError_e& err) {
  // Reads the common settings afresh for each face run; the volume run does not do this.
  if (m_pTheApp && m_pTheApp->GetCommonSettings()) m_pTheApp->GetCommonSettings()->LoadFromRegistry();
  CAddInDoc *wrapper1 = nullptr, *wrapper2 = nullptr;
  if (!ApiBeginRun(doc1, doc2, set, status, err, wrapper1, wrapper2)) return;
  // Only a displayed value of 0 clears the error. A run can therefore end with DiffStatusDone and
  // still report qmErrRunIncomplete, for instance when displayed comes back as -1.
  int faceStatus = DiffStatusNotRun, displayed = -1;
  RunFaceComparisonOnly(wrapper1, wrapper2, set, faceStatus, displayed);
  status = DiffStatus(faceStatus);
  if (displayed == 0) err = qmErrNone;
  if (status == DiffStatusDone) m_pTheApp->MinOtherThanDiffWindows(false);
}

void PerformVolDiff(IModelDoc* doc1, IModelDoc* doc2, CDiffSet*& set, DiffStatus& status, qmError_e& err) {
  CAddInDoc *wrapper1 = nullptr, *wrapper2 = nullptr;
  if (!ApiBeginRun(doc1, doc2, set, status, err, wrapper1, wrapper2)) return;
  // Assemblies are compared through parts saved from them, which must exist before the bodies are
  // checked. Both early exits below close those part documents again.
  for (CAddInDoc* doc : {wrapper1, wrapper2})
    if (doc->IsAssembly()) doc->SaveAssemblyAsPart();
  if (!CheckDocumentBodies(wrapper1, wrapper2)) {
    m_pTheApp->ClosePartDocsCorrespondingToAssemblies();
    return;
  }
  set->m_VolDiffStatus = DiffStatus(RunVolumeComparison(*set, wrapper1, wrapper2, mil_transform::identity()));
  status = set->m_VolDiffStatus;
  if (status != DiffStatusDone) {
    m_pTheApp->ClosePartDocsCorrespondingToAssemblies();
    return;
  }
  // Refines a finished run, with the test for equal volumes first. Two identical parts end as
  // DiffStatusNoDifference, and the face result is then not asked for at all.
  if (ClassifyVolumeResult(*set) == 2) status = DiffStatusNoDifference;
  else if (ClassifyFaceResult(*set) == qmnvtFacesNothingInCommon) status = DiffStatusNothingInCommon;
  else status = DiffStatusDone;
  set->m_VolDiffStatus = status;
  m_pTheApp->MinOtherThanDiffWindows(false);
  // When the display cannot be set up, the status already holds the result, but the error stays
  // qmErrRunIncomplete and the set is not made current here.
  if (!set->SetupDocumentsForDisplay(set->m_Alignment)) return;
  err = qmErrNone;
  ApiMakeCurrent(set);
}

// ---- Results and statuses --------------------------------------------------------------------

DiffStatus GetFaceDiffStatus() {
  CDiffSet* set = ApiCurrent();
  return set ? set->m_FaceDiffStatus : DiffStatusNotRun;
}

bool IsFaceDiffSuccessful() { return GetFaceDiffStatus() == DiffStatusDone; }

DiffStatus GetVolumeDiffStatus() {
  CDiffSet* set = ApiCurrent();
  return set ? set->m_VolDiffStatus : DiffStatusNotRun;
}

// Answers true for DiffStatusDone alone. A run that found no difference or nothing in common
// answers false, although it finished; GetVolumeDiffStatus tells these cases apart.
bool IsVolumeDiffSuccessful() { return GetVolumeDiffStatus() == DiffStatusDone; }

int GetDoc1NumNewFaces() { return ApiCurrent() ? ApiCount(ApiCurrent()->GetDoc1(), true) : 0; }
int GetDoc2NumNewFaces() { return ApiCurrent() ? ApiCount(ApiCurrent()->GetDoc2(), true) : 0; }
int GetDoc1NumChangedFaces() { return ApiCurrent() ? ApiCount(ApiCurrent()->GetDoc1(), false) : 0; }
int GetDoc2NumChangedFaces() { return ApiCurrent() ? ApiCount(ApiCurrent()->GetDoc2(), false) : 0; }

int GetNumAmBBodies() {
  CDiffSet* set = ApiCurrent();
  return set ? int(set->GetAmBBodies().size()) : 0;
}

// Unlike the A minus B bodies, which the set itself keeps, these are held by document 2, hence the
// extra test.
int GetNumBmABodies() {
  CDiffSet* set = ApiCurrent();
  return set && set->GetDoc2() ? int(set->GetDoc2()->GetSubtractBodies().size()) : 0;
}

int GetNumCommonBodies() {
  CDiffSet* set = ApiCurrent();
  return set ? int(set->GetCommonBodies().size()) : 0;
}

// The caller gets a reference of its own and must release it.
IModelDoc* GetVolDoc() {
  CDiffSet* set = ApiCurrent();
  IModelDoc* doc = set && set->GetResultDoc() ? set->GetResultDoc()->GetModelDoc() : nullptr;
  if (doc) doc->AddRef();
  return doc;
}

// ---- Volume results --------------------------------------------------------------------------

qmError_e SilentSaveVolDiff(bool save, CString path) {
  CDiffSet* set = ApiCurrent();
  if (!set || set->m_VolDiffStatus == DiffStatusNotRun) return qmErrNoVolumeComparison;
  if (set->m_VolDiffStatus == DiffStatusOther) return qmErrNothingToCompare;
  // Declining to save writes nothing; it only marks the result document for closing.
  if (!save) {
    set->m_bCloseVolDoc = true;
    return qmErrNone;
  }
  set->m_bCloseVolDoc = false;
  // At least one step, so that the progress level is not opened with zero when there are no result
  // bodies.
  qmMultiProgressIndicator level(set->CountResultBodies() > 0 ? set->CountResultBodies() : 1);
  // A stop by the user's choice is no error, yet the document is marked for closing just as after
  // a failure. Results saved earlier keep it open and are reported as such.
  switch (set->SaveResultsToVolDoc()) {
    case qmnvtSaveStopped: set->m_bCloseVolDoc = true; return qmErrNone;
    case qmnvtSaveFailed: set->m_bCloseVolDoc = true; return qmErrNoVolumeDocument;
    case qmnvtSaveAlreadySaved: set->m_bCloseVolDoc = false; return qmErrVolumeSavedBefore;
    default: break;
  }
  // Tested only after the body features were saved: qmErrFileName here means that the results are
  // in the result document but no file was written. ProposeSavingVolDiff relies on this order.
  if (path.IsEmpty()) return qmErrFileName;
  ComPtr<IModelDoc2> doc = set->GetResultDoc() ? ComPtr<IModelDoc2>::Attach(set->GetResultDoc()->GetModelDoc2())
                                               : ComPtr<IModelDoc2>();
  if (!doc) return qmErrVolumeSaveFailed;
  std::error_code error;
  // The overload with an error code does not throw. A test that fails counts as no file, and the
  // save below then decides.
  if (std::filesystem::exists(path.str(), error)) return qmErrFileExists;
  long errors = 0, warnings = 0;
  VARIANT_BOOL done = VARIANT_FALSE;
  // The call can succeed and the save still fail, so the error number and the done flag are tested
  // too. Warnings are not treated as failure.
  if (FAILED(doc->SaveAs4(BstrArg(path), 0, &errors, &warnings, &done)) || errors != 0 || !done)
    return qmErrVolumeSaveFailed;
  return qmErrNone;
}

qmError_e ProposeSavingVolDiff(qmDialogOptions_e& reply) {
  reply = qmDlgNone;
  CDiffSet* set = ApiCurrent();
  if (!set) return qmErrNoComparison;
  // Asks only after a run that found differences. Otherwise the reply stays qmDlgNone and the
  // result is no error, so callers need the reply to know whether a question was put.
  if (!set->GetResultDoc() || set->m_VolDiffStatus != DiffStatusDone) return qmErrNone;
  INT_PTR answer = 0;
  {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    CSaveVolDiffResults dialog;
    answer = dialog.DoModal();
  }
  switch (answer) {
    // Saves with an empty path, so success comes back as qmErrFileName and is turned into
    // qmErrNone below.
    case IDOK: {
      reply = qmDlgSave;
      const qmError_e result = SilentSaveVolDiff(true, CString());
      if (result == qmErrNoVolumeDocument) {
        CResHandleScope scope(m_pTheApp->GetResourceHandle());
        AfxMessageBox(LoadResString(kApiStrNoVolumeDocument), MB_OK | MB_ICONWARNING);
      }
      // The results are in the result document; no file was asked for.
      return result == qmErrFileName ? qmErrNone : result;
    }
    case IDNO:
      reply = qmDlgDoNotSave;
      set->m_bCloseVolDoc = true;
      return qmErrNone;
    // Leaves the result document's closing mark as it was, unlike the other two answers.
    case IDCANCEL: reply = qmDlgCancel; return qmErrNone;
    default: return qmErrNone;
  }
}

// The extension is appended, not exchanged, and compared without regard to case:
// "C:\work\diff.prt" becomes "C:\work\diff.prt.crvprt", while "diff.CRVPRT" stays. A bare "diff"
// becomes "diff.crvprt" but still answers qmErrFileName, because it names neither drive nor
// folder; the caller's path is changed even then.
qmError_e CorrectVolDiffFileName(CString& path) {
  if (path.IsEmpty()) return qmErrFileName;
  const CPathSplitter split(path);
  CString extension;
  if (m_pTheApp) {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    extension = LoadResString(kNvtStrPartExtension);
  } else {
    extension = ".crvprt";
  }
  if (split.GetExtension().CompareNoCase(extension) != 0) path += ".crvprt";
  return split.GetDrive().IsEmpty() && split.GetDirectory().IsEmpty() ? qmErrFileName : qmErrNone;
}

// Switches the three groups of bodies together, whatever was shown before; false means that there
// is no result document to show them in.
bool HighlightVolumeDiffBodies(bool on) {
  CDiffSet* set = ApiCurrent();
  if (!set || !set->GetResultDoc()) return false;
  set->ShowPart2SubtractBodies(on);
  set->ShowPart1SubtractBodies(on);
  set->ShowIntersectBodies(on);
  return true;
}

void ApplyColorChanges(CDiffSet* set) {
  if (set) set->ApplyColorChanges();
}

// ---- Settings ----------------------------------------------------------------------------------

CSettingsKey* GetqmnvtCvCommonSettings() { return m_pTheApp ? m_pTheApp->GetCommonSettings() : nullptr; }

CSettingsKey* GetCBodyDiffSettings() { return m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr; }

void RestoreValFromRegistry(CSettingsKey* key) {
  if (key) key->LoadFromRegistry();
}

void SaveValuesToRegistry(CSettingsKey* key) {
  if (key) key->SaveToRegistry();
}

void GetValue(CString name, int& out, CSettingsKey* key) { ApiGetWord(name, out, key); }
void GetValue(CString name, unsigned long& out, CSettingsKey* key) { ApiGetWord(name, out, key); }

void GetValue(CString name, CString& out, CSettingsKey* key) {
  if (auto* v = ApiValue<CStringValue>(name, key)) v->GetValue(out);
}

void GetValue(CString name, double& out, CSettingsKey* key) {
  if (auto* v = ApiValue<CDoubleValue>(name, key)) v->GetValue(out);
}

void GetValue(CString name, CPoint& out, CSettingsKey* key) {
  if (auto* v = ApiValue<CPointValue>(name, key)) v->GetValue(out);
}

void GetValue(CString name, CRect& out, CSettingsKey* key) {
  if (auto* v = ApiValue<CRectValue>(name, key)) v->GetValue(out);
}

// Changes stay in memory until SaveValuesToRegistry is called with the same key.
void SetValue(CString name, int value, CSettingsKey* key) { ApiSetWord(name, value, key); }
void SetValue(CString name, unsigned long value, CSettingsKey* key) { ApiSetWord(name, value, key); }

void SetValue(CString name, CString value, CSettingsKey* key) {
  if (auto* v = ApiValue<CStringValue>(name, key)) v->SetValue(value);
}

void SetValue(CString name, double value, CSettingsKey* key) {
  if (auto* v = ApiValue<CDoubleValue>(name, key)) v->SetValue(value);
}

void SetValue(CString name, CPoint value, CSettingsKey* key) {
  if (auto* v = ApiValue<CPointValue>(name, key)) v->SetValue(value);
}

void SetValue(CString name, CRect value, CSettingsKey* key) {
  if (auto* v = ApiValue<CRectValue>(name, key)) v->SetValue(value);
}

}  // namespace qmnvtCvAPI

extern "C" {

// The position is a length in model units, the angle is in radians: the page's defaults would be
// 0.0001 and 1e-9.
void APISetPositionTol(double value) { ApiSetTolerance(kNvtPosTolerance, value); }
void APISetAngularTol(double value) { ApiSetTolerance(kNvtAngleTolerance, value); }
double APIGetPositionTol() { return ApiGetTolerance(kNvtPosTolerance); }
double APIGetAngularTol() { return ApiGetTolerance(kNvtAngleTolerance); }

}
