// The geometry check's per-user options: one registry key "Tolvane" below the suite's key,
// holding the tool version, the seven check switches with the three group switches, the five
// thresholds (metres and degrees, whatever the document's units) and the report view options.
#pragma once

#include "framework/CSettingsKey.h"

// Value names and defaults.
inline constexpr const char* kTlvSettingsName = "Tolvane";
inline constexpr const char* kTlvToolVersion = "3.1";
inline constexpr double kTlvDefaultLength = 1e-4;
inline constexpr double kTlvDefaultAngle = 5.0;
// The ranges the page's number boxes take: lengths in metres, angles in degrees.
inline constexpr double kTlvMinLength = 1e-8;
inline constexpr double kTlvMaxLength = 20000.0;
inline constexpr double kTlvMinAngle = 0.0001;
inline constexpr double kTlvMaxAngle = 180.0;

// The key path "<suite key>\Tolvane".
CString GetTlvSettingsPath();

class qmtlvSettings : public CSettingsKey {
  DECLARE_SERIAL(qmtlvSettings)

 public:
  qmtlvSettings();
};

class qmtlvCvSettings : public qmtlvSettings {
  DECLARE_SERIAL(qmtlvCvSettings)

 public:
  qmtlvCvSettings();

  // Reads the key; a stored threshold that is not a number or lies outside the range the
  // page's boxes take is replaced by its default, so that no run starts from it.
  int Load();
};

class qmtlvCvReportSettings : public CSettingsKey {
  DECLARE_SERIAL(qmtlvCvReportSettings)

 public:
  qmtlvCvReportSettings();
};

// Writes the values of `settings` that the registry does not hold yet (or holds in a form
// that does not read); values already stored are kept. 1 when the key could be opened.
int SaveMissingValues(CSettingsKey& settings, const char* const* names, int count);

// Registration: the defaults of the tool version and the report options, each written only
// where the user has no value yet.
int RegisterTlvSettings();
