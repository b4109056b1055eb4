// The class library's command target: an object that receives commands and messages through
// a message map, keeps a COM-style reference count (starting at one, the creator's), and can
// be driven from automation through a dispatch map.
//
// Message maps, dispatch maps and interface maps are declared with the library's macros:
//
//   class CMyDlg : public CDialog { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_BN_CLICKED(IDC_APPLY, &CMyDlg::OnApply)
//   END_MESSAGE_MAP()
//
//   class CMyAuto : public CCmdTarget { ... DECLARE_DISPATCH_MAP() };
//   BEGIN_DISPATCH_MAP(CMyAuto, CCmdTarget)
//     DISP_METHOD(1, "Run", &CMyAuto::Run)              // long Run(long count)
//     DISP_PROPERTY_EX(2, "Name", &CMyAuto::GetName, &CMyAuto::SetName)
//   END_DISPATCH_MAP()
//
// Dispatch ids and names are always written out; argument and result types follow from the
// member function's C++ signature.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CCmdTarget;
class CCmdUI;
struct NMHDR;

// The code under which OnCmdMsg asks for a command's user-interface state (pExtra: CCmdUI*).
constexpr int CN_UPDATE_COMMAND_UI = -1;

namespace halvory::platform {

struct MessageMapEntry {
  UINT message;  // WM_COMMAND, WM_NOTIFY or the message itself
  UINT code;     // notification code for WM_COMMAND/WM_NOTIFY
  UINT idFirst;
  UINT idLast;
  std::function<LRESULT(CCmdTarget&, WPARAM, LPARAM)> handler;
};

struct MessageMap {
  const MessageMap* (*base)();
  std::vector<MessageMapEntry> entries;
};

// ON_COMMAND-like entry: void T::fn().
template <class T>
MessageMapEntry CommandEntry(UINT code, UINT id, void (T::*fn)(), UINT message = 0x0111) {
  return {message, code, id, id, [fn](CCmdTarget& t, WPARAM, LPARAM) -> LRESULT {
            (static_cast<T&>(t).*fn)();
            return 0;
          }};
}
// ON_UPDATE_COMMAND_UI entry: void T::fn(CCmdUI*), the CCmdUI coming as lParam.
template <class T>
MessageMapEntry UpdateCommandEntry(UINT id, void (T::*fn)(CCmdUI*)) {
  return {0x0111, UINT(CN_UPDATE_COMMAND_UI), id, id, [fn](CCmdTarget& t, WPARAM, LPARAM l) -> LRESULT {
            (static_cast<T&>(t).*fn)(reinterpret_cast<CCmdUI*>(l));
            return 0;
          }};
}
// ON_COMMAND_RANGE-like entry: void T::fn(UINT id).
template <class T>
MessageMapEntry CommandRangeEntry(UINT code, UINT first, UINT last, void (T::*fn)(UINT)) {
  return {0x0111, code, first, last, [fn](CCmdTarget& t, WPARAM w, LPARAM) -> LRESULT {
            (static_cast<T&>(t).*fn)(UINT(w & 0xFFFF));
            return 0;
          }};
}
// ON_NOTIFY entry: void T::fn(NMHDR*, LRESULT*).
template <class T>
MessageMapEntry NotifyEntry(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*), UINT message = 0x004E) {
  return {message, code, id, id, [fn](CCmdTarget& t, WPARAM, LPARAM l) -> LRESULT {
            LRESULT result = 0;
            (static_cast<T&>(t).*fn)(reinterpret_cast<NMHDR*>(l), &result);
            return result;
          }};
}
// ON_MESSAGE entry: LRESULT T::fn(WPARAM, LPARAM).
template <class T>
MessageMapEntry MessageEntry(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
  return {message, 0, 0, 0, [fn](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT {
            return (static_cast<T&>(t).*fn)(w, l);
          }};
}
// Entry for a message with a hand-written cracker.
template <class T, class F>
MessageMapEntry CrackedEntry(UINT message, F&& call) {
  return {message, 0, 0, 0, [call = std::forward<F>(call)](CCmdTarget& t, WPARAM w, LPARAM l) -> LRESULT {
            return call(static_cast<T&>(t), w, l);
          }};
}

// Dispatch maps -------------------------------------------------------------------------------

using DispatchMap = com::DispatchTable<CCmdTarget>;

namespace dispatch_detail {

template <class A>
using Plain = std::remove_cv_t<std::remove_reference_t<A>>;

template <class A>
constexpr VARTYPE TypeOf() {
  using P = Plain<A>;
  if constexpr (std::is_same_v<P, bool>) return VT_BOOL;
  else if constexpr (std::is_same_v<P, short>) return VT_I2;
  else if constexpr (std::is_same_v<P, long long>) return VT_I8;
  else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) return VT_I4;
  else if constexpr (std::is_same_v<P, float>) return VT_R4;
  else if constexpr (std::is_floating_point_v<P>) return VT_R8;
  else if constexpr (std::is_same_v<P, const char*> || std::is_same_v<P, char*> ||
                     std::is_same_v<P, CString> || std::is_same_v<P, std::string>)
    return VT_BSTR;
  else if constexpr (std::is_same_v<P, IDispatch*>) return VT_DISPATCH;
  else if constexpr (std::is_same_v<P, IUnknown*>) return VT_UNKNOWN;
  else if constexpr (std::is_same_v<P, VARIANT> || std::is_same_v<P, const VARIANT*> ||
                     std::is_same_v<P, VARIANT*>)
    return VT_VARIANT;
  else static_assert(sizeof(P) == 0, "this argument type cannot be dispatched");
}

// Holds one converted argument for the duration of the call.
template <class A>
struct ArgHolder {
  using P = Plain<A>;
  P value{};
  com::Variant converted;
  std::string text;
  CString cstring;
  VARIANT* raw = nullptr;

  HRESULT Read(VARIANT* arg) {
    raw = arg;
    if (!arg) return DISP_E_PARAMNOTFOUND;
    constexpr VARTYPE vt = TypeOf<A>();
    if constexpr (vt == VT_VARIANT) {
      return S_OK;
    } else {
      HRESULT hr = VariantChangeType(&converted, arg, 0, vt);
      if (FAILED(hr)) return hr;
      if constexpr (std::is_same_v<P, bool>) value = converted.boolVal != VARIANT_FALSE;
      else if constexpr (vt == VT_I2) value = static_cast<P>(converted.iVal);
      else if constexpr (vt == VT_I8) value = static_cast<P>(converted.llVal);
      else if constexpr (vt == VT_I4) value = static_cast<P>(converted.lVal);
      else if constexpr (vt == VT_R4) value = static_cast<P>(converted.fltVal);
      else if constexpr (vt == VT_R8) value = static_cast<P>(converted.dblVal);
      else if constexpr (std::is_same_v<P, CString>) cstring = com::ToString(converted.bstrVal);
      else if constexpr (std::is_same_v<P, std::string>) value = com::ToString(converted.bstrVal);
      else if constexpr (vt == VT_BSTR) {
        text = com::ToString(converted.bstrVal);
        value = text.data();
      } else if constexpr (vt == VT_DISPATCH) value = converted.pdispVal;
      else if constexpr (vt == VT_UNKNOWN) value = converted.punkVal;
      return S_OK;
    }
  }
  decltype(auto) Get() {
    if constexpr (std::is_same_v<P, CString>) return (cstring);
    else if constexpr (std::is_same_v<P, VARIANT>) return (*raw);
    else if constexpr (std::is_same_v<P, const VARIANT*> || std::is_same_v<P, VARIANT*>)
      return static_cast<P>(raw);
    else return (value);
  }
};

template <class R>
void SetResult(com::DispatchCall& call, R&& r) {
  using P = Plain<R>;
  if constexpr (std::is_same_v<P, bool>) call.SetResultBool(r);
  else if constexpr (std::is_same_v<P, short>) call.SetResultShort(r);
  else if constexpr (std::is_same_v<P, long long>) call.SetResult(LONGLONG(r));
  else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) call.SetResult(LONG(r));
  else if constexpr (std::is_floating_point_v<P>) call.SetResult(double(r));
  else if constexpr (std::is_same_v<P, CString>) call.SetResult(r.view());
  else if constexpr (std::is_same_v<P, std::string>) call.SetResult(std::string_view(r));
  else if constexpr (std::is_same_v<P, BSTR>) {
    // A BSTR result belongs to the caller of the member; it moves into the VARIANT.
    call.SetResult(std::string_view(com::ToString(r)));
    SysFreeString(r);
  } else if constexpr (std::is_same_v<P, const char*>) call.SetResult(r);
  else if constexpr (std::is_same_v<P, IDispatch*> || std::is_same_v<P, IUnknown*>) {
    // An interface result carries the reference the member added.
    call.SetResult(r);
    if (r) r->Release();
  } else if constexpr (std::is_same_v<P, VARIANT> || std::is_same_v<P, com::Variant>) {
    com::Variant v;
    VariantCopy(&v, &r);
    call.SetResult(std::move(v));
  } else static_assert(sizeof(P) == 0, "this result type cannot be dispatched");
}

template <class T, class R, class... A, std::size_t... I>
HRESULT Call(T& self, R (T::*fn)(A...), com::DispatchCall& call, std::index_sequence<I...>) {
  std::tuple<ArgHolder<A>...> args;
  HRESULT hr = S_OK;
  auto read = [&](auto& holder, UINT i) {
    if (FAILED(hr)) return;
    hr = holder.Read(call.Arg(i));
    if (FAILED(hr)) call.SetArgError(i);
  };
  (void)read;
  (read(std::get<I>(args), UINT(I)), ...);
  if (FAILED(hr)) return hr;
  if constexpr (std::is_void_v<R>) {
    (self.*fn)(std::get<I>(args).Get()...);
  } else {
    SetResult(call, (self.*fn)(std::get<I>(args).Get()...));
  }
  return S_OK;
}

inline HRESULT ConvertResult(com::DispatchCall& call, VARTYPE resultType) {
  if (resultType == VT_EMPTY || !call.Result() || call.Result()->vt == resultType) return S_OK;
  return VariantChangeType(call.Result(), call.Result(), 0, resultType);
}

}  // namespace dispatch_detail

// Builds the dispatch map of class T, starting from its base class's map.
template <class T>
class DispatchMapBuilder {
 public:
  explicit DispatchMapBuilder(const DispatchMap& base) : m_map(base) {}

  // `resultType` (VT_EMPTY: from the C++ type) converts the result, e.g. a BOOL member that
  // macros see as VT_BOOL.
  template <class R, class... A>
  DispatchMapBuilder& Method(DISPID id, std::string_view name, R (T::*fn)(A...),
                             VARTYPE resultType = VT_EMPTY) {
    m_map.Method(id, name, com::DispatchParams{dispatch_detail::TypeOf<A>()...},
                 [fn, resultType](CCmdTarget& self, com::DispatchCall& call) {
                   HRESULT hr = dispatch_detail::Call(static_cast<T&>(self), fn, call,
                                                      std::index_sequence_for<A...>{});
                   return SUCCEEDED(hr) ? dispatch_detail::ConvertResult(call, resultType) : hr;
                 });
    return *this;
  }
  // A property through accessor functions; either may be null.
  template <class R, class V>
  DispatchMapBuilder& Property(DISPID id, std::string_view name, R (T::*get)(), void (T::*set)(V),
                               VARTYPE resultType = VT_EMPTY) {
    DispatchMap::Handler getter, setter;
    if (get)
      getter = [get, resultType](CCmdTarget& self, com::DispatchCall& call) {
        HRESULT hr = dispatch_detail::Call(static_cast<T&>(self), get, call, std::index_sequence<>{});
        return SUCCEEDED(hr) ? dispatch_detail::ConvertResult(call, resultType) : hr;
      };
    if (set)
      setter = [set](CCmdTarget& self, com::DispatchCall& call) {
        dispatch_detail::ArgHolder<V> value;
        HRESULT hr = value.Read(call.PutValue());
        if (FAILED(hr)) return hr;
        (static_cast<T&>(self).*set)(value.Get());
        return S_OK;
      };
    m_map.Property(id, name, std::move(getter), std::move(setter));
    return *this;
  }
  template <class R>
  DispatchMapBuilder& Property(DISPID id, std::string_view name, R (T::*get)(), std::nullptr_t,
                               VARTYPE resultType = VT_EMPTY) {
    return Property(id, name, get, static_cast<void (T::*)(R)>(nullptr), resultType);
  }

  DispatchMap Build() { return std::move(m_map); }

 private:
  DispatchMap m_map;
};

struct InterfaceMapEntry {
  IID iid;
  std::function<IUnknown*(CCmdTarget&)> part;
};

struct InterfaceMap {
  const InterfaceMap* (*base)();
  std::vector<InterfaceMapEntry> entries;
};

}  // namespace halvory::platform

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget();
  ~CCmdTarget() override;

  // Reference counting as COM clients see it. The count starts at one; when it reaches zero
  // OnFinalRelease runs, which by default deletes the object.
  DWORD ExternalAddRef();
  DWORD ExternalRelease();
  DWORD InternalAddRef();
  DWORD InternalRelease();
  // Interface lookup: GetInterfaceHook, the interface maps (most derived first), then
  // IDispatch/IUnknown as the automation object. Adds a reference to what it answers.
  HRESULT ExternalQueryInterface(const void* iid, void** ppvObj);
  HRESULT InternalQueryInterface(const void* iid, void** ppvObj);
  virtual void OnFinalRelease();
  LONG GetRefCount() const { return m_dwRef; }

  // Automation.
  void EnableAutomation();
  bool IsAutomationEnabled() const { return m_automation; }
  // The object's own IDispatch (null until EnableAutomation); bAddRef adds a reference.
  IDispatch* GetIDispatch(BOOL bAddRef);
  // The command target behind an IDispatch of GetIDispatch, or null for any other pointer.
  static CCmdTarget* FromIDispatch(IDispatch* dispatch);
  virtual const halvory::platform::DispatchMap* GetDispatchMap() const;
  static const halvory::platform::DispatchMap& GetThisDispatchMap();
  virtual const halvory::platform::InterfaceMap* GetInterfaceMap() const;
  static const halvory::platform::InterfaceMap* GetThisInterfaceMap();
  virtual IUnknown* GetInterfaceHook(const void* iid);
  // The type information of the object's dispatch interface (one reference for the caller),
  // as its type library gives it; E_NOTIMPL when there is none. IDispatch answers it from
  // GetTypeInfo, and GetIDsOfNames resolves with it the names its dispatch map lacks.
  virtual HRESULT GetDispatchTypeInfo(ITypeInfo** info);

  // Commands: runs the message-map handler for (id, code); TRUE when one ran.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
  virtual const halvory::platform::MessageMap* GetMessageMap() const;
  // True when a message map entry would run command `id` (ON_COMMAND and its range form).
  bool HasCommandHandler(UINT id) const;

 protected:
  static const halvory::platform::MessageMap* GetThisMessageMap();
  // Runs the first entry of the message maps (most derived first) matching the message.
  bool RunMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                     LRESULT& result);

  LONG m_dwRef = 1;

 private:
  class XDispatch : public IDispatch {
   public:
    explicit XDispatch(CCmdTarget* outer) : m_outer(outer) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;
    CCmdTarget* m_outer;
  };
  XDispatch m_xDispatch{this};
  bool m_automation = false;
};

// Message maps.
#define DECLARE_MESSAGE_MAP()                                              \
 protected:                                                                \
  static const ::halvory::platform::MessageMap* GetThisMessageMap();       \
                                                                           \
 public:                                                                   \
  const ::halvory::platform::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const ::halvory::platform::MessageMap* theClass::GetMessageMap() const {              \
    return GetThisMessageMap();                                                         \
  }                                                                                     \
  const ::halvory::platform::MessageMap* theClass::GetThisMessageMap() {                \
    using ThisClass [[maybe_unused]] = theClass;                                        \
    static const ::halvory::platform::MessageMap messageMap{&baseClass::GetThisMessageMap, {

#define END_MESSAGE_MAP() \
  }};                     \
  return &messageMap;     \
  }

#define ON_COMMAND(id, memberFxn) ::halvory::platform::CommandEntry(0, UINT(id), memberFxn),
#define ON_UPDATE_COMMAND_UI(id, memberFxn) ::halvory::platform::UpdateCommandEntry(UINT(id), memberFxn),
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn) \
  ::halvory::platform::CommandRangeEntry(0, UINT(idFirst), UINT(idLast), memberFxn),
#define ON_CONTROL(code, id, memberFxn) ::halvory::platform::CommandEntry(UINT(code), UINT(id), memberFxn),
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn) \
  ::halvory::platform::CommandRangeEntry(UINT(code), UINT(idFirst), UINT(idLast), memberFxn),
#define ON_NOTIFY(code, id, memberFxn) ::halvory::platform::NotifyEntry(UINT(code), UINT(id), memberFxn),
#define ON_MESSAGE(message, memberFxn) ::halvory::platform::MessageEntry(UINT(message), memberFxn),

// Dispatch maps.
#define DECLARE_DISPATCH_MAP()                                                 \
 public:                                                                       \
  static const ::halvory::platform::DispatchMap& GetThisDispatchMap();         \
  const ::halvory::platform::DispatchMap* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                          \
  const ::halvory::platform::DispatchMap* theClass::GetDispatchMap() const {             \
    return &GetThisDispatchMap();                                                        \
  }                                                                                      \
  const ::halvory::platform::DispatchMap& theClass::GetThisDispatchMap() {               \
    using ThisClass [[maybe_unused]] = theClass;                                         \
    static const ::halvory::platform::DispatchMap dispatchMap =                          \
        ::halvory::platform::DispatchMapBuilder<theClass>(baseClass::GetThisDispatchMap())

#define DISP_METHOD(dispid, name, memberFxn) .Method(DISPID(dispid), name, memberFxn)
#define DISP_PROPERTY_EX(dispid, name, getFxn, setFxn) .Property(DISPID(dispid), name, getFxn, setFxn)
// The same with the result converted to `vtResult` (VT_BOOL for a BOOL member, ...).
#define DISP_METHOD_AS(dispid, name, memberFxn, vtResult) .Method(DISPID(dispid), name, memberFxn, vtResult)
#define DISP_PROPERTY_EX_AS(dispid, name, getFxn, setFxn, vtResult) \
  .Property(DISPID(dispid), name, getFxn, setFxn, vtResult)

#define END_DISPATCH_MAP() \
  .Build();                \
  return dispatchMap;      \
  }

// Interface maps: nested interface parts that forward to their command target.
#define DECLARE_INTERFACE_MAP()                                                \
 public:                                                                       \
  static const ::halvory::platform::InterfaceMap* GetThisInterfaceMap();       \
  const ::halvory::platform::InterfaceMap* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, baseClass)                                           \
  const ::halvory::platform::InterfaceMap* theClass::GetInterfaceMap() const {             \
    return GetThisInterfaceMap();                                                          \
  }                                                                                        \
  const ::halvory::platform::InterfaceMap* theClass::GetThisInterfaceMap() {               \
    using ThisClass [[maybe_unused]] = theClass;                                           \
    static const ::halvory::platform::InterfaceMap interfaceMap{&baseClass::GetThisInterfaceMap, {

#define INTERFACE_PART(theClass, iid, localClass)                             \
  ::halvory::platform::InterfaceMapEntry{                                     \
      iid, [](CCmdTarget& t) -> IUnknown* {                                   \
        return static_cast<IUnknown*>(&static_cast<theClass&>(t).m_x##localClass); \
      }},

#define END_INTERFACE_MAP() \
  }};                       \
  return &interfaceMap;     \
  }

#define BEGIN_INTERFACE_PART(localClass, baseInterface)                        \
  class X##localClass : public baseInterface {                                 \
   public:                                                                     \
    explicit X##localClass(CCmdTarget* outer) : m_pOuter(outer) {}             \
    CCmdTarget* m_pOuter;                                                      \
    HRESULT QueryInterface(REFIID riid, void** ppv) override;                  \
    ULONG AddRef() override;                                                   \
    ULONG Release() override;

#define END_INTERFACE_PART(localClass) \
  }                                    \
  m_x##localClass{this};               \
  friend class X##localClass;

// Inside a method of a nested part: pThis is the command target that holds the part.
#define METHOD_PROLOGUE(theClass, localClass) \
  theClass* pThis = static_cast<theClass*>(m_pOuter);

// The state of one command's user-interface element (a toolbar button, a menu item), asked of
// the command target by DoUpdate. Kinds of elements override Enable and SetCheck.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  virtual void Enable(BOOL on = TRUE) { m_bEnableChanged = true; }
  virtual void SetCheck(int check = 1) {}
  // Asks `target` (CN_UPDATE_COMMAND_UI); when no handler answered and `disableIfNoHandler`,
  // the element is enabled exactly when the target has a command handler for the id.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

 protected:
  bool m_bEnableChanged = false;
};
