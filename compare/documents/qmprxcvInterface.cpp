/*
 * Lets macros run a document comparison by path and answers each request with a result code.
 * PrxGetToolObject starts the applications and hands out the module's one automation object; its
 * COM entry points convert their arguments and forward to the class methods, and Parolex2 passes
 * on to ParolexSilent. That function checks the arguments, opens both documents, replaces the
 * application's current comparison, runs the steps asked for, and then writes and attaches the
 * report. The comparison stays current afterwards, so volume results can be saved until Close or
 * the object's final release ends it. Progress bars hidden by a run come back with Close.
 */
#include "compare/documents/qmprxcvInterface.h"

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxReport.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/qmprxResultDlgPage.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "coordination/qmcvAdminInterface.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "framework/CvToolApp.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CWnd.h"
#include "ui/ResourceStrings.h"
#include "ui/qmRepWriter.h"

namespace {

// Set by GetOrCreate and cleared when the object goes, so a later request makes a new one instead
// of using a dead pointer.
qmprxcvInterface* g_pPrxInterface = nullptr;

constexpr int kPrxStrToolName = 438;
constexpr UINT kPrxCommandSwitch = 32770;
constexpr int kPrxSwitchShowResults = 1;

// The tool's application, made and started for the host when the module has none; null when it
// does not start (nothing is left then).
qmprxApp* PrxEnsureApplication(ICorvane* host) {
  // A running application is returned as it is and the host is ignored. The global is not assigned
  // here, yet ParolexSilent reads it rather than the returned pointer and answers 5002 while it is
  // null.
  if (g_pPRXApp) return g_pPRXApp;
  if (!host) return nullptr;
  auto* app = new qmprxApp;
  if (!app->Init(host)) {
    delete app;
    return nullptr;
  }
  return app;
}

// The feature compare tool's start makes its application the framework's and its texts the
// comparison helpers': the document compare tool's own come back.
void PrxTakeModuleBack(qmprxApp* app) {
  SetToolApp(app);
  // Without texts of its own the tool leaves the shared message map alone.
  if (g_pPRXMsgMap) g_pSRVMsgMap = g_pPRXMsgMap;
  halvory::journal::ThisModuleState().resources = app->GetResourceHandle();
}

// The feature and geometry compare applications the silent comparisons run in: re-parented to
// this tool's window when they exist, else made for the host; their journal playback is skipped
// under their own ids.
void PrxEnsureCompareApplications(qmprxApp* app, ICorvane* host) {
  CWnd* owner = app->GetCtrlWnd();
  // An application that already exists only gets a new parent window; no skip block is opened for
  // it here.
  if (qmsrvApp* features = GetSRVApp()) {
    features->SetParentWnd(owner);
  } else if (ICorvane* corvane = nullptr;
             host && SUCCEEDED(host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane))) && corvane) {
    auto* made = new qmsrvApp;
    if (made->Init(corvane)) {
      made->SetParentWnd(owner);
      // Id 1 stands for the feature compare application and id 2, below, for the geometry one.
      // PrxEndComparisonByPath ends the blocks under the same two ids, so the numbers must change
      // together.
      if (qmcvAdminInterface* admin = made->GetQMAdmin()) admin->SkipPlayBack(1, corvane);
    }
    // Gives back the reference QueryInterface added, whether or not the application started.
    corvane->Release();
  }
  // Done before the geometry application starts and once more after it, so neither start leaves
  // the module with another tool's application, texts or resources.
  PrxTakeModuleBack(app);
  if (m_pTheApp) {
    m_pTheApp->SetParentWnd(owner);
  } else if (ICorvane* corvane = nullptr;
             host && SUCCEEDED(host->QueryInterface(IID_OF(ICorvane), reinterpret_cast<void**>(&corvane))) && corvane) {
    m_pTheApp = new CAddInApp(corvane);
    if (m_pTheApp->Start()) {
      m_pTheApp->SetParentWnd(owner);
      if (qmcvAdminInterface* admin = m_pTheApp->GetQMAdmin()) admin->SkipPlayBack(2, corvane);
    }
    corvane->Release();
  }
  PrxTakeModuleBack(app);
}

qmprxComparison* PrxComparison() { return g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr; }

CCvModelDoc* PrxWrapper(qmprxDoc* doc) { return doc ? doc->GetWrapper() : nullptr; }

// The packed report folder attached to one compared document under its file name with ".hvr";
// an archive of that name already there stays unless overwriting was asked (30).
void PrxAttachReport(CCvModelDoc* doc, const CString& folder, int overwrite, long& result) {
  if (!doc) return;
  const CString archive = CPathSplitter(doc->GetPathName()).GetFileName() + ".hvr";
  // The result changes only when an existing archive is kept, so a 30 from the first document
  // survives a successful attachment to the second.
  if (doc->HasAttachment(archive) && overwrite != 1) {
    result = prxAutoArchiveExists;
    return;
  }
  doc->AttachFolderArchive(folder, archive);
}

// The interactive road: the result dialog in the control of the tool's own pane, the
// comparisons run from its properties page.
void PrxShowAndRun(qmprxComparison* comparison, unsigned flags) {
  // The dialog and its property results must exist before the control is told to switch to them.
  // The flags reach the page as three separate switches: 5 asks for faces and features but not
  // volumes. This road hands back no result code, so the comparisons run here leave the caller's
  // code as it was.
  comparison->CreateResultDialog();
  comparison->AddPropertyResults();
  if (CWnd* control = g_pPRXApp->GetCtrlWnd(); control && control->GetSafeHwnd())
    control->SendMessage(WM_COMMAND, MAKEWPARAM(kPrxCommandSwitch, kPrxSwitchShowResults), 0);
  if (auto* dialog = dynamic_cast<qmprxResultDlg*>(comparison->GetResultDialog())) {
    // UpdateData needs a real window, which the dialog may not have yet.
    if (dialog->GetSafeHwnd()) dialog->UpdateData(FALSE);
    if (qmprxResultDlgPage* page = dialog->GetPropertiesPage())
      page->RunComparisons((flags & kPrxFlagFaces) != 0, (flags & kPrxFlagVolumes) != 0,
                           (flags & kPrxFlagFeatures) != 0);
  }
  comparison->ShowResultDialog(true);
}

}  // namespace

// ---- The comparison by path ------------------------------------------------------------------

bool ValidateParolexArguments(const CString& path1, const CString& configuration1, const CString& path2,
                              const CString& configuration2, unsigned flags, unsigned mode, long& result) {
  // The first check that fails decides: flags 8 with mode 4 gives 5003, not 5004. A macro's -1
  // arrives as 4294967295 and so fails the range checks. On success the result is left untouched,
  // so the caller sets it beforehand. Two spellings of one document can pass here; ParolexSilent
  // catches them after opening, with 5009.
  qmcvAdminInterface* admin = g_pPRXApp ? g_pPRXApp->GetQMAdmin() : nullptr;
  if (admin && admin->GetToolRunning(-1)) result = prxAutoToolRunning;
  else if (path1.IsEmpty()) result = prxAutoDocument1;
  else if (path2.IsEmpty()) result = prxAutoDocument2;
  else if (path1.CompareNoCase(path2) == 0 && configuration1.CompareNoCase(configuration2) == 0)
    result = configuration1.IsEmpty() ? prxAutoSameDocument : prxAutoSameConfiguration;
  else if (flags > 7) result = prxAutoBadFlags;
  else if (mode > 3) result = prxAutoBadMode;
  else return true;
  return false;
}

CCvModelDoc* OpenDocumentByPath(const CString& path, const CString& configuration, long& code) {
  // Set first so that a missing application also reads as not found. Callers test the pointer and
  // the code together, since either can tell of a failure.
  code = prxAutoNotFound;
  if (!g_pPRXApp) return nullptr;
  CCvModelDoc* document = g_pPRXApp->OpenNamedDocument(path, configuration, false, code);
  if (code == prxAutoConfigurationFailed) g_pPRXApp->DeleteTempCopiedFiles();
  return document;
}

void RunSilentSteps(unsigned flags, long& result) {
  // A failed step does not stop the next one, and the last failure wins: with flags 5, a missing
  // face result gives 7001, and a missing feature result then turns it into 6001.
  qmprxComparison* comparison = PrxComparison();
  if (!comparison) return;
  if (flags & kPrxFlagFaces) {
    // A running geometry tool is taken as busy with other work only while this comparison has no
    // geometry results. Once the face step has produced some, the volume step below passes the
    // same test.
    if (qmnvtCvAPI::IsNuvantaRunning() && !comparison->GetGeometryResults()) {
      result = prxAutoGeometryBusy;
    } else {
      DiffStatus status = DiffStatus(-1);
      comparison->RunFaceComparison(status);
      if (!comparison->GetGeometryResults() || status == DiffStatusNotRun || status == DiffStatusFailed)
        result = prxAutoNoFaceResult;
    }
  }
  if (flags & kPrxFlagVolumes) {
    if (qmnvtCvAPI::IsNuvantaRunning() && !comparison->GetGeometryResults()) {
      result = prxAutoGeometryBusy;
    } else {
      // The face status the volume step finds, also one left from an earlier face comparison.
      const DiffStatus faces = qmnvtCvAPI::GetFaceDiffStatus();
      // Neither code stops the volume comparison. If it succeeds, 7003 or 7004 remains the result,
      // and ParolexSilent then attaches no report; if it fails, 7002 takes its place.
      if (faces == DiffStatusNoDifference) result = prxAutoFacesUnchanged;
      else if (faces == DiffStatusNothingInCommon) result = prxAutoFacesDisjoint;
      DiffStatus status = DiffStatus(-1);
      comparison->RunVolumeComparison(status);
      if (comparison->GetGeometryResults() && status != DiffStatusNotRun && status != DiffStatusFailed) {
        qmnvtCvAPI::HighlightVolumeDiffBodies(true);
        // The result document goes unsaved with the comparison unless a macro saves it.
        qmnvtCvAPI::SilentSaveVolDiff(false, CString());
      } else {
        result = prxAutoNoVolumeResult;
      }
    }
  }
  if (flags & kPrxFlagFeatures) {
    comparison->RunFeatureComparison();
    // The feature step reports no status, so the presence of results is the only sign of success.
    if (!comparison->GetFeatureResults()) result = prxAutoNoFeatureResult;
  }
}

void SaveReportSilently(const CString& reportFolder, int overwrite, long& result, CString& written) {
  // Emptied first, so that after any failure the caller finds no folder to attach.
  written.Empty();
  qmprxComparison* comparison = PrxComparison();
  if (!comparison) {
    result = prxAutoNoComparison;
    return;
  }
  CResHandleScope resources;
  // The last part of the path is the report's name: C:\reports\bolt means report bolt in
  // C:\reports. A path ending in a separator has no name and is answered with 15.
  const CPathSplitter split(reportFolder);
  // The calls below work on this one shared writer, so it must exist before the location is set
  // and is deleted on both branches. The report's path is read while the writer is still there.
  CreateReportWriter(HalvoryCommonSettingsPath(), LoadResString(kPrxStrToolName));
  int code = 0;
  SetReportLocation(split.GetFolder(), split.GetFileName(), overwrite, code);
  if (code == 0) {
    WriteComparisonReport(comparison, split.GetFileName());
    WriteReport(0);
    written = GetReportPath();
  } else {
    // Only a failure changes the result; a 7001 from the face step stays after a report that was
    // written well.
    result = code;
  }
  DeleteReportWriter();
}

void ParolexSilent(CString path1, CString configuration1, CString path2, CString configuration2, unsigned flags,
                   int mode, CString reportFolder, int attach, int overwrite, long& result) {
  // Starts as success; later steps write to it only when they have something to report.
  result = prxAutoDone;
  qmprxApp* app = g_pPRXApp;
  if (!app) {
    result = prxAutoNoComparison;
    return;
  }
  // 1.
  if (mode == 0) mode = kPrxModeReport;
  // Mode 0 has become 2 by now; left at 0 it would pass the range check but match neither mode
  // bit, and no report would be written.
  if (!ValidateParolexArguments(path1, configuration1, path2, configuration2, flags, unsigned(mode), result)) return;
  CResHandleScope resources;
  // 2.
  long code = 0;
  CCvModelDoc* document1 = OpenDocumentByPath(path1, configuration1, code);
  if (!document1 || code != 0) {
    // The inner codes do not say which document failed, so they are translated: 29 becomes 5007
    // here and 5008 for document 2, while other failures become 5005 and 5006.
    result = code == prxAutoConfigurationFailed ? prxAutoConfiguration1 : prxAutoDocument1;
    app->DeleteTempCopiedFiles();
    return;
  }
  CCvModelDoc* document2 = OpenDocumentByPath(path2, configuration2, code);
  if (!document2 || code != 0) {
    result = code == prxAutoConfigurationFailed ? prxAutoConfiguration2 : prxAutoDocument2;
    app->DeleteTempCopiedFiles();
    return;
  }
  qmprxDoc* doc1 = qmprxDoc::FromWrapper(document1);
  qmprxDoc* doc2 = qmprxDoc::FromWrapper(document2);
  // Different arguments can lead to one open document, for instance its path and its title. A
  // document without a qmprxDoc gets the same code.
  if (document1 == document2 || !doc1 || !doc2) {
    result = prxAutoOneDocument;
    app->DeleteTempCopiedFiles();
    return;
  }
  // 3.
  if (mode & kPrxModeShow) app->OpenInTaskPane();
  // 4. The comparison held until now makes way.
  if (app->GetComparison()) EndComparison(false);
  qmprxComparison* comparison = CreateComparison(doc1, doc2);
  // Runs before the check for comparable documents, so the property results exist even when the
  // call ends with 25.
  comparison->CompareProperties();
  // 5.
  qmsrvCvAPI::SetPrgBarVisibility(false);
  // Both bars stay hidden when this function returns, early or not; Close makes them visible
  // again.
  qmnvtCvAPI::SetPrgBarVisibility(false);
  // 6.
  if (flags != 0 && !comparison->IsComparable()) {
    // With flags 0 this test is passed over, since properties can be compared for any two
    // documents. The new comparison remains the current one after this return.
    result = prxAutoNotComparable;
    return;
  }
  // 7. and 8.
  if (mode & kPrxModeShow) PrxShowAndRun(comparison, flags);
  else RunSilentSteps(flags, result);
  // 9.
  CString written;
  // A failed comparison step does not prevent the report, but its code does prevent the attachment
  // below.
  if (mode & kPrxModeReport) {
    comparison->ShowResultDialog(false);
    SaveReportSilently(reportFolder, overwrite, result, written);
    comparison->ShowResultDialog(true);
  }
  // 10. The archive holds the report this call wrote; without one nothing is attached.
  if (attach == 1 && result == prxAutoDone && !written.IsEmpty()) {
    // The second call is made whatever the first one answered, so an archive kept on document 1
    // does not keep the report from document 2.
    PrxAttachReport(PrxWrapper(comparison->GetDocument1()), written, overwrite, result);
    PrxAttachReport(PrxWrapper(comparison->GetDocument2()), written, overwrite, result);
  }
}

// ---- The automation object ---------------------------------------------------------------------

qmprxcvInterface::qmprxcvInterface(ICorvane* host) : m_pHost(host) {
  // Without this call the object has no IDispatch to hand out. The host is held from here until
  // the destructor.
  EnableAutomation();
  if (m_pHost) m_pHost->AddRef();
}

qmprxcvInterface::~qmprxcvInterface() {
  if (g_pPrxInterface == this) g_pPrxInterface = nullptr;
  if (m_pHost) m_pHost->Release();
}

qmprxcvInterface* qmprxcvInterface::GetOrCreate(ICorvane* host, bool* created) {
  // When the object already exists the host argument is ignored. A new one starts with a single
  // reference, which the module keeps.
  if (created) *created = false;
  if (g_pPrxInterface) return g_pPrxInterface;
  if (created) *created = true;
  g_pPrxInterface = new qmprxcvInterface(host);
  return g_pPrxInterface;
}

// Makes nothing, so asking whether the object is in use does not bring it into being.
qmprxcvInterface* qmprxcvInterface::Peek() { return g_pPrxInterface; }

// The comparison by path ends; so do the skip blocks that the start of this object opened for
// the feature and geometry compare applications it made while no block of this tool was open,
// or every line the journal records afterwards would stay in a block that play-back skips.
namespace {
void PrxEndComparisonByPath() {
  EndComparison(true);
  qmcvAdminInterface* admin = g_pPRXApp ? g_pPRXApp->GetQMAdmin() : nullptr;
  ICorvane* host = g_pPRXApp ? g_pPRXApp->GetCorvaneApp() : nullptr;
  if (!admin) return;
  admin->UnSkipPlayBack(1, host);
  admin->UnSkipPlayBack(2, host);
}
}  // namespace

void qmprxcvInterface::OnFinalRelease() {
  // A comparison shown in a result dialog is left to that dialog and outlives the object.
  if (qmprxComparison* comparison = PrxComparison(); comparison && !comparison->GetResultDialog())
    PrxEndComparisonByPath();
  // The base call deletes the object, so the pointer is cleared first and no member may be touched
  // afterwards.
  if (g_pPrxInterface == this) g_pPrxInterface = nullptr;
  CCmdTarget::OnFinalRelease();
}

long qmprxcvInterface::Parolex(CString path1, CString path2, long flags, long mode, CString reportFolder) {
  // The short form names no configurations and turns on both attaching and overwriting, so it
  // replaces a report archive already attached under the same name.
  return Parolex2(path1, CString(), path2, CString(), flags, mode, reportFolder, TRUE, TRUE);
}

long qmprxcvInterface::Parolex2(CString path1, CString configuration1, CString path2, CString configuration2,
                                long flags, long mode, CString reportFolder, BOOL attach, BOOL overwrite) {
  // The application of a control that has gone since is made again for the host.
  if (!PrxEnsureApplication(m_pHost)) return prxAutoNoComparison;
  long result = prxAutoDone;
  // Negative numbers count as the large unsigned values they are, beyond every range.
  ParolexSilent(path1, configuration1, path2, configuration2, unsigned(flags), int(mode), reportFolder,
                attach ? 1 : 0, overwrite ? 1 : 0, result);
  return result;
}

long qmprxcvInterface::Close() {
  // The bars come back before the checks, so they are visible again even when the answer is 5002
  // or 23.
  qmnvtCvAPI::SetPrgBarVisibility(true);
  qmsrvCvAPI::SetPrgBarVisibility(true);
  qmprxComparison* comparison = PrxComparison();
  if (!comparison) return prxAutoNoComparison;
  // While the dialog is up, a macro cannot end the comparison beneath it.
  if (comparison->GetResultDialog()) return prxAutoResultDialogShown;
  PrxEndComparisonByPath();
  return prxAutoDone;
}

long qmprxcvInterface::SaveCompareVolumeResults(CString fileName) {
  if (qmprxComparison* comparison = PrxComparison(); comparison && comparison->GetResultDialog())
    return prxAutoResultDialogShown;
  // Asks the geometry tool's own volume status, not the comparison, so it answers 7013 when no
  // volume step has run.
  if (qmnvtCvAPI::GetVolumeDiffStatus() == DiffStatusNotRun) return prxAutoNoVolumeComparison;
  // The name is checked before anything is saved, and a code other than 0 goes straight back to
  // the macro. The silent run passes false and no name to the same save call; here true and the
  // name ask for the file.
  long code = qmnvtCvAPI::CorrectVolDiffFileName(fileName);
  if (code == 0) code = qmnvtCvAPI::SilentSaveVolDiff(true, fileName);
  return code;
}

HRESULT PrxGetToolObject(ICorvane* host, IDispatch** out) {
  qmprxApp* app = PrxEnsureApplication(host);
  if (!app) return E_FAIL;
  // The outcome is not tested: a macro still gets its object when a compare application did not
  // start, and the comparison steps report their own codes.
  PrxEnsureCompareApplications(app, app->GetCorvaneApp());
  bool created = false;
  qmprxcvInterface* object = qmprxcvInterface::GetOrCreate(app->GetCorvaneApp(), &created);
  // The module keeps the object's first reference; every caller gets one of its own.
  if (out) *out = object->GetIDispatch(TRUE);
  return S_OK;
}

int PrxHasAutomationObject() {
  qmprxcvInterface* object = qmprxcvInterface::Peek();
  // One reference is the module's own, so a count of 1 means no caller holds the object and gives
  // 0; a count of 2 gives 1.
  return object && object->GetRefCount() > 1 ? 1 : 0;
}

// ---- Dispatch and dual interface: dispatch ids are the methods' positions -----------------------

BEGIN_DISPATCH_MAP(qmprxcvInterface, CCmdTarget)
DISP_METHOD(1, "Parolex", &qmprxcvInterface::Parolex)
DISP_METHOD(2, "Close", &qmprxcvInterface::Close)
DISP_METHOD(3, "SaveCompareVolumeResults", &qmprxcvInterface::SaveCompareVolumeResults)
DISP_METHOD(4, "Parolex2", &qmprxcvInterface::Parolex2)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(qmprxcvInterface, CCmdTarget)
INTERFACE_PART(qmprxcvInterface, IID_OF(IParolex), Dispatch)
END_INTERFACE_MAP()

QM_IMPLEMENT_DUAL_DISPATCH(qmprxcvInterface, Dispatch)

namespace {

CString PrxText(BSTR text) { return CString(halvory::com::ToString(text)); }

}  // namespace

HRESULT qmprxcvInterface::XDispatch::Parolex(BSTR path1, BSTR path2, long flags, long mode, BSTR reportFolder,
                                             long* result) {
  // The COM interface is a part nested inside the object; this macro finds the enclosing object
  // and names it pThis, so it must come before the forwarding call.
  METHOD_PROLOGUE(qmprxcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] {
    return pThis->Parolex(PrxText(path1), PrxText(path2), flags, mode, PrxText(reportFolder));
  });
}

HRESULT qmprxcvInterface::XDispatch::SaveCompareVolumeResults(BSTR fileName, long* result) {
  METHOD_PROLOGUE(qmprxcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] { return pThis->SaveCompareVolumeResults(PrxText(fileName)); });
}

HRESULT qmprxcvInterface::XDispatch::Close(long* result) {
  METHOD_PROLOGUE(qmprxcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] { return pThis->Close(); });
}

HRESULT qmprxcvInterface::XDispatch::Parolex2(BSTR path1, BSTR configuration1, BSTR path2, BSTR configuration2,
                                              long flags, long mode, BSTR reportFolder, VARIANT_BOOL attach,
                                              VARIANT_BOOL overwrite, long* result) {
  METHOD_PROLOGUE(qmprxcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] {
    // VARIANT_BOOL true is -1, so the comparison with 0 turns it into an ordinary 1 for the BOOL
    // parameters.
    return pThis->Parolex2(PrxText(path1), PrxText(configuration1), PrxText(path2), PrxText(configuration2), flags,
                           mode, PrxText(reportFolder), attach != 0, overwrite != 0);
  });
}
