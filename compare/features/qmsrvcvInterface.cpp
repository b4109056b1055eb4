/*
 * Offers the comparison to automation clients through one shared object. SrvGetToolObject1 makes
 * the application if there is none and hands out the object; calls then arrive in XDispatch, which
 * converts the texts and passes them to the members of the same name. Sorvik2 checks its
 * arguments, opens both documents, compares them and goes on to report, window and archives,
 * answering with a result code. The comparison outlives the call until Close or the object's final
 * release deletes it, and both leave it alone while its result window exists.
 */
#include "compare/features/qmsrvcvInterface.h"

#include <filesystem>
#include <system_error>

#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

namespace fs = std::filesystem;

namespace {

// Holds no reference of its own. The destructor and OnFinalRelease clear it, so the next
// GetOrCreate makes a new object.
qmsrvcvInterface* g_pSrvInterface = nullptr;

bool SrvHasSeparator(const CString& path) { return path.Find('/') >= 0 || path.Find('\\') >= 0; }

}  // namespace

// When both files exist the file system decides, which also sees through links. Otherwise, or when
// that query fails, the normalized absolute paths are compared, so "C:\a\..\b" equals "C:\b". An
// empty path matches nothing.
bool SrvSameFile(const CString& a, const CString& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  std::error_code error;
  const fs::path first(a.str()), second(b.str());
  if (fs::exists(first, error) && fs::exists(second, error)) {
    const bool same = fs::equivalent(first, second, error);
    if (!error) return same;
  }
  const fs::path normal1 = fs::absolute(first, error).lexically_normal();
  const fs::path normal2 = fs::absolute(second, error).lexically_normal();
  return normal1 == normal2;
}

CCvModelDoc* SrvResolveDocument(qmsrvApp& app, const CString& given, const CString& configuration, long& error) {
  return app.OpenNamedDocument(given, configuration, true, error);
}

qmsrvcvInterface::qmsrvcvInterface(ICorvane* host) : m_pHost(host) {
  EnableAutomation();
  // The reference keeps the host alive for Application, which may need it long after construction;
  // the destructor gives it back.
  if (m_pHost) m_pHost->AddRef();
}

qmsrvcvInterface::~qmsrvcvInterface() {
  if (g_pSrvInterface == this) g_pSrvInterface = nullptr;
  if (m_pHost) m_pHost->Release();
}

// An existing object is returned as it is and the host argument is then ignored. The created flag
// tells the caller whether the object's first reference is still to be handed over.
qmsrvcvInterface* qmsrvcvInterface::GetOrCreate(ICorvane* host, bool* created) {
  if (created) *created = false;
  if (g_pSrvInterface) return g_pSrvInterface;
  if (created) *created = true;
  g_pSrvInterface = new qmsrvcvInterface(host);
  return g_pSrvInterface;
}

qmsrvcvInterface* qmsrvcvInterface::Peek() { return g_pSrvInterface; }

qmsrvApp* qmsrvcvInterface::Application() {
  if (qmsrvApp* app = GetSRVApp()) return app;
  // The control that made the application may have gone since: a new one follows the host.
  if (!m_pHost) return nullptr;
  auto* app = new qmsrvApp;
  if (!app->Init(m_pHost)) {
    delete app;
    return nullptr;
  }
  return app;
}

void qmsrvcvInterface::OnFinalRelease() {
  if (qmsrvApp* app = GetSRVApp()) {
    qmsrvDiffSet* current = app->GetCurrentDiffSet();
    // A comparison on show stays with its window; one without a window has no further user and
    // goes with this object.
    if (!current || !current->GetResultWindow()) app->DeleteDiffSet();
  }
  // Cleared before the base call, which deletes the object.
  if (g_pSrvInterface == this) g_pSrvInterface = nullptr;
  CCmdTarget::OnFinalRelease();
}

// Both configurations are empty here, so naming one file twice ends in srvAutoSamePath.
long qmsrvcvInterface::Sorvik(CString path1, CString path2, long options, CString reportPath) {
  return Sorvik2(path1, CString(), path2, CString(), options, reportPath, TRUE, TRUE);
}

long qmsrvcvInterface::Sorvik2(CString path1, CString configuration1, CString path2, CString configuration2,
                               long options, CString reportPath, BOOL addArchives, BOOL overwrite) {
  qmsrvApp* app = Application();
  if (!app) return srvAutoNoApplication;
  long r = srvAutoDone;
  // Zero stands for the report alone. The window test further down reads the options as given,
  // where zero has no bit set.
  const long effective = options == 0 ? kSrvAutoWriteReport : options;
  if (qmcvAdminInterface* admin = app->GetQMAdmin())
    if (admin->GetToolRunning(-1)) return srvAutoToolRunning;
  if (path1.IsEmpty()) return srvAutoDocument1;
  if (path2.IsEmpty()) return srvAutoDocument2;
  // One file named twice: by the same text, or by two paths that lead to it.
  const bool samePath = path1 == path2 || (SrvHasSeparator(path1) && SrvHasSeparator(path2) && SrvSameFile(path1, path2));
  // One file in two configurations is a valid request. "Default" and "DEFAULT" count as the same
  // one and are refused.
  if (samePath && configuration1.CompareNoCase(configuration2) == 0)
    return configuration1.IsEmpty() ? srvAutoSamePath : srvAutoSameConfiguration;
  // The unsigned cast covers both ends with one test: -1 becomes a huge number and is refused as
  // well.
  if (static_cast<unsigned long>(effective) > 3) return srvAutoBadOptions;

  // Stays off after the call; Close switches it on again.
  qmsrvCvAPI::SetPrgBarVisibility(false);
  CResHandleScope resources(SrvResources());
  // From here on documents may have been opened through temporary copies, so each refusal deletes
  // those first. The earlier checks return directly.
  auto refuse = [&](long code) {
    app->DeleteTempCopiedFiles();
    return code;
  };
  long error = srvAutoDone;
  CCvModelDoc* document1 = SrvResolveDocument(*app, path1, configuration1, error);
  // Tested before the general failure, which would otherwise hide that only the configuration was
  // wrong.
  if (error == srvAutoConfigurationFailed) return refuse(srvAutoConfiguration1);
  if (!document1 || error != srvAutoDone) return refuse(srvAutoDocument1);
  CCvModelDoc* document2 = SrvResolveDocument(*app, path2, configuration2, error);
  if (error == srvAutoConfigurationFailed) return refuse(srvAutoConfiguration2);
  if (!document2 || error != srvAutoDone) return refuse(srvAutoDocument2);
  // Two different names can still lead to one document, which shows only after both are resolved.
  if (document1 == document2) return refuse(srvAutoSameDocument);
  if (document1->IsEmpty() || document2->IsEmpty()) return refuse(srvAutoEmptyDocument);

  qmsrvDiffSet* set = nullptr;
  qmsrvError_e code = srvOK;
  qmsrvCvAPI::PerformDiff(document1->GetModelDoc(), document2->GetModelDoc(), set, true, true, code);
  // The comparison's code is the answer only when no report is asked for; the report's result
  // replaces it.
  r = code;
  if (!set) return srvAutoNoComparison;
  CString reportFolder;
  if (effective & kSrvAutoWriteReport) r = set->OutputSilentReport(reportPath, overwrite != FALSE, reportFolder);
  if (options & kSrvAutoShowWindow) {
    auto* window = new qmSorvikResultDlg(set, nullptr);
    // The set learns of the window before it is created; Close and OnFinalRelease ask the set for
    // it.
    set->SetResultWindow(window, true);
    window->Create(qmSorvikResultDlg::IDD, nullptr);
    window->ShowWindow(SW_SHOW);
  }
  // The archive is the report just written, packed under the document's own name.
  if (addArchives && r == srvAutoDone && !reportFolder.IsEmpty()) {
    for (qmsrvDoc* document : {set->GetDocument1(), set->GetDocument2()}) {
      const CString archive = CPathSplitter(document->GetPathName()).GetFileName() + ".hvr";
      // A kept archive does not stop the loop: the other document may still get its own, and the
      // result tells that one was in the way.
      if (document->HasAttachment(archive) && !overwrite)
        r = srvAutoArchiveExists;
      else
        document->AttachFolderArchive(reportFolder, archive);
    }
  }
  return r;
}

long qmsrvcvInterface::Close() {
  // Done first, so the progress window comes back even when there is nothing to close.
  qmsrvCvAPI::SetPrgBarVisibility(true);
  qmsrvApp* app = GetSRVApp();
  if (!app || app->GetDiffSets().empty()) return srvAutoNothingToClose;
  qmsrvDiffSet* current = app->GetCurrentDiffSet();
  if (current && current->GetResultWindow()) return srvAutoWindowShown;
  app->DeleteDiffSet();
  return srvAutoDone;
}

HRESULT SrvGetToolObject1(ICorvane* host, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // With an application in place the host may be null; it is needed only to start a new one. The
  // output is null on each failure after the pointer check.
  if (!GetSRVApp()) {
    // An application without its host could not follow a single document.
    if (!host) return E_FAIL;
    auto* app = new qmsrvApp;
    if (!app->Init(host)) {
      delete app;
      return E_FAIL;
    }
  }
  bool created = false;
  qmsrvcvInterface* object = qmsrvcvInterface::GetOrCreate(host, &created);
  // A new object hands over its first reference; an existing one gets one more.
  *out = object->GetIDispatch(created ? FALSE : TRUE);
  return S_OK;
}

// ---- The dispatch map: dispatch ids are the methods' positions ------------------------------------

BEGIN_DISPATCH_MAP(qmsrvcvInterface, CCmdTarget)
DISP_METHOD(1, "Sorvik", &qmsrvcvInterface::Sorvik)
DISP_METHOD(2, "Close", &qmsrvcvInterface::Close)
DISP_METHOD(3, "Sorvik2", &qmsrvcvInterface::Sorvik2)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(qmsrvcvInterface, CCmdTarget)
INTERFACE_PART(qmsrvcvInterface, IID_OF(ISorvik), Dispatch)
END_INTERFACE_MAP()

QM_IMPLEMENT_DUAL_DISPATCH(qmsrvcvInterface, Dispatch)

namespace {

CString SrvText(BSTR text) { return CString(halvory::com::ToString(text)); }

}  // namespace

HRESULT qmsrvcvInterface::XDispatch::Sorvik(BSTR path1, BSTR path2, long options, BSTR reportPath, long* result) {
  // METHOD_PROLOGUE yields pThis, the object around this nested part. The call must go through it,
  // since a plain Sorvik would name this very method.
  METHOD_PROLOGUE(qmsrvcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(
      result, [&] { return pThis->Sorvik(SrvText(path1), SrvText(path2), options, SrvText(reportPath)); });
}

HRESULT qmsrvcvInterface::XDispatch::Close(long* result) {
  METHOD_PROLOGUE(qmsrvcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] { return pThis->Close(); });
}

HRESULT qmsrvcvInterface::XDispatch::Sorvik2(BSTR path1, BSTR configuration1, BSTR path2, BSTR configuration2,
                                            long options, BSTR reportPath, BOOL addArchives, BOOL overwrite,
                                            long* result) {
  METHOD_PROLOGUE(qmsrvcvInterface, Dispatch)
  return halvory::journal::ForwardMethod(result, [&] {
    // The configurations sit between the paths, and the order must stay that of the member called.
    return pThis->Sorvik2(SrvText(path1), SrvText(configuration1), SrvText(path2), SrvText(configuration2), options,
                          SrvText(reportPath), addArchives, overwrite);
  });
}
