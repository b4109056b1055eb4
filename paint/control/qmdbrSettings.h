// The paint tool's registry key "Dabrino" below the suite's settings root, its message table
// (message number -> text of the tool's language library) and its value tables (an enumerated
// feature value -> the message number of its name). All three are made once when the tool's
// application starts.
#pragma once

#include <map>
#include <vector>

#include "framework/CSettingsKey.h"
#include "framework/qmMessageMap.h"

inline constexpr const char* kDbrDialogShowDetails = "Dialog Show details";
inline constexpr const char* kDbrToolVersion = "ToolVersion";
inline constexpr const char* kDbrSimpleHoleDiameter = "Simple Hole Diameter";

// The key's full path.
CString GetDabrinoSettingsPath();

class qmdbrSettings : public CSettingsKey {
  DECLARE_SERIAL(qmdbrSettings)

 public:
  // The key with "Dialog Show details" (1) and "ToolVersion" ("2020").
  qmdbrSettings();
};

class qmdbrCvSettings : public qmdbrSettings {
  DECLARE_SERIAL(qmdbrCvSettings)

 public:
  // Adds "Simple Hole Diameter" (1).
  qmdbrCvSettings();
};

// Message number -> text. A string the language library lacks leaves its number out.
class qmdbrcvMsgMap : public qmMessageMap {
 public:
  // Loads the 190 strings within the language resource scope; true when every one loaded.
  bool Fill();
  bool LoadMessages() override { return Fill(); }

  struct Entry {
    int messageId;
    int stringId;
  };
  // The rows in the order they are loaded.
  static const std::vector<Entry>& Table();
};

// The value tables the paint wrappers name their enumerated values through.
enum qmdbrEnumMap_e {
  qmdbrMapChamferOption,
  qmdbrMapFilletOption,
  qmdbrMapRibSide,
  qmdbrMapRibSecondOption,
  qmdbrMapDraftOption,
  qmdbrMapWizardCategory2,
  qmdbrMapWizardCategory45,
  qmdbrMapOnOff,
  qmdbrMapShellDirection,
  qmdbrMapScaleReference,
  qmdbrMapCurveFirstMethod,
  qmdbrMapCurveSecondMethod,
  qmdbrMapSweepOrientation,
  qmdbrMapSweepTangency,
  qmdbrMapLoftTangency,
  qmdbrMapLoftTangent,
  qmdbrMapThinType,
  qmdbrMapLoftedBendDivision,
  qmdbrMapSketchedBendPosition,
  qmdbrMapBendAllowanceType,
  qmdbrMapFlangeEndType,
  qmdbrMapEdgeFlangeLengthMeasure,
  qmdbrMapEdgeFlangeRelief,
  qmdbrMapFlangePosition,
  qmdbrMapReliefType,
  qmdbrMapClosedCornerType,
  qmdbrMapBreakCornerType,
  qmdbrMapHemPosition,
  qmdbrMapHemType,
  qmdbrMapJogEndCondition,
  qmdbrMapJogDimensionOption,
  qmdbrMapJogPlacement,
  qmdbrMapFlatCornerRelief,
  qmdbrMapCount
};

// Fills every value table (emptied first); the tables are never removed, so a reference to one
// stays valid.
void BuildEnumTextMaps();
// A value table; an empty one for a number outside the list.
const std::map<int, int>& GetEnumTextMap(qmdbrEnumMap_e map);
