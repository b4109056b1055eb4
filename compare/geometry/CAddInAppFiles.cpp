// CAddInApp: opening compared files by path, the new document of a volume comparison, files
// of the same name, temporary copies and the temporary parts made from assemblies.
#include <filesystem>
#include <vector>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/NuvantaIds.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvApp.h"
#include "framework/CCvPreferenceToggle.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/TempFiles.h"
#include "platform/com/ComBase.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelDocServices.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"
#include "ui/ResourceStrings.h"

using halvory::com::ComPtr;

namespace {

// The query adds a reference that the returned pointer owns, so the caller's own reference on doc
// is untouched. A null doc or a refused interface gives an empty pointer.
ComPtr<IModelDoc> AsModelDoc(IModelDoc2* doc) {
  ComPtr<IModelDoc> model;
  if (doc) doc->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(model.Put()));
  return model;
}

// The flag starts as false, so a null document counts as not view-only.
bool IsViewOnly(IModelDoc2* doc) {
  VARIANT_BOOL viewOnly = VARIANT_FALSE;
  if (doc) doc->IsOpenedViewOnly(&viewOnly);
  return viewOnly != 0;
}

}  // namespace

// Paths stay native: the host here reads '/'-separated paths, so the backslash form the
// Windows host wants is not made.
CAddInDoc* CAddInApp::OpenDoc(CString path, long& errors, qmError_e& error, CString configuration, bool noActivation) {
  if (!m_pHost) return nullptr;
  CResHandleScope scope(m_hResource);
  const CPathSplitter split(path);
  const CString extension = split.GetExtension();
  const CString partShort = LoadResString(kNvtStrPartExtensionShort);
  const CString part = LoadResString(kNvtStrPartExtension);
  const CString assemblyShort = LoadResString(kNvtStrAssemblyExtensionShort);
  const CString assembly = LoadResString(kNvtStrAssemblyExtension);
  // Each kind has a short and a long extension, and case is ignored. Anything that matches none of
  // the four takes the load route below instead of a typed open.
  const bool isPart = extension.CompareNoCase(partShort) == 0 || extension.CompareNoCase(part) == 0;
  const bool isAssembly = extension.CompareNoCase(assemblyShort) == 0 || extension.CompareNoCase(assembly) == 0;
  CCvPreferenceToggle noPrompts(m_pHost, kNvtToggleOpenPrompts, false);
  ComPtr<IModelDoc2> opened;
  bool hostOpened = false;
  if (!isPart && !isAssembly) {
    // The toggle is on only around the load and is put back before the result is looked at.
    // LoadFile4 hands back no document, only a flag, so the loaded one is picked up as the host's
    // active document. On this route errors keeps the caller's value.
    CCvPreferenceToggle asDocument(m_pHost, kNvtToggleLoadAsDocument, true);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    m_pHost->LoadFile4(BstrArg(path), BstrArg(CString()), &loaded);
    asDocument.Restore();
    if (!loaded) return nullptr;
    m_pHost->GetActiveDoc2(opened.Put());
    if (!opened) return nullptr;
    hostOpened = true;
  } else {
    // Preset to a non-zero value, so an open in which the host writes no code does not read as
    // error-free.
    errors = -1;
    long warnings = 0;
    // The type argument is 1 for a part and 2 for an assembly, the same values the wrapper's
    // constructor compares GetType with.
    hostOpened = SUCCEEDED(m_pHost->OpenDoc6(BstrArg(path), isPart ? 1 : 2, kNvtOpenSilent, BstrArg(configuration),
                                             &errors, &warnings, opened.Put()));
    if (opened) {
      // A view-only document is reported through error but not refused: it stays unactivated and
      // its wrapper is still returned, so callers must look at error as well as at the pointer.
      if (IsViewOnly(opened.Get())) {
        error = qmErrRestrictedDocument;
      } else if (!noActivation) {
        // Activation has its own error variable, so the codes of the open reach the caller
        // unchanged.
        long activateErrors = 0;
        ComPtr<IModelDoc2> activated;
        m_pHost->ActivateDoc3(BstrArg(path), VARIANT_TRUE, &activateErrors, activated.Put());
      }
    }
  }
  noPrompts.Restore();
  if (!hostOpened || !opened) return nullptr;
  return GetOpenDocument(path, opened.Get());
}

// Gives the wrapper already kept for the host's document, or makes one, so that opening a document
// twice does not wrap it twice.
CAddInDoc* CAddInApp::GetOpenDocument(CString path, IModelDoc2* doc) {
  ComPtr<IModelDoc> model = AsModelDoc(doc);
  if (!model) return nullptr;
  CAddInDoc* wrapper = FindDoc(model.Get());
  // When the wrapper found by interface bears another title than the file asked for, a wrapper
  // found by path is preferred. If the path finds none, the first match stands.
  if (wrapper && wrapper->GetTitle().CompareNoCase(CPathSplitter(path).GetFileTitle()) != 0) {
    if (CAddInDoc* byName = FindDoc(path)) wrapper = byName;
  }
  if (wrapper) return wrapper;
  // Detach gives up the local reference without releasing it, because the wrapper's constructor
  // takes that reference over.
  return iCreateDoc(model.Detach(), path);
}

CAddInDoc* CAddInApp::OpenNewDoc() {
  if (!m_pHost) return nullptr;
  CResHandleScope scope(m_hResource);
  CCvPreferenceToggle noPrompts(m_pHost, kNvtToggleOpenPrompts, false);
  // The unblocking is matched by PartialModifyBlock below on success and failure alike. That is
  // why a failed creation does not return at once: the null test waits until the block is back.
  if (m_pQMAdmin) m_pQMAdmin->PartialModifyUnBlock(2, m_pHost);
  ComPtr<IModelDoc2> doc;
  if (FAILED(m_pHost->NewDocument(1, doc.Put())) || !doc) {
    // Drops whatever a failed call may have left in the pointer, so the single null test further
    // down covers both kinds of failure.
    doc.Reset();
    AfxMessageBox(LoadResString(kNvtStrNewDocumentFailed), MB_OK);
  }
  noPrompts.Restore();
  if (m_pQMAdmin) m_pQMAdmin->PartialModifyBlock(2, m_pHost);
  if (!doc) return nullptr;
  // The light the result bodies are seen in.
  ComPtr<IModelDocServices> services;
  if (SUCCEEDED(doc->QueryInterface(IID_OF(IModelDocServices), reinterpret_cast<void**>(services.Put()))) && services) {
    const double direction[3] = {-0.25, 0.25, 0.75};
    long result = 0;
    services->SetLightProperties(BstrArg(CString("Direction1")), 0.51, 0.9, 0.1, 0xFFFFFF, VARIANT_TRUE,
                                 VARIANT_FALSE, direction, &result);
  }
  ComPtr<IModelDoc> model = AsModelDoc(doc.Get());
  // A wrapper that already exists for the document is returned as it is; the standard view is set
  // only for one made here.
  if (CAddInDoc* wrapper = FindDoc(model.Get())) return wrapper;
  BSTR title = nullptr;
  if (model) model->GetTitle(&title);
  // A document that was never saved has no file path, so its title is recorded in place of one.
  CAddInDoc* wrapper = iCreateDoc(model.Detach(), TakeBstr(title));
  if (wrapper) wrapper->ShowStandardView();
  return wrapper;
}

// An exact match returns at once and outranks weaker findings; among those the last one met wins.
// With /b/x.prt open, asking for /a/x.prt gives qmErrSameNameOtherFolder, while asking for
// /b/x.prt in another configuration gives qmErrOpenInOtherConfiguration.
qmError_e CAddInApp::iCheckIfDocWithSameNameExists(CString path, CString configuration) {
  const CString fileName = CPathSplitter(path).GetFileName();
  qmError_e result = qmErrNone;
  for (CAddInDoc* wrapper : m_docs) {
    // A temporary copy counts as the file it was made from, so the original is reported as open
    // although only its copy is.
    const CString effective = wrapper->IsTempCopy() ? wrapper->GetOriginalPath() : wrapper->GetPath();
    if (effective.CompareNoCase(path) != 0) {
      if (CPathSplitter(effective).GetFileName().CompareNoCase(fileName) == 0) result = qmErrSameNameOtherFolder;
      continue;
    }
    if (!configuration.IsEmpty() && wrapper->GetActiveConfigurationName().CompareNoCase(configuration) != 0) {
      result = qmErrOpenInOtherConfiguration;
      continue;
    }
    return qmErrAlreadyOpen;
  }
  return result;
}

// Compares GetPathName, not the original path the check above uses for copies, so a temporary copy
// is not found under its original's name. An empty configuration accepts whichever is active.
CAddInDoc* CAddInApp::iFindDoc(CString path, CString configuration) {
  for (CAddInDoc* wrapper : m_docs)
    if (wrapper->GetPathName().CompareNoCase(path) == 0 &&
        (configuration.IsEmpty() || wrapper->GetActiveConfigurationName().CompareNoCase(configuration) == 0))
      return wrapper;
  return nullptr;
}

bool CAddInApp::isDocTitleExists(CString title) {
  for (CAddInDoc* wrapper : m_docs)
    if (wrapper->GetTitle().CompareNoCase(title) == 0) return true;
  return false;
}

// The copy claims its name only by creating the file (never over one or through a link) and
// is its owner's alone; a name in use by an open document or on disk is passed over.
int CAddInApp::CopyRenameFile(CString& path, CString& suffix) {
  // For gear.prt and the suffix old, the name tried is gear_old in the temporary folder. The
  // suffix is cleaned in the caller's own variable, whereas path is replaced only once the copy
  // exists; a return of 0 leaves it as it was.
  const CPathSplitter split(path);
  CString base = split.GetFileTitle();
  halvory::framework::StripNameCharacters(base);
  halvory::framework::StripNameCharacters(suffix);
  CString copy;
  const bool made = halvory::framework::CopyUnderFreeName(
      path, GetTempFolder() + base + "_" + suffix, split.GetExtension(),
      [this](const CString& candidate) { return iCheckIfDocWithSameNameExists(candidate, CString()) != qmErrNone; },
      copy);
  if (!made) return 0;
  path = copy;
  return 1;
}

int CAddInApp::DeleteTempCopiedFiles() {
  if (!m_pHost) return 0;
  // Closing a document drops its wrapper: the paths are taken first.
  std::vector<CString> paths;
  // Copies marked as the caller's are left out, so they stay open and on disk.
  for (CAddInDoc* wrapper : m_docs)
    if (wrapper->IsTempCopy() && !wrapper->IsCallersCopy()) paths.push_back(wrapper->GetPathName());
  for (const CString& path : paths) {
    if (path.IsEmpty()) continue;
    m_pHost->CloseDoc(BstrArg(path));
    // Only a copy this tool made in the temporary folder goes.
    halvory::framework::DeleteOwnTempFile(path);
  }
  return 0;
}

void CAddInApp::SetCurrentWorkingDirectory(CString path) {
  if (m_pHost) m_pHost->SetCurrentWorkingDirectory(BstrArg(CPathSplitter(path).GetFolder()));
}

int CAddInApp::GetFileSize(CString path) { return FileSizeInKilobytes(path); }

void CAddInApp::ClosePartDocsCorrespondingToAssemblies() {
  if (!m_pCurrentDiffSet) return;
  for (CAddInDoc* doc : {m_pCurrentDiffSet->GetDoc1(), m_pCurrentDiffSet->GetDoc2()})
    if (doc && doc->IsAssembly()) ClosePartFile(doc);
}

// Acts only on the part this tool made from the assembly: without one (none made yet, or it
// could not be found) nothing is closed and no file deleted.
void CAddInApp::ClosePartFile(CAddInDoc* assembly) {
  if (!assembly || !assembly->GetPartDoc()) return;
  CAddInDoc* part = FindPartDocCorrespondingToAssemblyDoc(assembly);
  // Both paths are read before CloseDoc, since closing drops the part's wrapper and the pointer
  // must not be used afterwards.
  const CString made = assembly->GetMadePartPath();
  if (!part) return;
  const CString path = part->GetPathName();
  CloseDoc(part);
  // Normalising makes two spellings of one path equal, such as /tmp/./a.prt and /tmp/a.prt. It
  // works on the text alone: links are not resolved and case still counts. If the paths differ,
  // the file is kept.
  const auto normal = [](const CString& p) { return std::filesystem::path(p.str()).lexically_normal().string(); };
  if (!made.IsEmpty() && !path.IsEmpty() && normal(path) == normal(made)) halvory::framework::DeleteOwnTempFile(made);
  // Done whether or not the file was deleted, because the assembly's wrapper must not keep the
  // interface of a part that has been closed.
  assembly->ForgetMadePart();
}
