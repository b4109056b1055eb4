// CCvApp: opening documents, temporary copies, the host's status bar, working folder,
// add-ins, command records and the enable tests the tools ask.
#include <filesystem>
#include <system_error>
#include <mutex>
#include <string>
#include <vector>

#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CPathSplitter.h"
#include "framework/TempFiles.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"

namespace {

namespace fs = std::filesystem;

// Host preferences the open requests switch for their duration.
constexpr long kToggleOpenPrompts = 97;
constexpr long kToggleLoadAsDocument = 111;
constexpr long kOpenSilentOption = 1;

const char* const kHostErrorMessage =
    "The operation has failed and may have made the system unstable.\n"
    "It is advisable to save your data and restart the application.";

bool HasExtension(const CString& extension, std::initializer_list<const char*> extensions) {
  for (const char* e : extensions)
    if (extension.CompareNoCase(e) == 0) return true;
  return false;
}

long DocumentTypeOfExtension(const CString& extension) {
  if (HasExtension(extension, {".prt", ".crvprt"})) return 1;
  if (HasExtension(extension, {".asm", ".crvasm"})) return 2;
  if (HasExtension(extension, {".drw", ".crvdrw"})) return 3;
  return 0;
}

// The host's active document for the length of a query; released at the end.
class ActiveDoc {
 public:
  explicit ActiveDoc(ICorvane* app) {
    if (app) app->GetActiveDoc(&m_doc);
  }
  ~ActiveDoc() {
    if (m_doc) m_doc->Release();
  }
  ActiveDoc(const ActiveDoc&) = delete;
  ActiveDoc& operator=(const ActiveDoc&) = delete;
  IModelDoc* operator->() const { return m_doc; }
  IModelDoc* Get() const { return m_doc; }
  explicit operator bool() const { return m_doc != nullptr; }

 private:
  IModelDoc* m_doc = nullptr;
};

VARIANT_BOOL LockFlag(IModelDoc* doc) {
  VARIANT_BOOL locked = 0;
  doc->IsLocked(&locked);
  return locked;
}

// A host request of an open that failed. The host's type library raises its error on such a
// failure; the open operations catch it, tell the user and report -1.
struct HostRequestFailed {};

void Check(HRESULT hr) {
  if (FAILED(hr)) throw HostRequestFailed{};
}

// Asks the host to open a document silently as `type` and activates it unless it is locked
// or kept in the background. The opened document (one reference) or null; the host's error
// value goes to *errors.
IModelDoc* OpenAsType(ICorvane* app, const CString& fullPath, long type, int* errors, int* warning,
                      const CString& configuration, bool activate) {
  if (errors) *errors = -1;
  long hostErrors = -1, hostWarnings = 0;
  halvory::com::ComPtr<IModelDoc2> opened;
  const HRESULT hr = app->OpenDoc6(BstrArg(fullPath), type, kOpenSilentOption, BstrArg(configuration),
                                   &hostErrors, &hostWarnings, opened.Put());
  if (errors) *errors = int(hostErrors);
  Check(hr);
  if (!opened) return nullptr;
  auto doc = opened.As<IModelDoc>();
  if (!doc) return nullptr;
  VARIANT_BOOL locked = 0;
  Check(doc->IsLocked(&locked));
  if (locked != 0) {
    if (warning) *warning = 8;
  } else if (activate) {
    long activateErrors = -1;
    halvory::com::ComPtr<IModelDoc2> activated;
    Check(app->ActivateDoc3(BstrArg(fullPath), VARIANT_TRUE, &activateErrors, activated.Put()));
  }
  return doc.Detach();
}

// Loads any file the host reads; it comes back as the host's active document.
IModelDoc* LoadAsActive(ICorvane* app, const CString& fullPath) {
  CCvPreferenceToggle asDocument(app, kToggleLoadAsDocument, true);
  halvory::com::ComPtr<IModelDoc> doc;
  try {
    VARIANT_BOOL loaded = 0;
    Check(app->LoadFile4(BstrArg(fullPath), BstrArg(CString()), &loaded));
    if (loaded) {
      halvory::com::ComPtr<IModelDoc2> active;
      Check(app->GetActiveDoc2(active.Put()));
      if (active) doc = active.As<IModelDoc>();
    }
  } catch (...) {
    asDocument.Restore();
    throw;
  }
  asDocument.Restore();
  return doc.Detach();
}

// The wrapper of an opened document: an existing one (preferring the one of the same title
// as the file) or a new current one. Takes over the reference on doc.
CCvModelDoc* WrapOpened(CCvApp& app, IModelDoc* doc, const CString& path) {
  CCvModelDoc* wrapper = app.FindDoc(doc);
  // Only a wrapper of another path gives way to one found by title: two open parts of one file
  // name in two folders each keep their own.
  if (wrapper && wrapper->GetPathName().CompareNoCase(path) != 0) {
    if (CCvModelDoc* byTitle = app.FindDocByTitle(path)) wrapper = byTitle;
  }
  if (wrapper) {
    doc->Release();
    return wrapper;
  }
  return app.SetCurrentDoc(doc);
}

void ReportHostError(int* warning) {
  AfxMessageBox(kHostErrorMessage, MB_OK);
  if (warning) *warning = -1;
}

}  // namespace

// ---- Opening files --------------------------------------------------------------------------

// Paths stay native: the host here reads '/'-separated paths, so the backslash form the
// Windows host wants is not made.
CCvModelDoc* CCvApp::OpenPartDoc(CString path, int* errors, int* warning, CString configuration,
                                 bool keepInBackground) {
  if (!m_pCorvaneApp) return nullptr;
  const CString extension = CPathSplitter(path).GetExtension();
  CCvPreferenceToggle noPrompts(m_pCorvaneApp, kToggleOpenPrompts, false);
  IModelDoc* doc = nullptr;
  try {
    if (HasExtension(extension, {".prt", ".crvprt"}))
      doc = OpenAsType(m_pCorvaneApp, path, 1, errors, warning, configuration, !keepInBackground);
    else
      doc = LoadAsActive(m_pCorvaneApp, path);
  } catch (const HostRequestFailed&) {
    ReportHostError(warning);
    doc = nullptr;
  }
  noPrompts.Restore();
  return doc ? WrapOpened(*this, doc, path) : nullptr;
}

CCvModelDoc* CCvApp::OpenDoc(CString path, int* errors, int* warning, CString configuration) {
  if (!m_pCorvaneApp) return nullptr;
  const long type = DocumentTypeOfExtension(CPathSplitter(path).GetExtension());
  if (type == 0) {
    if (warning) *warning = 3;
    return nullptr;
  }
  CCvPreferenceToggle noPrompts(m_pCorvaneApp, kToggleOpenPrompts, false);
  IModelDoc* doc = nullptr;
  try {
    doc = OpenAsType(m_pCorvaneApp, path, type, errors, warning, configuration, true);
  } catch (const HostRequestFailed&) {
    ReportHostError(warning);
    doc = nullptr;
  }
  noPrompts.Restore();
  return doc ? WrapOpened(*this, doc, path) : nullptr;
}

namespace {

// The host's open errors that refuse a document a macro named.
constexpr long kNamedOpenErrorMask = 0x12411;

bool HoldsFolderSeparator(const CString& text) { return text.Find('/') >= 0 || text.Find('\\') >= 0; }

// The extension of a host document type; empty for a type without one.
const char* ExtensionOfDocumentType(long type) {
  switch (type) {
    case 1: return ".crvprt";
    case 2: return ".crvasm";
    case 3: return ".crvdrw";
    default: return "";
  }
}

}  // namespace

CCvModelDoc* CCvApp::OpenNamedDocument(const CString& given, const CString& configuration, bool partsOnly,
                                       long& code) {
  constexpr long kNotFound = 17, kConfigurationFailed = 29, kAlreadyOpen = 28, kOtherConfiguration = 4,
                 kSameNameElsewhere = 7;
  code = kNotFound;
  CCvModelDoc* document = nullptr;
  if (!HoldsFolderSeparator(given)) {
    // The title of an open document: trailing dots name no other file.
    if (!m_pCorvaneApp) return nullptr;
    long errors = -1;
    IModelDoc2* found = nullptr;
    m_pCorvaneApp->ActivateDoc3(BstrArg(given), VARIANT_TRUE, &errors, &found);
    if (!found) return nullptr;
    IModelDoc* model = nullptr;
    found->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
    found->Release();
    if (!model) return nullptr;
    long type = 0;
    model->GetType(&type);
    const CString extension = ExtensionOfDocumentType(type);
    if (extension.IsEmpty()) {
      model->Release();
      return nullptr;
    }
    CString title = given;
    title.TrimRight('.');
    if (title.GetLength() < extension.GetLength() ||
        title.Right(extension.GetLength()).CompareNoCase(extension) != 0)
      title += extension;
    document = FindDocByTitle(title);
    if (!document) document = FindDoc(model);
    if (document) model->Release();
    else document = SetCurrentDoc(model);
    if (!document) return nullptr;
    code = 0;
  } else {
    CString path = given;
    std::error_code missing;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.str()), missing)) return nullptr;
    const int open = CheckIfDocWithSameNameExists(path, configuration);
    if (open == kAlreadyOpen) {
      document = FindDocByPath(path, configuration);
      if (document) code = 0;
      return document;
    }
    CString source;
    if (open == kOtherConfiguration || open == kSameNameElsewhere) {
      source = path;
      CString suffix = configuration;
      if (MakeUniqueFileName(path, suffix) == 0) return nullptr;
    }
    int hostErrors = -1;
    int opened = 0;
    document = partsOnly ? OpenPartDoc(path, &hostErrors, &opened, configuration, false)
                         : OpenDoc(path, &hostErrors, &opened, configuration);
    if (!document) return nullptr;
    if (!source.IsEmpty()) document->SetOriginalPath(source);
    code = opened != 0 || (hostErrors != -1 && (long(hostErrors) & kNamedOpenErrorMask) != 0) ? kNotFound : 0;
  }
  if (!configuration.IsEmpty() && document->ActivateConfiguration(configuration) == 0) {
    code = kConfigurationFailed;
    return nullptr;
  }
  return code == 0 ? document : nullptr;
}

void CCvApp::ActivateDoc(CCvModelDoc* doc) {
  if (!doc || !m_pCorvaneApp) return;
  long errors = -1;
  IModelDoc2* activated = nullptr;
  m_pCorvaneApp->ActivateDoc3(BstrArg(doc->GetTitle()), VARIANT_TRUE, &errors, &activated);
  if (activated) activated->Release();
}

void CCvApp::ActivateDocAndFocus(CCvModelDoc* doc) {
  if (!doc) return;
  ActivateDoc(doc);
  IModelDoc* model = doc->GetModelDoc();
  if (!model) return;
  IModelView* view = nullptr;
  model->GetActiveView(&view);
  if (!view) return;
  long window = 0;
  view->GetViewHWnd(&window);
  view->Release();
  if (window == 0) return;
  if (CWnd* wnd = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(window)))) wnd->SetFocus();
}

// ---- Temporary copies and names -------------------------------------------------------------

int CCvApp::MakeUniqueFileName(CString& path, CString& suffix) {
  CPathSplitter split(path);
  CString title = split.GetFileTitle();
  const CString extension = split.GetExtension();
  halvory::framework::StripNameCharacters(title);
  halvory::framework::StripNameCharacters(suffix);
  CString copy;
  const bool made = halvory::framework::CopyUnderFreeName(
      path, GetTempFolder() + title + "_" + suffix, extension,
      [this](const CString& candidate) { return CheckIfDocWithSameNameExists(candidate, CString()) != 0; }, copy);
  if (!made) return 0;
  path = copy;
  return 1;
}

int CCvApp::CheckIfDocWithSameNameExists(CString path, CString configuration) {
  const CString fileName = CPathSplitter(path).GetFileName();
  int result = 0;
  for (CCvModelDoc* doc : m_docList) {
    const CString docPath = doc->IsTempCopy() ? doc->GetOriginalPath() : doc->GetPathName();
    if (docPath.CompareNoCase(path) != 0) {
      if (CPathSplitter(docPath).GetFileName().CompareNoCase(fileName) == 0) result = 7;
      continue;
    }
    if (configuration.IsEmpty() || doc->GetActiveConfigurationName().CompareNoCase(configuration) == 0)
      return 28;
    result = 4;
  }
  return result;
}

int CCvApp::DeleteTempCopiedFiles() {
  if (!m_pCorvaneApp) return 0;
  // Closing a document removes its wrapper from the list: the paths are taken first. A
  // caller's copy is the caller's to close.
  std::vector<CString> paths;
  for (CCvModelDoc* doc : m_docList)
    if (doc->IsTempCopy() && !doc->IsCallersCopy()) paths.push_back(doc->GetPathName());
  for (const CString& path : paths) {
    if (path.IsEmpty()) continue;
    m_pCorvaneApp->CloseDoc(BstrArg(path));
    halvory::framework::DeleteOwnTempFile(path);
  }
  return 0;
}

int FileSizeInKilobytes(const CString& path) {
  const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  const DWORD low = ::GetFileSize(file, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (low == INVALID_FILE_SIZE && error != ERROR_SUCCESS) return 0;
  return int(low / 1024u);
}

int CCvApp::GetFileSize(CString path) { return FileSizeInKilobytes(path); }

// ---- Host state and other requests ----------------------------------------------------------

int CCvApp::SetStatusBarText(IStatusBar*& statusBar, CString text) {
  int result = 0;
  HRESULT status = S_OK;
  if (IFrame* frame = GetFramePtr()) {
    // The caller keeps its holder from call to call: the reference it holds from an earlier
    // call is let go before the holder takes the new one.
    if (statusBar) {
      statusBar->Release();
      statusBar = nullptr;
    }
    status = frame->GetStatusBar(&statusBar);
    if (SUCCEEDED(status) && statusBar) {
      statusBar->SetText(BstrArg(text));
      result = 1;
    }
    frame->Release();
  }
  if (SUCCEEDED(status)) result = 1;
  return result;
}

void CCvApp::SetCurrentWorkingDirectory(CString path) {
  if (m_pCorvaneApp) m_pCorvaneApp->SetCurrentWorkingDirectory(BstrArg(CPathSplitter(path).GetFolder()));
}

void CCvApp::GetUserPreferenceIntegerValue(int id, long* value) {
  if (m_pCorvaneApp && value) m_pCorvaneApp->GetUserPreferenceIntegerValue(id, value);
}

// A request the host does not answer leaves -1, as when there is no host: a load nobody
// confirmed is not reported as done.
int CCvApp::LoadAddIn(CString path) {
  if (!m_pCorvaneApp) return -1;
  long result = -1;
  m_pCorvaneApp->LoadAddIn(BstrArg(path), &result);
  return int(result);
}

int CCvApp::UnloadAddIn(CString path) {
  if (!m_pCorvaneApp) return -1;
  long result = -1;
  m_pCorvaneApp->UnloadAddIn(BstrArg(path), &result);
  return int(result);
}

void CCvApp::RecordToolCommand(CString text) {
  if (!m_pCorvaneApp) return;
  ICommandRecord* record = nullptr;
  m_pCorvaneApp->QueryInterface(IID_OF(ICommandRecord), reinterpret_cast<void**>(&record));
  if (!record) return;
  record->RecordCommand(BstrArg("<CVHALVORY>" + text + "</CVHALVORY>"));
  record->Release();
}

IFrame* CCvApp::GetFramePtr() {
  IFrame* frame = nullptr;
  if (m_pCorvaneApp) m_pCorvaneApp->GetFrame(&frame);
  return frame;
}

// ---- Enable tests and active-document queries -----------------------------------------------

int CCvApp::GetActiveDocType() {
  ActiveDoc active(m_pCorvaneApp);
  if (!active) return -1;
  long type = 0;
  active->GetType(&type);
  return int(type);
}

CString CCvApp::GetActiveDocName(bool path) {
  ActiveDoc active(m_pCorvaneApp);
  if (!active) return CString();
  BSTR name = nullptr;
  if (path) active->GetPathName(&name);
  else active->GetTitle(&name);
  return TakeBstr(name);
}

int CCvApp::IsAnyDocActive() {
  ActiveDoc active(m_pCorvaneApp);
  return active ? 1 : 0;
}

int CCvApp::IsSketchActive() {
  ActiveDoc active(m_pCorvaneApp);
  if (!active) return 0;
  IUnknown* sketch = nullptr;
  const HRESULT hr = active->GetActiveSketch(&sketch);
  if (!sketch) return 0;
  sketch->Release();
  return hr == S_OK ? 1 : 0;
}

bool CCvApp::IsActiveDocLocked() {
  ActiveDoc active(m_pCorvaneApp);
  if (!active) return true;
  long blocking = -1;
  active->GetBlockingState(&blocking);
  return !(blocking == 0 && LockFlag(active.Get()) == 0);
}

bool CCvApp::HasActiveDocLockFlag() {
  ActiveDoc active(m_pCorvaneApp);
  if (!active) return true;
  return LockFlag(active.Get()) != 0;
}

int CCvApp::IsActiveAssemblyEmpty() {
  if (GetActiveDocType() != 2) return 0;
  ActiveDoc active(m_pCorvaneApp);
  if (!active) return 0;
  IAssemblyDoc* assembly = nullptr;
  active->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(&assembly));
  if (!assembly) return 0;
  VARIANT_BOOL any = 0;
  assembly->HasComponents(&any);
  assembly->Release();
  return any == 0 ? 1 : 0;
}
