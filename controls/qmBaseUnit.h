// Values in the host's system units (metres, radians) as text in a host document's units and
// back, through the document's own user-unit object, so that every number a tool shows or
// reads matches what the host shows for the document. qmBaseUnit is the abstract base; the
// length and angle kinds are qmCvLengthUnit and qmCvAngleUnit.
#pragma once

#include <cstdint>

#include "platform/mfc/CString.h"

struct ICorvane;
struct IModelDoc2;
struct IUnknown;
struct IUserUnit;

// The length-unit options the compare tools keep in their common settings (the fields the
// unit classes read, in record order).
struct qmLengthUnitOpt {
  std::int32_t unitKind = 0;
  std::int32_t fractionBase = 0;
  std::int16_t fractionDenominator = 0;
  std::int16_t decimalPlaces = 0;
  std::int16_t roundOff = 0;
};

// The angle-unit options of the compare tools: the same record, of which an angle uses the
// unit and the decimal places (the tools set the other fields to -1).
struct qmAngleUnitOpt : qmLengthUnitOpt {};

class qmBaseUnit {
 public:
  qmBaseUnit();
  // Holds the document (one reference); no user-unit object.
  explicit qmBaseUnit(IModelDoc2* doc);
  virtual ~qmBaseUnit();
  qmBaseUnit(const qmBaseUnit&) = delete;
  qmBaseUnit& operator=(const qmBaseUnit&) = delete;

  // Sets *value to -1.0, then to the system value of the text when the host reads it. Only a
  // text that starts (after blanks) with a sign, a decimal point or a digit is handed to the
  // host; the host decides about the rest, units included.
  virtual bool ParseValue(CString text, double* value);
  // The host's text of a system value in the document's units; empty without a unit object.
  // The second flag goes to the host as it is.
  virtual CString FormatValue(double value, bool withUnits, bool secondFlag);
  // Sets *result to factor x value (-1.0 without a unit object); answers 0.
  virtual int ToUserUnits(double value, double* result);
  virtual bool GetSpinIncrement(double* step) = 0;
  virtual void AttachDocument(IModelDoc2* doc) = 0;
  virtual int GetDecimalPlaces();
  virtual void SetDecimalPlaces(int places) = 0;
  virtual int GetUnitKind();
  virtual double GetConversionFactor();
  virtual CString GetUnitName(bool flag);

  // "(x, y, z)" and "(a, b)", each number with its units.
  CString FormatPoint(double x, double y, double z);
  CString FormatPair(double a, double b);
  // The options into the document's preferences, or into the unit object without a document.
  void ApplyUnitSettings(const qmLengthUnitOpt& options);

 protected:
  // Replaces the document and its unit object by `doc` and its unit object of `unitType`,
  // asked for through the document's dispatch getter.
  void AttachDocumentOfType(IModelDoc2* doc, long unitType);
  // The unit object of `unitType` through the document's typed getter (null when none).
  static IUserUnit* TypedUserUnit(IModelDoc2* doc, long unitType);
  // Holds the host application in m_pExtra and takes its unit object of `unitType`.
  void AttachApplication(ICorvane* app, long unitType);
  // Sets a document integer preference; false without a document or when the host refused.
  bool SetDocumentPreference(long id, long value);
  // The application's double preference `id`, as the host answers it.
  static void GetApplicationPreference(long id, double* value);

  IUserUnit* m_pUserUnit = nullptr;
  IModelDoc2* m_pModelDoc = nullptr;
  // Released on destruction when set; nothing in this family sets it.
  IUnknown* m_pExtra = nullptr;
};
