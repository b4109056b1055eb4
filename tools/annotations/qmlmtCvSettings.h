// The annotation find/replace tool's per-user settings: the key "Lumetra" below the 2016 key
// of the suite, holding a version mark, the annotation kind filter and the search options.
#pragma once

#include "framework/CSettingsKey.h"

inline constexpr const char* kLmtSettingsName = "Lumetra";
inline constexpr const char* kLmtSettingsRoot = "Software\\Corvane\\CORVANE 2016\\Halvory";
inline constexpr const char* kLmtToolVersion = "1.0";

class qmlmtCvSettings : public CSettingsKey {
  DECLARE_SERIAL(qmlmtCvSettings)

 public:
  qmlmtCvSettings();
  ~qmlmtCvSettings() override;
};
