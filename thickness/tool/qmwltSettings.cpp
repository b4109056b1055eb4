/*
 * Sets the names, types and defaults of the tool's stored values and carries the analysis ones
 * between a settings object and qmwltAnalysisParams. The qmwltSettings constructor adds every
 * value that CopyTo and CopyFrom address, so a further analysis value needs a line there and in
 * both copies, with accessors of one type. CopyFrom only changes the settings object; saving is a
 * separate step, done here by RegisterWelthamSettings alone.
 */
#include "thickness/tool/qmwltSettings.h"

#include "thickness/tool/qmwltAnalysisParams.h"

IMPLEMENT_SERIAL(qmwltSettings, CSettingsKey, kSettingsSchema)
IMPLEMENT_SERIAL(qmwltCvReportSettings, CSettingsKey, kSettingsSchema)

namespace {

constexpr const char* kWltKeyName = "Weltham";

}  // namespace

CString GetWltSettingsPath() { return CString(kHalvorySettingsRoot) + "\\" + kWltKeyName; }

qmwltSettings::qmwltSettings() : CSettingsKey(kWltKeyName, GetWltSettingsPath()) {
  // The version is stored beside the analysis values, but neither CopyTo nor CopyFrom touches it.
  AddStringValue(kWltToolVersion, "3.1");
  AddDoubleValue(kWltTargetThickness, 0.003);
  AddIntValue(kWltAnalysisType, 0);
  AddDoubleValue(kWltThickRegionLimit, 0.006);
  AddIntValue(kWltCornersZeroThickness, 1);
  AddDoubleValue(kWltResolution, 40.0);
  AddIntValue(kWltDiscreteColorBand, 0);
  // The band count is read and written through the 16-bit accessors: it is a 16-bit value,
  // stored as a 32-bit number like the int values.
  AddShortValue(kWltNumberOfColorBands, 0);
  AddIntValue(kWltFullColorRange, 1);
  AddIntValue(kWltUserDefinedTargetColor, 0);
  AddColorValue(kWltTargetThicknessColor, 0xC0C0C0);
  // COLORREF holds red in its low byte, so 0x0000FF is pure red, not blue. The thin and thick
  // limits start with the same colour.
  AddColorValue(kWltMinimumThicknessColor, 0x0000FF);
  AddColorValue(kWltThickRegionThicknessColor, 0x0000FF);
}

void qmwltSettings::CopyTo(qmwltAnalysisParams& p) {
  GetValue(kWltTargetThickness, p.TargetThickness);
  GetValue(kWltThickRegionLimit, p.ThickRegionLimit);
  GetValue(kWltAnalysisType, p.AnalysisType);
  GetValue(kWltCornersZeroThickness, p.CornersZeroThickness);
  GetValue(kWltResolution, p.Resolution);
  GetValue(kWltFullColorRange, p.FullColorRange);
  GetValue(kWltDiscreteColorBand, p.DiscreteColorBand);
  GetValue(kWltNumberOfColorBands, p.NumberOfColorBands);
  GetValue(kWltUserDefinedTargetColor, p.UserDefinedTargetColor);
  // Colours travel through the colour accessors: the values are colour values.
  COLORREF colour = COLORREF(p.TargetThicknessColor);
  // The local starts with the parameter's present colour, so a read that leaves it untouched hands
  // the same colour back.
  GetValue(kWltTargetThicknessColor, colour);
  p.TargetThicknessColor = int(colour);
  colour = COLORREF(p.MinimumThicknessColor);
  GetValue(kWltMinimumThicknessColor, colour);
  p.MinimumThicknessColor = int(colour);
  colour = COLORREF(p.ThickRegionThicknessColor);
  GetValue(kWltThickRegionThicknessColor, colour);
  p.ThickRegionThicknessColor = int(colour);
}

void qmwltSettings::CopyFrom(const qmwltAnalysisParams& p) {
  SetValue(kWltTargetThickness, p.TargetThickness);
  SetValue(kWltAnalysisType, p.AnalysisType);
  // Type 1 is the thick-region analysis. With type 0 its limit, corner flag and colour keep what
  // the settings object already held, for example a limit of 0.006, and a later CopyTo still
  // delivers them, because it reads all values whatever the type.
  if (p.AnalysisType == 1) {
    SetValue(kWltCornersZeroThickness, p.CornersZeroThickness);
    SetValue(kWltThickRegionLimit, p.ThickRegionLimit);
    SetValue(kWltThickRegionThicknessColor, COLORREF(p.ThickRegionThicknessColor));
  } else {
    SetValue(kWltMinimumThicknessColor, COLORREF(p.MinimumThicknessColor));
  }
  SetValue(kWltFullColorRange, p.FullColorRange);
  SetValue(kWltResolution, p.Resolution);
  SetValue(kWltDiscreteColorBand, p.DiscreteColorBand);
  SetValue(kWltNumberOfColorBands, p.NumberOfColorBands);
  SetValue(kWltTargetThicknessColor, COLORREF(p.TargetThicknessColor));
  SetValue(kWltUserDefinedTargetColor, p.UserDefinedTargetColor);
}

qmwltCvReportSettings::qmwltCvReportSettings() : CSettingsKey(kWltKeyName, GetWltSettingsPath()) {
  AddIntValue(kWltAdditionalViewsOpt, 0);
  AddStringValue(kWltViewIDList, "");
  AddStringValue(kWltUserDefinedViewList, "");
}

HRESULT RegisterWelthamSettings() {
  qmwltSettings settings;
  qmwltCvReportSettings report;
  settings.SaveToRegistry();
  report.SaveToRegistry();
  return S_OK;
}
