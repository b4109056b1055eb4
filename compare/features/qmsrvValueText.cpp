/*
 * Reads the typed values of a difference record and turns them into two display texts. The helper
 * templates find out by dynamic_cast which value type a record holds, and the public readers try
 * the types that make sense for them. qmsrvRecordValueTexts then picks a length or angle formatter
 * by the record's tag.
 */
#include "compare/features/qmsrvValueText.h"

#include <memory>

#include "compare/features/qmsrvApp.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "featuremodel/qmCompareInfo.h"

namespace {

// The cast matches the exact template instance, so a record of long values is not found when asked
// for double.
template <class T>
bool ValueTextTyped(qmCompareInfo& record, T out[2]) {
  auto* typed = dynamic_cast<qmTplCompareInfo<T>*>(&record);
  if (!typed) return false;
  out[0] = typed->value1.value;
  out[1] = typed->value2.value;
  return true;
}

template <class T, class U>
bool ValueTextConverted(qmCompareInfo& record, U out[2]) {
  // The local pair keeps the caller's output untouched when the type does not match.
  T values[2];
  if (!ValueTextTyped(record, values)) return false;
  out[0] = U(values[0]);
  out[1] = U(values[1]);
  return true;
}

ICorvane* ValueTextHost() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetCorvaneApp() : nullptr;
}

// A length formatter of the host application with the tool's length options.
std::unique_ptr<qmCvLengthUnit> ValueTextLengthUnit() {
  ICorvane* host = ValueTextHost();
  auto unit = host ? std::make_unique<qmCvLengthUnit>(*host) : std::make_unique<qmCvLengthUnit>();
  qmsrvApp* app = GetSRVApp();
  // The unique_ptr takes over the options object and frees it on return. Without options the
  // formatter keeps its own settings.
  std::unique_ptr<qmLengthUnitOpt> options(app ? app->GetLengthUnitOpt() : nullptr);
  if (options) unit->ApplyUnitSettings(*options);
  return unit;
}

std::unique_ptr<qmCvAngleUnit> ValueTextAngleUnit() {
  ICorvane* host = ValueTextHost();
  auto unit = host ? std::make_unique<qmCvAngleUnit>(*host) : std::make_unique<qmCvAngleUnit>();
  qmsrvApp* app = GetSRVApp();
  std::unique_ptr<qmAngleUnitOpt> options(app ? app->GetAngleUnitOpt() : nullptr);
  if (options) unit->ApplyAngleOptions(options->unitKind, options->decimalPlaces);
  return unit;
}

}  // namespace

bool qmsrvRecordNumbers(qmCompareInfo& record, double values[2]) {
  // The first matching type ends the chain; whole numbers are widened to double, so 5 becomes 5.0.
  return ValueTextTyped(record, values) || ValueTextConverted<long>(record, values) ||
         ValueTextConverted<int>(record, values) || ValueTextConverted<short>(record, values);
}

// Values of double or short are not taken for colours. A long 255 becomes 0x0000FF, which is red,
// as a COLORREF holds red in its lowest byte.
bool qmsrvRecordColours(qmCompareInfo& record, COLORREF colours[2]) {
  return ValueTextConverted<long>(record, colours) || ValueTextConverted<int>(record, colours);
}

bool qmsrvRecordPositions(qmCompareInfo& record, qmposition positions[2]) {
  return ValueTextTyped(record, positions);
}

void qmsrvRecordValueTexts(qmCompareInfo& record, bool volumes, CString texts[2]) {
  // The record's own texts go in first, so each branch below may simply leave them when the typed
  // values are missing.
  texts[0] = record.GetValueText(0);
  texts[1] = record.GetValueText(1);
  double numbers[2];
  qmposition points[2];
  switch (record.kind) {
    case 1:
      if (qmsrvRecordNumbers(record, numbers)) {
        std::unique_ptr<qmCvLengthUnit> unit = ValueTextLengthUnit();
        for (int i = 0; i < 2; ++i) texts[i] = unit->FormatValue(numbers[i], true, false);
      }
      break;
    case 3:
      if (qmsrvRecordNumbers(record, numbers)) {
        std::unique_ptr<qmCvAngleUnit> unit = ValueTextAngleUnit();
        for (int i = 0; i < 2; ++i) texts[i] = unit->FormatValue(numbers[i], true, false);
      }
      break;
    case 5:
      // Without the volumes flag the record's own texts stay, which is what the report asks for.
      if (volumes && qmsrvRecordNumbers(record, numbers)) {
        std::unique_ptr<qmCvLengthUnit> unit = ValueTextLengthUnit();
        for (int i = 0; i < 2; ++i) texts[i] = unit->FormatVolume(numbers[i]);
      }
      break;
    case 9:
    case 10:
      if (qmsrvRecordPositions(record, points)) {
        std::unique_ptr<qmCvLengthUnit> unit = ValueTextLengthUnit();
        // Tag 10 leaves z out of the text, although the record carries a full position.
        for (int i = 0; i < 2; ++i)
          texts[i] = record.kind == 9 ? unit->FormatPoint(points[i].x, points[i].y, points[i].z)
                                      : unit->FormatPair(points[i].x, points[i].y);
      }
      break;
    case 11:
      for (int i = 0; i < 2; ++i)
        if (texts[i] == "-") texts[i] = "0.000000";
      break;
    default:
      break;
  }
}
