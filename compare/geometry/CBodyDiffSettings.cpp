/*
 * Fills settings keys with their values and defaults. The constructors pass a key name and a
 * registry path to CSettingsKey and then add the values by the names the header declares. Other
 * code in the tool looks values up by these names, so a renamed value no longer matches what users
 * have stored.
 */
#include "compare/geometry/CBodyDiffSettings.h"

namespace {

constexpr const char* kToolKeyName = "Nuvanta";
constexpr UINT kNvtSettingsSchema = 1;

}  // namespace

CString NuvantaSettingsPath() { return CString(kHalvorySettingsRoot) + "\\" + kToolKeyName; }

CString NuvantaCommonSettingsPath() { return HalvoryCommonSettingsPath(); }

IMPLEMENT_SERIAL(CBodyDiffSettings, CSettingsKey, kNvtSettingsSchema)
IMPLEMENT_SERIAL(qmnvtCvCommonSettings, CSettingsKey, kNvtSettingsSchema)
IMPLEMENT_SERIAL(CCvRegInitSettings, CSettingsKey, kNvtSettingsSchema)

CBodyDiffSettings::CBodyDiffSettings() : CSettingsKey(kToolKeyName, NuvantaSettingsPath()) {
  // COLORREF holds blue, green, red from the high byte down: 0x80FFFF is a light yellow, 0x0000FF
  // pure red and 0xE10000 a strong blue.
  AddColorValue(kNvtChangedFacesColor, 0x80FFFF);
  AddColorValue(kNvtNewFacesColor, 0x0000FF);
  AddColorValue(kNvtIntersectBodyColor, 0x808000);
  AddColorValue(kNvtPart1SubtractColor, 0xE10000);
  AddColorValue(kNvtPart2SubtractColor, 0x404080);
  AddColorValue(kNvtSameFacesColor, 0xC0C0C0);
  AddDoubleValue(kNvtPosTolerance, 0.0001);
  AddDoubleValue(kNvtAngleTolerance, 1e-9);
  AddIntValue(kNvtAlignParts, 0);
  AddIntValue(kNvtCheckBody, 1);
  AddIntValue(kNvtDoVolumeDiff, 1);
  AddIntValue(kNvtDoFaceDiff, 1);
  AddIntValue(kNvtDetails, 0);
  AddIntValue(kNvtSynchroRotate, 1);
  AddIntValue(kNvtSynchroZoom, 1);
  for (int pair = 1; pair <= 5; ++pair) {
    CString name;
    name.Format("RecentPair%d", pair);
    AddStringValue(name, "");
  }
  // The report's additional views by host view id, each followed by a comma.
  CString views;
  // Gives "7,9,8,". The order matters, because the report shows its standard views in list order.
  for (long id : {7L, 9L, 8L}) {
    CString number;
    number.Format("%ld", id);
    views += number + ",";
  }
  AddStringValue(kNvtViewIDList, views);
  AddIntValue(kNvtViewReport, 0);
  AddIntValue(kNvtShowAnnotations, 0);
}

// The common key's node name is never shown nor stored; the path is what counts.
qmnvtCvCommonSettings::qmnvtCvCommonSettings() : CSettingsKey("Not required", NuvantaCommonSettingsPath()) {
  AddIntValue(kNvtLenUnit, 0);
  AddIntValue(kNvtLenUnitFractBase, 1);
  AddIntValue(kNvtLenUnitFractDeno, 8);
  AddIntValue(kNvtLenUnitSigDigits, 2);
  AddIntValue(kNvtLenUnitRndOff, 0);
  AddIntValue(kNvtAngUnit, 0);
  AddIntValue(kNvtAngUnitSigDigits, 2);
  AddStringValue(kNvtReportRepositoryPath, "C:\\Temp\\");
  AddIntValue(kNvtFilePreview, 0);
}

// Has the same name and path as CBodyDiffSettings, so the version is kept beside the tool's own
// settings.
CCvRegInitSettings::CCvRegInitSettings() : CSettingsKey(kToolKeyName, NuvantaSettingsPath()) {
  AddStringValue(kNvtToolVersion, "2020");
}
