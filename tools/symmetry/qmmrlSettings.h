// The symmetry tool's per-user settings: the key "Mirelle" below the suite's settings key.
// qmmrlSettings declares the ten values with their defaults; qmmrlInstallSettings is the same
// key without values, which registration saves to create the key.
#pragma once

#include "framework/CSettingsKey.h"

class qmmrlSettings : public CSettingsKey {
  DECLARE_SERIAL(qmmrlSettings)

 public:
  qmmrlSettings();
};

class qmmrlInstallSettings : public CSettingsKey {
  DECLARE_SERIAL(qmmrlInstallSettings)

 public:
  qmmrlInstallSettings();
};

// Registration: saves the key without values, creating it when missing.
HRESULT RegisterMirelleSettings();

// Value names of the key.
inline constexpr const char* kMrlDefinedBy = "Definedby";
inline constexpr const char* kMrlUniqueFaceColor = "Unique face color";
inline constexpr const char* kMrlSymmetricFaceColor = "Symmetric face color";
inline constexpr const char* kMrlUnSymmetricFaceColor = "UnSymmetric face color";
inline constexpr const char* kMrlAdditionalViewsOpt = "AdditionalViewsOpt";
inline constexpr const char* kMrlViewIDList = "ViewIDList";
inline constexpr const char* kMrlUserDefinedViewList = "UserDefinedViewList";
inline constexpr const char* kMrlSymmetricComponentColor = "Symmetric component color";
inline constexpr const char* kMrlUnSymmetricComponentColor = "UnSymmetric component color";
inline constexpr const char* kMrlTreatSubAsm = "Treat subasm as component";
