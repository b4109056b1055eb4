// A drawing sheet: name, format and size.
#pragma once

#include "platform/com/ComBase.h"

struct IView;

struct ISheet : IUnknown {
  HALVORY_IID("{6A73EFB8-55F3-49F4-AD49-5666593B70F1}")
  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT SetName(BSTR name, VARIANT_BOOL* ok) = 0;
  // The sheet format's name ("A3 landscape" style).
  virtual HRESULT GetTemplateName(BSTR* format) = 0;
  // Width and height in metres.
  virtual HRESULT GetSize(double* width, double* height) = 0;
  virtual HRESULT GetScale(double* numerator, double* denominator) = 0;
  virtual HRESULT GetViewCount(long* count) = 0;
  virtual HRESULT GetViews(long count, IView** views) = 0;
};
