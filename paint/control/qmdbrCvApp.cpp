/*
 * Keeps the one current application pointer that the free functions here read, and the guards that
 * order changes to the paint set. A host selection arrives at the part document's OnPartEvent5,
 * which collects counted feature references and passes them to the set under the busy flag.
 * Closing documents and message boxes take the same route through the application object. Resource
 * scopes form a per-thread chain and must end in reverse order of their start. Init has to succeed
 * before the settings, message table or journal manager exist, and OnAppDestroyNotify releases
 * most of them before the framework ends the application.
 */
#include "paint/control/qmdbrCvApp.h"

#include "featuremodel/modFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvModulePaths.h"
#include "framework/CvToolApp.h"
#include "journal/JournalManager.h"
#include "journal/qmDualInterface.h"
#include "paint/control/qmdbrCvSet.h"
#include "paint/control/qmdbrSettings.h"
#include "platform/host/HostTypes.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/lang/ResourceLibrary.h"

namespace {

// The constructor sets this and the destructor clears it, so each reader has to cope with null
// before and after the application's life.
qmdbrCvApp* g_pDbrCurrentApp = nullptr;

// The caller releases the returned manager. A null model gives null, which DbrSelectionCount
// accepts as an empty selection.
ISelectionMgr* DbrSelectionOf(IModelDoc2* model) {
  ISelectionMgr* selection = nullptr;
  if (model) model->GetSelectionManager(&selection);
  return selection;
}

long DbrSelectionCount(ISelectionMgr* selection) {
  long count = 0;
  if (selection) selection->GetSelectedObjectCount2(-1, &count);
  return count;
}

}  // namespace

qmdbrCvApp* GetDabrinoApp() { return g_pDbrCurrentApp; }

// ---- Resource scope and messages -----------------------------------------------------------

CString GetToolResourcePath() {
  qmdbrCvApp* app = GetDabrinoApp();
  return app ? app->GetToolResourcePath() : CString();
}

// An empty path is not kept as an answer: the next call looks again, while a found path is reused.
CString qmdbrCvApp::GetToolResourcePath() {
  if (m_strResourcePath.IsEmpty()) m_strResourcePath = CCvModulePaths(this).GetResourceDllPath();
  return m_strResourcePath;
}

namespace {
// The innermost scope that holds a library, on this thread.
thread_local qmResLoader* g_innermostResLoader = nullptr;
}  // namespace

// m_hLoaded stays null on each early return, and the destructor takes that as the sign that there
// is nothing to undo. For example, a string loaded during Paint finds the same path in Paint's own
// scope, borrows its handle and leaves m_bOwnLoad false.
qmResLoader::qmResLoader(const CString& path) {
  if (path.IsEmpty()) return;
  HINSTANCE library = nullptr;
  for (qmResLoader* outer = g_innermostResLoader; outer && !library; outer = outer->m_pOuter)
    if (outer->m_strPath == path) library = outer->m_hLoaded;
  m_bOwnLoad = !library;
  if (!library) library = halvory::platform::LoadResourceLibrary(path.str());
  if (!library) return;
  m_hLoaded = library;
  m_strPath = path;
  // The earlier handle is saved before the switch; the scope joins the chain last, once its handle
  // and path are set for inner scopes to compare.
  m_hPrevious = AfxGetResourceHandle();
  AfxSetResourceHandle(library);
  m_pOuter = g_innermostResLoader;
  g_innermostResLoader = this;
}

qmResLoader::~qmResLoader() {
  if (!m_hLoaded) return;
  // The chain and the resource handle go back first, so neither refers to the library when it is
  // freed below.
  g_innermostResLoader = m_pOuter;
  AfxSetResourceHandle(m_hPrevious);
  // The scope's own load; the application keeps its load of the same library.
  if (m_bOwnLoad) halvory::platform::FreeResourceLibrary(m_hLoaded);
}

CString LoadToolString(int id) {
  qmResLoader scope(GetToolResourcePath());
  CString text;
  if (!text.LoadString(UINT(id))) text.Empty();
  return text;
}

// The application's own handle is made current first. If the scope inside LoadToolString changes
// nothing, because the path is empty or the load fails, the string is then looked up there.
void ShowToolMessage(int id) {
  qmdbrCvApp* app = GetDabrinoApp();
  HINSTANCE previous = AfxGetResourceHandle();
  if (app && app->GetResourceHandle()) AfxSetResourceHandle(app->GetResourceHandle());
  CString text = LoadToolString(id);
  ShowHostMessage(text);
  AfxSetResourceHandle(previous);
}

// Without an application or a host the message is dropped silently. The BSTR belongs to this
// function, which frees it after the call.
void ShowHostMessage(CString text) {
  qmdbrCvApp* app = GetDabrinoApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (!host) return;
  qmResLoader scope(GetToolResourcePath());
  BSTR message = text.AllocSysString();
  long answer = 0;
  host->SendMsgToUser2(message, 2, 2, &answer);
  ::SysFreeString(message);
}

// ---- Guards ----------------------------------------------------------------------------------

qmdbrBusy::qmdbrBusy(qmdbrCvApp* app) : m_pApp(app), m_previous(app ? app->m_bBusy : 0) {
  // Guards nest through m_previous: an outer guard saves 0 and an inner one saves 1, so the inner
  // end leaves the flag at 1 and only the outer end brings it back to 0 and lets a waiting close
  // run.
  if (m_pApp) m_pApp->m_bBusy = 1;
}

qmdbrBusy::~qmdbrBusy() {
  if (!m_pApp) return;
  m_pApp->m_bBusy = m_previous;
  if (!m_pApp->m_bBusy && m_pApp->m_pendingClose) {
    // The function is moved to a local before the call, so it survives whatever the close does to
    // m_pendingClose or to the application. Nothing of the application is touched after it
    // returns.
    std::function<void()> close = std::move(m_pApp->m_pendingClose);
    m_pApp->m_pendingClose = nullptr;
    close();
  }
}

// Only one request can wait: a second one made while busy replaces the first.
void qmdbrCvApp::CloseWhenIdle(std::function<void()> close) {
  if (m_bBusy) {
    m_pendingClose = std::move(close);
    return;
  }
  m_pendingClose = nullptr;
  if (close) close();
}

qmdbrSelNotifyRunning::qmdbrSelNotifyRunning(qmdbrCvApp* app) : m_pApp(app), m_previous(app ? app->m_bSelNotify : 0) {
  if (m_pApp) m_pApp->m_bSelNotify = 1;
}

qmdbrSelNotifyRunning::~qmdbrSelNotifyRunning() {
  if (m_pApp) m_pApp->m_bSelNotify = m_previous;
}

// ---- Application -----------------------------------------------------------------------------

qmdbrCvApp::qmdbrCvApp() {
  // The pointers are published here, not in Init, so code that Init reaches can already find the
  // application.
  g_pDbrCurrentApp = this;
  g_pSRVApp = this;
  SetToolApp(this);
}

qmdbrCvApp::~qmdbrCvApp() {
  // The set goes first, while the current-application pointer still names this object: its
  // destructor uses GetDabrinoApp to lift the block and the running mark it placed with the admin
  // interface.
  delete m_pSet;
  m_pSet = nullptr;
  // Each global is cleared only if it still names this object, so an application created later
  // keeps its own registration.
  if (g_pDbrCurrentApp == this) g_pDbrCurrentApp = nullptr;
  if (g_pSRVApp == this) g_pSRVApp = nullptr;
  delete m_pJournal;
  m_pJournal = nullptr;
  // Normally gone with OnAppDestroyNotify; an application deleted without it writes nothing.
  delete m_pSettings;
  m_pSettings = nullptr;
  if (m_pMsgMap) {
    if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
    delete m_pMsgMap;
    m_pMsgMap = nullptr;
  }
  if (GetToolApp() == this) SetToolApp(nullptr);
  if (GetResourceHandle() && halvory::journal::ThisModuleState().resources == GetResourceHandle())
    halvory::journal::ThisModuleState().resources = nullptr;
}

// A second call is allowed: settings, message table and journal manager are each deleted before
// being made again.
bool qmdbrCvApp::Init(ICorvane* host) {
  if (!CCvApp::Init(host)) return false;
  if (!LoadResourceDll()) return false;
  // The automation object's calls run with the language library current.
  halvory::journal::ThisModuleState().resources = GetResourceHandle();

  delete m_pSettings;
  m_pSettings = new qmdbrCvSettings;
  m_pSettings->LoadFromRegistry();

  // The published pointer is withdrawn before the table is deleted, and the new table is published
  // only after it has been filled.
  if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
  delete m_pMsgMap;
  m_pMsgMap = new qmdbrcvMsgMap;
  m_pMsgMap->Fill();
  BuildEnumTextMaps();
  g_pSRVMsgMap = m_pMsgMap;

  delete m_pJournal;
  m_pJournal = new JournalManager(this);
  m_bJournalToolWritten = false;

  // Documents come last, so that the settings, the table and the journal manager exist when their
  // wrappers are made.
  AddOpenDocs();
  return true;
}

// GetActiveView hands over a reference. It is released here when the wrapper already knows the
// view; otherwise it goes along with AddView.
CCvModelDoc* qmdbrCvApp::CreateNewDoc(IModelDoc* doc) const {
  auto* wrapper = new qmdbrCvDoc(doc);
  IModelView* view = nullptr;
  if (doc) doc->GetActiveView(&view);
  if (view) {
    if (wrapper->FindView(view))
      view->Release();
    else
      wrapper->AddView(view);
  }
  return wrapper;
}

void qmdbrCvApp::SetPaintSet(qmdbrCvSet* set) {
  // Passing the set already held must do nothing, or the delete below would leave a dangling
  // pointer.
  if (set == m_pSet) return;
  delete m_pSet;
  m_pSet = set;
}

// The member is cleared before the delete, so GetPaintSet gives null to anything the set's
// destructor reaches.
void qmdbrCvApp::DeletePaintSet() {
  qmdbrCvSet* set = m_pSet;
  m_pSet = nullptr;
  delete set;
  m_bSetOpen = 0;
}

// The settings are written before they are deleted, and the framework call stays last because no
// member may be used after it.
int qmdbrCvApp::OnAppDestroyNotify() {
  if (m_pSet) DeletePaintSet();
  if (m_pSettings) {
    m_pSettings->SaveToRegistry();
    delete m_pSettings;
    m_pSettings = nullptr;
  }
  if (m_pMsgMap) {
    if (g_pSRVMsgMap == m_pMsgMap) g_pSRVMsgMap = nullptr;
    delete m_pMsgMap;
    m_pMsgMap = nullptr;
  }
  return CCvApp::OnAppDestroyNotify();
}

int qmdbrCvApp::OnDocDestroyNotify(CCvModelDoc* doc) {
  if (m_bSetOpen && m_pSet && doc) {
    // While this guard lives, selection notifications leave the set alone and a requested close
    // waits until the block ends.
    qmdbrBusy busy(this);
    IModelDoc2* closing = doc->GetModelDoc2();
    // Without a source the closing document's targets stay: the set holds them counted.
    if (m_pSet->HasSource()) {
      if (m_pSet->GetSourceDocument() == closing) m_pSet->ClearSource();
      // After each removal the walk starts again at 0, since the notification may have changed the
      // set. With targets from documents A, B, A and A closing, index 0 goes, B is passed, the
      // second A goes, and a last pass over B ends the loop.
      for (int i = 0; m_pSet && i < m_pSet->GetTargetCount();) {
        if (m_pSet->GetTargetDocument(i) != closing) {
          ++i;
          continue;
        }
        m_pSet->RefreshWrappers();
        m_pSet->RemoveTargetAt(i);
        if (qmdbrPaintView* view = m_pSet->GetView()) view->RemoveTargetRow(i);
        CCvApp::OnActiveDocChangeNotify();
        i = 0;
      }
    }
    if (closing) closing->Release();
  }
  return CCvApp::OnDocDestroyNotify(doc);
}

void qmdbrCvApp::GetActiveSelection(QMFpArray<IFeature*>& features, IModelDoc2** document) {
  if (document) *document = nullptr;
  // When the active document is not such a part wrapper, the function returns with a null document
  // and leaves the array as it came.
  auto* wrapper = dynamic_cast<qmdbrCvDoc*>(GetActiveDoc());
  if (!wrapper) return;
  IModelDoc2* model = wrapper->GetModelDoc2();
  if (document) *document = model;
  // The wrapper keeps the document alive; the caller gets no reference of its own.
  if (model) model->Release();
  wrapper->CollectSelectedFeatures(features);
}

// ---- Part documents --------------------------------------------------------------------------

void qmdbrCvDoc::CollectSelectedFeatures(QMFpArray<IFeature*>& features) {
  for (IFeature* f : features)
    if (f) f->Release();
  features.RemoveAll();
  IModelDoc2* model = GetModelDoc2();
  if (!model) return;
  ISelectionMgr* selection = DbrSelectionOf(model);
  if (!selection) {
    model->Release();
    return;
  }
  // The selected objects are taken first: selecting a face's feature below changes the
  // selection the walk would otherwise still be reading.
  struct Picked {
    long type;
    IUnknown* object;
  };
  std::vector<Picked> picked;
  const long count = DbrSelectionCount(selection);
  // The host counts selected objects from 1. Each object kept holds a reference that the second
  // loop releases.
  for (long i = 1; i <= count; ++i) {
    long type = 0;
    selection->GetSelectedObjectType3(i, -1, &type);
    IUnknown* object = nullptr;
    selection->GetSelectedObject6(i, -1, &object);
    if (object) picked.push_back({type, object});
  }
  for (const Picked& p : picked) {
    IFeature* taken = nullptr;
    if (p.type == halvory::host::kSelFeature) {
      p.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&taken));
    } else if (p.type == halvory::host::kSelFace) {
      IFace2* face = nullptr;
      p.object->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face));
      IFeature* owner = nullptr;
      if (face) face->IGetFeature(&owner);
      if (owner) {
        // The feature alone, so that the host lists it at index 1.
        VARIANT_BOOL ok = VARIANT_FALSE;
        owner->Select2(VARIANT_FALSE, 0, &ok);
        long first = 0;
        selection->GetSelectedObjectType3(1, -1, &first);
        // The owner's reference either moves into the result or is released here. Select2 without
        // appending has replaced the user's selection by now.
        if (ok && first == halvory::host::kSelFeature)
          taken = owner;
        else
          owner->Release();
      }
      if (face) face->Release();
    }
    p.object->Release();
    if (taken) features.Add(taken);
  }
  selection->Release();
  model->Release();
}

int qmdbrCvDoc::SelectFeatureByName(int flag, modFeature* feature) {
  qmResLoader scope(GetToolResourcePath());
  IModelDoc2* model = GetModelDoc2();
  if (!model || !feature) {
    if (model) model->Release();
    return 0;
  }
  // Clearing comes first, so with flag 1 the appending call starts from an empty selection. Any
  // other flag goes through the extension and replaces the selection instead.
  ClearHostSelection();
  const bool ok = flag == 1 ? DbrSelectFeatureByName(model, feature->GetName(), false, true)
                            : DbrSelectFeatureByName(model, feature->GetName(), true, false);
  model->Release();
  return ok ? 1 : 0;
}

bool DbrSelectFeatureByName(IModelDoc2* model, const CString& featureName, bool second, bool append) {
  if (!model) return false;
  BSTR name = featureName.AllocSysString();
  BSTR type = CString("BODYFEATURE").AllocSysString();
  VARIANT_BOOL ok = VARIANT_FALSE;
  const VARIANT_BOOL more = append ? VARIANT_TRUE : VARIANT_FALSE;
  if (!second) {
    model->SelectByID2(name, type, 0.0, 0.0, 0.0, more, 0, &ok);
  } else {
    IModelDocExtension* extension = nullptr;
    model->GetExtension(&extension);
    if (extension) {
      extension->SelectByID2(name, type, 0.0, 0.0, 0.0, more, 0, nullptr, 0, &ok);
      extension->Release();
    }
  }
  ::SysFreeString(name);
  ::SysFreeString(type);
  // A document without an extension leaves ok at its initial false, so it counts as not selected.
  return ok != VARIANT_FALSE;
}

void qmdbrCvDoc::ClearHostSelection() {
  IModelDoc2* model = GetModelDoc2();
  if (!model) return;
  ISelectionMgr* selection = DbrSelectionOf(model);
  if (DbrSelectionCount(selection) >= 1 && GetModelDoc()) GetModelDoc()->ClearSelection2(VARIANT_TRUE);
  if (selection) selection->Release();
  model->Release();
}

void qmdbrCvDoc::DeselectAll() {
  IModelDoc2* model = GetModelDoc2();
  if (!model) return;
  if (ISelectionMgr* selection = DbrSelectionOf(model)) {
    const long count = DbrSelectionCount(selection);
    std::vector<long> indices;
    // A selection of three objects gives the indices 1, 2, 3, all dropped in one call so that no
    // index shifts in between.
    for (long i = 1; i <= count; ++i) indices.push_back(i);
    long deselected = 0;
    if (!indices.empty()) selection->DeSelect2(count, indices.data(), &deselected);
    selection->Release();
  }
  model->Release();
}

int qmdbrCvDoc::OnPartEvent5() {
  qmdbrCvApp* app = GetDabrinoApp();
  if (!app) return CCvPartDoc::OnPartEvent5();
  // The host reports the selections this handler makes itself (a face's feature) as a new
  // selection inside this one: the nested notification changes nothing.
  const bool nested = app->IsSelNotifyRunning();
  // The flag was read before this guard sets it; read afterwards, every notification would look
  // nested.
  qmdbrSelNotifyRunning running(app);
  // A notification that arrives while the set is changed (the host reports the selections the
  // set makes itself) changes nothing.
  if (!nested && app->IsSetOpen() && !app->IsBusy() && GetModelDoc()) {
    QMFpArray<IFeature*> features;
    CollectSelectedFeatures(features);
    if (qmdbrCvSet* set = app->GetPaintSet()) {
      // The guard ends with this block, so a close held back by it runs after the last use of the
      // set and the view.
      qmdbrBusy busy(app);
      if (features.GetSize() > 0) {
        IModelDoc2* model = GetModelDoc2();
        qmdbrPaintView* view = set->GetView();
        if (view && view->IsSourceRowActive()) {
          // SetSource takes just the first feature; the others stay in the array and are released
          // at the end.
          if (set->SetSource(features, model)) {
            view->SelectTargetRow(0);
            view->RefreshLists();
          }
        } else {
          // AddTarget empties the array and returns the last wrapper it dealt with. Null becomes
          // row -1, which leaves the view alone.
          const int row = set->FindTarget(set->AddTarget(features, model));
          if (row >= 0 && view) {
            view->RefreshLists();
            view->SelectTargetRow(row);
          }
        }
        if (model) model->Release();
      }
    }
    for (IFeature* f : features)
      if (f) f->Release();
  }
  return CCvPartDoc::OnPartEvent5();
}
