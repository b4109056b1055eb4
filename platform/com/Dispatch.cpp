/*
 * Implements the receiving and the calling side of IDispatch. On the receiving side, a table's
 * Invoke builds a DispatchCall, Prepare finds the member, settles the kind of call and fills in
 * the arguments, and Run then executes the handler, turning C++ exceptions into HRESULTs. The
 * handler reads arguments and writes its result through that same DispatchCall, whose pointers
 * lead partly into the caller's DISPPARAMS and partly into values it owns itself. On the calling
 * side, InvokeMember, PutProperty and InvokeByName turn first-first arguments into the last-first
 * layout the receiver expects.
 */
#include "platform/com/Dispatch.h"

#include <cstring>
#include <new>

namespace halvory::com {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Zeroing after the frees makes a second call harmless, since SysFreeString ignores null. The
// structure must have been initialised, as whatever its three text pointers hold gets freed.
void ClearExcepInfo(EXCEPINFO* info) {
  if (!info) return;
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  std::memset(info, 0, sizeof *info);
}

// ---- DispatchCall ----------------------------------------------------------------------------

DispatchCall::DispatchCall(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr)
    : m_id(id), m_flags(flags), m_params(params), m_result(result), m_excepInfo(excepInfo),
      m_argErr(argErr) {}

// Two cases count as missing: an index past the end, where Arg returns null, and the VT_ERROR
// marker that stands for an omitted optional argument.
bool DispatchCall::IsMissing(UINT i) const {
  const VARIANT* a = Arg(i);
  return !a || (a->vt == VT_ERROR && a->scode == DISP_E_PARAMNOTFOUND);
}

// Turns a first-first index into an rgvarg index. With cArgs 3, argument 0 is reported as 2 and
// argument 2 as 0. The range test also keeps the unsigned subtraction from wrapping for optional
// arguments that Prepare padded beyond what the caller passed.
void DispatchCall::SetArgError(UINT positionalIndex) {
  if (m_argErr && m_params && positionalIndex < m_params->cArgs)
    *m_argErr = m_params->cArgs - 1 - positionalIndex;
}

// Nothing is converted or copied here: m_args and m_putValue point into the caller's rgvarg, so
// they are valid only while the caller's DISPPARAMS is.
HRESULT DispatchCall::TakeArgumentsAsPassed() {
  m_args.clear();
  m_putValue = nullptr;
  if (!m_params) return S_OK;
  const DISPPARAMS& p = *m_params;
  if (p.cNamedArgs > p.cArgs || (p.cArgs && !p.rgvarg) || (p.cNamedArgs && !p.rgdispidNamedArgs))
    return E_INVALIDARG;
  for (UINT j = 0; j < p.cNamedArgs; ++j)
    if (p.rgdispidNamedArgs[j] == DISPID_PROPERTYPUT && !m_putValue) m_putValue = &p.rgvarg[j];
  // Named arguments fill the front of rgvarg, so walking back from the end for cArgs - cNamedArgs
  // steps never reaches them. With cArgs 3 and one named, this takes slots 2 and 1.
  for (UINT i = 0; i < p.cArgs - p.cNamedArgs; ++i) m_args.push_back(&p.rgvarg[p.cArgs - 1 - i]);
  // Callers may combine flags; a put wins over a method and a method over a get, so
  // DISPATCH_METHOD | DISPATCH_PROPERTYGET becomes DISPATCH_METHOD.
  m_kind = (m_flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? DISPATCH_PROPERTYPUT
           : (m_flags & DISPATCH_METHOD)                                 ? DISPATCH_METHOD
                                                                          : DISPATCH_PROPERTYGET;
  return S_OK;
}

namespace {
// Shared body of the typed reads. It converts into a local Variant, leaving the caller's argument
// unchanged, and calls read only on success, so a failed read leaves the handler's output variable
// as it was.
template <class Read>
HRESULT ReadArg(DispatchCall& call, UINT i, VARTYPE vt, Read read) {
  if (call.IsMissing(i)) {
    call.SetArgError(i);
    return DISP_E_PARAMNOTFOUND;
  }
  Variant v;
  HRESULT hr = VariantChangeType(&v, call.Arg(i), 0, vt);
  if (FAILED(hr)) {
    call.SetArgError(i);
    return hr;
  }
  read(v);
  return S_OK;
}
}  // namespace

HRESULT DispatchCall::GetInt(UINT i, LONG& out) {
  return ReadArg(*this, i, VT_I4, [&](const Variant& v) { out = v.lVal; });
}
HRESULT DispatchCall::GetInt64(UINT i, LONGLONG& out) {
  return ReadArg(*this, i, VT_I8, [&](const Variant& v) { out = v.llVal; });
}
HRESULT DispatchCall::GetDouble(UINT i, double& out) {
  return ReadArg(*this, i, VT_R8, [&](const Variant& v) { out = v.dblVal; });
}
HRESULT DispatchCall::GetBool(UINT i, bool& out) {
  return ReadArg(*this, i, VT_BOOL, [&](const Variant& v) { out = v.boolVal != 0; });
}
HRESULT DispatchCall::GetText(UINT i, std::string& out) {
  return ReadArg(*this, i, VT_BSTR, [&](const Variant& v) { out = ToString(v.bstrVal); });
}
HRESULT DispatchCall::GetDispatch(UINT i, ComPtr<IDispatch>& out) {
  // The converted value owns a reference. Exchanging its pointer for null moves that reference
  // into out; otherwise v's destructor would release it as well.
  return ReadArg(*this, i, VT_DISPATCH,
                 [&](Variant& v) { out = ComPtr<IDispatch>::Attach(std::exchange(v.pdispVal, nullptr)); });
}
HRESULT DispatchCall::GetUnknown(UINT i, ComPtr<IUnknown>& out) {
  return ReadArg(*this, i, VT_UNKNOWN,
                 [&](Variant& v) { out = ComPtr<IUnknown>::Attach(std::exchange(v.punkVal, nullptr)); });
}

// Detach hands the value's ownership to the caller's slot, so v no longer frees it. The slot must
// be an initialised VARIANT, because it is cleared first.
void DispatchCall::SetResult(Variant&& v) {
  if (!m_result) return;
  VariantClear(m_result);
  *m_result = v.Detach();
}
void DispatchCall::SetResult(LONG v) { SetResult(Variant::Int(v)); }
void DispatchCall::SetResultShort(SHORT v) { SetResult(Variant::Short(v)); }
void DispatchCall::SetResult(LONGLONG v) { SetResult(Variant::Long64(v)); }
void DispatchCall::SetResult(double v) { SetResult(Variant::Double(v)); }
void DispatchCall::SetResultBool(bool v) { SetResult(Variant::Bool(v)); }
void DispatchCall::SetResult(std::string_view text) {
  // Tested here too, so that no string is built when the caller wants no result.
  if (m_result) SetResult(Variant::Text(text));
}
void DispatchCall::SetResult(IDispatch* p) { SetResult(Variant::Dispatch(p)); }
void DispatchCall::SetResult(IUnknown* p) { SetResult(Variant::Unknown(p)); }

// The texts allocated here pass to the caller, who frees them, for instance with ClearExcepInfo.
// Without an EXCEPINFO the details are dropped but the return value is the same.
HRESULT DispatchCall::Raise(SCODE code, std::string_view description, std::string_view source) {
  if (m_excepInfo) {
    // The caller's structure is filled, not freed: callers need not initialise it.
    std::memset(m_excepInfo, 0, sizeof *m_excepInfo);
    m_excepInfo->scode = code;
    m_excepInfo->bstrDescription = SysAllocStringFrom(description);
    if (!source.empty()) m_excepInfo->bstrSource = SysAllocStringFrom(source);
  }
  return DISP_E_EXCEPTION;
}

// ---- DispatchTableBase -----------------------------------------------------------------------

const DispatchTableBase::Member* DispatchTableBase::FindMember(DISPID id) const {
  for (const Member& m : m_members)
    if (m.id == id) return &m;
  return nullptr;
}

const DispatchTableBase::Member* DispatchTableBase::FindMember(std::string_view name) const {
  // Last registration wins, so a derived class's member hides an inherited one of that name.
  for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
    if (NamesEqual(it->name, name)) return &*it;
  return nullptr;
}

DISPID DispatchTableBase::IdOfName(std::string_view name) const {
  const Member* m = FindMember(name);
  return m ? m->id : DISPID_UNKNOWN;
}

HRESULT DispatchTableBase::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
  if (!names || !ids) return E_INVALIDARG;
  if (count == 0) return S_OK;
  // Every slot is set before the lookup, so the ids are defined even when the name is unknown.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const Member* m = names[0] ? FindMember(std::string_view(names[0])) : nullptr;
  if (!m) return DISP_E_UNKNOWNNAME;
  ids[0] = m->id;
  return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

// The returned index also selects the entry in DispatchTable's m_handlers, so members must not be
// removed or reordered. An empty name keeps the one already registered.
std::size_t DispatchTableBase::Upsert(DISPID id, std::string_view name) {
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    if (m_members[i].id == id) {
      if (!name.empty()) m_members[i].name = std::string(name);
      return i;
    }
  }
  Member m;
  m.id = id;
  m.name = std::string(name);
  m_members.push_back(std::move(m));
  return m_members.size() - 1;
}

// Expects a fresh call, since it appends to m_args and m_converted without clearing them. The
// index it sets is meaningful only when it returns S_OK.
HRESULT DispatchTableBase::Prepare(DISPID id, REFIID riid, DispatchCall& call,
                                   std::size_t& index) const {
  if (!(riid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  DISPPARAMS empty{nullptr, nullptr, 0, 0};
  DISPPARAMS* params = call.m_params ? call.m_params : &empty;
  if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
  if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
  if (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) return E_INVALIDARG;

  const Member* m = nullptr;
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    if (m_members[i].id == id) {
      m = &m_members[i];
      index = i;
      break;
    }
  }
  if (!m) return DISP_E_MEMBERNOTFOUND;

  // Named arguments: only the value of a property put is understood.
  int putSlot = -1;
  // A second named argument fails whatever its id, so a put value that gets through is in slot 0.
  for (UINT j = 0; j < params->cNamedArgs; ++j) {
    if (params->rgdispidNamedArgs[j] == DISPID_PROPERTYPUT && putSlot < 0)
      putSlot = static_cast<int>(j);
    else
      return DISP_E_NONAMEDARGS;
  }
  WORD flags = call.m_flags;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (!m->put) return DISP_E_MEMBERNOTFOUND;
    if (putSlot < 0) return DISP_E_PARAMNOTOPTIONAL;
    call.m_kind = DISPATCH_PROPERTYPUT;
  } else {
    if (putSlot >= 0) return DISP_E_NONAMEDARGS;
    // With both flags set, the method handler is preferred and the getter is the fallback.
    if ((flags & DISPATCH_METHOD) && m->method)
      call.m_kind = DISPATCH_METHOD;
    else if ((flags & DISPATCH_PROPERTYGET) && m->get)
      call.m_kind = DISPATCH_PROPERTYGET;
    else
      return DISP_E_MEMBERNOTFOUND;
  }

  UINT positional = params->cArgs - params->cNamedArgs;
  const DispatchParams& declared = m->params;
  // One slot per declared parameter plus one for a converted put value: two index parameters need
  // at most three.
  call.m_converted.reserve(declared.types.size() + 1);  // pointers into it must stay valid
  if (putSlot >= 0) {
    VARIANT* value = &params->rgvarg[putSlot];
    VARTYPE want = m->valueType;
    if (want == VT_VARIANT || value->vt == want) {
      call.m_putValue = value;
    } else {
      Variant converted;
      HRESULT hr = VariantChangeType(&converted, value, 0, want);
      if (FAILED(hr)) {
        // The put value is a named argument, so its rgvarg slot is reported directly instead of
        // through SetArgError.
        if (call.m_argErr) *call.m_argErr = static_cast<UINT>(putSlot);
        return hr;
      }
      call.m_converted.push_back(std::move(converted));
      call.m_putValue = &call.m_converted.back();
    }
  }
  // Undeclared parameters skip both the count check and the conversion.
  if (!declared.declared) {
    for (UINT i = 0; i < positional; ++i) call.m_args.push_back(&params->rgvarg[params->cArgs - 1 - i]);
    return S_OK;
  }
  // With two declared types and one required, one or two positional arguments are accepted.
  if (positional < declared.required || positional > declared.types.size())
    return DISP_E_BADPARAMCOUNT;
  for (UINT i = 0; i < declared.types.size(); ++i) {
    // Omitted trailing arguments are padded with the missing marker, so ArgCount() equals the
    // number of declared types.
    if (i >= positional) {
      call.m_converted.push_back(Variant::Error(DISP_E_PARAMNOTFOUND));
      call.m_args.push_back(&call.m_converted.back());
      continue;
    }
    VARIANT* arg = &params->rgvarg[params->cArgs - 1 - i];
    VARTYPE want = declared.types[i];
    bool missing = arg->vt == VT_ERROR && arg->scode == DISP_E_PARAMNOTFOUND;
    // An explicit marker in an optional place is passed on unconverted, since IsMissing must still
    // recognise it.
    if (missing && want != VT_ERROR && want != VT_VARIANT) {
      if (i < declared.required) {
        call.SetArgError(i);
        return DISP_E_PARAMNOTOPTIONAL;
      }
      call.m_args.push_back(arg);
      continue;
    }
    if (want == VT_VARIANT || arg->vt == want || want == (VT_BYREF | VT_VARIANT)) {
      call.m_args.push_back(arg);
      continue;
    }
    // A reference cannot be converted: the handler would write to a temporary and the caller would
    // never see it.
    if (want & VT_BYREF) {
      call.SetArgError(i);
      return DISP_E_TYPEMISMATCH;
    }
    Variant converted;
    HRESULT hr = VariantChangeType(&converted, arg, 0, want);
    if (FAILED(hr)) {
      call.SetArgError(i);
      return hr;
    }
    call.m_converted.push_back(std::move(converted));
    call.m_args.push_back(&call.m_converted.back());
  }
  return S_OK;
}

// std::bad_alloc derives from std::exception, so its handler has to come first.
HRESULT DispatchTableBase::Run(const std::function<HRESULT()>& body, DispatchCall& call) {
  // Nothing may unwind through a COM call into a caller that knows no C++ exceptions.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    return call.Raise(E_FAIL, e.what());
  } catch (...) {
    return call.Raise(E_UNEXPECTED, "unexpected failure");
  }
}

// ---- calling helpers -------------------------------------------------------------------------

HRESULT InvokeMember(IDispatch* target, DISPID id, WORD flags, const VARIANT* args, UINT count,
                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  if (!target) return E_POINTER;
  if (count > 0 && !args) return E_INVALIDARG;
  // A result slot reused from an earlier call gives back what it held.
  if (result) VariantClear(result);
  // The callee sees the caller's values (not copies) in COM's last-first order.
  std::vector<VARIANT> reversed(count);
  // These are shallow copies that own nothing, so they must not be cleared; the caller's args keep
  // the ownership.
  for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
  DISPPARAMS params{count ? reversed.data() : nullptr, nullptr, count, 0};
  return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excepInfo,
                        argErr);
}

// Walks the Variant list as an array of VARIANT, which requires Variant to add no data members.
HRESULT InvokeMember(IDispatch* target, DISPID id, WORD flags, std::initializer_list<Variant> args,
                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  return InvokeMember(target, id, flags, args.begin(), static_cast<UINT>(args.size()), result,
                      excepInfo, argErr);
}

// A put needs this layout: Prepare rejects a put without the named value, which InvokeMember never
// supplies. For indices {a, b} the slots are value, b, a.
HRESULT PutProperty(IDispatch* target, DISPID id, const VARIANT& value,
                    std::initializer_list<Variant> indices) {
  if (!target) return E_POINTER;
  UINT n = static_cast<UINT>(indices.size());
  std::vector<VARIANT> slots(n + 1);
  slots[0] = value;
  for (UINT i = 0; i < n; ++i) slots[1 + i] = indices.begin()[n - 1 - i];
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{slots.data(), &named, n + 1, 1};
  return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                        nullptr, nullptr);
}

// When the lookup fails, result keeps its old contents, because only InvokeMember clears it.
HRESULT InvokeByName(IDispatch* target, std::string_view name, WORD flags,
                     std::initializer_list<Variant> args, VARIANT* result) {
  if (!target) return E_POINTER;
  std::string buffer(name);
  LPOLESTR names[1] = {buffer.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  return InvokeMember(target, id, flags, args, result);
}

}  // namespace halvory::com
