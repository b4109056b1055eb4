// The feature compare tool's registry keys below the suite's settings key: its own key
// "Sorvik" (highlight colours, the report's additional views) and the suite's common key
// "CommonSettings" (units, file preview, report folder), which every tool reads.
//
// Reading either key cleans what the registry may hold beyond what the tool can use: colours
// keep their 24 colour bits, and the view list keeps only the standard view ids 1 to 9.
#pragma once

#include "framework/CSettingsKey.h"

// Value names of the tool's key.
inline constexpr const char* kSrvChangedFeatureColor = "ChangedFeatureColor";
inline constexpr const char* kSrvNewFeatureColor = "NewFeatureColor";
inline constexpr const char* kSrvSameFeatureColor = "SameFeatureColor";
inline constexpr const char* kSrvAdditionalViewsOpt = "bAdditionalViewsOpt";
inline constexpr const char* kSrvViewIDList = "ViewIDList";

// Value names of the common key.
inline constexpr const char* kSrvLenUnit = "LenUnit";
inline constexpr const char* kSrvLenUnitFractBase = "LenUnitFractBase";
inline constexpr const char* kSrvLenUnitFractDeno = "LenUnitFractDeno";
inline constexpr const char* kSrvLenUnitSigDigits = "LenUnitSigDigits";
inline constexpr const char* kSrvLenUnitRndOff = "LenUnitRndOff";
inline constexpr const char* kSrvAngUnit = "AngUnit";
inline constexpr const char* kSrvAngUnitSigDigits = "AngUnitSigDigits";
inline constexpr const char* kSrvFilePreview = "FilePreview";
inline constexpr const char* kSrvReportRepositoryPath = "ReportRepositoryPath";

// Full registry paths of the two keys.
CString GetSorvikSettingsPath();
CString GetSorvikCommonSettingsPath();

class qmsrvSettings : public CSettingsKey {
  DECLARE_SERIAL(qmsrvSettings)

 public:
  qmsrvSettings();

  // The base's read, then the cleaning above.
  int LoadFromRegistry();
};

// The key the application uses: the view list starts as the trimetric, dimetric and
// isometric views, "7,9,8,".
class qmsrvCvSettings : public qmsrvSettings {
  DECLARE_SERIAL(qmsrvCvSettings)

 public:
  qmsrvCvSettings();
};

class qmsrvCvCommonSettings : public CSettingsKey {
  DECLARE_SERIAL(qmsrvCvCommonSettings)

 public:
  qmsrvCvCommonSettings();
};

// A stored view list with only its standard view ids (decimal 1 to 9), each followed by ",".
CString CleanViewIdList(const CString& stored);
