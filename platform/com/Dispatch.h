// IDispatch and a table-driven way to implement it.
//
// A DispatchTable<T> maps member names (compared without regard to ASCII case) to dispatch
// ids and dispatch ids to handlers taking the object (T&) and the call. Tables are built once
// per class and shared by every object of it. DispatchObject<Derived, Interfaces...> is a
// ready IUnknown + IDispatch implementation over Derived::GetDispatchTable().
//
// Argument order: DISPPARAMS stores positional arguments last-first (rgvarg[0] is the LAST
// argument); DispatchCall::Arg(i) hides that and counts from the first argument.
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;
constexpr DISPID DISPID_EVALUATE = -5;
constexpr DISPID DISPID_CONSTRUCTOR = -6;
constexpr DISPID DISPID_DESTRUCTOR = -7;
constexpr DISPID DISPID_COLLECT = -8;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct DISPPARAMS {
  VARIANTARG* rgvarg;          // arguments, the last one first; named ones before them
  DISPID* rgdispidNamedArgs;   // ids of the cNamedArgs first entries of rgvarg
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

// Type information of one dispatch interface, as a type library describes it: its members'
// names by dispatch id (TypeInfo.h makes one). Nothing else of a type library is provided.
using MEMBERID = DISPID;
struct ITypeInfo : IUnknown {
  HALVORY_IID("{00020401-0000-0000-C000-000000000046}")
  // The id of each name (a member's name first; names after it are parameter names, which
  // are not described: DISPID_UNKNOWN and DISP_E_UNKNOWNNAME).
  virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
  // The member's name (one name; its parameters are not described). TYPE_E_ELEMENTNOTFOUND
  // for an id the interface does not describe.
  virtual HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
  // The interface id described.
  virtual HRESULT GetGuid(GUID* guid) = 0;

 protected:
  ~ITypeInfo() = default;
};

struct IDispatch : IUnknown {
  HALVORY_IID("{00020400-0000-0000-C000-000000000046}")
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

namespace halvory::com {

// Case-insensitive (ASCII) comparison of member names.
bool NamesEqual(std::string_view a, std::string_view b);

// Frees the texts of an EXCEPINFO and zeroes it.
void ClearExcepInfo(EXCEPINFO* info);

// One call arriving through IDispatch::Invoke, as a handler sees it.
class DispatchCall {
 public:
  DispatchCall(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
               UINT* argErr);

  DISPID Id() const { return m_id; }
  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT(REF): the kind the table
  // chose for this call.
  WORD Kind() const { return m_kind; }
  WORD Flags() const { return m_flags; }

  // Positional arguments, counted from the first one the caller wrote. For a property put
  // these are the index arguments; the assigned value is PutValue().
  UINT ArgCount() const { return static_cast<UINT>(m_args.size()); }
  // The i-th argument; when the table declared parameter types, already converted to them
  // (optional ones the caller left out are VT_ERROR / DISP_E_PARAMNOTFOUND). Null past the end.
  VARIANT* Arg(UINT i) const { return i < m_args.size() ? m_args[i] : nullptr; }
  bool IsMissing(UINT i) const;
  // The value of a property put (the argument named DISPID_PROPERTYPUT); null otherwise.
  VARIANT* PutValue() const { return m_putValue; }

  // Typed reads of Arg(i), converting as VariantChangeType does. On failure they return
  // DISP_E_TYPEMISMATCH/DISP_E_OVERFLOW/DISP_E_PARAMNOTFOUND and record the argument's position
  // for the caller's puArgErr; a handler simply returns that result.
  HRESULT GetInt(UINT i, LONG& out);
  HRESULT GetInt64(UINT i, LONGLONG& out);
  HRESULT GetDouble(UINT i, double& out);
  HRESULT GetBool(UINT i, bool& out);
  HRESULT GetText(UINT i, std::string& out);
  // A new reference in `out` (null for a null pointer argument).
  HRESULT GetDispatch(UINT i, ComPtr<IDispatch>& out);
  HRESULT GetUnknown(UINT i, ComPtr<IUnknown>& out);

  // The caller's result slot; null when the caller wants no result.
  VARIANT* Result() const { return m_result; }
  bool WantsResult() const { return m_result != nullptr; }
  // Each replaces the result (clearing what it held); nothing happens without a result slot.
  void SetResult(LONG v);
  // VT_BOOL must be asked for by name: a bool would otherwise silently become VT_I4 1.
  void SetResult(bool) = delete;
  void SetResultShort(SHORT v);
  void SetResult(LONGLONG v);
  void SetResult(double v);
  void SetResultBool(bool v);
  void SetResult(std::string_view text);
  void SetResult(const char* text) { SetResult(std::string_view(text ? text : "")); }
  // Adds a reference for the caller.
  void SetResult(IDispatch* p);
  void SetResult(IUnknown* p);
  // Moves the value into the result.
  void SetResult(Variant&& v);

  // Reports a failure with a description through EXCEPINFO; returns DISP_E_EXCEPTION for the
  // handler to return.
  HRESULT Raise(SCODE code, std::string_view description, std::string_view source = {});

  // Set by the table when converting arguments, and by the typed reads.
  void SetArgError(UINT positionalIndex);

  // For an IDispatch written without a table: takes the arguments as passed (positional ones
  // first-first, the put value by its name). E_INVALIDARG for malformed DISPPARAMS.
  HRESULT TakeArgumentsAsPassed();

 private:
  friend class DispatchTableBase;
  DISPID m_id;
  WORD m_flags;
  WORD m_kind = 0;
  DISPPARAMS* m_params;
  VARIANT* m_result;
  EXCEPINFO* m_excepInfo;
  UINT* m_argErr;
  std::vector<VARIANT*> m_args;      // natural order
  std::vector<Variant> m_converted;  // storage when the table converted the arguments
  VARIANT* m_putValue = nullptr;
};

// Declared parameters of a member: their types in order (VT_VARIANT takes any value as it
// comes, a VT_BYREF type requires exactly that reference), and how many of them the caller
// must pass. Without a declaration (AnyParams) the handler gets the arguments as passed.
struct DispatchParams {
  std::vector<VARTYPE> types;
  UINT required = 0;
  bool declared = true;

  DispatchParams() = default;
  DispatchParams(std::initializer_list<VARTYPE> t)
      : types(t), required(static_cast<UINT>(t.size())) {}
  static DispatchParams Optional(std::initializer_list<VARTYPE> t, UINT required) {
    DispatchParams p(t);
    p.required = required;
    return p;
  }
  static DispatchParams Any() {
    DispatchParams p;
    p.declared = false;
    return p;
  }
};

// Lookup and argument handling shared by every DispatchTable<T>.
class DispatchTableBase {
 public:
  struct Member {
    DISPID id;
    std::string name;
    DispatchParams params;      // of the method, or the index parameters of a property
    VARTYPE valueType = VT_VARIANT;  // of a property put's value
    bool method = false;
    bool get = false;
    bool put = false;
  };

  // Fills rgDispId; names after the first are parameter names, which tables do not know:
  // they get DISPID_UNKNOWN and the result is DISP_E_UNKNOWNNAME.
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
  const Member* FindMember(DISPID id) const;
  const Member* FindMember(std::string_view name) const;
  // DISPID_UNKNOWN when no member has the name.
  DISPID IdOfName(std::string_view name) const;
  const std::vector<Member>& Members() const { return m_members; }

 protected:
  // Index of the member, adding it when new; a second registration of an id replaces the
  // handlers of the kinds it gives and keeps the others (as a derived class overriding one
  // accessor of an inherited property).
  std::size_t Upsert(DISPID id, std::string_view name);
  // Checks riid and flags, picks the member's kind, checks and converts the arguments.
  // Returns S_OK with the member's index and the call prepared, or the failure for Invoke.
  HRESULT Prepare(DISPID id, REFIID riid, DispatchCall& call, std::size_t& index) const;
  static HRESULT Run(const std::function<HRESULT()>& body, DispatchCall& call);

  std::vector<Member> m_members;
};

template <class T>
class DispatchTable : public DispatchTableBase {
 public:
  using Handler = std::function<HRESULT(T& self, DispatchCall& call)>;

  DispatchTable() = default;
  // A table that starts with every member of a base class's table (the base's handlers are
  // called with the object seen as Base&).
  template <class Base>
  explicit DispatchTable(const DispatchTable<Base>& base) {
    static_assert(std::is_base_of_v<Base, T>);
    m_members = base.Members();
    for (std::size_t i = 0; i < m_members.size(); ++i) {
      const auto& h = base.HandlersAt(i);
      m_handlers.push_back({Wrap<Base>(h.method), Wrap<Base>(h.get), Wrap<Base>(h.put)});
    }
  }

  DispatchTable& Method(DISPID id, std::string_view name, DispatchParams params, Handler h) {
    std::size_t i = Upsert(id, name);
    m_members[i].method = true;
    m_members[i].params = std::move(params);
    m_handlers[i].method = std::move(h);
    return *this;
  }
  // A property; either accessor may be empty (read-only or write-only). A put's value is
  // converted to valueType (VT_VARIANT: as it comes); index parameters, when the property has
  // them, are declared in `index`.
  DispatchTable& Property(DISPID id, std::string_view name, Handler get, Handler put,
                          VARTYPE valueType = VT_VARIANT, DispatchParams index = {}) {
    std::size_t i = Upsert(id, name);
    m_members[i].valueType = valueType;
    if (get) {
      m_members[i].get = true;
      m_handlers[i].get = std::move(get);
    }
    if (put) {
      m_members[i].put = true;
      m_handlers[i].put = std::move(put);
    }
    m_members[i].params = std::move(index);
    return *this;
  }

  HRESULT Invoke(T& self, DISPID id, REFIID riid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) const {
    DispatchCall call(id, flags, params, result, excepInfo, argErr);
    std::size_t index = 0;
    HRESULT hr = Prepare(id, riid, call, index);
    if (FAILED(hr)) return hr;
    const Handlers& h = m_handlers[index];
    const Handler& handler = call.Kind() == DISPATCH_METHOD       ? h.method
                             : call.Kind() == DISPATCH_PROPERTYGET ? h.get
                                                                   : h.put;
    return Run([&] { return handler(self, call); }, call);
  }

  struct Handlers {
    Handler method, get, put;
  };
  const Handlers& HandlersAt(std::size_t i) const { return m_handlers[i]; }

 protected:
  std::size_t Upsert(DISPID id, std::string_view name) {
    std::size_t i = DispatchTableBase::Upsert(id, name);
    if (i >= m_handlers.size()) m_handlers.resize(i + 1);
    return i;
  }

 private:
  template <class Base>
  static Handler Wrap(const typename DispatchTable<Base>::Handler& h) {
    if (!h) return {};
    return [h](T& self, DispatchCall& call) { return h(static_cast<Base&>(self), call); };
  }
  std::vector<Handlers> m_handlers;
};

// IUnknown + IDispatch for Derived, which provides
//   static const DispatchTable<Derived>& GetDispatchTable();
// Interfaces... are the interfaces the object answers (IDispatch, or dual interfaces derived
// from it); IID_IDispatch is answered with the first of them.
//
// A class derived further (Sub : Derived) with members of its own builds
// DispatchTable<Sub>(Derived::GetDispatchTable()), adds to it, and overrides TableNames and
// InvokeTable to use it.
template <class Derived, class... Interfaces>
class DispatchObject : public ComObject<Interfaces...> {
 public:
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                        DISPID* rgDispId) override {
    if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return TableNames().GetIDsOfNames(rgszNames, cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    return InvokeTable(dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
  }

  // The object's IDispatch, without adding a reference.
  IDispatch* GetIDispatch() {
    return static_cast<IDispatch*>(static_cast<First*>(this));
  }

 protected:
  virtual const DispatchTableBase& TableNames() const { return Derived::GetDispatchTable(); }
  virtual HRESULT InvokeTable(DISPID id, REFIID riid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    return Derived::GetDispatchTable().Invoke(static_cast<Derived&>(*this), id, riid, flags, params,
                                              result, excepInfo, argErr);
  }

  bool QueryExtraInterface(REFIID riid, void** ppv) override {
    if (riid == IID_OF(IDispatch)) {
      *ppv = GetIDispatch();
      return true;
    }
    return false;
  }

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
};

// Calls through IDispatch with arguments given first-first. `result` (may be null) must be an
// initialised VARIANT; it is cleared before the call.
HRESULT InvokeMember(IDispatch* target, DISPID id, WORD flags, std::initializer_list<Variant> args,
                     VARIANT* result = nullptr, EXCEPINFO* excepInfo = nullptr,
                     UINT* argErr = nullptr);
HRESULT InvokeMember(IDispatch* target, DISPID id, WORD flags, const VARIANT* args, UINT count,
                     VARIANT* result = nullptr, EXCEPINFO* excepInfo = nullptr,
                     UINT* argErr = nullptr);
// Property put: the value travels as the argument named DISPID_PROPERTYPUT.
HRESULT PutProperty(IDispatch* target, DISPID id, const VARIANT& value,
                    std::initializer_list<Variant> indices = {});
// Looks the name up (GetIDsOfNames) and calls it.
HRESULT InvokeByName(IDispatch* target, std::string_view name, WORD flags,
                     std::initializer_list<Variant> args, VARIANT* result = nullptr);

}  // namespace halvory::com
