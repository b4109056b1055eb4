/*
 * Turns typed calls into dispatch calls on the text box by numeric member id, packing arguments
 * into variants and unpacking the results. A result of an unexpected variant type becomes a
 * neutral value: empty text, length 0 or position -1. The dispatch reference goes to the base
 * class, so the destructor here releases only the control's.
 */
#include "tools/annotations/CTextaroDriver.h"

#include "framework/BstrArg.h"

using halvory::com::Variant;

CTextaroDriver::CTextaroDriver(IUnknown* control, IDispatch* dispatch) : COleDispatchDriver(dispatch, true), m_pControl(control) {}

CTextaroDriver::~CTextaroDriver() {
  if (m_pControl) m_pControl->Release();
  m_pControl = nullptr;
}

CString CTextaroDriver::GetText() {
  Variant v = GetProperty(1);
  return v.vt == VT_BSTR ? CString(halvory::com::ToString(v.bstrVal)) : CString();
}

void CTextaroDriver::SetText(const CString& text) { SetProperty(1, Variant::Text(text.str())); }

void CTextaroDriver::GetSel(long* start, long* end) {
  // VT_I4 by reference needs a 32-bit target, hence LONG locals rather than the caller's long
  // pointers. They start at 0, which is the answer if the call writes nothing, and either output
  // pointer may be null.
  LONG s = 0, e = 0;
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  a.vt = VT_I4 | VT_BYREF;
  a.plVal = &s;
  b.vt = VT_I4 | VT_BYREF;
  b.plVal = &e;
  InvokeHelper(2, DISPATCH_METHOD, {Variant(a), Variant(b)});
  if (start) *start = s;
  if (end) *end = e;
}

void CTextaroDriver::Clear() { InvokeHelper(3, DISPATCH_METHOD); }

void CTextaroDriver::SetSel(long start, long end) { InvokeHelper(4, DISPATCH_METHOD, {Variant::Int(LONG(start)), Variant::Int(LONG(end))}); }

void CTextaroDriver::HideSelection(long hide, long permanent) {
  InvokeHelper(5, DISPATCH_METHOD, {Variant::Int(LONG(hide)), Variant::Int(LONG(permanent))});
}

long CTextaroDriver::GetTextLength() {
  Variant v = InvokeHelper(6, DISPATCH_METHOD);
  return v.vt == VT_I4 ? long(v.lVal) : 0;
}

long CTextaroDriver::FindText(unsigned flags, halvory::outside::TextaroFindRecord* record) {
  VARIANT flagValue;
  VariantInit(&flagValue);
  flagValue.vt = VT_UI4;
  flagValue.ulVal = flags;
  // The record's address travels in the value of a variant passed by reference.
  VARIANT address;
  VariantInit(&address);
  address.vt = VT_BYREF;
  address.byref = record;
  VARIANT holder;
  VariantInit(&holder);
  holder.vt = VT_VARIANT | VT_BYREF;
  holder.pvarVal = &address;
  Variant v = InvokeHelper(7, DISPATCH_METHOD, {Variant(flagValue), Variant(holder)});
  return v.vt == VT_I4 ? long(v.lVal) : -1;
}

void CTextaroDriver::ReplaceSel(const CString& text, long undo) {
  InvokeHelper(8, DISPATCH_METHOD, {Variant::Text(text.str()), Variant::Int(LONG(undo))});
}

// -552 is the standard dispatch id for a control's about box.
void CTextaroDriver::AboutBox() { InvokeHelper(-552, DISPATCH_METHOD); }
