// OLE Automation values: VARIANT with its type tags, the conversions between them, and the
// one-dimensional SAFEARRAY. Ownership follows COM: a VARIANT owns the BSTR, the interface
// reference or the array it holds, and VariantClear gives it back; VT_BYREF values own nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComBase.h"

struct IDispatch;
struct SAFEARRAY;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// A tagged value. The value field is 8 bytes wide at offset 8, whatever the tag says; some
// callers store and read raw 64-bit values there.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    ULONGLONG ullVal;
    LONG lVal;
    ULONG ulVal;
    BYTE bVal;
    CHAR cVal;
    SHORT iVal;
    USHORT uiVal;
    INT intVal;
    UINT uintVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    DATE date;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    CHAR* pcVal;
    SHORT* piVal;
    USHORT* puiVal;
    LONG* plVal;
    ULONG* pulVal;
    LONGLONG* pllVal;
    ULONGLONG* pullVal;
    INT* pintVal;
    UINT* puintVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    DATE* pdate;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

// Automation types of controls' properties and events.
using OLE_COLOR = DWORD;
using OLE_HANDLE = UINT;
using OLE_XPOS_PIXELS = LONG;
using OLE_YPOS_PIXELS = LONG;

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
constexpr USHORT VARIANT_ALPHABOOL = 0x2;

void VariantInit(VARIANT* v);
// Releases what the value owns (BSTR, interface reference, array) and leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// dest := a copy of src (new BSTR, AddRef'd interface, copied array); dest is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a VT_BYREF source is copied as the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Converts src to type vt into dest (dest may be src). Texts are read and written in the
// C locale ("1.5", "-1"); VT_BOOL is -1/0 and its text is "-1"/"0", or "True"/"False" with
// VARIANT_ALPHABOOL. Out-of-range numbers fail with DISP_E_OVERFLOW, unconvertible values
// with DISP_E_TYPEMISMATCH; dest is left untouched on failure.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);

// Safe arrays. Only one dimension is supported; element types are the scalar ones above plus
// VT_BSTR, VT_UNKNOWN, VT_DISPATCH and VT_VARIANT.
struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// Null for a type that cannot be an element, or cDims other than 1.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Releases the elements (BSTRs, references, variants) and the array. DISP_E_ARRAYISLOCKED
// while the array is locked or its data accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// As in COM: for VT_BSTR, VT_UNKNOWN and VT_DISPATCH `pv` IS the value (the BSTR, the
// pointer), for every other type it points at the value. The array stores its own copy.
// An index outside the bounds fails with DISP_E_BADINDEX and writes nothing.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* pv);
// Copies the element out into *pv: a new BSTR, an AddRef'd pointer, a copied VARIANT (a
// VARIANT destination must be initialised: it is cleared first).
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* pv);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* out);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* out);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);

namespace halvory::com {

// Owns one VARIANT: cleared on destruction, deep-copied on copy. Layout-compatible with
// VARIANT so that arrays of it can be handed to DISPPARAMS.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(const Variant& o) : Variant() { VariantCopy(this, &o); }
  Variant(Variant&& o) noexcept : Variant() { Swap(o); }
  // Copies (BSTR duplicated, reference added).
  explicit Variant(const VARIANT& v) : Variant() { VariantCopy(this, &v); }
  ~Variant() { VariantClear(this); }
  Variant& operator=(const Variant& o) {
    if (this != &o) VariantCopy(this, &o);
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    Variant(std::move(o)).Swap(*this);
    return *this;
  }

  // Value makers. Texts are copied into a new BSTR; interfaces get a reference of their own.
  static Variant Int(LONG v);
  static Variant Short(SHORT v);
  static Variant Long64(LONGLONG v);
  static Variant ULong64(ULONGLONG v);
  static Variant Double(double v);
  static Variant Float(float v);
  static Variant Bool(bool v);
  static Variant Text(std::string_view v);
  static Variant Unknown(IUnknown* p);
  static Variant Dispatch(IDispatch* p);
  static Variant Null();
  static Variant Error(SCODE code);
  // Takes ownership of the array (must match elementVt).
  static Variant Array(SAFEARRAY* psa, VARTYPE elementVt);
  // Takes ownership of a BSTR.
  static Variant AttachBstr(BSTR s);

  // The value converted (see VariantChangeType); the fallback when it does not convert.
  LONG ToInt(LONG fallback = 0) const;
  LONGLONG ToInt64(LONGLONG fallback = 0) const;
  double ToDouble(double fallback = 0) const;
  bool ToBool(bool fallback = false) const;
  std::string ToText(std::string_view fallback = {}) const;

  HRESULT ChangeType(VARTYPE vt, USHORT flags = 0) { return VariantChangeType(this, this, flags, vt); }
  void Clear() { VariantClear(this); }
  // Hands the value to a raw VARIANT the caller owns (which must be empty or cleared).
  VARIANT Detach() {
    VARIANT r = *this;
    VariantInit(this);
    return r;
  }
  // Takes over a raw VARIANT's value without copying; the source is left VT_EMPTY.
  void Attach(VARIANT& v) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = v;
    VariantInit(&v);
  }
  void Swap(Variant& o) noexcept {
    VARIANT t = o;
    static_cast<VARIANT&>(o) = *this;
    static_cast<VARIANT&>(*this) = t;
  }
};
static_assert(sizeof(Variant) == sizeof(VARIANT));

}  // namespace halvory::com
