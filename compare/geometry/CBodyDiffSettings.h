// The geometry compare tool's per-user settings, two keys below the suite's settings key:
// CBodyDiffSettings is the tool's own key "Nuvanta" (result colours, tolerances, comparison
// switches, report options), qmnvtCvCommonSettings the key "CommonSettings" that every tool
// of the suite shares (units, report folder). CCvRegInitSettings is the tool's install record.
//
// The application loads both keys when it starts, changes values in memory while it runs and
// stores only its own key when it ends; the common key is read, never written, by this tool.
#pragma once

#include "framework/CSettingsKey.h"

class CBodyDiffSettings : public CSettingsKey {
  DECLARE_SERIAL(CBodyDiffSettings)

 public:
  CBodyDiffSettings();
};

class qmnvtCvCommonSettings : public CSettingsKey {
  DECLARE_SERIAL(qmnvtCvCommonSettings)

 public:
  qmnvtCvCommonSettings();
};

class CCvRegInitSettings : public CSettingsKey {
  DECLARE_SERIAL(CCvRegInitSettings)

 public:
  CCvRegInitSettings();
};

// Value names of the tool's key.
inline constexpr const char* kNvtChangedFacesColor = "ChangedFacesColor";
inline constexpr const char* kNvtNewFacesColor = "NewFacesColor";
inline constexpr const char* kNvtIntersectBodyColor = "IntersectBodyColor";
inline constexpr const char* kNvtPart1SubtractColor = "Part1SubtractColor";
inline constexpr const char* kNvtPart2SubtractColor = "Part2SubtractColor";
inline constexpr const char* kNvtSameFacesColor = "SameFacesColor";
inline constexpr const char* kNvtPosTolerance = "PosTolerance";
inline constexpr const char* kNvtAngleTolerance = "AngleTolerance";
inline constexpr const char* kNvtAlignParts = "Alignparts";
inline constexpr const char* kNvtCheckBody = "CheckBody";
inline constexpr const char* kNvtDoVolumeDiff = "DoVolumeDiff";
inline constexpr const char* kNvtDoFaceDiff = "DoNuvanta";
inline constexpr const char* kNvtDetails = "Details";
inline constexpr const char* kNvtSynchroRotate = "SynchroRotate";
inline constexpr const char* kNvtSynchroZoom = "SynchroZoom";
inline constexpr const char* kNvtViewIDList = "ViewIDList";
inline constexpr const char* kNvtViewReport = "ViewReport";
inline constexpr const char* kNvtShowAnnotations = "ShowAnnotations";
inline constexpr const char* kNvtToolVersion = "ToolVersion";

// Value names of the common key.
inline constexpr const char* kNvtLenUnit = "LenUnit";
inline constexpr const char* kNvtLenUnitFractBase = "LenUnitFractBase";
inline constexpr const char* kNvtLenUnitFractDeno = "LenUnitFractDeno";
inline constexpr const char* kNvtLenUnitSigDigits = "LenUnitSigDigits";
inline constexpr const char* kNvtLenUnitRndOff = "LenUnitRndOff";
inline constexpr const char* kNvtAngUnit = "AngUnit";
inline constexpr const char* kNvtAngUnitSigDigits = "AngUnitSigDigits";
inline constexpr const char* kNvtReportRepositoryPath = "ReportRepositoryPath";
inline constexpr const char* kNvtFilePreview = "FilePreview";

// The registry paths of the two keys (below HKEY_CURRENT_USER).
CString NuvantaSettingsPath();
CString NuvantaCommonSettingsPath();
