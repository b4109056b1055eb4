/*
 * Lets macros run the thickness analysis without its page and read the results. Init opens a
 * session on the host's active document, a run writes the shared analysis parameters and drives
 * the tool through RunAnalysisSilently, and the getters read the summary kept on the active tool
 * document; Close ends the session. Late-bound calls arrive through the dispatch map and
 * early-bound ones through XDispatch, and both end in the same methods. Problems come back as kWlt
 * codes, while an HRESULT speaks only of the call's own arguments.
 */
#include "thickness/tool/qmwltcvInterface.h"

#include <algorithm>
#include <cmath>

#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPropertyManagerPage2.h"
#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/qmwltReportGenerator.h"
#include "ui/qmMultiProgressDlg.h"

using halvory::com::DispatchCall;
using halvory::com::DispatchParams;
using halvory::platform::DispatchMap;

namespace {

// Set by GetInstance and cleared in OnFinalRelease, so a request after the last release makes a
// new object instead of using a deleted one.
qmwltcvInterface* g_pWltInterface = nullptr;
// True only after an Init that ended with kWltOk. It belongs to the session and not to the object,
// so it is shared by whoever holds the interface.
bool g_bWltInitialised = false;

constexpr double kWltCodeEpsilon = 1e-9;

bool OutsideTargetRange(double value) { return value < 1e-4 - kWltCodeEpsilon || value > 1e6 + kWltCodeEpsilon; }

// Any level other than 1 or 2 gives 80, so the runs check for 1..3 before they call this.
double ResolutionOfLevel(long level) { return level == 1 ? 40.0 : level == 2 ? 60.0 : 80.0; }

// Switches the shared progress window off for a macro run and on again on every way out.
class MacroProgressScope {
 public:
  MacroProgressScope() { qmMultiProgressIndicator::EnableWindow(false); }
  ~MacroProgressScope() { qmMultiProgressIndicator::EnableWindow(true); }
  // A copy's destructor would switch the window on again while the run still goes on.
  MacroProgressScope(const MacroProgressScope&) = delete;
  MacroProgressScope& operator=(const MacroProgressScope&) = delete;
};

// Null for a null pointer as well as for a document of another class, so callers need one test for
// both.
qmwltCvDoc* ToolDocOf(CCvModelDoc* doc) { return dynamic_cast<qmwltCvDoc*>(doc); }

// The host's active document (a reference for the caller) or null.
IModelDoc* HostActiveDoc(qmwltCvApp* app) {
  // Stays null without an application or a host. A caller has to release the result or pass it to
  // SetCurrentDoc, which takes the reference over.
  IModelDoc* active = nullptr;
  if (ICorvane* host = app ? app->GetCorvaneApp() : nullptr) host->GetActiveDoc(&active);
  return active;
}

bool IsBlocked(IModelDoc* doc) {
  VARIANT_BOOL locked = VARIANT_FALSE;
  doc->IsLocked(&locked);
  return locked != VARIANT_FALSE;
}

// The first of the display states 2, 5, 4, 3 that the view has; 0 for none.
long ViewDisplayMode(IModelView* view) {
  // The order matters when a view reports several states: the first one found is the one restored
  // after the run.
  for (long state : {2L, 5L, 4L, 3L}) {
    VARIANT_BOOL set = VARIANT_FALSE;
    view->GetDisplayState(state, &set);
    if (set != VARIANT_FALSE) return state;
  }
  return 0;
}

int SolidBodyCount(qmwltCvDoc* doc) { return doc->GetSolidBodyCount(); }

// A finished run answers 0 unless a report step failed: a report that could not be written,
// an archive already attached or a viewer file without permission to overwrite reach the
// macro instead of being covered by the run's success.
long FinalCode(int status, long code) {
  // Status 1 is a finished run. Its code may still be -1, when no report was asked for, and that
  // becomes kWltOk; only a positive code gets through. With any other status the code is passed on
  // as it is.
  if (status != 1) return code;
  return code > 0 ? code : kWltOk;
}

}  // namespace

// ---- the run -------------------------------------------------------------------------------

void RunAnalysisSilently(qmwltCvDoc* doc, long mode, const CString& path, int attachArchive, int exportViewerFile,
                         int overwrite, long* code, int* status) {
  // -1 means that no report was tried. WriteReportTo replaces it with its location, and the
  // archive and viewer steps go on only from 0, so each needs the one before it to have succeeded.
  long result = -1;
  qmwltCvApp* app = GetWltApp();
  IModelView* view = nullptr;
  long savedMode = 0;
  if (CCvGraphicsView* active = doc->GetActiveView()) view = active->GetModelView();
  if (view) {
    // Read before the mode is changed, since afterwards the user's own mode could no longer be
    // found out.
    savedMode = ViewDisplayMode(view);
    VARIANT_BOOL ok = VARIANT_FALSE;
    view->SetDisplayMode(2, &ok);
  }
  doc->StartTool();
  // Asked for after StartTool, because FindRunDocument lets only a document without a page holder
  // through to here.
  qmwltPageHolder* holder = doc->GetPageHolder();
  if (holder && holder->GetPage()) holder->GetPage()->RunCommand();
  // A saved mode of 0 means no known state was found, so there is nothing to go back to.
  if (view && savedMode) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    view->SetDisplayMode(savedMode, &ok);
  }
  // Read at once, because in mode 2 the document is gone by the end of this function.
  const int runStatus = doc->GetStatus();
  if (status) *status = runStatus;
  // An empty path asks for no report.
  CString written;
  // Bit 2 asks for the report, so modes 2 and 3 write one and mode 1 does not. In mode 1 the
  // result stays -1, and the archive and viewer flags have no effect.
  if ((mode & 2) && !path.IsEmpty() && runStatus != 480 && runStatus != 566 && runStatus != 0) {
    int location = -1;
    WriteReportTo(doc, path, overwrite, &location, &written);
    result = location;
  }
  // The archive packs the report's folder as it was written, and the viewer file goes into it.
  if (attachArchive == 1 && result == 0) {
    const CString archive = CCvModelDoc::FolderArchiveName(written);
    // An archive already attached is replaced only with overwrite set. Otherwise the result turns
    // into a code, which also stops the viewer step below.
    if (!doc->HasAttachment(archive))
      doc->AttachFolderArchive(written);
    else if (overwrite == 1)
      doc->AttachFolderArchive(written);
    else
      result = kWltArchiveExists;
  }
  if (exportViewerFile == 1 && result == 0) {
    if (overwrite == 1)
      doc->ExportViewerFile(written.IsEmpty() ? path : written);
    else
      result = kWltViewerNeedsOverwrite;
  }
  // A copy on the stack, because closing the page in mode 2 takes the document and its own summary
  // away.
  qmwltAnalysisSummary summary;
  doc->FillSummary(summary);
  // Mode 2 closes the tool after the run. In modes 1 and 3 the page stays open, and as long as it
  // does another run answers kWltToolRunning and Close answers kWltPageOpen.
  if (mode == 2) {
    IBody2* body = doc->GetCurrentBody();
    // The body and the host document are needed after the tool document has gone, so both are held
    // by references of our own. After the page is closed, doc must not be used any more.
    if (body) body->AddRef();
    IModelDoc* host = doc->GetModelDoc();
    if (host) host->AddRef();
    doc->SetAutomation(false);
    // Closing the page ends the tool on the document, which goes with it.
    qmwltPageHolder* open = doc->GetPageHolder();
    // With a host page the host closes it. Without one nobody would report the closing, so the
    // holder is told directly.
    IPropertyManagerPage2* page = open && open->GetPage() ? open->GetPage()->GetHostPage() : nullptr;
    if (page)
      page->Close(-1);
    else if (open)
      open->OnPageClosed();
    if (host) {
      CCvModelDoc cleared(host);  // takes the reference
      // The reference now belongs to cleared; the pointer is emptied so that it is not released
      // twice.
      host = nullptr;
      cleared.ClearSelection();
    }
    // Closing took the tool document away, so the host's active document gets a new one. The
    // reference goes on to SetCurrentDoc.
    IModelDoc* active = HostActiveDoc(app);
    qmwltCvDoc* fresh = nullptr;
    if (active) {
      CResHandleScope scope;
      fresh = ToolDocOf(app->SetCurrentDoc(active));
    }
    if (fresh) {
      // The getters read the active tool document. Without these three calls the macro would lose
      // its automation state, its chosen body and the results of the run it has just made.
      fresh->SetAutomation(true);
      fresh->SetCurrentBody(body);
      fresh->StoreSummary(summary);
    }
    // Balances the AddRef made before the page was closed.
    if (body) body->Release();
  } else {
    doc->SetAutomation(false);
  }
  if (code) *code = result;
}

// ---- the object ----------------------------------------------------------------------------

qmwltcvInterface::qmwltcvInterface() { EnableAutomation(); }
qmwltcvInterface::~qmwltcvInterface() = default;

qmwltcvInterface* qmwltcvInterface::GetInstance() {
  if (!g_pWltInterface) g_pWltInterface = new qmwltcvInterface;
  return g_pWltInterface;
}
// Unlike GetInstance this makes nothing, so it answers null when no macro has asked for the
// object.
qmwltcvInterface* qmwltcvInterface::Peek() { return g_pWltInterface; }
bool qmwltcvInterface::IsInitialised() { return g_bWltInitialised; }
// Drops the flag only; the tool document is left alone, whereas Close also hands it back.
void qmwltcvInterface::EndSession() { g_bWltInitialised = false; }

// The base call comes last because it deletes the object. Close is harmless without a session: it
// answers kWltNotInitialised and does nothing.
void qmwltcvInterface::OnFinalRelease() {
  Close();
  if (g_pWltInterface == this) g_pWltInterface = nullptr;
  CCmdTarget::OnFinalRelease();
}

// The old session ends before the first check, so a failed Init leaves none behind, even when an
// earlier one had succeeded.
long qmwltcvInterface::Init() {
  g_bWltInitialised = false;
  qmwltCvApp* app = GetWltApp();
  qmcvAdminInterface* admin = app ? app->GetQMAdmin() : nullptr;
  if (admin && admin->GetToolRunning(-1)) return kWltToolRunning;
  long result = kWltFailed;
  if (!app) return result;
  IModelDoc* active = HostActiveDoc(app);
  if (!active) return kWltNoDocument;
  if (IsBlocked(active)) {
    // Up to SetCurrentDoc the reference is ours, so every early return has to give it back.
    active->Release();
    return kWltDocBlocked;
  }
  if (app->GetActiveDocType() != 1) {
    active->Release();
    return kWltNoDocument;
  }
  qmwltCvDoc* doc = ToolDocOf(app->SetCurrentDoc(active));  // takes the reference
  if (!doc) return result;
  doc->SetAutomation(true);
  if (doc->CanRun()) {
    result = kWltOk;
  } else {
    result = kWltNoSolidBody;
    // A document that cannot be analysed is detached again, so a failed Init leaves no tool
    // document on the host's document.
    app->OnDocDestroyNotify(doc);
  }
  g_bWltInitialised = result == kWltOk;
  return result;
}

// Uses the active tool document or, when there is none, attaches the host's active one. This is
// needed when the tool document went away between two runs. The code is set only when the answer
// is null.
qmwltCvDoc* qmwltcvInterface::FindRunDocument(long& code) {
  qmwltCvApp* app = GetWltApp();
  if (!app) {
    code = kWltNoDocument;
    return nullptr;
  }
  qmwltCvDoc* doc = ToolDocOf(app->GetActiveDoc());
  if (!doc) {
    IModelDoc* active = HostActiveDoc(app);
    if (!active) {
      code = kWltNoDocument;
      return nullptr;
    }
    if (IsBlocked(active)) {
      active->Release();
      code = kWltDocBlocked;
      return nullptr;
    }
    {
      CResHandleScope scope;
      doc = ToolDocOf(app->SetCurrentDoc(active));
    }
    if (!doc) {
      code = kWltNoDocument;
      return nullptr;
    }
  }
  doc->SetAutomation(true);
  // An open page means that the tool is in use, by the user or by an earlier run in mode 1 or 3. A
  // second run must not start on top of it.
  if (doc->GetPageHolder()) {
    code = kWltToolRunning;
    return nullptr;
  }
  return doc;
}

// All arguments are checked before the document or the parameters are touched, so a refused call
// changes nothing. With several bad arguments the first check decides the code: here the target
// comes before the level and the mode.
long qmwltcvInterface::RunThinAnalysis2(double target, long level, long mode, const CString& path, int attachArchive,
                                        int exportViewerFile, int overwrite) {
  if (!g_bWltInitialised) return kWltNotInitialised;
  if (OutsideTargetRange(target)) return kWltBadTarget;
  // 0 stands for the default, mode 2, and so must be replaced before the range check. Mode 2
  // writes a report and closes the tool.
  if (mode == 0) mode = 2;
  if (level < 1 || level > 3) return kWltBadLevel;
  if (mode < 0 || mode > 3) return kWltBadMode;
  MacroProgressScope progress;
  long code = 0;
  qmwltCvDoc* doc = FindRunDocument(code);
  if (!doc) return code;
  // With several solid bodies the macro has to choose one through SetWelthamBody first; with a
  // single one no choice is needed.
  if (SolidBodyCount(doc) > 1 && !doc->GetCurrentBody()) return kWltNoCurrentBody;
  // These are the application's own parameters and not a copy, and nothing here puts the old
  // values back. The thick settings keep what they had.
  qmwltAnalysisParams* live = GetWltApp()->GetAnalysisParams();
  live->TargetThickness = target;
  live->AnalysisType = 0;
  live->Resolution = ResolutionOfLevel(level);
  int status = 0;
  code = -1;
  RunAnalysisSilently(doc, mode, path, attachArchive, exportViewerFile, overwrite, &code, &status);
  // The statuses with a meaning of their own get their own codes. The rest goes to FinalCode,
  // which turns a finished run with code -1 or 0 into kWltOk.
  switch (status) {
    case 566: return kWltNoTessellation;
    case 557: return kWltThin557;
    case 561: return kWltThin561;
    default: return FinalCode(status, code);
  }
}

// Follows the thin run step by step, but checks the level and the mode before the target, so the
// same two mistakes can give another code here.
long qmwltcvInterface::RunThickAnalysis2(double target, double limit, int corners, long level, long mode,
                                         const CString& path, int attachArchive, int exportViewerFile, int overwrite) {
  if (!g_bWltInitialised) return kWltNotInitialised;
  if (mode == 0) mode = 2;
  if (level < 1 || level > 3) return kWltBadLevel;
  if (mode < 0 || mode > 3) return kWltBadMode;
  if (OutsideTargetRange(target)) return kWltBadTarget;
  // The limit must lie above the target by at least the epsilon: target 5 with limit 5 is refused,
  // since 5 is less than 5.000000001.
  if (limit < target + kWltCodeEpsilon || limit > 1e6 + kWltCodeEpsilon) return kWltBadLimit;
  MacroProgressScope progress;
  long code = 0;
  qmwltCvDoc* doc = FindRunDocument(code);
  if (!doc) return code;
  if (SolidBodyCount(doc) > 1 && !doc->GetCurrentBody()) return kWltNoCurrentBody;
  qmwltAnalysisParams* live = GetWltApp()->GetAnalysisParams();
  live->TargetThickness = target;
  live->AnalysisType = 1;
  live->CornersZeroThickness = corners ? 1 : 0;
  live->ThickRegionLimit = limit;
  live->Resolution = ResolutionOfLevel(level);
  int status = 0;
  code = -1;
  RunAnalysisSilently(doc, mode, path, attachArchive, exportViewerFile, overwrite, &code, &status);
  // Statuses 555 and 556 belong to the thick analysis, as 557 and 561 do to the thin one. Status 0
  // also has a code of its own here.
  switch (status) {
    case 566: return kWltNoTessellation;
    case 555: return kWltThick555;
    case 556: return kWltThick556;
    case 0: return kWltThickFailed;
    default: return FinalCode(status, code);
  }
}

namespace {


// The part's solid body of that name (a reference for the caller), or null.
IBody2* SolidBodyNamed(qmwltCvDoc* doc, const CString& name) {
  QMFpArray<IBody2*> bodies;
  doc->GetBodies(bodies);
  IBody2* found = nullptr;
  // GetBodies hands out a reference with each body, so the loop goes on to the end after a match
  // to release the others. With equal names the first body wins.
  for (int i = 0; i < bodies.GetSize(); ++i) {
    if (!found && qmwltCvDoc::GetBodyName(bodies[i]) == name) {
      found = bodies[i];
      found->AddRef();
    }
    bodies[i]->Release();
  }
  return found;
}

}  // namespace

// A body object goes before a name. When the object is no IBody2, the given name is used. The body
// becomes current only if the host can select it by name; if not, the earlier choice stays.
long qmwltcvInterface::SetWelthamBody(IDispatch* object, const CString& givenName) {
  if (!g_bWltInitialised) return kWltNotInitialised;
  long code = kWltOk;
  qmwltCvDoc* doc = FindRunDocument(code);
  if (!doc) return code;
  IBody2* body = nullptr;
  // Like SolidBodyNamed this gives a reference of our own, so the single Release at the end fits
  // both ways of finding the body.
  if (object) object->QueryInterface(IID_OF(IBody2), reinterpret_cast<void**>(&body));
  const CString name = body ? qmwltCvDoc::GetBodyName(body) : givenName;
  if (!body && !name.IsEmpty()) body = SolidBodyNamed(doc, name);
  bool selected = false;
  if (IModelDoc2* model = doc->GetModelDoc2()) {
    // Starts from an empty selection, so that afterwards this body is the only thing selected.
    doc->ClearSelection();
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (body && !name.IsEmpty())
      model->SelectByID2(BstrArg(name), BstrArg(CString("SOLIDBODY")), 0.0, 0.0, 0.0, VARIANT_FALSE, 0, &ok);
    selected = ok != VARIANT_FALSE;
    model->Release();
  }
  if (selected)
    doc->SetCurrentBody(body);
  else
    code = kWltBodyNotSelected;
  if (body) body->Release();
  return code;
}

// Null together with kWltOk is a regular answer: the document has at most one solid body and none
// was chosen. With several bodies the code is kWltNoCurrentBody. A body returned carries a
// reference for the caller.
IDispatch* qmwltcvInterface::GetWelthamBody(long* code) {
  if (code) *code = kWltOk;
  if (!g_bWltInitialised) {
    if (code) *code = kWltNotInitialised;
    return nullptr;
  }
  qmwltCvApp* app = GetWltApp();
  qmwltCvDoc* doc = app ? ToolDocOf(app->GetActiveDoc()) : nullptr;
  if (!doc) {
    if (code) *code = kWltNoDocument;
    return nullptr;
  }
  IBody2* body = doc->GetCurrentBody();
  if (!body) {
    if (SolidBodyCount(doc) > 1 && code) *code = kWltNoCurrentBody;
    return nullptr;
  }
  body->AddRef();
  return reinterpret_cast<IDispatch*>(body);
}

long qmwltcvInterface::Close() {
  const bool initialised = g_bWltInitialised;
  // Cleared before the other checks, so the session is over even when the answer is kWltNoDocument
  // or kWltPageOpen, and a new Init is needed.
  g_bWltInitialised = false;
  if (!initialised) return kWltNotInitialised;
  qmwltCvApp* app = GetWltApp();
  qmwltCvDoc* doc = app ? ToolDocOf(app->GetActiveDoc()) : nullptr;
  if (!doc) return kWltNoDocument;
  // The page still works on the document, so it must not be taken away here.
  if (doc->GetPageHolder()) return kWltPageOpen;
  app->OnDocDestroyNotify(doc);
  return kWltOk;
}

// Unlike FindRunDocument this attaches no document, because a new one would hold no results. The
// code is set to kWltOk first, so a getter has to write it only on a failure.
qmwltCvDoc* qmwltcvInterface::SummaryDocument(long* code) {
  if (code) *code = kWltOk;
  if (!g_bWltInitialised) {
    if (code) *code = kWltNotInitialised;
    return nullptr;
  }
  qmwltCvApp* app = GetWltApp();
  qmwltCvDoc* doc = app ? ToolDocOf(app->GetActiveDoc()) : nullptr;
  if (!doc && code) *code = kWltNoDocument;
  return doc;
}

namespace {

// The stored summary when it holds a critical area; otherwise null with code 12016.
const qmwltAnalysisSummary* CriticalSummary(qmwltCvDoc* doc, long* code) {
  // The code already tells why there is no document and must not be overwritten with the missing
  // critical area.
  if (!doc) return nullptr;
  const qmwltAnalysisSummary& summary = doc->GetSummary();
  if (summary.CriticalArea > kWltCodeEpsilon) return &summary;
  if (code) *code = kWltNoCriticalArea;
  return nullptr;
}

}  // namespace

double qmwltcvInterface::GetTotalSurfaceAreaAnalyzed(long* code) {
  qmwltCvDoc* doc = SummaryDocument(code);
  return doc ? doc->GetSummary().TotalArea : 0.0;
}

// A critical area of 0 is a valid result here and comes with kWltOk. The total area and the two
// extremes are read the same way, without asking for a critical area.
double qmwltcvInterface::GetCriticalSurfaceArea(long* code) {
  qmwltCvDoc* doc = SummaryDocument(code);
  return doc ? doc->GetSummary().CriticalArea : 0.0;
}

double qmwltcvInterface::GetMinWltOnAnalArea(long* code) {
  qmwltCvDoc* doc = SummaryDocument(code);
  return doc ? doc->GetSummary().MinThickness : 0.0;
}

double qmwltcvInterface::GetMaxWltOnAnalArea(long* code) {
  qmwltCvDoc* doc = SummaryDocument(code);
  return doc ? doc->GetSummary().MaxThickness : 0.0;
}

// This and the getters below need a critical area. SummaryDocument runs first as the inner call,
// so its kWltOk is already in place when CriticalSummary replaces it with kWltNoCriticalArea.
double qmwltcvInterface::GetMaxDeviationfromTargetThickness(long* code) {
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(code), code);
  return summary ? summary->MaxDeviation : 0.0;
}

double qmwltcvInterface::GetAvgWeightedWltOnCritArea(long* code) {
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(code), code);
  return summary ? summary->AvgThicknessOnCriticalArea : 0.0;
}

double qmwltcvInterface::GetAvgWeightedWltOnAnalArea(long* code) {
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(code), code);
  return summary ? summary->AvgThicknessOnAnalysedArea : 0.0;
}

long qmwltcvInterface::GetNumCriticalFaces(long* code) {
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(code), code);
  return summary ? summary->CriticalFaceCount : 0;
}

long qmwltcvInterface::GetNumCriticalFeatures(long* code) {
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(code), code);
  return summary ? summary->CriticalFeatureCount : 0;
}

std::vector<CString> qmwltcvInterface::GetCriticalFeatureNames(long* code) {
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(code), code);
  return summary ? summary->CriticalFeatureNames : std::vector<CString>();
}

long qmwltcvInterface::GetIntervalCount(long* code) {
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(code), code);
  return summary ? summary->IntervalCount : 0;
}

long qmwltcvInterface::GetAnalysisDetails(long interval, double* low, double* high, long* faceCount, double* area,
                                          double* percentage) {
  // Cleared before any check, so after an error code the caller finds zeros and no leftovers. Each
  // out pointer may be null.
  for (double* out : {low, high, area, percentage})
    if (out) *out = 0.0;
  if (faceCount) *faceCount = 0;
  long code = kWltOk;
  const qmwltAnalysisSummary* summary = CriticalSummary(SummaryDocument(&code), &code);
  if (!summary) return code;
  // Intervals count from 1 and stop at 4, whatever IntervalCount says. Interval 2 lies between
  // Bounds[1] and Bounds[2] and takes its other values from index 1.
  if (interval <= 0 || interval > summary->IntervalCount || interval > 4) return kWltBadInterval;
  double a = summary->Bounds[interval - 1], b = summary->Bounds[interval];
  // The bounds may run downwards; the caller still gets the smaller one as low.
  if (a > b) std::swap(a, b);
  if (low) *low = a;
  if (high) *high = b;
  if (faceCount) *faceCount = summary->FaceCounts[interval - 1];
  if (area) *area = summary->Areas[interval - 1];
  if (percentage) *percentage = summary->Percentages[interval - 1];
  return kWltOk;
}

// ---- late binding --------------------------------------------------------------------------

namespace {

// The cast is unchecked. It holds because these handlers stand only in this class's own dispatch
// map.
qmwltcvInterface& Wlt(CCmdTarget& t) { return static_cast<qmwltcvInterface&>(t); }

// An out-argument of a late-bound call: a reference of the value's own kind, or a variant.
template <class T>
void SetOut(DispatchCall& call, UINT i, T value) {
  // A caller may leave the argument out. One of an unsuitable kind is skipped as well, so the call
  // still succeeds without it.
  VARIANT* a = call.Arg(i);
  if (!a || call.IsMissing(i)) return;
  if constexpr (std::is_same_v<T, double>) {
    if (a->vt == (VT_BYREF | VT_R8) && a->pdblVal) {
      *a->pdblVal = value;
      return;
    }
  } else {
    if (a->vt == (VT_BYREF | VT_I4) && a->plVal) {
      *a->plVal = LONG(value);
      return;
    }
  }
  // A variant reference (an untyped one arrives as a reference to empty).
  if ((a->vt == (VT_BYREF | VT_VARIANT) || a->vt == (VT_BYREF | VT_EMPTY)) && a->pvarVal) {
    // Frees what the variant held, such as a string, before its type and value are replaced.
    VariantClear(a->pvarVal);
    if constexpr (std::is_same_v<T, double>) {
      a->pvarVal->vt = VT_R8;
      a->pvarVal->dblVal = value;
    } else {
      a->pvarVal->vt = VT_I4;
      a->pvarVal->lVal = LONG(value);
    }
  }
}

HRESULT ReadText(DispatchCall& call, UINT i, CString& out) {
  std::string text;
  HRESULT hr = call.GetText(i, text);
  out = CString(text);
  return hr;
}

// Gives exactly 0 or 1, because RunAnalysisSilently compares its flags with 1.
HRESULT ReadFlag(DispatchCall& call, UINT i, int& out) {
  bool value = false;
  HRESULT hr = call.GetBool(i, value);
  out = value ? 1 : 0;
  return hr;
}

// Reads the run arguments of the thin forms: target, level, mode, path, attach archive,
// [export viewer file,] overwrite.
HRESULT RunThin(CCmdTarget& t, DispatchCall& call, bool withViewer) {
  double target = 0.0;
  LONG level = 0, mode = 0;
  CString path;
  int attach = 0, viewer = 0, overwrite = 0;
  // Counts along with the reading, so the overwrite flag is argument 5 in the short form and 6
  // with the viewer flag before it. In the short form viewer stays 0. An unreadable argument ends
  // the call before anything runs.
  UINT i = 0;
  if (HRESULT hr = call.GetDouble(i++, target); FAILED(hr)) return hr;
  if (HRESULT hr = call.GetInt(i++, level); FAILED(hr)) return hr;
  if (HRESULT hr = call.GetInt(i++, mode); FAILED(hr)) return hr;
  if (HRESULT hr = ReadText(call, i++, path); FAILED(hr)) return hr;
  if (HRESULT hr = ReadFlag(call, i++, attach); FAILED(hr)) return hr;
  if (withViewer)
    if (HRESULT hr = ReadFlag(call, i++, viewer); FAILED(hr)) return hr;
  if (HRESULT hr = ReadFlag(call, i++, overwrite); FAILED(hr)) return hr;
  call.SetResult(LONG(Wlt(t).RunThinAnalysis2(target, level, mode, path, attach, viewer, overwrite)));
  return S_OK;
}

HRESULT RunThick(CCmdTarget& t, DispatchCall& call, bool withViewer) {
  double target = 0.0, limit = 0.0;
  LONG level = 0, mode = 0;
  CString path;
  int corners = 0, attach = 0, viewer = 0, overwrite = 0;
  // As in RunThin, but the limit and the corners flag follow the target, so overwrite is argument
  // 7, or 8 with the viewer flag.
  UINT i = 0;
  if (HRESULT hr = call.GetDouble(i++, target); FAILED(hr)) return hr;
  if (HRESULT hr = call.GetDouble(i++, limit); FAILED(hr)) return hr;
  if (HRESULT hr = ReadFlag(call, i++, corners); FAILED(hr)) return hr;
  if (HRESULT hr = call.GetInt(i++, level); FAILED(hr)) return hr;
  if (HRESULT hr = call.GetInt(i++, mode); FAILED(hr)) return hr;
  if (HRESULT hr = ReadText(call, i++, path); FAILED(hr)) return hr;
  if (HRESULT hr = ReadFlag(call, i++, attach); FAILED(hr)) return hr;
  if (withViewer)
    if (HRESULT hr = ReadFlag(call, i++, viewer); FAILED(hr)) return hr;
  if (HRESULT hr = ReadFlag(call, i++, overwrite); FAILED(hr)) return hr;
  call.SetResult(LONG(Wlt(t).RunThickAnalysis2(target, limit, corners, level, mode, path, attach, viewer, overwrite)));
  return S_OK;
}

// The names as a VARIANT holding a zero-based array of BSTR; empty without names.
void NamesToVariant(const std::vector<CString>& names, VARIANT* out) {
  // Comes first, so that every early return leaves a valid empty variant.
  VariantInit(out);
  if (names.empty()) return;
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(names.size()));
  if (!array) return;
  for (LONG i = 0; i < LONG(names.size()); ++i) {
    BSTR text = names[std::size_t(i)].AllocSysString();
    SafeArrayPutElement(array, &i, text);
    // SafeArrayPutElement stores its own copy of the string, so this one has to be freed here.
    SysFreeString(text);
  }
  // The type is set only once the array is filled. From then on the variant owns the array, and
  // clearing the variant frees it.
  out->vt = VT_ARRAY | VT_BSTR;
  out->parray = array;
}

}  // namespace

const DispatchMap* qmwltcvInterface::GetDispatchMap() const { return &GetThisDispatchMap(); }

const DispatchMap& qmwltcvInterface::GetThisDispatchMap() {
  // Built on the first call and then kept. It starts from the base class's map, so the entries of
  // CCmdTarget stay reachable.
  static const DispatchMap map = [] {
    DispatchMap m(CCmdTarget::GetThisDispatchMap());
    const VARTYPE V = VT_VARIANT;
    // The numbers are the dispatch ids that callers may have stored. A new method takes a free
    // number; renumbering would send old callers to another method.
    m.Method(1, "Init", DispatchParams{}, [](CCmdTarget& t, DispatchCall& call) {
      call.SetResult(LONG(Wlt(t).Init()));
      return S_OK;
    });
    m.Method(2, "RunThinAnalysis", DispatchParams{VT_R8, VT_I4, VT_I4, VT_BSTR, VT_BOOL, VT_BOOL},
             [](CCmdTarget& t, DispatchCall& call) { return RunThin(t, call, false); });
    m.Method(3, "RunThickAnalysis", DispatchParams{VT_R8, VT_R8, VT_BOOL, VT_I4, VT_I4, VT_BSTR, VT_BOOL, VT_BOOL},
             [](CCmdTarget& t, DispatchCall& call) { return RunThick(t, call, false); });
    m.Method(4, "RunThinAnalysis2", DispatchParams{VT_R8, VT_I4, VT_I4, VT_BSTR, VT_BOOL, VT_BOOL, VT_BOOL},
             [](CCmdTarget& t, DispatchCall& call) { return RunThin(t, call, true); });
    m.Method(5, "RunThickAnalysis2",
             DispatchParams{VT_R8, VT_R8, VT_BOOL, VT_I4, VT_I4, VT_BSTR, VT_BOOL, VT_BOOL, VT_BOOL},
             [](CCmdTarget& t, DispatchCall& call) { return RunThick(t, call, true); });
    m.Method(6, "SetWelthamBody", DispatchParams{V}, [](CCmdTarget& t, DispatchCall& call) {
      // A host body, or the body's name as the macro journal writes it.
      VARIANT* a = call.Arg(0);
      // Script callers often pass a variable, which arrives as a reference to a variant. The value
      // inside is what has to be tested.
      VARIANT* value = a && a->vt == (VT_BYREF | VT_VARIANT) ? a->pvarVal : a;
      IDispatch* object = nullptr;
      CString name;
      if (value && (value->vt == VT_DISPATCH || value->vt == VT_UNKNOWN))
        object = reinterpret_cast<IDispatch*>(value->punkVal);
      else if (FAILED(ReadText(call, 0, name)))
        return call.Raise(DISP_E_TYPEMISMATCH, "SetWelthamBody takes a body or a body's name.");
      call.SetResult(LONG(Wlt(t).SetWelthamBody(object, name)));
      return S_OK;
    });
    m.Method(7, "GetWelthamBody", DispatchParams{V}, [](CCmdTarget& t, DispatchCall& call) {
      long code = 0;
      IDispatch* body = Wlt(t).GetWelthamBody(&code);
      SetOut(call, 0, code);
      call.SetResult(reinterpret_cast<IUnknown*>(body));
      // The reference from GetWelthamBody is ours and is given up only after the result has been
      // set.
      if (body) body->Release();
      return S_OK;
    });
    m.Method(8, "Close", DispatchParams{}, [](CCmdTarget& t, DispatchCall& call) {
      call.SetResult(LONG(Wlt(t).Close()));
      return S_OK;
    });
    using DoubleGetter = double (qmwltcvInterface::*)(long*);
    // One row per getter of the same form, so that a single handler serves them all. The rows need
    // not follow the order of the ids.
    struct DoubleEntry {
      DISPID id;
      const char* name;
      DoubleGetter get;
    };
    static const DoubleEntry kDoubles[] = {
        {9, "GetTotalSurfaceAreaAnalyzed", &qmwltcvInterface::GetTotalSurfaceAreaAnalyzed},
        {10, "GetCriticalSurfaceArea", &qmwltcvInterface::GetCriticalSurfaceArea},
        {11, "GetMaxDeviationfromTargetThickness", &qmwltcvInterface::GetMaxDeviationfromTargetThickness},
        {12, "GetAvgWeightedWltOnCritArea", &qmwltcvInterface::GetAvgWeightedWltOnCritArea},
        {13, "GetAvgWeightedWltOnAnalArea", &qmwltcvInterface::GetAvgWeightedWltOnAnalArea},
        {17, "GetMinWltOnAnalArea", &qmwltcvInterface::GetMinWltOnAnalArea},
        {18, "GetMaxWltOnAnalArea", &qmwltcvInterface::GetMaxWltOnAnalArea},
    };
    for (const DoubleEntry& e : kDoubles) {
      // Copied so that the handler captures the member pointer by value; the handler outlives the
      // loop.
      DoubleGetter get = e.get;
      m.Method(e.id, e.name, DispatchParams{V}, [get](CCmdTarget& t, DispatchCall& call) {
        long code = 0;
        const double value = (Wlt(t).*get)(&code);
        SetOut(call, 0, code);
        call.SetResult(value);
        return S_OK;
      });
    }
    using LongGetter = long (qmwltcvInterface::*)(long*);
    struct LongEntry {
      DISPID id;
      const char* name;
      LongGetter get;
    };
    static const LongEntry kLongs[] = {
        {14, "GetNumCriticalFaces", &qmwltcvInterface::GetNumCriticalFaces},
        {15, "GetNumCriticalFeatures", &qmwltcvInterface::GetNumCriticalFeatures},
        {20, "GetIntervalCount", &qmwltcvInterface::GetIntervalCount},
    };
    for (const LongEntry& e : kLongs) {
      LongGetter get = e.get;
      m.Method(e.id, e.name, DispatchParams{V}, [get](CCmdTarget& t, DispatchCall& call) {
        long code = 0;
        const long value = (Wlt(t).*get)(&code);
        SetOut(call, 0, code);
        call.SetResult(LONG(value));
        return S_OK;
      });
    }
    m.Method(16, "GetCriticalFeatureNames", DispatchParams{V}, [](CCmdTarget& t, DispatchCall& call) {
      long code = 0;
      const std::vector<CString> names = Wlt(t).GetCriticalFeatureNames(&code);
      SetOut(call, 0, code);
      halvory::com::Variant value;
      // The handler's own variant receives the array, and the move hands it to the result without
      // a second copy.
      NamesToVariant(names, &value);
      call.SetResult(std::move(value));
      return S_OK;
    });
    m.Method(19, "GetAnalysisDetails", DispatchParams{VT_I4, V, V, V, V, V},
             [](CCmdTarget& t, DispatchCall& call) {
               LONG interval = 0;
               if (HRESULT hr = call.GetInt(0, interval); FAILED(hr)) return hr;
               double low = 0, high = 0, area = 0, percentage = 0;
               long count = 0;
               const long code = Wlt(t).GetAnalysisDetails(interval, &low, &high, &count, &area, &percentage);
               // Written after a failure too: GetAnalysisDetails has zeroed the values, so the
               // caller's variables are reset and the result tells why.
               SetOut(call, 1, low);
               SetOut(call, 2, high);
               SetOut(call, 3, count);
               SetOut(call, 4, area);
               SetOut(call, 5, percentage);
               call.SetResult(LONG(code));
               return S_OK;
             });
    return m;
  }();
  return map;
}

BEGIN_INTERFACE_MAP(qmwltcvInterface, CCmdTarget)
INTERFACE_PART(qmwltcvInterface, IID_OF(IWeltham), Dispatch)
END_INTERFACE_MAP()

// ---- IWeltham ------------------------------------------------------------------------------

HRESULT qmwltcvInterface::XDispatch::QueryInterface(REFIID riid, void** ppv) {
  // Identity and lifetime belong to the outer object, so all three IUnknown calls go there. A
  // count kept in this part would let the object die while the interface is still held.
  return m_pOuter->ExternalQueryInterface(&riid, ppv);
}
ULONG qmwltcvInterface::XDispatch::AddRef() { return m_pOuter->ExternalAddRef(); }
ULONG qmwltcvInterface::XDispatch::Release() { return m_pOuter->ExternalRelease(); }
HRESULT qmwltcvInterface::XDispatch::GetTypeInfoCount(UINT* count) {
  // FALSE asks for the pointer without a further reference, so there is nothing to release here or
  // in the three calls below.
  return m_pOuter->GetIDispatch(FALSE)->GetTypeInfoCount(count);
}
HRESULT qmwltcvInterface::XDispatch::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  return m_pOuter->GetIDispatch(FALSE)->GetTypeInfo(index, lcid, info);
}
HRESULT qmwltcvInterface::XDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                                   DISPID* ids) {
  return m_pOuter->GetIDispatch(FALSE)->GetIDsOfNames(riid, names, count, lcid, ids);
}
HRESULT qmwltcvInterface::XDispatch::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* p, VARIANT* r,
                                            EXCEPINFO* e, UINT* a) {
  // A late-bound call through IWeltham thus reaches the same dispatch map as one through the
  // object's plain IDispatch.
  return m_pOuter->GetIDispatch(FALSE)->Invoke(id, riid, lcid, flags, p, r, e, a);
}

// Tests the result pointer before value is evaluated, so a call with a null pointer starts no
// analysis. It expands to several statements that end in a return, so it has to be the last thing
// in a method.
#define WLT_OUT(result, value) \
  if (!(result)) return E_POINTER; \
  *(result) = (value);            \
  return S_OK

HRESULT qmwltcvInterface::XDispatch::Init(long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->Init());
}
// The form without a viewer flag passes 0 for it. VARIANT_TRUE is -1, so each flag is turned into
// 1 first; passed on as it came, it would fail the comparisons with 1 in the run.
HRESULT qmwltcvInterface::XDispatch::RunThinAnalysis(double target, long level, long mode, BSTR path,
                                                     VARIANT_BOOL attach, VARIANT_BOOL overwrite, long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->RunThinAnalysis2(target, level, mode, CString(halvory::com::ToString(path)), attach ? 1 : 0, 0, overwrite ? 1 : 0));
}
HRESULT qmwltcvInterface::XDispatch::RunThickAnalysis(double target, double limit, VARIANT_BOOL corners, long level,
                                                      long mode, BSTR path, VARIANT_BOOL attach, VARIANT_BOOL overwrite,
                                                      long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->RunThickAnalysis2(target, limit, corners ? 1 : 0, level, mode, CString(halvory::com::ToString(path)),
                                           attach ? 1 : 0, 0, overwrite ? 1 : 0));
}
HRESULT qmwltcvInterface::XDispatch::RunThinAnalysis2(double target, long level, long mode, BSTR path,
                                                      VARIANT_BOOL attach, VARIANT_BOOL viewer, VARIANT_BOOL overwrite,
                                                      long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->RunThinAnalysis2(target, level, mode, CString(halvory::com::ToString(path)), attach ? 1 : 0, viewer ? 1 : 0,
                                          overwrite ? 1 : 0));
}
HRESULT qmwltcvInterface::XDispatch::RunThickAnalysis2(double target, double limit, VARIANT_BOOL corners, long level,
                                                       long mode, BSTR path, VARIANT_BOOL attach, VARIANT_BOOL viewer,
                                                       VARIANT_BOOL overwrite, long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->RunThickAnalysis2(target, limit, corners ? 1 : 0, level, mode, CString(halvory::com::ToString(path)),
                                           attach ? 1 : 0, viewer ? 1 : 0, overwrite ? 1 : 0));
}
// Takes an object only, hence the empty name. Choosing a body by its name is possible through the
// dispatch map alone.
HRESULT qmwltcvInterface::XDispatch::SetWelthamBody(IDispatch* body, long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->SetWelthamBody(body, CString()));
}
HRESULT qmwltcvInterface::XDispatch::GetWelthamBody(long* code, IDispatch** result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->GetWelthamBody(code));
}
// Works for getters that take just the code and return a plain value; Name must be the same in
// both classes.
#define WLT_GETTER(Name, Type)                                                  \
  HRESULT qmwltcvInterface::XDispatch::Name(long* code, Type* result) {         \
    METHOD_PROLOGUE(qmwltcvInterface, Dispatch)                                 \
    WLT_OUT(result, pThis->Name(code));                                         \
  }
WLT_GETTER(GetTotalSurfaceAreaAnalyzed, double)
WLT_GETTER(GetCriticalSurfaceArea, double)
WLT_GETTER(GetMaxDeviationfromTargetThickness, double)
WLT_GETTER(GetAvgWeightedWltOnCritArea, double)
WLT_GETTER(GetAvgWeightedWltOnAnalArea, double)
WLT_GETTER(GetNumCriticalFaces, long)
WLT_GETTER(GetNumCriticalFeatures, long)
WLT_GETTER(GetMinWltOnAnalArea, double)
WLT_GETTER(GetMaxWltOnAnalArea, double)
WLT_GETTER(GetIntervalCount, long)
#undef WLT_GETTER
HRESULT qmwltcvInterface::XDispatch::GetCriticalFeatureNames(long* code, VARIANT* result) {
  // WLT_OUT does not fit, since the names must first be packed into the caller's variant. That
  // variant is initialised and not cleared, as is usual for a pure out argument.
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  if (!result) return E_POINTER;
  NamesToVariant(pThis->GetCriticalFeatureNames(code), result);
  return S_OK;
}
HRESULT qmwltcvInterface::XDispatch::GetAnalysisDetails(long interval, double* low, double* high, long* faceCount,
                                                        double* area, double* percentage, long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->GetAnalysisDetails(interval, low, high, faceCount, area, percentage));
}
HRESULT qmwltcvInterface::XDispatch::Close(long* result) {
  METHOD_PROLOGUE(qmwltcvInterface, Dispatch)
  WLT_OUT(result, pThis->Close());
}
#undef WLT_OUT
