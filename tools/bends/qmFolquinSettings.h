// The bend sequence tool's registry key "FolquinDrawing" below the suite's key: the drawing
// options kept from one run of the host to the next.
#pragma once

#include "framework/CSettingsKey.h"

inline constexpr const char* kFlqSettingsName = "FolquinDrawing";

class qmFolquinSettings : public CSettingsKey {
  DECLARE_SERIAL(qmFolquinSettings)

 public:
  // The key with its nine values at their defaults.
  qmFolquinSettings();
  ~qmFolquinSettings() override;
};
