/*
 * Declares the symmetry tool's stored options with their defaults and creates their registry key
 * at registration. Both classes open the same key path; they differ in whether values are declared
 * on it.
 */
#include "tools/symmetry/qmmrlSettings.h"

namespace {

constexpr const char* kKeyName = "Mirelle";
constexpr UINT kMrlSettingsSchema = 1;

CString KeyPath() { return CString(kHalvorySettingsRoot) + "\\" + kKeyName; }

}  // namespace

IMPLEMENT_SERIAL(qmmrlSettings, CSettingsKey, kMrlSettingsSchema)
IMPLEMENT_SERIAL(qmmrlInstallSettings, CSettingsKey, kMrlSettingsSchema)

qmmrlSettings::qmmrlSettings() : CSettingsKey(kKeyName, KeyPath()) {
  AddIntValue(kMrlDefinedBy, 0);
  AddColorValue(kMrlUniqueFaceColor, 0x0000FF);
  AddColorValue(kMrlSymmetricFaceColor, 0x00FF00);
  AddColorValue(kMrlUnSymmetricFaceColor, 0x00FFFF);
  AddIntValue(kMrlAdditionalViewsOpt, 0);
  AddStringValue(kMrlViewIDList, "");
  AddStringValue(kMrlUserDefinedViewList, "");
  AddColorValue(kMrlSymmetricComponentColor, 0xFF0000);
  AddColorValue(kMrlUnSymmetricComponentColor, 0xFF00FF);
  AddIntValue(kMrlTreatSubAsm, 0);
}

qmmrlInstallSettings::qmmrlInstallSettings() : CSettingsKey(kKeyName, KeyPath()) {}

HRESULT RegisterMirelleSettings() {
  // The class without values is saved here, so registering again does not write the defaults over
  // options the user has already changed.
  qmmrlInstallSettings settings;
  settings.SaveToRegistry();
  // A key without values writes nothing: open it once so that it exists.
  if (HKEY key = settings.OpenKey()) RegCloseKey(key);
  return S_OK;
}
