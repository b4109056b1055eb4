// The paint wrappers of the sheet-metal feature (the part's bend radius, its automatic relief
// and its bend allowance) and of rips (the gap).
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrSheetMetalId_e {
  kDbrRipGap = 605,
  kDbrSheetMetalBendRadius = 610,
  kDbrSheetMetalAutoRelief = 612,
  kDbrSheetMetalReliefType = 614,
  kDbrSheetMetalReliefByRatio = 616,  // hidden: relief type 1 or 3
  kDbrSheetMetalReliefRatio = 618,
  kDbrSheetMetalAllowanceType = 619,
  kDbrSheetMetalTable = 620,
  kDbrSheetMetalKFactor = 621,
  kDbrSheetMetalAllowance = 622,
  kDbrSheetMetalDeduction = 623,
  kDbrSheetMetalIsTable = 624,      // hidden: allowance type 1
  kDbrSheetMetalIsKFactor = 625,    // hidden: type 2
  kDbrSheetMetalIsAllowance = 626,  // hidden: type 3
  kDbrSheetMetalIsDeduction = 627,  // hidden: type 4
};

class modCvdbrSheetMetal : public modCvdbrFeature {
 public:
  modCvdbrSheetMetal(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrSheetMetal() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};

class modCvdbrRip : public modCvdbrFeature {
 public:
  modCvdbrRip(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrRip() override;
  void BuildParams() override;
  void ReadValues() override;
  // The gap's value and state; a rip on the default gap still sends its -1 (the reader's flag).
  void ApplyValues() override;
};
