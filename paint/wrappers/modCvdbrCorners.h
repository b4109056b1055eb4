// The paint wrappers of closed corners (type, gap, the overlap ratio of types 2 and 3, the open
// bend region) and break corners (the break type and the size of that type: a chamfer's
// distance or a round's radius).
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrCornersId_e {
  kDbrBreakCornerType = 550,
  kDbrBreakCornerIsChamfer = 551,  // hidden: break type 1
  kDbrBreakCornerChamfer = 552,
  kDbrBreakCornerRound = 553,
  kDbrClosedCornerType = 645,
  kDbrClosedCornerGap = 646,
  kDbrClosedCornerRatio = 647,
  kDbrClosedCornerOpenBend = 648,
  kDbrClosedCornerOverlaps = 649,  // hidden: corner type other than 1
};

class modCvdbrClosedCorner : public modCvdbrFeature {
 public:
  modCvdbrClosedCorner(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrClosedCorner() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};

class modCvdbrBreakCorner : public modCvdbrFeature {
 public:
  modCvdbrBreakCorner(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrBreakCorner() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};
