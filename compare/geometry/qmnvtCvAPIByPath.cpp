// The comparison of two documents named by path (or by the titles of open documents), as the
// automation object and macros run it: no dialog, every outcome a code.
#include <filesystem>
#include <system_error>

#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDumpHtml.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNuvantaCtrl.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/com/ComBase.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "ui/ResourceStrings.h"
#include "ui/qmRepWriter.h"

namespace fs = std::filesystem;
using halvory::com::ComPtr;

namespace {

constexpr long kBpToolId = 2;
// The host's open errors that refuse a document.
constexpr long kBpOpenErrorMask = 0x12411;
// The tool's name in the report.
constexpr unsigned kBpStrToolName = 97;

// A text naming a file holds a folder separator: the native one, or the backslash that
// callers on other systems write.
bool BpIsPath(const CString& text) { return text.Find('/') >= 0 || text.Find('\\') >= 0; }

// The extension of a document type: parts and assemblies have theirs, other types none.
const char* BpExtensionOfType(long type) {
  switch (type) {
    case 1: return ".crvprt";
    case 2: return ".crvasm";
    default: return "";
  }
}

// An open document named by its title (trailing dots name no other file): activated silently,
// its name completed with the extension of its type, and its wrapper (made when it has none).
CAddInDoc* BpDocumentByTitle(const CString& title) {
  ICorvane* host = m_pTheApp ? m_pTheApp->GetCVptr() : nullptr;
  if (!host) return nullptr;
  CString name = title;
  name.TrimRight('.');
  long errors = 0;
  ComPtr<IModelDoc2> found;
  host->ActivateDoc3(BstrArg(name), VARIANT_TRUE, &errors, found.Put());
  ComPtr<IModelDoc> document = found ? found.As<IModelDoc>() : ComPtr<IModelDoc>();
  if (!document) return nullptr;
  long type = 0;
  document->GetType(&type);
  if (type == 0) return nullptr;
  const CString extension = BpExtensionOfType(type);
  if (name.GetLength() < extension.GetLength() || name.Right(extension.GetLength()).CompareNoCase(extension) != 0)
    name += extension;
  if (CAddInDoc* wrapper = m_pTheApp->FindDoc(name); wrapper && wrapper->GetModelDoc() == document.Get())
    return wrapper;
  if (CAddInDoc* wrapper = m_pTheApp->FindDoc(document.Get())) return wrapper;
  return m_pTheApp->CreateDoc(document.Detach());
}

// The wrapper of a file open in the asked configuration: by the host's path, or by the path
// a temporary copy was made from.
CAddInDoc* BpOpenWrapper(const CString& path, const CString& configuration) {
  if (CAddInDoc* wrapper = m_pTheApp->iFindDoc(path, configuration)) return wrapper;
  for (CAddInDoc* wrapper : *m_pTheApp->GetAllDoc()) {
    const CString effective = wrapper->IsTempCopy() ? wrapper->GetOriginalPath() : wrapper->GetPath();
    if (effective.CompareNoCase(path) == 0 &&
        (configuration.IsEmpty() || wrapper->GetActiveConfigurationName().CompareNoCase(configuration) == 0))
      return wrapper;
  }
  return nullptr;
}

void BpDeleteCopies() {
  if (m_pTheApp) m_pTheApp->DeleteTempCopiedFiles();
}

void BpSetOperation(int faces, int volume) {
  CSettingsKey* key = qmnvtCvAPI::GetCBodyDiffSettings();
  qmnvtCvAPI::SetValue(kNvtDoFaceDiff, faces, key);
  qmnvtCvAPI::SetValue(kNvtDoVolumeDiff, volume, key);
}

void BpRunVolume(IModelDoc* doc1, IModelDoc* doc2, CDiffSet*& set, DiffStatus& status, qmError_e& code) {
  qmcvAdminInterface* admin = m_pTheApp->GetQMAdmin();
  ICorvane* host = m_pTheApp->GetCVptr();
  if (admin) admin->PartialModifyUnBlock(kBpToolId, host);
  qmnvtCvAPI::PerformVolDiff(doc1, doc2, set, status, code);
  if (admin) admin->PartialModifyBlock(kBpToolId, host);
  if (status == DiffStatusDone) qmnvtCvAPI::HighlightVolumeDiffBodies(true);
  // The result document goes unsaved with the comparison unless a macro saves it.
  qmnvtCvAPI::SilentSaveVolDiff(false, CString());
}

// The report of the current comparison; `written` the report folder when its pages were
// written, else empty.
void BpSaveReport(const CString& reportPath, int overwrite, qmError_e& code, CString& written) {
  written.Empty();
  if (!m_pTheApp || m_pTheApp->GetDiffSets().empty()) {
    code = qmErrNoComparison;
    return;
  }
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  const CPathSplitter split(reportPath);
  CreateReportWriter(CString(kHalvorySettingsRoot) + "\\CommonSettings", LoadResString(kBpStrToolName));
  int result = 0;
  SetReportLocation(split.GetFolder(), split.GetFileName(), overwrite, result);
  code = qmError_e(result);
  if (code == qmErrNone) {
    CDumpHtml report(m_pTheApp->GetCurrentDiffSet());
    // A comparison whose pages cannot be written is no report a macro could find.
    if (report.WriteReportPages(split.GetFileName())) written = GetReportPath();
    else code = qmErrNoComparison;
  }
  DeleteReportWriter();
}

// The packed report folder attached to one compared document, under the document's file name
// with ".hvr"; an archive of that name already there stays unless overwriting was asked.
void BpAttachReport(CAddInDoc* doc, const CString& folder, int overwrite, qmError_e& code) {
  if (!doc) return;
  const CString archive = CPathSplitter(doc->GetPathName()).GetFileName() + ".hvr";
  if (doc->HasAttachment(archive) && overwrite != 1) {
    code = qmErrArchiveExists;
    return;
  }
  doc->AttachFolderArchive(folder, archive);
}

// The result dialog of a comparison by path, in the control's window beside the host's.
void BpShowResultDialog(CDiffSet* set) {
  CWnd* control = m_pTheApp ? m_pTheApp->GetCtrlWnd() : nullptr;
  if (!set || !control || !control->GetSafeHwnd()) return;
  CResHandleScope scope(m_pTheApp->GetResourceHandle());
  auto* dialog = new CResultDlg(set, control);
  set->SetResultDialog(dialog);
  // A control of another kind does not free its children: the dialog goes with its window.
  auto* owner = dynamic_cast<CNuvantaCtrl*>(control);
  if (!owner) dialog->SetFreeOnDestroy(true);
  if (!dialog->Create(CResultDlg::IDD, control)) {
    set->SetResultDialog(nullptr);
    dialog->SetFreeOnDestroy(false);
    delete dialog;
    return;
  }
  if (owner) owner->ShowResultDialog();
  if (!dialog->GetSafeHwnd()) return;
  dialog->PlaceWindow();
  dialog->ShowWindow(SW_SHOW);
  dialog->UpdateWindow();
}

// The comparison by path; the statuses are copied out only once the comparisons ran.
void BpCompare(const CString& path1, const CString& config1, const CString& path2, const CString& config2,
               qmNvtOperationOption_e operation, long output, const CString& reportPath, int attach, int overwrite,
               DiffStatus* volumeStatus, DiffStatus* faceStatus, qmError_e& code) {
  // 1.
  if (output == 0) output = kNvtOutputReport;
  // 2.
  if (!ValidateNuvantaArguments(path1, config1, path2, config2, operation, output, code)) return;
  if (!m_pTheApp) {
    code = qmErrNoComparison;
    return;
  }
  // 3.
  qmnvtCvAPI::SetPrgBarVisibility(false);
  code = qmErrNone;
  // 4.
  qmError_e opened = qmErrNone;
  CAddInDoc* doc1 = OpenDocumentByPath(path1, config1, opened);
  if (!doc1 || opened != qmErrNone) {
    code = opened == qmErrConfigurationFailed ? qmErrConfiguration1 : qmErrDocument1;
    BpDeleteCopies();
    return;
  }
  // 5.
  CAddInDoc* doc2 = OpenDocumentByPath(path2, config2, opened);
  if (!doc2 || opened != qmErrNone || doc1 == doc2) {
    code = !doc2 || opened != qmErrNone ? (opened == qmErrConfigurationFailed ? qmErrConfiguration2 : qmErrDocument2)
                                        : qmErrOneDocument;
    BpDeleteCopies();
    return;
  }
  // 6. The report names the documents as they were asked for.
  doc1->SetPath(path1);
  doc2->SetPath(path2);
  // 7.
  if (doc1->IsAssembly() || doc2->IsAssembly()) {
    if (operation == qmNvtFaces) {
      code = qmErrAssemblyFaces;
      BpDeleteCopies();
      return;
    }
    if (operation == qmNvtFacesAndVolume) {
      code = qmErrAssemblyFaces;
      operation = qmNvtVolume;
    }
  }
  // 8.
  if (doc1->IsEditingComponent() || doc2->IsEditingComponent()) {
    code = qmErrEditingComponent;
    return;
  }
  // 9.
  IModelDoc* model1 = doc1->GetModelDoc();
  IModelDoc* model2 = doc2->GetModelDoc();
  CDiffSet* set = nullptr;
  qmnvtCvAPI::CreateDiffSet(set, model1, model2);
  // 10.
  CSettingsKey* settings = qmnvtCvAPI::GetCBodyDiffSettings();
  if (!settings || !set) return;
  // 11.
  DiffStatus face = DiffStatus(-1), volume = DiffStatus(-1);
  switch (operation) {
    case qmNvtFaces:
      qmnvtCvAPI::PerformFaceDiff(model1, model2, set, face, code);
      BpSetOperation(1, 0);
      break;
    case qmNvtVolume:
      BpRunVolume(model1, model2, set, volume, code);
      BpSetOperation(0, 1);
      break;
    default:
      qmnvtCvAPI::PerformFaceDiff(model1, model2, set, face, code);
      BpRunVolume(model1, model2, set, volume, code);
      BpSetOperation(1, 1);
      break;
  }
  if (CDiffSet* current = m_pTheApp->GetCurrentDiffSet()) {
    if (volumeStatus) *volumeStatus = current->m_VolDiffStatus;
    if (faceStatus) *faceStatus = current->m_FaceDiffStatus;
  }
  // 12.
  settings->SaveToRegistry();
  // 13.
  CString written;
  if (output & kNvtOutputReport) {
    CWnd* dialog = m_pTheApp->GetCurrentDiffSet() ? m_pTheApp->GetCurrentDiffSet()->GetResultDialog() : nullptr;
    if (dialog && dialog->GetSafeHwnd()) dialog->ShowWindow(SW_HIDE);
    BpSaveReport(reportPath, overwrite, code, written);
    if (dialog && dialog->GetSafeHwnd()) dialog->ShowWindow(SW_SHOWNORMAL);
  }
  // 14. The archive holds the report this call wrote; without one nothing is attached.
  if (attach == 1 && code == qmErrNone && !written.IsEmpty()) {
    BpAttachReport(set->GetDoc1(), written, overwrite, code);
    BpAttachReport(set->GetDoc2(), written, overwrite, code);
  }
  // 15.
  if (output & kNvtOutputDialog) BpShowResultDialog(set);
}

}  // namespace

bool ValidateNuvantaArguments(const CString& path1, const CString& config1, const CString& path2,
                              const CString& config2, long operation, long output, qmError_e& code) {
  qmcvAdminInterface* admin = m_pTheApp ? m_pTheApp->GetQMAdmin() : nullptr;
  if (admin && admin->GetToolRunning(-1)) {
    code = qmErrToolRunning;
    return false;
  }
  if (path1.IsEmpty()) {
    code = qmErrDocument1;
    return false;
  }
  if (path2.IsEmpty()) {
    code = qmErrDocument2;
    return false;
  }
  if (path1.CompareNoCase(path2) == 0 && config1.CompareNoCase(config2) == 0) {
    code = config1.IsEmpty() ? qmErrSameDocument : qmErrAlreadyOpen;
    return false;
  }
  // Negative values are refused with the values above the range.
  if (static_cast<unsigned long>(operation) > 2) {
    code = qmErrBadOperation;
    return false;
  }
  if (static_cast<unsigned long>(output) > 3) {
    code = qmErrBadOutput;
    return false;
  }
  return true;
}

CAddInDoc* OpenDocumentByPath(const CString& given, const CString& configuration, qmError_e& code) {
  code = qmErrPathNotFound;
  if (!m_pTheApp) return nullptr;
  CAddInDoc* wrapper = nullptr;
  if (!BpIsPath(given)) {
    // 1.
    wrapper = BpDocumentByTitle(given);
    if (!wrapper) return nullptr;
  } else {
    // 2.
    CString path = given;
    std::error_code error;
    if (!fs::is_regular_file(fs::path(path.str()), error)) return nullptr;
    // 3.
    const qmError_e open = m_pTheApp->iCheckIfDocWithSameNameExists(path, configuration);
    if (open == qmErrAlreadyOpen) {
      wrapper = BpOpenWrapper(path, configuration);
      if (wrapper) code = qmErrNone;
      return wrapper;
    }
    CString source;
    if (open == qmErrOpenInOtherConfiguration || open == qmErrSameNameOtherFolder) {
      source = path;
      CString suffix = configuration;
      if (m_pTheApp->CopyRenameFile(path, suffix) == 0) return nullptr;
    }
    // 4.
    long errors = -1;
    qmError_e opened = qmErrNone;
    wrapper = m_pTheApp->OpenDoc(path, errors, opened, configuration, false);
    if (!wrapper) return nullptr;
    // 5.
    if (!source.IsEmpty()) wrapper->SetOriginalPath(source);
    // 7. (checked after the configuration)
    if (opened != qmErrNone || (errors != -1 && (errors & kBpOpenErrorMask) != 0)) code = qmErrPathNotFound;
    else code = qmErrNone;
  }
  // 6.
  if (!configuration.IsEmpty() && wrapper->ActivateConfiguration(configuration) == 0) {
    BpDeleteCopies();
    code = qmErrConfigurationFailed;
    return nullptr;
  }
  if (!BpIsPath(given)) code = qmErrNone;
  return code == qmErrNone ? wrapper : nullptr;
}

namespace qmnvtCvAPI {

void Nuvanta2(CString path1, CString config1, CString path2, CString config2, qmNvtOperationOption_e operation,
              long output, CString reportPath, int attach, int overwrite, qmError_e& code) {
  BpCompare(path1, config1, path2, config2, operation, output, reportPath, attach, overwrite, nullptr, nullptr, code);
}

void Nuvanta3(CString path1, CString config1, CString path2, CString config2, qmNvtOperationOption_e operation,
              long output, CString reportPath, int attach, int overwrite, DiffStatus& volumeStatus,
              DiffStatus& faceStatus, qmError_e& code) {
  BpCompare(path1, config1, path2, config2, operation, output, reportPath, attach, overwrite, &volumeStatus,
            &faceStatus, code);
}

void SaveReport(CString reportPath, int overwrite, qmError_e& code) {
  CString written;
  BpSaveReport(reportPath, overwrite, code, written);
}

}  // namespace qmnvtCvAPI
