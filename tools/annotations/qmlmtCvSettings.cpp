/*
 * Sets up a serializable settings key with a version string and two integers, filter and search
 * options, starting at 0.
 */
#include "tools/annotations/qmlmtCvSettings.h"

IMPLEMENT_SERIAL(qmlmtCvSettings, CSettingsKey, kSettingsSchema)

qmlmtCvSettings::qmlmtCvSettings()
    : CSettingsKey(kLmtSettingsName, CString(kLmtSettingsRoot) + "\\" + kLmtSettingsName) {
  AddStringValue("ToolVersion", kLmtToolVersion);
  AddIntValue("Filter", 0);
  AddIntValue("Search Options", 0);
}

qmlmtCvSettings::~qmlmtCvSettings() = default;
