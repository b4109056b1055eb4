// The math factory of the stand-in host: points, vectors and transforms as host objects.
// Transform data: 16 doubles, the layout of docs/host.md ("Transforms").
#pragma once

#include "platform/com/ComBase.h"

struct IMathTransform : IUnknown {
  HALVORY_IID("{2E4AEA94-387F-540F-9F9F-93147F0804EE}")
  // Takes 16 values; S_FALSE (and no change) for a degenerate matrix or a scale <= 0.
  virtual HRESULT SetArrayData(const double* values16) = 0;
  virtual HRESULT GetArrayData(double* values16) = 0;
  // this, then other.
  virtual HRESULT Multiply(IMathTransform* other, IMathTransform** product) = 0;
  virtual HRESULT Inverse(IMathTransform** inverse) = 0;
};

struct IMathVector : IUnknown {
  HALVORY_IID("{8BCFB6BF-D87A-5435-AB3C-D38E7218FE9E}")
  virtual HRESULT GetArrayData(double* xyz) = 0;
  virtual HRESULT SetArrayData(const double* xyz) = 0;
  virtual HRESULT GetLength(double* length) = 0;
  virtual HRESULT Normalise(IMathVector** unit) = 0;
  virtual HRESULT Dot(IMathVector* other, double* value) = 0;
  virtual HRESULT Cross(IMathVector* other, IMathVector** product) = 0;
  virtual HRESULT MultiplyTransform(IMathTransform* transform, IMathVector** moved) = 0;
};

struct IMathPoint : IUnknown {
  HALVORY_IID("{C91748FD-C634-5937-A32C-8EA7ABD9D7D9}")
  virtual HRESULT GetArrayData(double* xyz) = 0;
  virtual HRESULT SetArrayData(const double* xyz) = 0;
  virtual HRESULT MultiplyTransform(IMathTransform* transform, IMathPoint** moved) = 0;
  // 1.0 when the two points coincide (within 1e-9 in each coordinate), else 0.0.
  virtual HRESULT Compare(IMathPoint* other, double* result) = 0;
};

struct IMathUtility : IUnknown {
  HALVORY_IID("{F766182E-BA89-582A-9B01-ED187F5F1A58}")
  virtual HRESULT CreatePoint(const double* xyz, IMathPoint** point) = 0;
  virtual HRESULT CreateVector(const double* xyz, IMathVector** vector) = 0;
  virtual HRESULT CreateTransform(const double* values16, IMathTransform** transform) = 0;
  // Four values x, y, z, w: a vector when w is 0, else the point (x, y, z) / w.
  virtual HRESULT CreateMathObject(const double* values4, IUnknown** object) = 0;
};
