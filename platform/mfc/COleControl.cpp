/*
 * Implements the control side of the container protocol and the bookkeeping of the module that
 * holds the controls. A class request finds a factory by class id; the factory makes the object
 * through its runtime class and hands out the requested interface. The interface parts share the
 * reference count of the control around them, and activation, closing and drawing end in its
 * virtual methods. Live objects and factory locks are counted separately, and the module reports
 * itself unloadable only when both counts are zero.
 */
#include "platform/mfc/COleControl.h"

#include <algorithm>
#include <atomic>

#include "platform/com/ClassRegistry.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/CBitmap.h"

// Registered without a creation function, so a concrete control or page has to declare itself
// dynamically creatable before a factory can make it.
IMPLEMENT_DYNAMIC(COleControl, CWnd)
IMPLEMENT_DYNAMIC(COlePropertyPage, CDialog)

namespace {

// This module's live objects and its factories (each deliverable links its own copy).
std::atomic<long> g_liveObjects{0};

// Made by the first factory's construction, so destroyed after the last factory (a module
// that is unloaded takes its list with it).
std::vector<COleObjectFactory*>& Factories() {
  static std::vector<COleObjectFactory*> factories;
  return factories;
}

bool IsIid(const void* iid, const IID& other) { return iid && *static_cast<const IID*>(iid) == other; }

class CControlAboutDlg : public CDialog {
 public:
  explicit CControlAboutDlg(const std::string& name) : CDialog(1), m_name(name) {}

 protected:
  // Fills a dialog template in memory where a resource would otherwise be loaded. With the name
  // "Gauge" the caption becomes "About Gauge Control".
  bool CreateModalWindow() override {
    halvory::platform::DialogTemplate about;
    about.id = 1;
    about.caption = "About " + m_name + " Control";
    about.rect = RECT{0, 0, 217, 55};
    halvory::platform::ControlTemplate text;
    text.kind = halvory::platform::ControlKind::Static;
    text.caption = m_name + " Control, Version 1.0";
    halvory::platform::ControlTemplate ok;
    ok.id = IDOK;
    ok.kind = halvory::platform::ControlKind::Button;
    ok.caption = "OK";
    ok.styles = {"default"};
    about.controls = {text, ok};
    return CreateFromTemplate(about, m_pParentWnd) != FALSE;
  }

 private:
  std::string m_name;
};

}  // namespace

INT_PTR RunControlAboutBox(const std::string& name) {
  CControlAboutDlg about(name);
  return about.DoModal();
}

void AfxOleLockApp() { ++g_liveObjects; }
// An unlock when nothing is counted leaves the count at zero.
void AfxOleUnlockApp() {
  if (g_liveObjects.load() > 0) --g_liveObjects;
}
long AfxOleLiveObjectCount() { return g_liveObjects.load(); }

// COleObjectFactory ---------------------------------------------------------------------------

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL, LPCTSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_progId(progId ? progId : "") {
  // The list holds plain pointers and owns nothing; the destructor must take the entry out again
  // before the factory's memory goes.
  Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
  auto& all = Factories();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Searches in construction order, so the first of two factories with the same class id wins.
COleObjectFactory* COleObjectFactory::FindFactory(REFCLSID clsid) {
  for (COleObjectFactory* f : Factories())
    if (f->m_clsid == clsid) return f;
  return nullptr;
}

long COleObjectFactory::ModuleLockCount() {
  long locks = 0;
  for (COleObjectFactory* f : Factories()) locks += f->m_locks;
  return locks;
}

CCmdTarget* COleObjectFactory::OnCreateObject() {
  if (!m_pRuntimeClass) return nullptr;
  CObject* made = m_pRuntimeClass->CreateObject();
  if (!made) return nullptr;
  // The cast below is unchecked, so the kind is tested first. An object of another kind is deleted
  // here because the caller sees only null and could not free it.
  if (!made->IsKindOf(RUNTIME_CLASS(CCmdTarget))) {
    delete made;
    return nullptr;
  }
  return static_cast<CCmdTarget*>(made);
}

// Removal needs only the ids, while registration also needs the module's file name and fails
// before writing anything when that is empty.
BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
  if (!bRegister) return SUCCEEDED(halvory::com::UnregisterInprocServer(m_clsid, m_progId)) ? TRUE : FALSE;
  const std::string file = AfxModuleFileName();
  if (file.empty()) return FALSE;
  return SUCCEEDED(halvory::com::RegisterInprocServer(m_clsid, m_progId, m_progId, file)) ? TRUE : FALSE;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
  // One failure does not end the loop: if the second of three factories fails, the third is still
  // processed and the answer is FALSE.
  BOOL ok = TRUE;
  for (COleObjectFactory* f : Factories())
    if (!f->UpdateRegistry(bRegister)) ok = FALSE;
  return ok;
}

// No reference is added on success, because the class object is a member of its factory and its
// AddRef and Release only return constants.
HRESULT COleObjectFactory::XClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!(riid == IID_OF(IUnknown)) && !(riid == IID_OF(IClassFactory))) return E_NOINTERFACE;
  *ppv = static_cast<IClassFactory*>(this);
  return S_OK;
}

HRESULT COleObjectFactory::XClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  CCmdTarget* object = m_outer->OnCreateObject();
  // Any null from the factory is reported this way, including a class that is not creatable or not
  // a command target.
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->ExternalQueryInterface(&riid, ppv);
  // Drops the creation reference. A successful query takes the count from 1 to 2 and this returns
  // it to 1, the client's own; after a failed query it goes from 1 to 0 and the object is
  // destroyed.
  object->ExternalRelease();
  return hr;
}

// Surplus unlocks are ignored. Otherwise a factory at -1 would cancel another's lock of 1 in the
// module's sum, and the module would seem free to unload.
HRESULT COleObjectFactory::XClassFactory::LockServer(BOOL lock) {
  if (lock)
    ++m_outer->m_locks;
  else if (m_outer->m_locks > 0)
    --m_outer->m_locks;
  return S_OK;
}

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  COleObjectFactory* factory = COleObjectFactory::FindFactory(clsid);
  if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
  return factory->GetClassFactory()->QueryInterface(riid, ppv);
}

// S_FALSE is also a success code, so a caller has to compare with S_OK rather than use SUCCEEDED.
HRESULT AfxDllCanUnloadNow() {
  return AfxOleLiveObjectCount() == 0 && COleObjectFactory::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

// COleControl ---------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(COleControl, CWnd)
  INTERFACE_PART(COleControl, IID_OF(IConnectionPointContainer), ConnPtContainer)
  INTERFACE_PART(COleControl, IID_OF(IProvideClassInfo2), ProvideClassInfo)
  INTERFACE_PART(COleControl, IID_OF(IProvideClassInfo), ProvideClassInfo)
  INTERFACE_PART(COleControl, IID_OF(IOleObject), OleObject)
  INTERFACE_PART(COleControl, IID_OF(IOleInPlaceObject), OleInPlaceObject)
  INTERFACE_PART(COleControl, IID_OF(IOleWindow), OleInPlaceObject)
  INTERFACE_PART(COleControl, IID_OF(IOleInPlaceActiveObject), OleInPlaceActiveObject)
  INTERFACE_PART(COleControl, IID_OF(IViewObject), ViewObject)
END_INTERFACE_MAP()

COleControl::COleControl() : m_points(&m_xConnPtContainer) {
  // Counted in the constructor, so a control made directly keeps the module loaded just like one
  // made by a factory.
  AfxOleLockApp();
  EnableAutomation();
}

COleControl::~COleControl() {
  // The derived part is already destroyed here, so virtual calls made during window destruction no
  // longer reach its overrides. The live count drops only after the window is gone.
  if (m_hWnd) DestroyWindow();
  AfxOleUnlockApp();
}

// A null pointer leaves that id unchanged. The event id must also be added to the connection
// points, or a container could not find it to advise a sink.
void COleControl::InitializeIIDs(const IID* dispatchIid, const IID* eventsIid) {
  if (dispatchIid) m_dispatchIid = *dispatchIid;
  if (eventsIid) {
    m_eventsIid = *eventsIid;
    m_points.Add(m_eventsIid);
  }
}

IUnknown* COleControl::GetInterfaceHook(const void* iid) {
  // Until InitializeIIDs sets it, the dispatch id equals IID_NULL; the second test keeps a query
  // for IID_NULL from matching then.
  if (IsIid(iid, m_dispatchIid) && !(m_dispatchIid == IID_NULL)) return GetIDispatch(FALSE);
  return nullptr;
}

HRESULT COleControl::GetDispatchTypeInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  const halvory::com::InterfaceDescription* description = GetTypeLibDescription();
  if (!description) return E_NOTIMPL;
  *info = new halvory::com::TypeInfo(*description);
  return S_OK;
}

BOOL COleControl::CreateControlWindow(HWND parent, const CRect& rect) {
  // An existing window counts as success, and parent and rectangle are ignored; moving it is the
  // job of OnActivateInPlace.
  if (m_hWnd) return TRUE;
  return Create(ControlClassName(), "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 0);
}

void COleControl::FireEvent(DISPID id, std::initializer_list<halvory::com::Variant> args) {
  // A sink may release the container's last reference from inside its handler.
  InternalAddRef();
  m_points.Fire(m_eventsIid, id, args);
  // May delete this control, so no member can be touched afterwards.
  InternalRelease();
}

HRESULT COleControl::OnActivateInPlace(HWND parent, const CRect& position) {
  CWnd* container = parent ? CWnd::FromHandle(parent) : nullptr;
  // A parent handle with no window object is refused before anything changes; a null parent is
  // accepted.
  if (parent && !container) return E_INVALIDARG;
  if (!m_hWnd) {
    if (!CreateControlWindow(parent, position)) return E_FAIL;
  } else {
    // A control made with a window of its own moves into the container's window.
    if (GetParent() != container) SetParent(container);
    if (container) ModifyStyle(WS_POPUP, WS_CHILD);
    // Takes a size, not a far corner: a position of (10, 20, 110, 70) gives a window of 100 by 50.
    MoveWindow(position.left, position.top, position.Width(), position.Height(), TRUE);
    ShowWindow(SW_SHOW);
  }
  // Reached only once a window exists, so a failed creation leaves the flag as it was.
  m_inPlaceActive = true;
  return S_OK;
}

void COleControl::OnDeactivateInPlace() {
  // Cleared before the window goes, so code running during its destruction already sees the
  // control as inactive.
  m_inPlaceActive = false;
  if (m_hWnd) DestroyWindow();
}

HRESULT COleControl::XConnPtContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  METHOD_PROLOGUE(COleControl, ConnPtContainer)
  return pThis->m_points.EnumConnectionPoints(ppEnum);
}

HRESULT COleControl::XConnPtContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  METHOD_PROLOGUE(COleControl, ConnPtContainer)
  return pThis->m_points.FindConnectionPoint(riid, ppCP);
}

// Offers no class type information; a container learns the event interface through GetGUID
// instead.
HRESULT COleControl::XProvideClassInfo::GetClassInfo(ITypeInfo** ppTI) {
  if (ppTI) *ppTI = nullptr;
  return E_NOTIMPL;
}

HRESULT COleControl::XProvideClassInfo::GetGUID(DWORD kind, GUID* guid) {
  METHOD_PROLOGUE(COleControl, ProvideClassInfo)
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = pThis->m_eventsIid;
  return S_OK;
}

// The four accepted verbs all lead to the same activation. A missing position becomes an empty
// rectangle at the origin, and message, site and index are ignored.
HRESULT COleControl::XOleObject::DoVerb(LONG verb, MSG*, IUnknown*, LONG, HWND parent, LPCRECT position) {
  METHOD_PROLOGUE(COleControl, OleObject)
  if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_SHOW &&
      verb != OLEIVERB_PRIMARY)
    return OLEOBJ_E_INVALIDVERB;
  CRect rect = position ? CRect(*position) : CRect(0, 0, 0, 0);
  return pThis->OnActivateInPlace(parent, rect);
}

// Ignores the save option and releases nothing: the container still holds its references and may
// activate the control again.
HRESULT COleControl::XOleObject::Close(DWORD) {
  METHOD_PROLOGUE(COleControl, OleObject)
  pThis->OnDeactivateInPlace();
  return S_OK;
}

HRESULT COleControl::XOleInPlaceObject::GetWindow(HWND* window) {
  METHOD_PROLOGUE(COleControl, OleInPlaceObject)
  if (!window) return E_POINTER;
  *window = pThis->m_hWnd;
  // Without a window the caller gets a null handle together with the failure code.
  return pThis->m_hWnd ? S_OK : E_FAIL;
}

HRESULT COleControl::XOleInPlaceObject::InPlaceDeactivate() {
  METHOD_PROLOGUE(COleControl, OleInPlaceObject)
  pThis->OnDeactivateInPlace();
  return S_OK;
}

HRESULT COleControl::XOleInPlaceObject::SetObjectRects(LPCRECT position, LPCRECT) {
  METHOD_PROLOGUE(COleControl, OleInPlaceObject)
  if (!position) return E_POINTER;
  // Bounds can only be applied after activation has made a window; they are not remembered for
  // later.
  if (!pThis->m_hWnd) return E_UNEXPECTED;
  pThis->MoveWindow(position->left, position->top, position->right - position->left, position->bottom - position->top,
                    TRUE);
  return S_OK;
}

HRESULT COleControl::XOleInPlaceActiveObject::GetWindow(HWND* window) {
  METHOD_PROLOGUE(COleControl, OleInPlaceActiveObject)
  if (!window) return E_POINTER;
  *window = pThis->m_hWnd;
  return pThis->m_hWnd ? S_OK : E_FAIL;
}

HRESULT COleControl::XOleInPlaceActiveObject::TranslateAccelerator(MSG* msg) {
  METHOD_PROLOGUE(COleControl, OleInPlaceActiveObject)
  if (!msg) return E_INVALIDARG;
  // The pre-translation may end the control's life (its close event lets the pane go).
  pThis->InternalAddRef();
  // The answer is kept in a local because the release below may destroy the control.
  const BOOL taken = pThis->PreTranslateMessage(msg);
  pThis->InternalRelease();
  return taken ? S_OK : S_FALSE;
}

HRESULT COleControl::XViewObject::Draw(DWORD aspect, HDC hdc, LPCRECT bounds) {
  METHOD_PROLOGUE(COleControl, ViewObject)
  if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
  if (!bounds) return E_POINTER;
  CRect rect(*bounds);
  // The full bounds are passed as the invalid area too, so the control is asked to draw
  // everything.
  pThis->OnDraw(CDC::FromHandle(hdc), rect, rect);
  return S_OK;
}

// Sends each part's IUnknown calls to the enclosing control, so every interface reaches the same
// object and the same count. A new interface part needs its own line in the list below.
#define HALVORY_OLE_FORWARD_IUNKNOWN(localClass)                                                   \
  HRESULT COleControl::X##localClass::QueryInterface(REFIID riid, void** ppv) {                   \
    return m_pOuter->ExternalQueryInterface(&riid, ppv);                                          \
  }                                                                                               \
  ULONG COleControl::X##localClass::AddRef() { return m_pOuter->ExternalAddRef(); }               \
  ULONG COleControl::X##localClass::Release() { return m_pOuter->ExternalRelease(); }

HALVORY_OLE_FORWARD_IUNKNOWN(ConnPtContainer)
HALVORY_OLE_FORWARD_IUNKNOWN(ProvideClassInfo)
HALVORY_OLE_FORWARD_IUNKNOWN(OleObject)
HALVORY_OLE_FORWARD_IUNKNOWN(OleInPlaceObject)
HALVORY_OLE_FORWARD_IUNKNOWN(OleInPlaceActiveObject)
HALVORY_OLE_FORWARD_IUNKNOWN(ViewObject)

// COlePropertyPage ----------------------------------------------------------------------------

COlePropertyPage::COlePropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_captionId(captionId) {
  AfxOleLockApp();
  // A container asks the page's class object for IUnknown.
  EnableAutomation();
}

COlePropertyPage::~COlePropertyPage() { AfxOleUnlockApp(); }
