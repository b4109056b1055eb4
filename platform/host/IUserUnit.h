// A document's user units: values in system units (metres, radians) to the text the document
// shows and back. A document hands out unit objects of type 0 (length) and 1 (angle) through
// IModelDocUnits, which it answers on QueryInterface; each request makes a new object. The
// application hands out objects bound to no document (ICorvane::IGetUserUnit). The unit kinds, texts and
// preference numbers are listed in docs/host.md ("User units").
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"

struct IUserUnit : IUnknown {
  HALVORY_IID("{82071121-8B32-4F51-8983-9304756503E7}")

  // Text typed with or without units to a system value. Text that does not read as a value of
  // this unit type answers S_OK with *ok 0 and leaves *value; a null text is E_POINTER.
  virtual HRESULT ConvertToSystemValue(BSTR text, double* value, VARIANT_BOOL* ok) = 0;
  // The document's text of a system value, with the unit text when showUnits is non-zero.
  // The second flag is accepted and changes nothing.
  virtual HRESULT ConvertToUserUnit(double value, VARIANT_BOOL showUnits, VARIANT_BOOL second,
                                    BSTR* text) = 0;
  // Multiplies a system value into the number the document shows (bare numbers are typed in).
  virtual HRESULT GetConversionFactor(double* factor) = 0;
  // -1 for the metric length kinds (mm, cm, m) and for radians.
  virtual HRESULT IsMetric(VARIANT_BOOL* metric) = 0;
  // The short unit text ("mm", "°") or, with fullName non-zero, the long one ("millimetres").
  virtual HRESULT GetUnitName(VARIANT_BOOL fullName, BSTR* name) = 0;

  // Each value follows the document's preference until it is set on this object; from then
  // on this object keeps its own (the document is not changed).
  virtual HRESULT GetSignificantDigits(long* places) = 0;
  virtual HRESULT SetSignificantDigits(long places) = 0;
  virtual HRESULT GetUnitType(long* kind) = 0;
  virtual HRESULT SetUnitType(long kind) = 0;
  virtual HRESULT SetFractionBase(long base) = 0;
  virtual HRESULT SetFractionValue(long denominator) = 0;
  virtual HRESULT SetRoundToFraction(VARIANT_BOOL roundOff) = 0;
};

// The document's getters of its unit objects: the typed one, and the one that hands out the
// object's IDispatch (which answers IUserUnit on QueryInterface). Types other than 0 and 1
// fail with E_INVALIDARG; a closed document answers E_UNEXPECTED.
struct IModelDocUnits : IUnknown {
  HALVORY_IID("{5C0F2E8A-3B71-4D92-A6E4-1F8B9C2D7A53}")
  virtual HRESULT IGetUserUnit(long unitType, IUserUnit** unit) = 0;
  virtual HRESULT GetUserUnit(long unitType, IDispatch** unit) = 0;
};

// The application's integer preferences of its unit objects (ICorvane::IGetUserUnit); the
// fraction base, denominator, round-off and angle decimals use the document ids below.
enum ApplicationUnitPreference : long {
  kAppPrefAngleUnit = 6,   // angle kind 0..3, 0
  kAppPrefLengthUnit = 7,  // length kind 0..10, 0
  kAppPrefDecimals = 8,    // length decimal places 0..8, 2
};

// Document integer preferences of the units.
enum UserUnitPreference : long {
  kPrefLengthUnit = 47,         // length kind 0..10, the same as IModelDoc::GetLengthUnit
  kPrefFractionBase = 48,       // 0 decimals, 1 fractions
  kPrefLengthDecimals = 49,     // 0..8, 2 when never set
  kPrefFractionDenominator = 50,  // 2..256, 16 when never set
  kPrefAngleUnit = 51,          // angle kind 0..3
  kPrefAngleDecimals = 52,      // 0..8, 2 when never set
  kPrefRoundToFraction = 62,    // 0/1
};
