// Private: the host's packed B-spline arrays (docs/host.md, "Packed B-spline arrays").
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

namespace halvory::platform::geometry {

// Two 32-bit integers in the 8 bytes of one double: low half first.
inline double PackInts(std::int32_t low, std::int32_t high) {
  std::uint64_t bits = static_cast<std::uint32_t>(low) |
                       (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline void UnpackInts(double d, std::int32_t& low, std::int32_t& high) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  low = static_cast<std::int32_t>(bits & 0xffffffffu);
  high = static_cast<std::int32_t>(bits >> 32);
}

// Copies a packed array into a caller's array of `size` doubles, never more than it holds: a
// caller that trusted a smaller size than the data gets the first `size` values.
inline HRESULT CopyPacked(const std::vector<double>& packed, long size, double* out) {
  if (size < 0) return E_INVALIDARG;
  const std::size_t n = std::min(packed.size(), static_cast<std::size_t>(size));
  std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n), out);
  return S_OK;
}

// A new VT_ARRAY | VT_R8 value of the doubles (what value held is cleared first).
HRESULT PackedArrayValue(const std::vector<double>& data, VARIANT* value);

// The B-spline form of a curve between two parameters (non-periodic).
Handle(Geom_BSplineCurve) CurveAsBSpline(const Handle(Geom_Curve)& curve, double t0, double t1);
// Packs a curve between two parameters; false when it has no B-spline form.
bool PackCurve(const Handle(Geom_Curve)& curve, double t0, double t1, std::vector<double>& out);
// Packs a surface over a parameter box.
bool PackSurface(const Handle(Geom_Surface)& surface, double u0, double u1, double v0, double v1,
                 std::vector<double>& out);
// The same in steps, for a caller that writes the values where they are wanted: the
// non-periodic B-spline surface that is packed (the surface itself where it needs no change;
// null without a B-spline form), the number of values it packs to, and the values written into
// `out`, which holds that many (false where the surface's knots do not fit its poles).
Handle(Geom_BSplineSurface) SurfaceToPack(const Handle(Geom_Surface)& surface, double u0, double u1, double v0,
                                          double v1);
std::size_t PackedSurfaceSize(const Handle(Geom_BSplineSurface)& surface);
bool WritePackedSurface(const Handle(Geom_BSplineSurface)& surface, double* out);
// A curve from the header {dimension, order, control point count, periodic}, flat knots
// (order + count) and control values (dimension per point: x, y, z and the weight).
Handle(Geom_BSplineCurve) UnpackCurve(const std::int32_t* header4, const double* knots,
                                      const double* values);

}  // namespace halvory::platform::geometry
