// Driving the outside colour controls (the colour chooser "SPECTROL1.Spectrol1Ctrl.28" and the
// colour bar "SPECTROL2.Spectrol2Ctrl.28") by dispatch id. The controls publish no names, so
// the bar's operations are known by their dispatch ids. Pages build one driver on the stack
// per call, from the control their ActiveX holder hosts.
#pragma once

#include "ui/OleDispatchDriver.h"

inline constexpr const char* kSpectrolChooserProgId = "SPECTROL1.Spectrol1Ctrl.28";
inline constexpr const char* kSpectrolBarProgId = "SPECTROL2.Spectrol2Ctrl.28";

class CSpectrolCtrlDriver : public COleDispatchDriver {
 public:
  CSpectrolCtrlDriver() = default;
  // Takes over one reference on the control's dispatch interface.
  explicit CSpectrolCtrlDriver(IDispatch* control) : COleDispatchDriver(control, true) {}

  // The colour chooser (a COLORREF value: red in the low byte).
  void SetColor(double red, double green, float blue);
  long GetColor();
  // Sets the chooser to a COLORREF value, byte by byte.
  void SetColorValue(long color);

  // The colour bar, by dispatch id: hue range (1), band labels (2, an array of texts), marks
  // (3), full-range ends in hue, saturation, lightness (4) and chosen ends in red, green,
  // blue (5), the bar's picture written to a file (6), number of bands (7).
  void SetBarHueRange(long first, long second);
  void SetBarLabels(const VARIANT& value);
  void SetBarMarks(long first, long second);
  void SetBarHslEnds(double a, double b, double c, double d, double e, double f);
  void SetBarRgbEnds(double a, double b, double c, double d, double e, double f);
  void SaveBarImage(BOOL flag, BSTR* text, long* first, long* second);
  void SetBarBandCount(short value);

  void AboutBox();
  long GetBackColor();
  void SetBackColor(long color);
};
