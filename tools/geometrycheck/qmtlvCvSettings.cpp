/*
 * Registers the values of the geometry check's settings objects with their defaults and keeps the
 * stored thresholds usable. The objects for the tool, the check options and the report options
 * share one key path, each naming just the values it deals with. Load reads what is stored and
 * puts the default back for a threshold out of range. Registration works value by value instead,
 * so that choices already stored survive it.
 */
#include "tools/geometrycheck/qmtlvCvSettings.h"

#include <cmath>

IMPLEMENT_SERIAL(qmtlvSettings, CSettingsKey, kSettingsSchema)
IMPLEMENT_SERIAL(qmtlvCvSettings, qmtlvSettings, kSettingsSchema)
IMPLEMENT_SERIAL(qmtlvCvReportSettings, CSettingsKey, kSettingsSchema)

namespace {

const char* const kToolValues[] = {"ToolVersion"};
const char* const kReportValues[] = {"bAdditionalViewsOpt", "ViewIDList", "UserDefinedViewList"};

struct ThresholdRule {
  const char* name;
  double minimum, maximum, fallback;
};
// The names must match those given to AddDoubleValue below, since Load looks the values up by
// these strings.
const ThresholdRule kThresholds[] = {
    {"ParamSliverFace", kTlvMinLength, kTlvMaxLength, kTlvDefaultLength},
    {"ParamSmallFace", kTlvMinLength, kTlvMaxLength, kTlvDefaultLength},
    {"ParamSmallEdge", kTlvMinLength, kTlvMaxLength, kTlvDefaultLength},
    {"ParamKnifeEdge", kTlvMinAngle, kTlvMaxAngle, kTlvDefaultAngle},
    {"ParamKnifeVertex", kTlvMinAngle, kTlvMaxAngle, kTlvDefaultAngle},
};

}  // namespace

CString GetTlvSettingsPath() { return CString(kHalvorySettingsRoot) + "\\" + kTlvSettingsName; }

qmtlvSettings::qmtlvSettings() : CSettingsKey(kTlvSettingsName, GetTlvSettingsPath()) {
  AddStringValue("ToolVersion", kTlvToolVersion);
}

qmtlvCvSettings::qmtlvCvSettings() {
  AddIntValue("CheckSliverFace", 1);
  AddIntValue("CheckSmallFace", 1);
  AddIntValue("CheckDiscontFace", 1);
  AddIntValue("CheckSmallEdge", 1);
  AddIntValue("CheckKnifeEdge", 1);
  AddIntValue("CheckDiscontEdge", 1);
  AddIntValue("CheckKnifeVertex", 1);
  AddIntValue("CheckInsignificantGeometry", 1);
  AddIntValue("CheckSharpAngles", 1);
  AddIntValue("CheckDiscontinuousGeometry", 1);
  AddDoubleValue("ParamSliverFace", kTlvDefaultLength);
  AddDoubleValue("ParamSmallFace", kTlvDefaultLength);
  AddDoubleValue("ParamSmallEdge", kTlvDefaultLength);
  AddDoubleValue("ParamKnifeEdge", kTlvDefaultAngle);
  AddDoubleValue("ParamKnifeVertex", kTlvDefaultAngle);
}

int qmtlvCvSettings::Load() {
  const int result = LoadFromRegistry();
  for (const ThresholdRule& rule : kThresholds) {
    double value = rule.fallback;
    GetValue(rule.name, value);
    // A NaN fails both comparisons, so isfinite has to catch it. A ParamKnifeEdge of 200 exceeds
    // 180 and becomes 5, while exactly 180 is kept because the bounds are inclusive.
    if (!std::isfinite(value) || value < rule.minimum || value > rule.maximum) SetValue(rule.name, rule.fallback);
  }
  return result;
}

qmtlvCvReportSettings::qmtlvCvReportSettings() : CSettingsKey(kTlvSettingsName, GetTlvSettingsPath()) {
  AddIntValue("bAdditionalViewsOpt", 0);
  AddStringValue("ViewIDList", "");
  AddStringValue("UserDefinedViewList", "");
}

int SaveMissingValues(CSettingsKey& settings, const char* const* names, int count) {
  // Opened just to learn whether the key is available; Read and Write below get the settings
  // object, not this handle.
  HKEY key = settings.OpenKey();
  if (!key) return 0;
  RegCloseKey(key);
  for (int i = 0; i < count; ++i) {
    CSettingsValue* value = settings.FindValue(names[i]);
    // A value that reads keeps what the user has; only a missing (or unreadable) one is written.
    if (value && !value->Read(&settings)) value->Write(&settings);
  }
  return 1;
}

int RegisterTlvSettings() {
  qmtlvSettings tool;
  qmtlvCvReportSettings report;
  // Both calls finish before their results are combined, so a failure for the tool values does not
  // keep the report values from being tried.
  const int a = SaveMissingValues(tool, kToolValues, int(std::size(kToolValues)));
  const int b = SaveMissingValues(report, kReportValues, int(std::size(kReportValues)));
  return a && b;
}
