/*
 * Implements the life cycle of VARIANT values and one-dimensional safe arrays, and the conversions
 * between types. A conversion first flattens its source into a borrowed Source record, brings that
 * to a number where needed, and builds the result in a separate VARIANT, so a failure leaves the
 * destination as it was. Variants and arrays call each other: clearing or copying a variant may
 * destroy or copy an array, whose elements may be variants again. Every array pointer passed in
 * must come from SafeArrayCreate, because the element type is read from a header in front of it.
 */
#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/com/Dispatch.h"

namespace {

// Scalar elements own nothing: SafeArrayCopy moves them with one memcpy and SafeArrayDestroy frees
// them without a per-element release. A type that owns memory or a reference must not be listed
// here, or its contents would be shared by copies and leak on destruction.
bool IsScalarElementType(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_DATE: case VT_CY:
    case VT_BOOL: case VT_ERROR:
      return true;
    default:
      return false;
  }
}

bool IsElementType(VARTYPE vt) {
  return IsScalarElementType(vt) || vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH ||
         vt == VT_VARIANT;
}

// Zero means the type has no supported storage size; VariantCopyInd relies on that to refuse a
// reference. Every type that IsElementType accepts needs a nonzero size here, since
// SafeArrayCreate divides by it.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1:
      return 1;
    case VT_I2: case VT_UI2: case VT_BOOL:
      return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR:
      return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: case VT_CY:
      return 8;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH:
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// A safe array is allocated behind a header holding its element type, as COM does, so that
// SafeArrayGetVartype works for every element type.
struct ArrayBlock {
  VARTYPE vt;
  SAFEARRAY sa;
};

// Steps back from the public SAFEARRAY to the block around it. This holds only for pointers handed
// out by SafeArrayCreate; for a SAFEARRAY built any other way it would read memory that is not a
// header.
ArrayBlock* BlockOf(SAFEARRAY* psa) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(psa) - offsetof(ArrayBlock, sa));
}

// Releases what one element owns and zeroes it.
void ReleaseElement(VARTYPE vt, void* elem) {
  switch (vt) {
    case VT_BSTR: {
      BSTR& s = *static_cast<BSTR*>(elem);
      SysFreeString(s);
      s = nullptr;
      break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      // A VT_DISPATCH slot can be read as IUnknown* too, because IDispatch derives from IUnknown
      // and Release is reached the same way.
      IUnknown*& p = *static_cast<IUnknown**>(elem);
      if (p) p->Release();
      p = nullptr;
      break;
    }
    case VT_VARIANT:
      VariantClear(static_cast<VARIANT*>(elem));
      break;
    default:
      break;
  }
}

// Finds the element at indices[0]; DISP_E_BADINDEX outside the bounds.
HRESULT ElementAt(SAFEARRAY* psa, const LONG* indices, void** elem) {
  if (!psa || !indices) return E_INVALIDARG;
  const SAFEARRAYBOUND& b = psa->rgsabound[0];
  // The subtraction is done in 64 bits because a large index minus a negative lower bound can
  // exceed a LONG. With lower bound 1 and 3 elements, index 3 gives offset 2 and is accepted,
  // while index 4 gives offset 3 and is refused.
  long long offset = static_cast<long long>(indices[0]) - b.lLbound;
  if (offset < 0 || offset >= static_cast<long long>(b.cElements)) return DISP_E_BADINDEX;
  *elem = static_cast<char*>(psa->pvData) + static_cast<std::size_t>(offset) * psa->cbElements;
  return S_OK;
}

// ---- conversions ---------------------------------------------------------------------------

// A source value with references followed, viewed as one of a few kinds.
struct Source {
  enum Kind { Empty, Null, Signed, Unsigned, Real, Bool, Text, Object, Error, Array, Bad } kind = Bad;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  bool b = false;
  BSTR text = nullptr;
  IUnknown* object = nullptr;
  VARTYPE objectVt = VT_EMPTY;
  SCODE scode = 0;
  VARTYPE arrayVt = VT_EMPTY;
  SAFEARRAY* array = nullptr;
  bool isFloat = false;  // R4: texts get 7 significant digits
};

// Takes no references and copies no text: the pointers in the result belong to the variant read,
// which must stay alive and unchanged while the Source is in use. A type without a case below
// leaves the kind at Bad, which Convert answers with DISP_E_BADVARTYPE.
Source Read(const VARIANT* v) {
  Source s;
  VARTYPE vt = v->vt;
  bool ref = (vt & VT_BYREF) != 0;
  VARTYPE base = vt & ~VT_BYREF;
  // A null reference stays Bad, so none of the dereferences below can meet a null pointer.
  if (ref && !v->byref) return s;
  // Arrays are taken out before the switch, which compares whole type codes and would not match
  // one with the VT_ARRAY bit set.
  if (base & VT_ARRAY) {
    s.kind = Source::Array;
    s.arrayVt = base;
    s.array = ref ? *v->pparray : v->parray;
    return s;
  }
  switch (base) {
    // An empty or null value has no storage to refer to, so the by-reference form of either stays
    // Bad.
    case VT_EMPTY: if (!ref) s.kind = Source::Empty; break;
    case VT_NULL: if (!ref) s.kind = Source::Null; break;
    case VT_I1: s.kind = Source::Signed; s.i = ref ? *v->pcVal : v->cVal; break;
    case VT_I2: s.kind = Source::Signed; s.i = ref ? *v->piVal : v->iVal; break;
    case VT_I4: s.kind = Source::Signed; s.i = ref ? *v->plVal : v->lVal; break;
    case VT_INT: s.kind = Source::Signed; s.i = ref ? *v->pintVal : v->intVal; break;
    case VT_I8: s.kind = Source::Signed; s.i = ref ? *v->pllVal : v->llVal; break;
    case VT_UI1: s.kind = Source::Unsigned; s.u = ref ? *v->pbVal : v->bVal; break;
    case VT_UI2: s.kind = Source::Unsigned; s.u = ref ? *v->puiVal : v->uiVal; break;
    case VT_UI4: s.kind = Source::Unsigned; s.u = ref ? *v->pulVal : v->ulVal; break;
    case VT_UINT: s.kind = Source::Unsigned; s.u = ref ? *v->puintVal : v->uintVal; break;
    case VT_UI8: s.kind = Source::Unsigned; s.u = ref ? *v->pullVal : v->ullVal; break;
    case VT_R4: s.kind = Source::Real; s.d = ref ? *v->pfltVal : v->fltVal; s.isFloat = true; break;
    case VT_R8: s.kind = Source::Real; s.d = ref ? *v->pdblVal : v->dblVal; break;
    // Any nonzero stored value counts as true, not just VARIANT_TRUE.
    case VT_BOOL: s.kind = Source::Bool; s.b = (ref ? *v->pboolVal : v->boolVal) != 0; break;
    case VT_BSTR: s.kind = Source::Text; s.text = ref ? *v->pbstrVal : v->bstrVal; break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      s.kind = Source::Object;
      s.objectVt = base;
      s.object = ref ? *v->ppunkVal : v->punkVal;
      break;
    case VT_ERROR: s.kind = Source::Error; s.scode = ref ? *v->pscode : v->scode; break;
    case VT_VARIANT:
      // Follows a reference to another variant, which may itself be a reference. A variant that
      // points to itself is left Bad instead of recursing without end.
      if (ref && v->pvarVal != v) return Read(v->pvarVal);
      break;
    default:
      break;
  }
  return s;
}

// Rounds half to even, as automation does when a real becomes an integer.
double RoundEven(double d) {
  // So 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
  double r = std::nearbyint(d);  // default rounding mode: to nearest, ties to even
  return r;
}

bool TrimmedView(BSTR text, std::string_view& out) {
  std::string_view t = halvory::com::View(text);
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  out = t;
  return !t.empty();
}

// Parses a number written in the C locale; integers keep their full 64-bit precision.
HRESULT ParseNumber(BSTR text, Source& num) {
  // The parse is tried as signed, then unsigned, then real, and each attempt counts only if it
  // consumes the whole text. "42" ends as Signed, "18446744073709551615" is too large for that and
  // ends as Unsigned, and "1.5" stops the integer parsers at the point and ends as Real. "12abc"
  // fails all three and is a type mismatch.
  std::string_view t;
  if (!TrimmedView(text, t)) return DISP_E_TYPEMISMATCH;
  std::string_view body = t;
  // std::from_chars does not accept a leading plus sign, so one is removed here; a second one is
  // refused below.
  if (body.front() == '+') body.remove_prefix(1);
  if (body.empty() || body.front() == '+' ) return DISP_E_TYPEMISMATCH;
  const char* first = body.data();
  const char* last = body.data() + body.size();
  long long i = 0;
  auto [pi, ei] = std::from_chars(first, last, i);
  if (ei == std::errc() && pi == last) {
    num.kind = Source::Signed;
    num.i = i;
    return S_OK;
  }
  unsigned long long u = 0;
  auto [pu, eu] = std::from_chars(first, last, u);
  if (eu == std::errc() && pu == last) {
    num.kind = Source::Unsigned;
    num.u = u;
    return S_OK;
  }
  double d = 0;
  auto [pd, ed] = std::from_chars(first, last, d, std::chars_format::general);
  // Unread characters are tested before the range, so malformed text reports a type mismatch,
  // while "1e400", well formed but too large for a double, reports an overflow.
  if (pd != last) return DISP_E_TYPEMISMATCH;
  if (ed == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  // from_chars also reads words such as "inf" and "nan"; the finiteness test refuses them.
  if (ed != std::errc() || !std::isfinite(d)) return DISP_E_TYPEMISMATCH;
  num.kind = Source::Real;
  num.d = d;
  return S_OK;
}

// Brings a source to a number (Signed, Unsigned or Real).
HRESULT ToNumber(const Source& s, Source& num) {
  switch (s.kind) {
    // An empty value counts as zero in arithmetic, unlike a null one, which falls to the default
    // below and is a type mismatch.
    case Source::Empty: num.kind = Source::Signed; num.i = 0; return S_OK;
    case Source::Signed: case Source::Unsigned: case Source::Real: num = s; return S_OK;
    // True is -1, the numeric value of VARIANT_TRUE, so converting true to VT_I4 gives -1 and not
    // 1.
    case Source::Bool: num.kind = Source::Signed; num.i = s.b ? -1 : 0; return S_OK;
    case Source::Text: return ParseNumber(s.text, num);
    case Source::Bad: return DISP_E_BADVARTYPE;
    default: return DISP_E_TYPEMISMATCH;
  }
}

template <class I>
HRESULT ToInteger(const Source& num, I& out) {
  using L = std::numeric_limits<I>;
  // Integers are checked and converted without passing through double, which keeps all 64 bits
  // exact. 300 does not fit a VT_UI1 and -1 does not fit any unsigned type; both return
  // DISP_E_OVERFLOW and leave `out` untouched.
  if (num.kind == Source::Signed) {
    if constexpr (L::is_signed) {
      if (num.i < static_cast<long long>(L::min()) || num.i > static_cast<long long>(L::max()))
        return DISP_E_OVERFLOW;
    } else {
      // The sign is tested first, so the cast to unsigned is exact. Both sides are compared as
      // unsigned because the largest ULONGLONG has no signed 64-bit equivalent.
      if (num.i < 0 || static_cast<unsigned long long>(num.i) > static_cast<unsigned long long>(L::max()))
        return DISP_E_OVERFLOW;
    }
    out = static_cast<I>(num.i);
    return S_OK;
  }
  if (num.kind == Source::Unsigned) {
    if (num.u > static_cast<unsigned long long>(L::max())) return DISP_E_OVERFLOW;
    out = static_cast<I>(num.u);
    return S_OK;
  }
  // Rounding comes before the range check, so 127.4 fits a signed byte as 127, while 127.5 rounds
  // to 128 and overflows.
  double r = RoundEven(num.d);
  // The bounds as doubles: min is exact (a power of two); max+1 is exact too.
  double lo = static_cast<double>(L::min());
  // Converting max itself to double could round it up for 64-bit types, so the exclusive bound is
  // built from half of it. For a signed byte, 127 / 2 + 1 is 64, doubled to 128; for LONGLONG it
  // is 2^62 doubled to 2^63.
  double hiExclusive = static_cast<double>(L::max() / 2 + 1) * 2.0;
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  // Casting an out-of-range real to an integer would be undefined.
  if (!(r >= lo && r < hiExclusive)) return DISP_E_OVERFLOW;
  out = static_cast<I>(r);
  return S_OK;
}

// Integers beyond 2^53 may be rounded here, which is why ToInteger does not go through this
// function.
double ToReal(const Source& num) {
  if (num.kind == Source::Signed) return static_cast<double>(num.i);
  if (num.kind == Source::Unsigned) return static_cast<double>(num.u);
  return num.d;
}

std::string FormatReal(double d, bool isFloat) {
  char buf[64];
  // A float widened to double shows digits it never had: 0.1f would print as 0.100000001490116
  // with 15 digits, but prints as 0.1 with 7. %G drops trailing zeros and turns to an exponent for
  // large values, so 1e20 gives 1E+20.
  std::snprintf(buf, sizeof buf, isFloat ? "%.7G" : "%.15G", d);
  return buf;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return halvory::com::NamesEqual(a, b); }

// Asks an object for its value property (DISPID_VALUE), as automation does when an object
// meets a scalar type.
HRESULT ValueOfObject(IUnknown* object, VARIANT* out) {
  if (!object) return DISP_E_TYPEMISMATCH;
  IDispatch* disp = nullptr;
  if (FAILED(object->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&disp))) || !disp)
    return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // Invoke may leave the result untouched, so it must start as a valid empty variant that the
  // caller can clear.
  VariantInit(out);
  HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
  disp->Release();
  // Whatever the object's own error was, the conversion reports a type mismatch, and anything the
  // failed call stored in the result is released.
  if (FAILED(hr)) {
    VariantClear(out);
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

HRESULT Convert(VARIANT* out, const Source& s, USHORT flags, VARTYPE vt, int depth);

HRESULT ConvertVariant(VARIANT* out, const VARIANT* src, USHORT flags, VARTYPE vt, int depth) {
  return Convert(out, Read(src), flags, vt, depth);
}

// Builds the converted value in `out` (which starts VT_EMPTY and owns what it receives).
HRESULT Convert(VARIANT* out, const Source& s, USHORT flags, VARTYPE vt, int depth) {
  if (s.kind == Source::Bad) return DISP_E_BADVARTYPE;
  if (vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
  if (vt & VT_ARRAY) {
    // Arrays are copied but their elements are not converted, so the requested type must equal the
    // source's type exactly. A null array gives a null array of the same type.
    if (s.kind != Source::Array || s.arrayVt != vt) return DISP_E_TYPEMISMATCH;
    SAFEARRAY* copy = nullptr;
    if (s.array) {
      HRESULT hr = SafeArrayCopy(s.array, &copy);
      if (FAILED(hr)) return hr;
    }
    out->vt = vt;
    out->parray = copy;
    return S_OK;
  }
  // Any readable source converts to VT_EMPTY by dropping its value. The test stands before those
  // for null and array sources, which would otherwise refuse.
  if (vt == VT_EMPTY) return S_OK;
  if (s.kind == Source::Null) {
    if (vt == VT_NULL) {
      out->vt = VT_NULL;
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  if (s.kind == Source::Array) return DISP_E_TYPEMISMATCH;
  if (s.kind == Source::Object && vt != VT_UNKNOWN && vt != VT_DISPATCH) {
    // The depth limit ends chains of objects whose value is again an object. Calls at depths 0 to
    // 4 ask for the value, so an object that returns itself is asked five times and then gives a
    // type mismatch.
    if ((flags & VARIANT_NOVALUEPROP) || depth > 4) return DISP_E_TYPEMISMATCH;
    VARIANT value;
    HRESULT hr = ValueOfObject(s.object, &value);
    if (FAILED(hr)) return hr;
    // The nested Source borrows from `value`, so `value` may be cleared only after this conversion
    // has finished.
    hr = ConvertVariant(out, &value, flags, vt, depth + 1);
    VariantClear(&value);
    return hr;
  }
  switch (vt) {
    case VT_NULL:
      return DISP_E_TYPEMISMATCH;
    case VT_ERROR:
      if (s.kind != Source::Error) return DISP_E_TYPEMISMATCH;
      out->vt = VT_ERROR;
      out->scode = s.scode;
      return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      if (s.kind != Source::Object) return DISP_E_TYPEMISMATCH;
      IUnknown* p = nullptr;
      if (s.object) {
        REFIID iid = vt == VT_DISPATCH ? IID_OF(IDispatch) : IID_OF(IUnknown);
        // QueryInterface supplies the reference that `out` will own, so no AddRef follows. A null
        // object skips the query and converts to a null pointer of the requested type.
        if (FAILED(s.object->QueryInterface(iid, reinterpret_cast<void**>(&p))) || !p)
          return DISP_E_TYPEMISMATCH;
      }
      out->vt = vt;
      out->punkVal = p;
      if (vt == VT_DISPATCH) out->pdispVal = reinterpret_cast<IDispatch*>(p);
      return S_OK;
    }
    case VT_BSTR: {
      std::string text;
      switch (s.kind) {
        case Source::Empty: break;
        case Source::Signed: text = std::to_string(s.i); break;
        case Source::Unsigned: text = std::to_string(s.u); break;
        case Source::Real: text = FormatReal(s.d, s.isFloat); break;
        case Source::Bool:
          // Without VARIANT_ALPHABOOL, true becomes the text of its numeric value, "-1".
          text = (flags & VARIANT_ALPHABOOL) ? (s.b ? "True" : "False") : (s.b ? "-1" : "0");
          break;
        case Source::Text: text = halvory::com::ToString(s.text); break;
        default: return DISP_E_TYPEMISMATCH;
      }
      BSTR b = SysAllocStringFrom(text);
      if (!b) return E_OUTOFMEMORY;
      out->vt = VT_BSTR;
      out->bstrVal = b;
      return S_OK;
    }
    case VT_BOOL: {
      bool value = false;
      if (s.kind == Source::Bool) {
        value = s.b;
      } else if (s.kind == Source::Text) {
        std::string_view t;
        TrimmedView(s.text, t);
        // The words are tried before the number, so " True " and "1" both give true and "0.0"
        // gives false. Text that is neither, blank text included, fails in ParseNumber with a type
        // mismatch.
        if (EqualsNoCase(t, "true")) {
          value = true;
        } else if (EqualsNoCase(t, "false")) {
          value = false;
        } else {
          Source num;
          HRESULT hr = ParseNumber(s.text, num);
          if (FAILED(hr)) return hr;
          value = ToReal(num) != 0;
        }
      } else {
        Source num;
        HRESULT hr = ToNumber(s, num);
        if (FAILED(hr)) return hr;
        value = num.kind == Source::Real ? num.d != 0 : (num.kind == Source::Signed ? num.i != 0 : num.u != 0);
      }
      out->vt = VT_BOOL;
      out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    case VT_R4:
    case VT_R8: {
      Source num;
      HRESULT hr = ToNumber(s, num);
      if (FAILED(hr)) return hr;
      double d = ToReal(num);
      if (vt == VT_R4) {
        // Casting a finite double beyond the float range would be undefined, so it is refused.
        // Infinities and NaN pass, since a float can hold them.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out->vt = VT_R4;
        out->fltVal = static_cast<float>(d);
      } else {
        out->vt = VT_R8;
        out->dblVal = d;
      }
      return S_OK;
    }
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_I8: case VT_UI8: {
      Source num;
      HRESULT hr = ToNumber(s, num);
      if (FAILED(hr)) return hr;
      // The number goes into a scratch variant first, so an overflow leaves `out` empty. Each
      // union member passed below selects the ToInteger instance, and so the range that is
      // checked.
      VARIANT r;
      VariantInit(&r);
      switch (vt) {
        case VT_I1: hr = ToInteger(num, r.cVal); break;
        case VT_UI1: hr = ToInteger(num, r.bVal); break;
        case VT_I2: hr = ToInteger(num, r.iVal); break;
        case VT_UI2: hr = ToInteger(num, r.uiVal); break;
        case VT_I4: hr = ToInteger(num, r.lVal); break;
        case VT_UI4: hr = ToInteger(num, r.ulVal); break;
        case VT_INT: hr = ToInteger(num, r.intVal); break;
        case VT_UINT: hr = ToInteger(num, r.uintVal); break;
        case VT_I8: hr = ToInteger(num, r.llVal); break;
        default: hr = ToInteger(num, r.ullVal); break;
      }
      if (FAILED(hr)) return hr;
      r.vt = vt;
      *out = r;
      return S_OK;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
}

}  // namespace

void VariantInit(VARIANT* v) {
  if (!v) return;
  // Earlier contents are overwritten without being released, so this is for new storage; a variant
  // that may own something goes through VariantClear.
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  VARTYPE vt = v->vt;
  // A by-reference variant does not own what it points to, so it is only reset.
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      if (v->parray) {
        HRESULT hr = SafeArrayDestroy(v->parray);
        // A locked array cannot be destroyed. The variant then keeps both type and pointer, so the
        // caller still owns the array and can clear it after unlocking.
        if (FAILED(hr)) return hr;
      }
    } else {
      switch (vt) {
        case VT_BSTR:
          SysFreeString(v->bstrVal);
          break;
        case VT_UNKNOWN:
          if (v->punkVal) v->punkVal->Release();
          break;
        case VT_DISPATCH:
          if (v->pdispVal) v->pdispVal->Release();
          break;
        case VT_EMPTY: case VT_NULL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4:
        case VT_UI4: case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8:
        case VT_DATE: case VT_CY: case VT_BOOL: case VT_ERROR:
          break;
        default:
          // For an unknown type it is unclear what would have to be released, so the variant is
          // left unchanged.
          return DISP_E_BADVARTYPE;
      }
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  // Starts as a bitwise copy, which is already complete for scalars and for by-reference variants,
  // whose pointer is shared. Owned contents are replaced or given an extra reference below, before
  // `dest` is touched, so a failed copy leaves `dest` intact.
  VARIANT copy = *src;
  VARTYPE vt = src->vt;
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      copy.parray = nullptr;
      if (src->parray) {
        HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
        if (FAILED(hr)) return hr;
      }
    } else if (vt == VT_BSTR) {
      // The source's pointer is dropped at once, so that `copy` never appears to own a string
      // belonging to `src`.
      copy.bstrVal = nullptr;
      if (src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      if (src->punkVal) {
        if (vt == VT_DISPATCH)
          src->pdispVal->AddRef();
        else
          src->punkVal->AddRef();
      }
    } else if (vt > VT_UINT || vt == VT_VARIANT || vt == VT_DECIMAL || vt == 15) {
      return DISP_E_BADVARTYPE;
    }
  }
  // The old value goes only after the copy is complete, which also allows `src` to lie inside an
  // array that `dest` owns. If a locked array keeps `dest` from being cleared, the new copy is
  // released instead.
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!src->byref) return E_INVALIDARG;
  VARTYPE base = src->vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    const VARIANT* inner = src->pvarVal;
    // The value wanted is already in `dest`; going on would clear it first.
    if (inner == dest) return S_OK;
    halvory::com::Variant tmp;
    // Recursion also resolves an inner variant that is a reference itself, so the result owns its
    // value instead of pointing elsewhere.
    HRESULT hr = VariantCopyInd(&tmp, inner);
    if (FAILED(hr)) return hr;
    VariantClear(dest);
    *dest = tmp.Detach();
    return S_OK;
  }
  // A plain VARIANT, since it must not release what it only borrows.
  VARIANT view;
  VariantInit(&view);
  view.vt = base;
  if (base & VT_ARRAY) {
    view.parray = *src->pparray;
  } else {
    ULONG size = ElementSize(base);
    if (size == 0 || base == VT_VARIANT) return DISP_E_BADVARTYPE;
    // Copies the raw bytes of the referenced value into the union, whose members share one
    // address. The sizes that reach this point are at most 8 bytes, so llVal has room for them.
    std::memcpy(&view.llVal, src->byref, size);
  }
  // `view` borrows the referenced value; VariantCopy makes the owned copy.
  halvory::com::Variant tmp;
  HRESULT hr = VariantCopy(&tmp, &view);
  if (FAILED(hr)) return hr;
  VariantClear(dest);
  *dest = tmp.Detach();
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  // The result is built apart from `dest`, so a failed conversion leaves the old value in place.
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = ConvertVariant(&result, src, flags, vt, 0);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  // Only now is the source no longer needed, so dest may be src.
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *dest = result;
  return S_OK;
}

// The locale has no effect: texts are parsed and written the same way for each one.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags, VARTYPE vt) {
  return VariantChangeType(dest, src, flags, vt);
}

// ---- safe arrays ---------------------------------------------------------------------------

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds) {
  // Only one dimension is supported; the functions below read rgsabound[0] alone.
  if (cDims != 1 || !bounds || !IsElementType(vt)) return nullptr;
  ULONG size = ElementSize(vt);
  ULONG count = bounds[0].cElements;
  void* data = nullptr;
  if (count > 0) {
    // Guards the product of count and size against wrapping. An array of no elements skips the
    // allocation and has null pvData, which the copy and destroy functions allow for.
    if (count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    data = std::calloc(count, size);
    if (!data) return nullptr;
  }
  // The caller receives a pointer into this block, not to its start, so it can be released only
  // through SafeArrayDestroy.
  auto* block = new (std::nothrow) ArrayBlock{};
  if (!block) {
    std::free(data);
    return nullptr;
  }
  block->vt = vt;
  SAFEARRAY& sa = block->sa;
  sa.cDims = 1;
  sa.fFeatures = FADF_HAVEVARTYPE;
  if (vt == VT_BSTR) sa.fFeatures |= FADF_BSTR;
  if (vt == VT_UNKNOWN) sa.fFeatures |= FADF_UNKNOWN;
  if (vt == VT_DISPATCH) sa.fFeatures |= FADF_DISPATCH;
  if (vt == VT_VARIANT) sa.fFeatures |= FADF_VARIANT;
  sa.cbElements = size;
  sa.cLocks = 0;
  sa.pvData = data;
  sa.rgsabound[0] = bounds[0];
  // Zero bytes are VT_EMPTY variants, null texts and null pointers: nothing to initialise.
  return &sa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
  SAFEARRAYBOUND b{count, lowerBound};
  return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  // A lock means that someone may still hold the data pointer from SafeArrayAccessData, so the
  // array stays whole until the last unlock.
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  ArrayBlock* block = BlockOf(psa);
  VARTYPE vt = block->vt;
  if (psa->pvData && !IsScalarElementType(vt)) {
    char* p = static_cast<char*>(psa->pvData);
    // Each element gives up its string, reference or variant contents before the buffer goes;
    // freeing the buffer alone would leak them.
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) ReleaseElement(vt, p + std::size_t(i) * psa->cbElements);
  }
  std::free(psa->pvData);
  delete block;
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!psa) return S_OK;
  VARTYPE vt = BlockOf(psa)->vt;
  // The copy keeps the lower bound as well as the count, and starts unlocked even if the source is
  // locked.
  SAFEARRAY* copy = SafeArrayCreate(vt, 1, psa->rgsabound);
  if (!copy) return E_OUTOFMEMORY;
  ULONG n = psa->rgsabound[0].cElements;
  char* from = static_cast<char*>(psa->pvData);
  char* to = static_cast<char*>(copy->pvData);
  if (IsScalarElementType(vt)) {
    // With no elements both data pointers are null, and memcpy must not be given those even for
    // zero bytes.
    if (n) std::memcpy(to, from, std::size_t(n) * psa->cbElements);
  } else {
    for (ULONG i = 0; i < n; ++i) {
      std::size_t off = std::size_t(i) * psa->cbElements;
      if (vt == VT_BSTR) {
        BSTR s = *reinterpret_cast<BSTR*>(from + off);
        *reinterpret_cast<BSTR*>(to + off) = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
      } else if (vt == VT_VARIANT) {
        HRESULT hr = VariantCopy(reinterpret_cast<VARIANT*>(to + off), reinterpret_cast<VARIANT*>(from + off));
        if (FAILED(hr)) {
          // Elements not yet reached are still zero, so destroying the half-filled copy releases
          // just what was copied so far.
          SafeArrayDestroy(copy);
          return hr;
        }
      } else {
        IUnknown* p = *reinterpret_cast<IUnknown**>(from + off);
        // Interface elements are shared, not cloned: both arrays refer to the same object, each
        // with its own reference.
        if (p) p->AddRef();
        *reinterpret_cast<IUnknown**>(to + off) = p;
      }
    }
  }
  *out = copy;
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Locks nest, and the count stops at 65535 instead of wrapping to zero, which would make a
  // locked array look free.
  if (psa->cLocks >= 0xFFFF) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Refuses an unlock without a matching lock, which would wrap the count below zero.
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
  if (!psa || !data) return E_INVALIDARG;
  // The lock comes first and lasts until SafeArrayUnaccessData, so SafeArrayDestroy cannot free
  // the buffer meanwhile. For an empty array the call succeeds and hands out null.
  HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  *data = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* pv) {
  void* elem = nullptr;
  HRESULT hr = ElementAt(psa, indices, &elem);
  if (FAILED(hr)) return hr;
  VARTYPE vt = BlockOf(psa)->vt;
  switch (vt) {
    case VT_BSTR: {
      // For strings and interfaces `pv` is the value itself; for variants and scalars it points to
      // the value. That is why null is a legal element here but an error in the last two cases.
      BSTR s = static_cast<BSTR>(pv);
      BSTR copy = nullptr;
      if (s) {
        copy = SysAllocStringLen(s, SysStringLen(s));
        if (!copy) return E_OUTOFMEMORY;
      }
      // Released only after the new copy exists, so storing an element's own string back into it
      // works, and a failed allocation keeps the old text.
      ReleaseElement(vt, elem);
      *static_cast<BSTR*>(elem) = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      // Windows passes the interface pointer itself; an IDispatch* and its IUnknown* are the
      // same address for every object built on IUnknown first.
      auto* p = static_cast<IUnknown*>(pv);
      // AddRef precedes the release because the new object may be the one already stored, held by
      // that single reference.
      if (p) p->AddRef();
      ReleaseElement(vt, elem);
      *static_cast<IUnknown**>(elem) = p;
      return S_OK;
    }
    case VT_VARIANT:
      if (!pv) return E_INVALIDARG;
      return VariantCopy(static_cast<VARIANT*>(elem), static_cast<VARIANT*>(pv));
    default:
      if (!pv) return E_INVALIDARG;
      std::memcpy(elem, pv, psa->cbElements);
      return S_OK;
  }
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* pv) {
  if (!pv) return E_INVALIDARG;
  void* elem = nullptr;
  HRESULT hr = ElementAt(psa, indices, &elem);
  if (FAILED(hr)) return hr;
  VARTYPE vt = BlockOf(psa)->vt;
  switch (vt) {
    case VT_BSTR: {
      // Unlike SafeArrayPutElement, `pv` here always points to storage for the result. The caller
      // gets its own copy or reference, and a string or pointer already in that storage is
      // overwritten without being released.
      BSTR s = *static_cast<BSTR*>(elem);
      BSTR copy = nullptr;
      if (s) {
        copy = SysAllocStringLen(s, SysStringLen(s));
        if (!copy) return E_OUTOFMEMORY;
      }
      *static_cast<BSTR*>(pv) = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown* p = *static_cast<IUnknown**>(elem);
      if (p) p->AddRef();
      *static_cast<IUnknown**>(pv) = p;
      return S_OK;
    }
    case VT_VARIANT:
      // VariantCopy clears its destination first, so `pv` must point to an initialised VARIANT.
      return VariantCopy(static_cast<VARIANT*>(pv), static_cast<VARIANT*>(elem));
    default:
      std::memcpy(pv, elem, psa->cbElements);
      return S_OK;
  }
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* out) {
  if (!psa || !out) return E_INVALIDARG;
  // Dimensions are numbered from 1.
  if (dim != 1) return DISP_E_BADINDEX;
  *out = psa->rgsabound[0].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* out) {
  if (!psa || !out) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  // The bound is inclusive: lower bound 1 with 3 elements gives 3, and an empty array with lower
  // bound 0 gives -1. The sum is formed in 64 bits so that the overflow test sees the true value.
  long long ub = static_cast<long long>(psa->rgsabound[0].lLbound) + psa->rgsabound[0].cElements - 1;
  if (ub > std::numeric_limits<LONG>::max()) return DISP_E_OVERFLOW;
  *out = static_cast<LONG>(ub);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt) {
  if (!psa || !vt) return E_INVALIDARG;
  *vt = BlockOf(psa)->vt;
  return S_OK;
}

// ---- Variant -------------------------------------------------------------------------------

namespace halvory::com {

Variant Variant::Int(LONG v) {
  Variant r;
  r.vt = VT_I4;
  r.lVal = v;
  return r;
}
Variant Variant::Short(SHORT v) {
  Variant r;
  r.vt = VT_I2;
  r.iVal = v;
  return r;
}
Variant Variant::Long64(LONGLONG v) {
  Variant r;
  r.vt = VT_I8;
  r.llVal = v;
  return r;
}
Variant Variant::ULong64(ULONGLONG v) {
  Variant r;
  r.vt = VT_UI8;
  r.ullVal = v;
  return r;
}
Variant Variant::Double(double v) {
  Variant r;
  r.vt = VT_R8;
  r.dblVal = v;
  return r;
}
Variant Variant::Float(float v) {
  Variant r;
  r.vt = VT_R4;
  r.fltVal = v;
  return r;
}
Variant Variant::Bool(bool v) {
  Variant r;
  r.vt = VT_BOOL;
  r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
Variant Variant::Text(std::string_view v) {
  Variant r;
  r.bstrVal = SysAllocStringFrom(v);
  r.vt = VT_BSTR;
  return r;
}
// Takes over the string without copying it, so the caller must not free it afterwards; Text, by
// contrast, allocates its own.
Variant Variant::AttachBstr(BSTR s) {
  Variant r;
  r.vt = VT_BSTR;
  r.bstrVal = s;
  return r;
}
Variant Variant::Unknown(IUnknown* p) {
  Variant r;
  // The variant adds a reference of its own, and the caller keeps the one it had. Dispatch does
  // the same.
  if (p) p->AddRef();
  r.vt = VT_UNKNOWN;
  r.punkVal = p;
  return r;
}
Variant Variant::Dispatch(IDispatch* p) {
  Variant r;
  if (p) p->AddRef();
  r.vt = VT_DISPATCH;
  r.pdispVal = p;
  return r;
}
Variant Variant::Null() {
  Variant r;
  r.vt = VT_NULL;
  return r;
}
Variant Variant::Error(SCODE code) {
  Variant r;
  r.vt = VT_ERROR;
  r.scode = code;
  return r;
}
// Takes over the array without copying it. `elementVt` must be the type the array was created
// with, since conversions compare the variant's type and not the one in the array's header.
Variant Variant::Array(SAFEARRAY* psa, VARTYPE elementVt) {
  Variant r;
  r.vt = VT_ARRAY | elementVt;
  r.parray = psa;
  return r;
}

// This and the following readers convert into a temporary and leave the variant itself unchanged.
// The fallback is returned for any failure, overflow included: a VT_I8 of 3000000000 yields it,
// while a VT_R8 of 2.5 yields 2.
LONG Variant::ToInt(LONG fallback) const {
  Variant r;
  return SUCCEEDED(VariantChangeType(&r, this, 0, VT_I4)) ? r.lVal : fallback;
}
LONGLONG Variant::ToInt64(LONGLONG fallback) const {
  Variant r;
  return SUCCEEDED(VariantChangeType(&r, this, 0, VT_I8)) ? r.llVal : fallback;
}
double Variant::ToDouble(double fallback) const {
  Variant r;
  return SUCCEEDED(VariantChangeType(&r, this, 0, VT_R8)) ? r.dblVal : fallback;
}
bool Variant::ToBool(bool fallback) const {
  Variant r;
  return SUCCEEDED(VariantChangeType(&r, this, 0, VT_BOOL)) ? r.boolVal != 0 : fallback;
}
std::string Variant::ToText(std::string_view fallback) const {
  Variant r;
  // With no flags set, a true VT_BOOL reads as "-1".
  return SUCCEEDED(VariantChangeType(&r, this, 0, VT_BSTR)) ? ToString(r.bstrVal)
                                                             : std::string(fallback);
}

}  // namespace halvory::com
