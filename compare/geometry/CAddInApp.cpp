/*
 * Ties the compare tool to the host: it wraps the host's parts and assemblies, keeps the
 * comparisons that use those wrappers, and passes on settings, units and preferences. Start sets
 * up the services and wraps what is already open; later documents arrive through the open and new
 * notifications and leave through OnFileClosePreNotify. A comparison points to wrappers it does
 * not own, so it is deleted before them. Terminate drops the settings, the event sink and the
 * language library, while the destructor drops the wrappers, the managers and the host reference,
 * so Terminate has to run first.
 */
#include "compare/geometry/CAddInApp.h"

#include <algorithm>

#include "compare/geometry/CAddInDoc.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/host/IModelView.h"
#include "compare/geometry/CGraphicsView.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNvtEvents.h"
#include "compare/geometry/qmnvtEntitySelectionMgr.h"
#include "controls/qmBaseUnit.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvModulePaths.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "journal/JournalManager.h"
#include "MIL/MDLAttribDef.h"
#include "platform/com/ComBase.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"

using halvory::com::ComPtr;

// The constructor does not assign this; it must point to the object before Start or Terminate,
// which otherwise return false at once.
CAddInApp* m_pTheApp = nullptr;

namespace {

constexpr const char* kModuleBaseName = "Nuvanta";
constexpr const char* kAttribPrefix = "TRV_BodyDiff";

// A language name is one folder name: no separator of either form and no parent step.
bool IsPlainFolderName(const CString& name) {
  // The name comes from the host and becomes a step of a file path. "english" passes; an empty
  // name, "a/b" or ".." fails, and the callers then return an empty path.
  const std::string& s = name.str();
  return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
         s.find("..") == std::string::npos;
}

// The host's lock query: the blocking state, non-zero while a tool blocks the document.
bool IsBlocked(IModelDoc* doc) {
  // Starting at 0 makes a null document count as not blocked.
  long state = 0;
  if (doc) doc->GetBlockingState(&state);
  return state != 0;
}

// The host's restricted state: a document opened for viewing only.
bool IsViewOnly(IModelDoc* doc) {
  if (!doc) return false;
  ComPtr<IModelDoc2> doc2;
  // A document that does not offer IModelDoc2 counts as not view-only, so it can still get a
  // wrapper.
  if (FAILED(doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()))) || !doc2) return false;
  VARIANT_BOOL viewOnly = VARIANT_FALSE;
  doc2->IsOpenedViewOnly(&viewOnly);
  return viewOnly != 0;
}

// The fallback comes back both for a null key and for a key without the value, so callers need no
// check of their own.
int SettingOr(CSettingsKey* key, const char* name, int fallback) {
  int value = fallback;
  if (key && key->FindValue(name)) key->GetValue(name, value);
  return value;
}

}  // namespace

CAddInApp::CAddInApp(ICorvane* host) : m_pHost(host) {
  if (m_pHost) m_pHost->AddRef();
}

// Does not call Terminate: the settings, the event sink and the library are untouched here.
// OnAppExitNotify shows the required order.
CAddInApp::~CAddInApp() {
  delete m_pFaceIdDef;
  m_pFaceIdDef = nullptr;
  if (m_pSelMgr) {
    m_pSelMgr->Clear();
    delete m_pSelMgr;
    m_pSelMgr = nullptr;
  }
  delete m_pJournalMgr;
  m_pJournalMgr = nullptr;
  // OnFileClosePreNotify deletes a comparison that uses the wrapper, then takes the wrapper off
  // m_docs and deletes it, which is what moves this loop on.
  while (!m_docs.empty()) {
    CAddInDoc* first = m_docs.front();
    OnFileClosePreNotify(first);
    // A wrapper that could not be dropped must not keep the loop going.
    if (!m_docs.empty() && m_docs.front() == first) m_docs.pop_front();
  }
  // Comparisons that used no document are the application's to delete too.
  DeleteAllDiffSets();
  delete m_pLengthUnitOpt;
  delete m_pAngleUnitOpt;
  m_pLengthUnitOpt = nullptr;
  m_pAngleUnitOpt = nullptr;
  // Only cleared, not deleted: the pointer came from GetAdmin and this object does not own it.
  m_pQMAdmin = nullptr;
  if (m_pHost) m_pHost->Release();
  m_pHost = nullptr;
  // The comparison keeps the global intact if it points to another object.
  if (m_pTheApp == this) m_pTheApp = nullptr;
}

// Gives an empty path when the language name is not acceptable, which Start treats like a library
// that could not be loaded.
CString CAddInApp::GetResourceLibraryPath() {
  const CString language = GetCurrentLanguage();
  if (!IsPlainFolderName(language)) return CString();
  return CCvModulePaths(kModuleBaseName, language).GetResourceDllPath();
}

bool CAddInApp::Start() {
  if (!m_pTheApp) return false;
  bool result = false;
  const CString path = GetResourceLibraryPath();
  // An empty path skips the load and ends in the same message as a failed one.
  m_hResource = path.IsEmpty() ? nullptr : halvory::platform::LoadResourceLibrary(path.str());
  if (!m_hResource) {
    AfxMessageBox("Nuvanta: Resource DLL could not be found.", MB_OK);
  } else {
    m_pAppEvents = new CNvtAppEvents(this);
    m_pAppEvents->Connect(m_pHost);
    m_pSettings = new CBodyDiffSettings;
    m_pSettings->LoadFromRegistry();
    m_pCommonSettings = new qmnvtCvCommonSettings;
    m_pCommonSettings->LoadFromRegistry();
    m_pSelMgr = new qmnvtEntitySelectionMgr;
    // The journal manager asks for the host through this lambda, which captures this object. It
    // must therefore not outlive it, and the destructor deletes it before the host pointer is
    // released.
    m_pJournalMgr = new JournalManager(JournalManager::HostSource([this]() { return m_pHost; }));
    m_pQMAdmin = GetAdmin();
    // Documents opened before the sink was connected sent it no event, so they are wrapped here.
    iCreateOpenDocs();
    MILSetAttribPrefix(kAttribPrefix);
    result = true;
  }
  // Runs on failure too; the view names are then built with a null library handle.
  SetupViewNamesMaps();
  return result;
}

// The comparisons go first, while the settings and the library still exist. The wrappers stay
// until the destructor. Deleted pointers are set to null, so a second call finds none of them to
// delete again.
bool CAddInApp::Terminate() {
  if (!m_pTheApp) return false;
  DeleteAllDiffSets();
  if (m_pSettings) {
    m_pSettings->SaveToRegistry();
    delete m_pSettings;
    m_pSettings = nullptr;
  }
  // The common key belongs to the whole suite: this tool never writes it.
  delete m_pCommonSettings;
  m_pCommonSettings = nullptr;
  delete m_pAppEvents;
  m_pAppEvents = nullptr;
  if (m_hResource) {
    halvory::platform::FreeResourceLibrary(m_hResource);
    m_hResource = nullptr;
  }
  MILFreeAttribPrefix();
  return true;
}

// The object must have been made with new, and no caller may use it afterwards. The last line is
// valid after the deletion because m_pTheApp is a global, not a member.
void CAddInApp::OnAppExitNotify() {
  Terminate();
  delete this;
  m_pTheApp = nullptr;
}

// ---- Comparisons ----------------------------------------------------------------------------

void CAddInApp::AddDiffSet(CDiffSet* set) {
  // The list takes ownership and the new set becomes the current one. A set may be added only
  // once, since each entry of the list gets deleted.
  if (!set) return;
  m_diffSets.push_back(set);
  m_pCurrentDiffSet = set;
}

// Takes the pointer by reference so the caller's copy becomes null. A set that is not in the list
// is neither deleted nor cleared. When the current set goes, no other one takes its place.
void CAddInApp::DeleteDiffSet(CDiffSet*& set) {
  auto it = std::find(m_diffSets.begin(), m_diffSets.end(), set);
  if (!set || it == m_diffSets.end()) return;
  // Taken off the list and out of the current pointer before the deletion, so nothing reached from
  // the set's destructor can find it here.
  m_diffSets.erase(it);
  if (m_pCurrentDiffSet == set) m_pCurrentDiffSet = nullptr;
  delete set;
  set = nullptr;
}

void CAddInApp::DeleteAllDiffSets() {
  while (!m_diffSets.empty()) {
    CDiffSet* set = m_diffSets.front();
    m_diffSets.pop_front();
    if (m_pCurrentDiffSet == set) m_pCurrentDiffSet = nullptr;
    delete set;
  }
}

void CAddInApp::CloseCurrentDiffSet() {
  if (m_pCurrentDiffSet) {
    // The copy is essential. Were m_pCurrentDiffSet passed itself, the reference in DeleteDiffSet
    // would be that same member: clearing the current pointer would also clear the argument, and
    // the set would leave the list without being deleted.
    CDiffSet* set = m_pCurrentDiffSet;
    DeleteDiffSet(set);
  }
}

CDiffSet* CAddInApp::FindDiffSetContaining(CAddInDoc* doc) { return doc ? FindUser(doc) : nullptr; }

// Searches in the order the sets were added, so the oldest match wins. It does not test for null;
// the callers do that.
CDiffSet* CAddInApp::FindUser(CAddInDoc* doc) {
  for (CDiffSet* set : m_diffSets)
    if (set->Uses(doc)) return set;
  return nullptr;
}

CWnd* CAddInApp::GetResultDialog() { return m_pCurrentDiffSet ? m_pCurrentDiffSet->GetResultDialog() : nullptr; }

void CAddInApp::Redraw() {
  for (CDiffSet* set : m_diffSets) set->Redraw();
}

void CAddInApp::ApplyColorChanges() {
  for (CDiffSet* set : m_diffSets) set->ApplyColorChanges();
}

// ---- Documents ------------------------------------------------------------------------------

void CAddInApp::iCreateOpenDocs() {
  // Next hands over one reference for each document and iCreateDoc takes it, so this loop releases
  // nothing.
  if (!m_pHost) return;
  ComPtr<IEnumDocuments2> documents;
  if (FAILED(m_pHost->EnumDocuments2(documents.Put())) || !documents) return;
  IModelDoc* doc = nullptr;
  ULONG fetched = 0;
  while (documents->Next(1, &doc, &fetched) == S_OK && fetched == 1 && doc) {
    BSTR path = nullptr;
    // The path is read first, because iCreateDoc may release the document.
    doc->GetPathName(&path);
    iCreateDoc(doc, TakeBstr(path));
    doc = nullptr;
  }
}

// Null means that no new wrapper was made, which includes the case of a document that already has
// one; use FindDoc to get that wrapper.
CAddInDoc* CAddInApp::iCreateDoc(IModelDoc* doc, CString name) {
  if (!doc) return nullptr;
  VARIANT_BOOL visible = VARIANT_FALSE;
  doc->GetVisible(&visible);
  long type = 0;
  doc->GetType(&type);
  // Wrapped are visible, editable documents of type 1 (part) or 2 (assembly) without a wrapper. A
  // document of type 3, for example, is released here and gives null.
  if (!visible || IsViewOnly(doc) || FindDoc(doc) || (type != 1 && type != 2)) {
    doc->Release();
    return nullptr;
  }
  CAddInDoc* wrapper = new CAddInDoc(doc, name);
  m_docs.push_back(wrapper);
  return wrapper;
}

CAddInDoc* CAddInApp::CreateDoc(IModelDoc* doc) {
  if (!doc) return nullptr;
  BSTR path = nullptr;
  doc->GetPathName(&path);
  return iCreateDoc(doc, TakeBstr(path));
}

// The host tells of an opened file before it activates the document: the document is found by
// the event's path, and only a file the host opened under no path of its own (an import) is
// taken as the active document.
void CAddInApp::OnDocumentOpenNotify(CString name) {
  if (!m_pHost) return;
  // Both this search and GetActiveDoc give a reference, which iCreateDoc takes over. If neither
  // finds a document, iCreateDoc gets null and does nothing.
  IModelDoc* doc = FindHostDocument(name);
  if (!doc) m_pHost->GetActiveDoc(&doc);
  iCreateDoc(doc, name);
}

IModelDoc* CAddInApp::FindHostDocument(const CString& path) {
  // An empty path is refused, as it would match the first document whose own path is empty.
  if (!m_pHost || path.IsEmpty()) return nullptr;
  ComPtr<IEnumDocuments2> documents;
  if (FAILED(m_pHost->EnumDocuments2(documents.Put())) || !documents) return nullptr;
  IModelDoc* doc = nullptr;
  ULONG fetched = 0;
  while (documents->Next(1, &doc, &fetched) == S_OK && fetched == 1 && doc) {
    BSTR text = nullptr;
    doc->GetPathName(&text);
    // The match leaves with the reference it got from Next; each document passed over is released
    // below.
    if (TakeBstr(text) == path) return doc;
    doc->Release();
    doc = nullptr;
  }
  return nullptr;
}

void CAddInApp::OnDocumentNewNotify(CString name) { OnDocumentOpenNotify(name); }

CAddInDoc* CAddInApp::FindDoc(IModelDoc* doc) {
  if (!doc) return nullptr;
  for (CAddInDoc* wrapper : m_docs)
    if (wrapper->GetModelDoc() == doc) return wrapper;
  return nullptr;
}

// Compares titles without regard to case, with and without the extension, as a title may show
// either. The folder plays no part: a file of the same name in another folder matches too.
CAddInDoc* CAddInApp::FindDoc(CString path) {
  const CPathSplitter split(path);
  const CString base = split.GetFileTitle();
  const CString withExtension = split.GetFileName();
  for (CAddInDoc* wrapper : m_docs) {
    const CString title = wrapper->GetTitle();
    if (title.CompareNoCase(base) == 0 || title.CompareNoCase(withExtension) == 0) return wrapper;
  }
  return nullptr;
}

// Only a part the tool made for the assembly counts: an assembly without one has no partner
// (every other wrapper without a part interface would otherwise match).
CAddInDoc* CAddInApp::FindPartDocCorrespondingToAssemblyDoc(CAddInDoc* doc) {
  if (!doc || !doc->GetPartDoc()) return nullptr;
  for (CAddInDoc* wrapper : m_docs)
    if (wrapper != doc && wrapper->GetPartDoc() == doc->GetPartDoc()) return wrapper;
  return nullptr;
}

// Null also when the active document has no wrapper, such as a drawing.
CAddInDoc* CAddInApp::GetActiveDoc() {
  if (!m_pHost) return nullptr;
  ComPtr<IModelDoc> active;
  m_pHost->GetActiveDoc(active.Put());
  return FindDoc(active.Get());
}

// Activation goes by title and its result is dropped, so the caller does not learn of a failure.
void CAddInApp::ActivateDoc(CAddInDoc* doc) {
  if (!doc || !m_pHost) return;
  long errors = 0;
  ComPtr<IModelDoc2> activated;
  m_pHost->ActivateDoc3(BstrArg(doc->GetTitle()), VARIANT_TRUE, &errors, activated.Put());
}

// Treat doc as gone after this call: closing can lead to OnFileClosePreNotify, which deletes the
// wrapper. That is why the title is copied before the host is asked to close.
void CAddInApp::CloseDoc(CAddInDoc* doc) {
  if (!doc || !m_pHost) return;
  CResHandleScope scope(m_hResource);
  const CString title = doc->GetTitle();
  if (m_pQMAdmin) m_pQMAdmin->PartialModifyUnBlock(2, m_pHost);
  m_pHost->CloseDoc(BstrArg(title));
  if (m_pQMAdmin) m_pQMAdmin->PartialModifyBlock(2, m_pHost);
}

void CAddInApp::CloseAllDocs() {
  while (!m_docs.empty()) {
    CAddInDoc* first = m_docs.front();
    // The wrapper may already be deleted when this returns, so the check below compares its
    // address and does not read through it.
    CloseDoc(first);
    // A document the host did not close is dropped here, or the loop would never end.
    if (!m_docs.empty() && m_docs.front() == first) OnFileClosePreNotify(first);
  }
}

void CAddInApp::OnFileClosePreNotify(CAddInDoc* doc) {
  if (!doc) return;
  if (CDiffSet* set = FindUser(doc)) {
    // The set forgets the document and is deleted before the wrapper, so it never holds a pointer
    // to a deleted one.
    set->ForgetDocument(doc);
    DeleteDiffSet(set);
  }
  auto it = std::find(m_docs.begin(), m_docs.end(), doc);
  // A document that is not in the list still ends its comparison, but is not deleted.
  if (it == m_docs.end()) return;
  m_docs.erase(it);
  delete doc;
}

// Appends to the list and returns its whole size: with 2 entries already in it and 3 unused
// wrappers the result is 5. Pass an empty list to get the number of unused ones. Assemblies count
// as well as parts.
int CAddInApp::GetUnUsedPartDocs(DocList& out) {
  for (CAddInDoc* wrapper : m_docs)
    if (!FindUser(wrapper)) out.push_back(wrapper);
  return int(out.size());
}

void CAddInApp::BlockAllOpenDocuments() {
  // A document that is already blocked keeps the state it has.
  for (CAddInDoc* wrapper : m_docs)
    if (IModelDoc* doc = wrapper->GetModelDoc(); doc && !IsBlocked(doc)) doc->SetBlockingState(2);
}

void CAddInApp::UnBlockAllOpenDocuments() {
  for (CAddInDoc* wrapper : m_docs)
    if (IModelDoc* doc = wrapper->GetModelDoc()) doc->ResetBlockingState();
}

// Without a host or an active document the answer is true, so the menus stay locked when there is
// nothing to work on.
bool CAddInApp::IsActiveDocMenuLocked() {
  if (!m_pHost) return true;
  ComPtr<IModelDoc> active;
  m_pHost->GetActiveDoc(active.Put());
  return !active || IsBlocked(active.Get()) || IsViewOnly(active.Get());
}

bool CAddInApp::IsAnyDocActive() {
  if (!m_pHost) return false;
  ComPtr<IModelDoc> active;
  m_pHost->GetActiveDoc(active.Put());
  return active != nullptr;
}

// ---- Accessors and services -----------------------------------------------------------------

void CAddInApp::PopulateQMAdminInterface() { m_pQMAdmin = GetAdmin(); }

// Null before Start and after Terminate; NvtToolSetting covers that case with its default.
CSettingsKey* CAddInApp::GetAppSettings() { return m_pSettings; }

CString CAddInApp::GetCurrentLanguage() {
  if (!m_pHost) return CString();
  BSTR language = nullptr;
  m_pHost->GetCurrentLanguage(&language);
  return TakeBstr(language);
}

CString CAddInApp::GetLanguageFolder() {
  const CString language = GetCurrentLanguage();
  if (!IsPlainFolderName(language)) return CString();
  return CCvModulePaths(kModuleBaseName, language).GetLanguageFolder();
}

IFrame* CAddInApp::GetFramePtr() {
  IFrame* frame = nullptr;
  if (m_pHost) m_pHost->GetFrame(&frame);
  return frame;
}

// Without a host the result is 0, which a caller cannot tell from a stored 0.
int CAddInApp::GetUserPreferenceIntegerValue(int id) {
  long value = 0;
  if (m_pHost) m_pHost->GetUserPreferenceIntegerValue(id, &value);
  return int(value);
}

void CAddInApp::SetUserPreferenceIntegerValue(int id, int value) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (m_pHost) m_pHost->SetUserPreferenceIntegerValue(id, value, &ok);
}

// Without a host the value stays as the caller set it, so it should be initialised before the
// call.
void CAddInApp::GetCVUserPreferenceDoubleValue(int id, double& value) {
  if (m_pHost) m_pHost->GetUserPreferenceDoubleValue(id, &value);
}

int CAddInApp::GetUserPreferenceToggle(int id) {
  if (!m_pTheApp || !m_pHost) return 0;
  VARIANT_BOOL value = VARIANT_FALSE;
  m_pHost->GetUserPreferenceToggle(id, &value);
  // VARIANT_TRUE is -1; callers get 1 instead.
  return value != 0 ? 1 : 0;
}

void CAddInApp::SetUserPreferenceToggle(int id, int value) {
  if (!m_pTheApp || !m_pHost) return;
  // Any non-zero value is turned into VARIANT_TRUE, so 1 reaches the host as -1.
  m_pHost->SetUserPreferenceToggle(id, value != 0 ? VARIANT_TRUE : VARIANT_FALSE);
}

// Each call refills the same object from the common settings and returns it, so an earlier pointer
// sees the new values. The application owns it. A field of -1 means the key lacks that value; null
// means the settings are not loaded.
qmLengthUnitOpt* CAddInApp::GetLengthUnitOpt() {
  if (!m_pCommonSettings) return nullptr;
  if (!m_pLengthUnitOpt) m_pLengthUnitOpt = new qmLengthUnitOpt;
  m_pLengthUnitOpt->unitKind = SettingOr(m_pCommonSettings, kNvtLenUnit, -1);
  m_pLengthUnitOpt->fractionBase = SettingOr(m_pCommonSettings, kNvtLenUnitFractBase, -1);
  // The field has 16 bits; the -1 for a missing value survives the narrowing.
  m_pLengthUnitOpt->fractionDenominator = std::int16_t(SettingOr(m_pCommonSettings, kNvtLenUnitFractDeno, -1));
  m_pLengthUnitOpt->decimalPlaces = std::int16_t(SettingOr(m_pCommonSettings, kNvtLenUnitSigDigits, -1));
  m_pLengthUnitOpt->roundOff = std::int16_t(SettingOr(m_pCommonSettings, kNvtLenUnitRndOff, -1));
  return m_pLengthUnitOpt;
}

qmAngleUnitOpt* CAddInApp::GetAngleUnitOpt() {
  if (!m_pCommonSettings) return nullptr;
  if (!m_pAngleUnitOpt) m_pAngleUnitOpt = new qmAngleUnitOpt;
  m_pAngleUnitOpt->unitKind = SettingOr(m_pCommonSettings, kNvtAngUnit, -1);
  m_pAngleUnitOpt->decimalPlaces = std::int16_t(SettingOr(m_pCommonSettings, kNvtAngUnitSigDigits, -1));
  // No setting is read for these three, so they always carry the mark for a missing value.
  m_pAngleUnitOpt->fractionBase = -1;
  m_pAngleUnitOpt->fractionDenominator = -1;
  m_pAngleUnitOpt->roundOff = -1;
  return m_pAngleUnitOpt;
}

void CAddInApp::SetupViewNamesMaps() { m_viewNames.Build(m_hResource); }

void CAddInApp::SetViewMaps(CString name, CString idText) { m_viewNames.Add(name, idText); }

void CAddInApp::GetViewIDFromViewName(CString name, CString& idText) { m_viewNames.GetIdByName(name, idText); }

void CAddInApp::GetViewNameFromViewID(CString idText, CString& name) { m_viewNames.GetNameById(idText, name); }

void CAddInApp::LogEventData(CString text) {
  if (!m_pTheApp || !m_pHost) return;
  ComPtr<ICommandRecord> record;
  // A host without ICommandRecord records nothing, and the caller is not told.
  if (FAILED(m_pHost->QueryInterface(IID_OF(ICommandRecord), reinterpret_cast<void**>(record.Put()))) || !record)
    return;
  record->RecordCommand(BstrArg("<CVHALVORY>" + text + "</CVHALVORY>"));
}

namespace {

// The frame states the arrangement gives: shown or minimised.
constexpr long kNvtFrameShown = 0;
constexpr long kNvtFrameMinimised = 2;
// The same type numbers that iCreateDoc accepts for a wrapper.
constexpr long kNvtDocPart = 1;
constexpr long kNvtDocAssembly = 2;
// Equals MDITILE_HORIZONTAL, the wParam of WM_MDITILE.
constexpr WPARAM kNvtTileHorizontally = 1;

void NvtSetFrameState(IModelView* view, long state) {
  VARIANT_BOOL done = VARIANT_FALSE;
  if (view) view->SetFrameState(state, &done);
}

}  // namespace

void NvtSetDocumentFrame(CAddInDoc* doc, long state) {
  IModelDoc* model = doc ? doc->GetModelDoc() : nullptr;
  ComPtr<IModelView> active;
  if (!model || FAILED(model->GetActiveView(active.Put())) || !active) return;
  // The host's active view is matched to the document's own view wrapper, and the state is set
  // through that; without a match nothing changes.
  if (CCvGraphicsView* view = doc->FindView(active.Get())) NvtSetFrameState(view->GetModelView(), state);
}

// Each frame state is set right after its document is activated, so the order of these calls
// matters. Without a current comparison nothing is moved.
void CAddInApp::MinOtherThanDiffWindows(bool showResult) {
  CDiffSet* set = m_pCurrentDiffSet;
  if (!set || !m_pHost) return;
  // Done before the walk over the documents, since closing some of them changes m_docs.
  ClosePartDocsCorrespondingToAssemblies();
  CAddInDoc* doc1 = set->GetDoc1();
  CAddInDoc* doc2 = set->GetDoc2();
  CAddInDoc* result = set->GetResultDoc();
  ActivateDoc(doc1);
  NvtSetDocumentFrame(doc1, kNvtFrameShown);
  if (result) ActivateDoc(result);
  // Walks a copy, so that a change to m_docs during an activation cannot invalidate the loop's
  // iterator.
  for (CAddInDoc* doc : DocList(m_docs)) {
    if (set->Uses(doc)) continue;
    ActivateDoc(doc);
    NvtSetDocumentFrame(doc, kNvtFrameMinimised);
  }
  // Documents the tool does not wrap (drawings) that the host shows.
  ComPtr<IEnumDocuments2> documents;
  if (SUCCEEDED(m_pHost->EnumDocuments2(documents.Put())) && documents) {
    IModelDoc* doc = nullptr;
    ULONG fetched = 0;
    while (documents->Next(1, &doc, &fetched) == S_OK && fetched == 1 && doc) {
      long type = 0;
      VARIANT_BOOL visible = VARIANT_FALSE;
      doc->GetType(&type);
      doc->GetVisible(&visible);
      // Parts and assemblies are left to the loop above, and hidden documents have no window to
      // minimise.
      if (type != kNvtDocPart && type != kNvtDocAssembly && visible) {
        BSTR title = nullptr;
        doc->GetTitle(&title);
        long errors = 0;
        ComPtr<IModelDoc2> activated;
        m_pHost->ActivateDoc3(BstrArg(TakeBstr(title)), VARIANT_TRUE, &errors, activated.Put());
        ComPtr<IModelView> view;
        // There is no wrapper to search for the view, so the host's active view is used directly.
        if (SUCCEEDED(doc->GetActiveView(view.Put()))) NvtSetFrameState(view.Get(), kNvtFrameMinimised);
      }
      // Nothing keeps the document here, so the reference from Next is given back.
      doc->Release();
      doc = nullptr;
    }
  }
  ActivateDoc(doc1);
  if (result) {
    ActivateDoc(doc2);
    // Document 2 and the result trade places: with showResult true document 2 is minimised and the
    // result shown, with false the reverse. Document 1 stays shown in both cases.
    NvtSetDocumentFrame(doc2, showResult ? kNvtFrameMinimised : kNvtFrameShown);
    ActivateDoc(result);
    if (IModelDoc* model = result->GetModelDoc()) model->UpdateDisplay();
    NvtSetDocumentFrame(result, showResult ? kNvtFrameShown : kNvtFrameMinimised);
  }
  ActivateDoc(doc2);
  ActivateDoc(doc1);
  // Tiling waits until the frame states are set, because minimised windows take no part in it.
  // Document 1 is activated once more afterwards so that it ends up in front.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_MDITILE, kNvtTileHorizontally, 0);
  ActivateDoc(doc1);
}

int NvtToolSetting(const char* name, int missing) {
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  int value = missing;
  if (settings && settings->FindValue(name)) settings->GetValue(name, value);
  return value;
}

// The type of the default picks the overload: 0 reads an int, 0.0 a double.
double NvtToolSetting(const char* name, double missing) {
  CSettingsKey* settings = m_pTheApp ? m_pTheApp->GetAppSettings() : nullptr;
  double value = missing;
  if (settings && settings->FindValue(name)) settings->GetValue(name, value);
  return value;
}
