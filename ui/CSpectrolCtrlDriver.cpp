/*
 * Turns typed calls into late-bound dispatch calls on one of two colour controls, packing the
 * arguments into variants for the base class. Ids 1 and 2 mean different operations on the chooser
 * and on the bar, so the control behind the driver decides which methods apply. Failed calls
 * surface as COleDispatchException.
 */
#include "ui/CSpectrolCtrlDriver.h"

using halvory::com::Variant;

namespace {

// The variant carries only the address, so the place must outlive the call that writes to it.
Variant ByRef(VARTYPE vt, void* place) {
  Variant v;
  v.vt = VARTYPE(vt | VT_BYREF);
  v.byref = place;
  return v;
}

}  // namespace

void CSpectrolCtrlDriver::SetColor(double red, double green, float blue) {
  InvokeHelper(1, DISPATCH_METHOD, {Variant::Double(red), Variant::Double(green), Variant::Float(blue)});
}

long CSpectrolCtrlDriver::GetColor() { return InvokeHelper(2, DISPATCH_METHOD).ToInt(); }

// Red is the low byte: 0x336699 gives red 0x99 (153), green 0x66 (102) and blue 0x33 (51).
void CSpectrolCtrlDriver::SetColorValue(long color) {
  SetColor(double(color & 0xFF), double((color >> 8) & 0xFF), float((color >> 16) & 0xFF));
}

void CSpectrolCtrlDriver::SetBarHueRange(long first, long second) {
  InvokeHelper(1, DISPATCH_METHOD, {Variant::Int(first), Variant::Int(second)});
}

void CSpectrolCtrlDriver::SetBarLabels(const VARIANT& value) { InvokeHelper(2, DISPATCH_METHOD, {Variant(value)}); }

void CSpectrolCtrlDriver::SetBarMarks(long first, long second) {
  InvokeHelper(3, DISPATCH_METHOD, {Variant::Int(first), Variant::Int(second)});
}

void CSpectrolCtrlDriver::SetBarHslEnds(double a, double b, double c, double d, double e, double f) {
  InvokeHelper(4, DISPATCH_METHOD, {Variant::Double(a), Variant::Double(b), Variant::Double(c),
                                    Variant::Double(d), Variant::Double(e), Variant::Double(f)});
}

void CSpectrolCtrlDriver::SetBarRgbEnds(double a, double b, double c, double d, double e, double f) {
  InvokeHelper(5, DISPATCH_METHOD, {Variant::Double(a), Variant::Double(b), Variant::Double(c),
                                    Variant::Double(d), Variant::Double(e), Variant::Double(f)});
}

void CSpectrolCtrlDriver::SaveBarImage(BOOL flag, BSTR* text, long* first, long* second) {
  // The control works on locals, so first and second may be null, and the caller's numbers change
  // only if the call does not throw.
  LONG one = first ? LONG(*first) : 0;
  LONG two = second ? LONG(*second) : 0;
  BSTR local = nullptr;
  BSTR* place = text ? text : &local;
  InvokeHelper(6, DISPATCH_METHOD, {Variant::Bool(flag != FALSE), ByRef(VT_BSTR, place), ByRef(VT_I4, &one),
                                    ByRef(VT_I4, &two)});
  // Frees a text the caller did not ask for. When text is given, local stays null, which
  // SysFreeString ignores, and the string is the caller's to free.
  SysFreeString(local);
  if (first) *first = one;
  if (second) *second = two;
}

void CSpectrolCtrlDriver::SetBarBandCount(short value) { InvokeHelper(7, DISPATCH_METHOD, {Variant::Short(value)}); }

void CSpectrolCtrlDriver::AboutBox() { InvokeHelper(-552, DISPATCH_METHOD); }

long CSpectrolCtrlDriver::GetBackColor() { return GetProperty(-501).ToInt(); }

void CSpectrolCtrlDriver::SetBackColor(long color) { SetProperty(-501, Variant::Int(LONG(color))); }
