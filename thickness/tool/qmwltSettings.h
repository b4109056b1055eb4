// The wall-thickness tool's per-user settings: both objects open the key "Weltham" below the
// suite's settings key. qmwltSettings holds the analysis values, qmwltCvReportSettings the
// report's view options. A value missing from the registry keeps its default.
#pragma once

#include "framework/CSettingsKey.h"

class qmwltAnalysisParams;

// Value names of the key.
inline constexpr const char* kWltToolVersion = "ToolVersion";
inline constexpr const char* kWltTargetThickness = "TargetThickness";
inline constexpr const char* kWltAnalysisType = "Analysis_Type";
inline constexpr const char* kWltThickRegionLimit = "ThickRegionLimit";
inline constexpr const char* kWltCornersZeroThickness = "CornersZeroThickness";
inline constexpr const char* kWltResolution = "Resolution";
inline constexpr const char* kWltDiscreteColorBand = "DiscreteColorBand";
inline constexpr const char* kWltNumberOfColorBands = "NumberOfColorBands";
inline constexpr const char* kWltFullColorRange = "FullColorRange";
inline constexpr const char* kWltUserDefinedTargetColor = "UserDefinedTargetColor";
inline constexpr const char* kWltTargetThicknessColor = "TargetThicknessColor";
inline constexpr const char* kWltMinimumThicknessColor = "MinimumThicknessColor";
inline constexpr const char* kWltThickRegionThicknessColor = "ThickRegionThicknessColor";
inline constexpr const char* kWltAdditionalViewsOpt = "bAdditionalViewsOpt";
inline constexpr const char* kWltViewIDList = "ViewIDList";
inline constexpr const char* kWltUserDefinedViewList = "UserDefinedViewList";

// The key path "<suite key>\Weltham".
CString GetWltSettingsPath();

class qmwltSettings : public CSettingsKey {
  DECLARE_SERIAL(qmwltSettings)

 public:
  qmwltSettings();

  // The analysis values into params (the selected faces stay as they are).
  void CopyTo(qmwltAnalysisParams& params);
  // The values of params that belong to its analysis type into the key: the thick-region
  // limit, the corner flag and the thick-region colour only for a thick-region analysis, the
  // minimum colour only for a thin-region one, the others always. Nothing is written yet.
  void CopyFrom(const qmwltAnalysisParams& params);
};

class qmwltCvReportSettings : public CSettingsKey {
  DECLARE_SERIAL(qmwltCvReportSettings)

 public:
  qmwltCvReportSettings();
};

// Registration: both objects with their defaults written over what is stored.
HRESULT RegisterWelthamSettings();
