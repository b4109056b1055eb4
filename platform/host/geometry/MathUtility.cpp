// The host's math factory and the transform layout shared by every request that takes one.
#include "platform/host/IMathUtility.h"

#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>

#include "platform/host/geometry/BodyStore.h"
#include "platform/host/geometry/HostGeometry.h"

namespace halvory::platform::geometry {

// Turns arrays of 12 or 16 doubles into OpenCASCADE transforms and back, and wraps transforms,
// vectors and points as COM objects. Values 0 to 8 hold the matrix by rows, 9 to 11 the
// translation and 12 a positive scale, taken as 1 when there are 12 values. Input is checked here
// before a gp_Trsf is built, so a refused array leaves the caller's object as it was. The objects
// read one another through GetArrayData, then check transforms again by the same route.
// MathUtility creates them, and CoordinateSystemTransform writes the same layout from two axes.
bool TrsfFromValues(const double* v, int count, gp_Trsf& trsf, double& scale) {
  if (!v || (count != 12 && count != 16)) return false;
  scale = count == 16 ? v[12] : 1.0;
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  for (int i = 0; i < count && i < 13; ++i)
    if (!std::isfinite(v[i])) return false;
  // The matrix must be a rotation or a reflection: its rows orthonormal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += v[3 * i + k] * v[3 * j + k];
      if (std::abs(dot - (i == j ? 1.0 : 0.0)) > 1e-9) return false;
    }
  // p'_j = scale * sum_i p_i R[i][j] + t_j: column form A[j][i] = scale * R[i][j].
  auto a = [&](int j, int i) { return scale * v[3 * i + j]; };
  try {
    trsf.SetValues(a(0, 0), a(0, 1), a(0, 2), v[9], a(1, 0), a(1, 1), a(1, 2), v[10], a(2, 0),
                   a(2, 1), a(2, 2), v[11]);
  } catch (...) {
    return false;
  }
  return true;
}

void ValuesFromTrsf(const gp_Trsf& trsf, double* v) {
  // SetValues gives a reflection a negative scale factor. Dividing by its absolute value leaves
  // the sign in the matrix rows and keeps v[12] positive, which TrsfFromValues demands when the
  // array is read back.
  double s = std::abs(trsf.ScaleFactor());
  if (s == 0) s = 1;
  // The indices swap because the array holds the transpose of gp_Trsf's matrix: v[1] is Value(2,
  // 1) over the scale, the y part of where the x axis goes.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[3 * i + j] = trsf.Value(j + 1, i + 1) / s;
  for (int j = 0; j < 3; ++j) v[9 + j] = trsf.Value(j + 1, 4);
  v[12] = s;
  v[13] = v[14] = v[15] = 0;
}

namespace {

// Keeps the transform twice, as a gp_Trsf for computing and as the 16 values for reading. Whoever
// changes one must refresh the other, as Multiply and Inverse do through ValuesFromTrsf.
class MathTransform final : public com::ComObject<IMathTransform> {
 public:
  MathTransform() { ValuesFromTrsf(trsf, values); }
  gp_Trsf trsf;
  double values[16];

  HRESULT SetArrayData(const double* v) override {
    HOST_REQUEST("IMathTransform::SetArrayData");
    if (!v) return E_POINTER;
    gp_Trsf t;
    double s;
    // Refused values give S_FALSE, which SUCCEEDED accepts, so a caller has to compare with S_OK
    // to notice. The old transform stays in place.
    if (!TrsfFromValues(v, 16, t, s)) return S_FALSE;
    trsf = t;
    // The caller's own numbers are kept rather than recomputed ones, so GetArrayData returns them
    // digit for digit, including the last three, which take no part in the transform.
    std::copy(v, v + 16, values);
    return S_OK;
  }
  HRESULT GetArrayData(double* v) override {
    HOST_REQUEST("IMathTransform::GetArrayData");
    if (!v) return E_POINTER;
    std::copy(values, values + 16, v);
    return S_OK;
  }
  HRESULT Multiply(IMathTransform* other, IMathTransform** product) override {
    HOST_REQUEST("IMathTransform::Multiply");
    if (!other || !product) return E_POINTER;
    double ov[16];
    gp_Trsf o;
    double s;
    if (FAILED(other->GetArrayData(ov)) || !TrsfFromValues(ov, 16, o, s)) return E_INVALIDARG;
    auto* r = new MathTransform();
    // Order matters: if this moves by (1, 0, 0) and other scales by 2, the origin goes to (1, 0,
    // 0) and then to (2, 0, 0).
    r->trsf = o.Multiplied(trsf);  // this first, then other
    ValuesFromTrsf(r->trsf, r->values);
    *product = r;
    return S_OK;
  }
  HRESULT Inverse(IMathTransform** inverse) override {
    HOST_REQUEST("IMathTransform::Inverse");
    if (!inverse) return E_POINTER;
    auto* r = new MathTransform();
    // Scale and translation are both undone: a scale of 2 with a shift of (4, 0, 0) inverts to a
    // scale of 0.5 with a shift of (-2, 0, 0).
    r->trsf = trsf.Inverted();
    ValuesFromTrsf(r->trsf, r->values);
    *inverse = r;
    return S_OK;
  }
};

bool TrsfOf(IMathTransform* t, gp_Trsf& trsf) {
  double v[16];
  double s;
  return t && SUCCEEDED(t->GetArrayData(v)) && TrsfFromValues(v, 16, trsf, s);
}

class MathVector final : public com::ComObject<IMathVector> {
 public:
  explicit MathVector(const gp_Vec& v) : vec(v) {}
  gp_Vec vec;
  HRESULT GetArrayData(double* xyz) override {
    HOST_REQUEST("IMathVector::GetArrayData");
    if (!xyz) return E_POINTER;
    xyz[0] = vec.X();
    xyz[1] = vec.Y();
    xyz[2] = vec.Z();
    return S_OK;
  }
  HRESULT SetArrayData(const double* xyz) override {
    HOST_REQUEST("IMathVector::SetArrayData");
    if (!xyz) return E_POINTER;
    vec = gp_Vec(xyz[0], xyz[1], xyz[2]);
    return S_OK;
  }
  HRESULT GetLength(double* length) override {
    HOST_REQUEST("IMathVector::GetLength");
    if (!length) return E_POINTER;
    *length = vec.Magnitude();
    return S_OK;
  }
  HRESULT Normalise(IMathVector** unit) override {
    HOST_REQUEST("IMathVector::Normalise");
    if (!unit) return E_POINTER;
    // A vector this short has no usable direction, and gp_Vec raises an exception when a zero
    // vector is normalised.
    if (vec.Magnitude() < 1e-14) return E_FAIL;
    *unit = new MathVector(vec.Normalized());
    return S_OK;
  }
  HRESULT Dot(IMathVector* other, double* value) override {
    HOST_REQUEST("IMathVector::Dot");
    double o[3];
    if (!other || !value || FAILED(other->GetArrayData(o))) return E_POINTER;
    *value = vec.Dot(gp_Vec(o[0], o[1], o[2]));
    return S_OK;
  }
  HRESULT Cross(IMathVector* other, IMathVector** product) override {
    HOST_REQUEST("IMathVector::Cross");
    double o[3];
    if (!other || !product || FAILED(other->GetArrayData(o))) return E_POINTER;
    *product = new MathVector(vec.Crossed(gp_Vec(o[0], o[1], o[2])));
    return S_OK;
  }
  // A vector takes the rotation and the scale but not the translation, so a scale of 2 doubles its
  // length. MathPoint's method of the same name applies the translation too.
  HRESULT MultiplyTransform(IMathTransform* transform, IMathVector** moved) override {
    HOST_REQUEST("IMathVector::MultiplyTransform");
    gp_Trsf t;
    if (!moved || !TrsfOf(transform, t)) return E_INVALIDARG;
    *moved = new MathVector(vec.Transformed(t));
    return S_OK;
  }
};

class MathPoint final : public com::ComObject<IMathPoint> {
 public:
  explicit MathPoint(const gp_Pnt& p) : pnt(p) {}
  gp_Pnt pnt;
  HRESULT GetArrayData(double* xyz) override {
    HOST_REQUEST("IMathPoint::GetArrayData");
    if (!xyz) return E_POINTER;
    xyz[0] = pnt.X();
    xyz[1] = pnt.Y();
    xyz[2] = pnt.Z();
    return S_OK;
  }
  HRESULT SetArrayData(const double* xyz) override {
    HOST_REQUEST("IMathPoint::SetArrayData");
    if (!xyz) return E_POINTER;
    pnt = gp_Pnt(xyz[0], xyz[1], xyz[2]);
    return S_OK;
  }
  HRESULT MultiplyTransform(IMathTransform* transform, IMathPoint** moved) override {
    HOST_REQUEST("IMathPoint::MultiplyTransform");
    gp_Trsf t;
    if (!moved || !TrsfOf(transform, t)) return E_INVALIDARG;
    *moved = new MathPoint(pnt.Transformed(t));
    return S_OK;
  }
  HRESULT Compare(IMathPoint* other, double* result) override {
    HOST_REQUEST("IMathPoint::Compare");
    if (!other || !result) return E_POINTER;
    double xyz[3] = {};
    if (FAILED(other->GetArrayData(xyz))) return E_INVALIDARG;
    // The tolerance holds for each axis alone, not for the distance: points 0.9e-9 apart on all
    // three axes still compare as equal.
    const double t = 1e-9;
    *result = std::abs(xyz[0] - pnt.X()) <= t && std::abs(xyz[1] - pnt.Y()) <= t && std::abs(xyz[2] - pnt.Z()) <= t ? 1.0 : 0.0;
    return S_OK;
  }
};

class MathUtility final : public com::ComObject<IMathUtility> {
 public:
  HRESULT CreatePoint(const double* xyz, IMathPoint** point) override {
    HOST_REQUEST("IMathUtility::CreatePoint");
    if (!xyz || !point) return E_POINTER;
    *point = new MathPoint(gp_Pnt(xyz[0], xyz[1], xyz[2]));
    return S_OK;
  }
  HRESULT CreateVector(const double* xyz, IMathVector** vector) override {
    HOST_REQUEST("IMathUtility::CreateVector");
    if (!xyz || !vector) return E_POINTER;
    *vector = new MathVector(gp_Vec(xyz[0], xyz[1], xyz[2]));
    return S_OK;
  }
  HRESULT CreateTransform(const double* values, IMathTransform** transform) override {
    HOST_REQUEST("IMathUtility::CreateTransform");
    if (!values || !transform) return E_POINTER;
    auto* t = new MathTransform();
    // The test is against S_OK because refused values come back as S_FALSE. The new object is then
    // released, and the caller's pointer is not written.
    if (t->SetArrayData(values) != S_OK) {
      t->Release();
      return E_INVALIDARG;
    }
    *transform = t;
    return S_OK;
  }
  HRESULT CreateMathObject(const double* v, IUnknown** object) override {
    HOST_REQUEST("IMathUtility::CreateMathObject");
    if (!v || !object) return E_POINTER;
    // The fourth value is a homogeneous weight. Zero means a direction and gives a vector;
    // otherwise it divides the rest, so (2, 4, 6, 2) becomes the point (1, 2, 3).
    if (v[3] == 0.0)
      *object = static_cast<IMathVector*>(new MathVector(gp_Vec(v[0], v[1], v[2])));
    else
      *object = static_cast<IMathPoint*>(new MathPoint(gp_Pnt(v[0] / v[3], v[1] / v[3], v[2] / v[3])));
    return S_OK;
  }
};

}  // namespace

IMathTransform* NewMathTransform() { return new MathTransform(); }

}  // namespace halvory::platform::geometry

namespace halvory::platform {

HRESULT CreateMathUtility(IMathUtility** utility) {
  if (!utility) return E_POINTER;
  *utility = new geometry::MathUtility();
  return S_OK;
}

bool CoordinateSystemTransform(const double origin[3], const double xAxis[3], const double yAxis[3],
                               double values16[16]) {
  const gp_Vec x(xAxis[0], xAxis[1], xAxis[2]);
  const gp_Vec y(yAxis[0], yAxis[1], yAxis[2]);
  const double tolerance = 1e-12;
  // gp_Dir raises an exception on a zero vector, so short axes are turned away before one is
  // built.
  if (x.Magnitude() < tolerance || y.Magnitude() < tolerance) return false;
  const gp_Vec z = x.Crossed(y);
  // Scaled by both lengths, this tests the sine of the angle between the axes, so parallel axes
  // are refused whatever their lengths.
  if (z.Magnitude() < tolerance * x.Magnitude() * y.Magnitude()) return false;
  // The x axis keeps its direction and y is rebuilt at right angles to it: x (2, 0, 0) with y (1,
  // 1, 0) gives the unit axes of the model.
  const gp_Ax3 frame(gp_Pnt(origin[0], origin[1], origin[2]), gp_Dir(z), gp_Dir(x));
  const gp_Dir axes[3] = {frame.XDirection(), frame.YDirection(), frame.Direction()};
  for (int row = 0; row < 3; ++row) {
    values16[3 * row] = axes[row].X();
    values16[3 * row + 1] = axes[row].Y();
    values16[3 * row + 2] = axes[row].Z();
  }
  values16[9] = origin[0];
  values16[10] = origin[1];
  values16[11] = origin[2];
  values16[12] = 1.0;
  values16[13] = values16[14] = values16[15] = 0.0;
  return true;
}

}  // namespace halvory::platform
