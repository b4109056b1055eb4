/*
 * Tracks the host's open documents for an add-in: it reacts to application events, wraps each
 * accepted host document in a CCvModelDoc and remembers which wrapper is current. Init takes the
 * host reference and connects the event sink; the open, new and active-document events then ask
 * the host for its active document and go through GetOrCreateDoc to find or make the wrapper. The
 * list m_docList owns the wrappers and m_pCurrentDoc merely points at one of them, so deleting a
 * wrapper means clearing both. Terminate undoes Init and ends by deleting the object itself.
 */
#include "framework/CCvApp.h"

#include <algorithm>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "framework/cvxEvents.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/lang/ResourceLibrary.h"

CCvApp::CCvApp() = default;

CCvApp::~CCvApp() {
  FreeResourceDll();
  // Terminate empties the list; a wrapper still listed here belongs to an object deleted
  // without it, and nobody else can reach it any more.
  for (CCvModelDoc* doc : m_docList) delete doc;
  m_docList.clear();
  delete m_pAppEvents;
  if (m_pCorvaneApp) m_pCorvaneApp->Release();
}

bool CCvApp::Init(ICorvane* app) {
  // A second Init must not leak the first host reference and sink.
  if (m_pCorvaneApp) m_pCorvaneApp->Release();
  delete m_pAppEvents;
  m_pCorvaneApp = app;
  if (m_pCorvaneApp) m_pCorvaneApp->AddRef();
  m_pAppEvents = new cvxAppEvents(this);
  m_pAppEvents->Connect(m_pCorvaneApp);
  m_pQMAdmin = GetAdmin();
  return true;
}

void CCvApp::Terminate() {
  // Reads the head anew on each turn, because OnDocDestroyNotify erases the entry and would
  // invalidate an iterator kept across the call.
  while (!m_docList.empty()) {
    const std::size_t before = m_docList.size();
    CCvModelDoc* head = m_docList.front();
    OnDocDestroyNotify(head);
    // An override that forgot the base call would loop for ever; the wrapper still goes.
    if (m_docList.size() == before && m_docList.front() == head) {
      m_docList.pop_front();
      if (m_pCurrentDoc == head) m_pCurrentDoc = nullptr;
      delete head;
    }
  }
  delete m_pAppEvents;
  m_pAppEvents = nullptr;
  if (m_pCorvaneApp) m_pCorvaneApp->Release();
  m_pCorvaneApp = nullptr;
  // The object must come from new, and no member may be touched after this line. The destructor
  // then finds an empty list and null host and sink pointers, so nothing is released twice.
  delete this;
}

CString CCvApp::GetModuleBaseName() { return CString(); }

int CCvApp::OnDocOpenNotify(const CString&) {
  IModelDoc* active = nullptr;
  if (m_pCorvaneApp) m_pCorvaneApp->GetActiveDoc(&active);
  m_pCurrentDoc = GetOrCreateDoc(active);
  return 1;
}

int CCvApp::OnDocNewNotify(IDispatch*, long) {
  IModelDoc* active = nullptr;
  if (m_pCorvaneApp) m_pCorvaneApp->GetActiveDoc(&active);
  m_pCurrentDoc = GetOrCreateDoc(active);
  return 1;
}

int CCvApp::OnAppDestroyNotify() {
  Terminate();
  return 1;
}

int CCvApp::OnActiveDocChangeNotify() {
  IModelDoc* active = nullptr;
  if (m_pCorvaneApp) m_pCorvaneApp->GetActiveDoc(&active);
  if (!active) return 1;
  // Looks for a known wrapper before the visible and locked tests of GetOrCreateDoc apply, so a
  // tracked document can become current again even while it is locked.
  if (CCvModelDoc* found = FindDoc(active)) {
    active->Release();
    m_pCurrentDoc = found;
  } else {
    m_pCurrentDoc = GetOrCreateDoc(active);
  }
  return 1;
}

int CCvApp::OnDocDestroyNotify(CCvModelDoc* doc) {
  if (doc == m_pCurrentDoc) m_pCurrentDoc = nullptr;
  // Only a listed wrapper is deleted, so an unknown pointer passes through without effect.
  auto it = std::find(m_docList.begin(), m_docList.end(), doc);
  if (it != m_docList.end()) {
    m_docList.erase(it);
    delete doc;
  }
  return 1;
}

CCvModelDoc* CCvApp::GetOrCreateDoc(IModelDoc* doc) {
  if (!doc) return nullptr;
  // These tests come before the lookup, so a document that has since been hidden or locked yields
  // null although its wrapper stays listed.
  VARIANT_BOOL visible = 0, locked = 0;
  doc->GetVisible(&visible);
  doc->IsLocked(&locked);
  if (visible == 0 || locked != 0) {
    doc->Release();
    return nullptr;
  }
  if (CCvModelDoc* found = FindDoc(doc)) {
    doc->Release();
    return found;
  }
  long type = 0;
  doc->GetType(&type);
  CCvModelDoc* wrapper = nullptr;
  switch (type) {
    case 1: wrapper = CreateNewDoc(doc); break;
    case 2: wrapper = CreateNewAssemblyDoc(doc); break;
    case 3: wrapper = CreateNewDrawingDoc(doc); break;
    default: break;
  }
  if (!wrapper) {
    doc->Release();
    return nullptr;
  }
  wrapper->SetApp(this);
  m_docList.push_back(wrapper);
  return wrapper;
}

CCvModelDoc* CCvApp::SetCurrentDoc(IModelDoc* doc) {
  m_pCurrentDoc = GetOrCreateDoc(doc);
  return m_pCurrentDoc;
}

CCvModelDoc* CCvApp::FindDoc(IModelDoc* doc) {
  for (CCvModelDoc* wrapper : m_docList)
    if (wrapper->GetModelDoc() == doc) return wrapper;
  return nullptr;
}

CCvModelDoc* CCvApp::FindDocByPath(CString path, CString configuration) {
  for (CCvModelDoc* wrapper : m_docList) {
    if (wrapper->GetPathName().CompareNoCase(path) != 0) continue;
    // An empty configuration accepts the first wrapper whose path matches.
    if (configuration.IsEmpty() ||
        wrapper->GetActiveConfigurationName().CompareNoCase(configuration) == 0)
      return wrapper;
  }
  return nullptr;
}

CCvModelDoc* CCvApp::FindDocByTitle(CString path) {
  CPathSplitter split(path);
  const CString title = split.GetFileTitle();
  const CString name = split.GetFileName();
  for (CCvModelDoc* wrapper : m_docList) {
    const CString docTitle = wrapper->GetTitle();
    if (docTitle.CompareNoCase(title) == 0 || docTitle.CompareNoCase(name) == 0) return wrapper;
  }
  return nullptr;
}

void CCvApp::AddOpenDocs() {
  if (!m_pCorvaneApp) return;
  IEnumDocuments2* documents = nullptr;
  m_pCorvaneApp->EnumDocuments2(&documents);
  if (!documents) return;
  documents->Reset();
  for (;;) {
    IModelDoc* doc = nullptr;
    ULONG fetched = 0;
    documents->Next(1, &doc, &fetched);
    if (fetched == 0) break;
    // The current document follows each step, so after the loop it is the result for the last
    // document enumerated, which may be null.
    m_pCurrentDoc = GetOrCreateDoc(doc);
  }
  documents->Release();
}

CCvModelDoc* CCvApp::GetActiveDoc() {
  IModelDoc* active = nullptr;
  if (m_pCorvaneApp) m_pCorvaneApp->GetActiveDoc(&active);
  CCvModelDoc* found = nullptr;
  for (CCvModelDoc* wrapper : m_docList)
    if (wrapper->GetModelDoc() == active) {
      found = wrapper;
      break;
    }
  // From here on the pointer serves only as a null test; it is not dereferenced again.
  if (active) active->Release();
  return active ? found : nullptr;
}

ICorvane* CCvApp::GetCorvaneApp() { return m_pCorvaneApp; }
HMODULE CCvApp::GetResourceHandle() { return m_hResource; }
qmcvAdminInterface* CCvApp::GetQMAdmin() { return m_pQMAdmin; }

bool CCvApp::FreeResourceDll() {
  if (m_hResource) {
    halvory::platform::FreeResourceLibrary(m_hResource);
    m_hResource = nullptr;
  }
  return true;
}
