// ActiveX controls: the control class, its class factory, its (empty) property page and the
// self-registration of a control module.
//
// A control is a window (COleControl derives from CWnd) that is also an automation object with
// a dispatch map and one outgoing event interface. Its container (the host's task pane, a
// dialog of a tool) creates it through the class registry, sites it in a window of its own
// (IOleObject::DoVerb: the control's window becomes a child of the container's window, with
// the container's bounds), asks it to draw (IViewObject::Draw, reaching OnDraw), moves it
// (IOleInPlaceObject::SetObjectRects), passes key messages through its pre-translation first
// (IOleInPlaceActiveObject::TranslateAccelerator) and closes it (IOleObject::Close destroys its
// window) before letting it go.
//
// A control module keeps one static COleObjectFactory per class; its exports are
//   DllGetClassObject -> AfxDllGetClassObject, DllCanUnloadNow -> AfxDllCanUnloadNow,
//   DllRegisterServer: AfxOleRegisterTypeLib (SELFREG_E_TYPELIB when it fails), then
//     COleObjectFactory::UpdateRegistryAll(TRUE) (SELFREG_E_CLASS when it fails),
// and DllUnregisterServer the reverse. A module can be unloaded when no object it made lives
// (controls and pages count themselves) and no client holds a lock on a factory.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/TypeInfo.h"
#include "platform/mfc/CDialog.h"

class CDC;

// The in-place interfaces of a control, as its container uses them. The signatures are the
// part of the system's interfaces that a headless container needs.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr HRESULT OLEOBJ_E_INVALIDVERB = static_cast<HRESULT>(0x80040181u);

struct IOleObject : IUnknown {
  HALVORY_IID("{00000112-0000-0000-C000-000000000046}")
  // Activates the object in `parent` at `position` (parent coordinates).
  virtual HRESULT DoVerb(LONG verb, MSG* msg, IUnknown* site, LONG index, HWND parent, LPCRECT position) = 0;
  // Ends the activation: the object's window is destroyed; the object stays.
  virtual HRESULT Close(DWORD saveOption) = 0;

 protected:
  ~IOleObject() = default;
};

struct IOleWindow : IUnknown {
  HALVORY_IID("{00000114-0000-0000-C000-000000000046}")
  virtual HRESULT GetWindow(HWND* window) = 0;

 protected:
  ~IOleWindow() = default;
};

struct IOleInPlaceObject : IOleWindow {
  HALVORY_IID("{00000113-0000-0000-C000-000000000046}")
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
  HALVORY_IID("{00000117-0000-0000-C000-000000000046}")
  // S_OK when the object took the message, S_FALSE when the container goes on with it.
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

struct IViewObject : IUnknown {
  HALVORY_IID("{0000010D-0000-0000-C000-000000000046}")
  // Draws the object's aspect into `hdc` within `bounds`.
  virtual HRESULT Draw(DWORD aspect, HDC hdc, LPCRECT bounds) = 0;

 protected:
  ~IViewObject() = default;
};

// Objects of the module that are alive (controls, pages): a module cannot be unloaded while
// any lives.
void AfxOleLockApp();
void AfxOleUnlockApp();
long AfxOleLiveObjectCount();

class COleObjectFactory {
 public:
  // A factory of `runtimeClass` objects (DECLARE_DYNCREATE, derived from CCmdTarget), known by
  // its class id and ProgID. Factories are statics of their module: they join the module's
  // list when constructed and leave it when destroyed.
  COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance, LPCTSTR progId);
  virtual ~COleObjectFactory();
  COleObjectFactory(const COleObjectFactory&) = delete;
  COleObjectFactory& operator=(const COleObjectFactory&) = delete;

  REFCLSID GetClassID() const { return m_clsid; }
  LPCTSTR GetProgID() const { return m_progId.c_str(); }
  // The class object a client holds (it lives as long as the factory; references are not
  // counted toward unloading, locks are).
  IClassFactory* GetClassFactory() { return &m_xClassFactory; }
  long LockCount() const { return m_locks; }

  // Writes (TRUE) or removes (FALSE) the class's registry entries: the in-process server keys
  // with the ProgID. A control's factory writes its control entries too.
  virtual BOOL UpdateRegistry(BOOL bRegister);
  // Every factory of the module; FALSE when any of them failed (all are tried).
  static BOOL UpdateRegistryAll(BOOL bRegister);
  static COleObjectFactory* FindFactory(REFCLSID clsid);
  static long ModuleLockCount();

 protected:
  // Makes the object (the runtime class's CreateObject) with one reference, the caller's.
  virtual CCmdTarget* OnCreateObject();
  CLSID m_clsid;
  CRuntimeClass* m_pRuntimeClass;
  std::string m_progId;

 private:
  class XClassFactory final : public IClassFactory {
   public:
    explicit XClassFactory(COleObjectFactory* outer) : m_outer(outer) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;

   private:
    COleObjectFactory* m_outer;
  };
  XClassFactory m_xClassFactory{this};
  long m_locks = 0;
};

// The factory of a control class: registers the class as a control (AfxOleRegisterControlClass).
class COleControlFactory : public COleObjectFactory {
 public:
  struct Registration {
    const char* typeName;
    UINT bitmapId;
    int regFlags;
    DWORD miscStatus;
    GUID libid;
    WORD major;
    WORD minor;
  };
  COleControlFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, LPCTSTR progId, const Registration& registration)
      : COleObjectFactory(clsid, runtimeClass, TRUE, progId), m_registration(registration) {}
  BOOL UpdateRegistry(BOOL bRegister) override;
  const Registration& GetRegistration() const { return m_registration; }

 private:
  Registration m_registration;
};

// The factory of a property page class (AfxOleRegisterPropertyPageClass).
class COlePropertyPageFactory : public COleObjectFactory {
 public:
  COlePropertyPageFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, LPCTSTR progId, const char* typeName)
      : COleObjectFactory(clsid, runtimeClass, TRUE, progId), m_typeName(typeName ? typeName : "") {}
  BOOL UpdateRegistry(BOOL bRegister) override;

 private:
  std::string m_typeName;
};

// The module's class objects and unload test, for its DllGetClassObject and DllCanUnloadNow.
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
HRESULT AfxDllCanUnloadNow();

// Registration flags of a control class.
constexpr int afxRegInsertable = 0x0001;
constexpr int afxRegApartmentThreading = 0x0002;
// OLEMISC bits controls register (0x20191: activate when visible, set client site first,
// inside-out, cannot link inside, recompose on resize).
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// The file of the module that linked this copy of the class library.
std::string AfxModuleFileName();

// The registry entries of a type library (TypeLib\{libid}\<major.minor> with its help string,
// the module's file and help folder, and Interface\{iid} for each of its interfaces). No type
// library file is written: the entries point at the module. FALSE when a write fails. The
// module's file is `moduleFile` when given (an empty one fails), else AfxModuleFileName().
BOOL AfxOleRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LPCTSTR helpString,
                           const std::vector<const halvory::com::InterfaceDescription*>& interfaces,
                           LPCTSTR moduleFile = nullptr);
BOOL AfxOleUnregisterTypeLib(REFGUID libid, WORD major, WORD minor,
                             const std::vector<const halvory::com::InterfaceDescription*>& interfaces);
// A control class: the in-process server keys (apartment threading with
// afxRegApartmentThreading), Control, ToolboxBitmap32 ("<file>, <bitmap id>"), MiscStatus and
// MiscStatus\1, TypeLib and Version, and the Insertable keys with afxRegInsertable.
BOOL AfxOleRegisterControlClass(REFCLSID clsid, LPCTSTR progId, LPCTSTR typeName, UINT bitmapId, int regFlags,
                                DWORD miscStatus, REFGUID libid, WORD major, WORD minor,
                                LPCTSTR moduleFile = nullptr);
BOOL AfxOleRegisterPropertyPageClass(REFCLSID clsid, LPCTSTR progId, LPCTSTR typeName, LPCTSTR moduleFile = nullptr);
// Removes every key the two calls above wrote (the ProgID's only when it names this class).
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR progId);

// The About box of a control that keeps no resource file of its own: a modal dialog (template
// id 1) built in code, captioned "About <name> Control", reading "<name> Control, Version 1.0",
// with a default OK button. Answers the modal result.
INT_PTR RunControlAboutBox(const std::string& name);

class COleControl : public CWnd {
  DECLARE_DYNAMIC(COleControl)

 public:
  COleControl();
  ~COleControl() override;

  // The control's dispatch and event interfaces (called by the derived constructor).
  void InitializeIIDs(const IID* dispatchIid, const IID* eventsIid);
  // What the type library declares of the dispatch interface; null: the control offers no
  // type information and only its dispatch map's names.
  virtual const halvory::com::InterfaceDescription* GetTypeLibDescription() const { return nullptr; }
  HRESULT GetDispatchTypeInfo(ITypeInfo** info) override;

  // The container's drawing request: the control draws (or moves its windows) within bounds.
  virtual void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) {}
  // Creates the control's window as a child of `parent` at `rect` (activation does it when the
  // control has none yet); class name and style come from PreCreateControl.
  virtual BOOL CreateControlWindow(HWND parent, const CRect& rect);
  // The window class of the control's window.
  virtual const char* ControlClassName() const { return "AfxOleControl"; }

  // Events: to every sink advised on the event interface. The control stays alive while the
  // sinks run, even when one of them lets the container's last reference go.
  void FireEvent(DISPID id, std::initializer_list<halvory::com::Variant> args = {});
  halvory::com::ConnectionPoints& Points() { return m_points; }
  // Whether a container has activated the control in a window of its own.
  bool IsInPlaceActive() const { return m_inPlaceActive; }
  // Stock members: the control's changes since it was saved.
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

  BEGIN_INTERFACE_PART(ConnPtContainer, IConnectionPointContainer)
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  END_INTERFACE_PART(ConnPtContainer)

  BEGIN_INTERFACE_PART(ProvideClassInfo, IProvideClassInfo2)
    HRESULT GetClassInfo(ITypeInfo** ppTI) override;
    HRESULT GetGUID(DWORD kind, GUID* guid) override;
  END_INTERFACE_PART(ProvideClassInfo)

  BEGIN_INTERFACE_PART(OleObject, IOleObject)
    HRESULT DoVerb(LONG verb, MSG* msg, IUnknown* site, LONG index, HWND parent, LPCRECT position) override;
    HRESULT Close(DWORD saveOption) override;
  END_INTERFACE_PART(OleObject)

  BEGIN_INTERFACE_PART(OleInPlaceObject, IOleInPlaceObject)
    HRESULT GetWindow(HWND* window) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
  END_INTERFACE_PART(OleInPlaceObject)

  BEGIN_INTERFACE_PART(OleInPlaceActiveObject, IOleInPlaceActiveObject)
    HRESULT GetWindow(HWND* window) override;
    HRESULT TranslateAccelerator(MSG* msg) override;
  END_INTERFACE_PART(OleInPlaceActiveObject)

  BEGIN_INTERFACE_PART(ViewObject, IViewObject)
    HRESULT Draw(DWORD aspect, HDC hdc, LPCRECT bounds) override;
  END_INTERFACE_PART(ViewObject)

  DECLARE_INTERFACE_MAP()

 protected:
  // The dispatch interface's id answers the control's IDispatch.
  IUnknown* GetInterfaceHook(const void* iid) override;
  // Activation and its end, as the container asks them.
  virtual HRESULT OnActivateInPlace(HWND parent, const CRect& position);
  virtual void OnDeactivateInPlace();

 private:
  IID m_dispatchIid{};
  IID m_eventsIid{};
  halvory::com::ConnectionPoints m_points;
  bool m_inPlaceActive = false;
  bool m_bModified = false;
};

// The control module's empty property page (a dialog template and a caption string of the
// module's own resources); it exchanges no properties and only counts as a live object.
class COlePropertyPage : public CDialog {
  DECLARE_DYNAMIC(COlePropertyPage)

 public:
  COlePropertyPage(UINT templateId, UINT captionId);
  ~COlePropertyPage() override;
  UINT GetCaptionId() const { return m_captionId; }

 private:
  UINT m_captionId;
};
