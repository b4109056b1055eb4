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
  // The sheet's scale; firstAngle sets its projection; keepViewScales false gives every view
  // on the sheet the new scale. Refused for a scale that is not positive.
  virtual HRESULT SetScale(double numerator, double denominator, VARIANT_BOOL firstAngle,
                           VARIANT_BOOL keepViewScales, VARIANT_BOOL* ok) = 0;
  // The title block of the sheet's format, four measures in millimetres from the sheet's
  // lower left corner: left, top, right, bottom; *has false (measures untouched) without one.
  virtual HRESULT GetTitleBlockMeasures(double* measures4, VARIANT_BOOL* has) = 0;
  // The inner edges of the border {left, bottom, right, top} in metres; the paper's edges
  // for a sheet without a format.
  virtual HRESULT GetBorder(double* box4) = 0;
  // The sheet-format file the sheet was set up from ("" none) and its projection.
  virtual HRESULT GetFormatFile(BSTR* path) = 0;
  virtual HRESULT GetFirstAngle(VARIANT_BOOL* firstAngle) = 0;
  // The sheet's seven properties: 0 the paper size and 1 the template (both 0 but for a sheet
  // set up from a sheet-format file, which answers the codes it was set up with, 12 and 12), 2 and 3 the scale's numerator and
  // denominator, 4 the projection (1 first angle, 0 third angle), 5 the width and 6 the height
  // in metres.
  virtual HRESULT GetProperties(double* values7) = 0;
  // Sets 2 to 6 of them (0 and 1 are not read); *ok false, nothing changed, for a scale, width
  // or height that is not a positive number.
  virtual HRESULT SetProperties(const double* values7, VARIANT_BOOL* ok) = 0;
};
