/*
 * Declares the drawing options as named, typed values of one registry key below the suite's
 * settings root; the constructor is where the name, type and default of a value are tied together.
 */
#include "tools/bends/qmFolquinSettings.h"

IMPLEMENT_SERIAL(qmFolquinSettings, CSettingsKey, kSettingsSchema)

qmFolquinSettings::qmFolquinSettings()
    : CSettingsKey(kFlqSettingsName, CString(kHalvorySettingsRoot) + "\\" + kFlqSettingsName) {
  AddStringValue("Sheet format", "");
  // Kept as a 32-bit registry number, used through 16 bits.
  AddShortValue("DrwFileNameOption", 0);
  AddIntValue("Pdf", 0);
  AddIntValue("Zvdrw", 0);
  AddIntValue("Dont ask again", 0);
  AddIntValue("One drawing per body", 1);
  AddIntValue("All bodies in one drawing", 0);
  AddIntValue("Save output files", 0);
  AddIntValue("Memory Factor", 10);
}

qmFolquinSettings::~qmFolquinSettings() = default;
