// The paint wrapper of the flat pattern: its three option flags and the corner options (the
// corner relief by a size or a ratio, and the corner treatment by its type's size).
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrapper's own parameters.
enum modCvdbrFlatPatternId_e {
  kDbrFlatMergeFaces = 651,
  kDbrFlatFlattened = 652,
  kDbrFlatSimplifyBends = 653,
  kDbrFlatCornerOptions = 654,
  kDbrFlatCornerTreatment = 655,
  kDbrFlatReliefKind = 656,
  kDbrFlatReliefByRatio = 657,
  kDbrFlatReliefSize = 658,
  kDbrFlatReliefRatio = 659,
  kDbrFlatTreatmentType = 660,
  kDbrFlatTreatmentSize0 = 661,
  kDbrFlatTreatmentSize1 = 662,
  kDbrFlatIsTreatment0 = 663,  // hidden: corner options, treatment, type 0
  kDbrFlatIsTreatment1 = 664,  // hidden: the same, type 1
  kDbrFlatReliefBySize = 665,  // hidden: corner options, relief by its size
  kDbrFlatReliefRatioOn = 666, // hidden: corner options, relief by its ratio
};

class modCvdbrFlatPattern : public modCvdbrFeature {
 public:
  modCvdbrFlatPattern(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrFlatPattern() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};
