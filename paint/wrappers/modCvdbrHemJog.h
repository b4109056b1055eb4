// The paint wrappers of hems (position, type and the sizes the type uses) and jogs (radius, end
// condition and its offsets, dimension, placement and angle), each with the bend-allowance
// group of the sheet-metal wrappers.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrHemJogId_e {
  // Hems.
  kDbrHemPosition = 711,
  kDbrHemType = 712,
  kDbrHemLength = 713,
  kDbrHemGap = 714,
  kDbrHemAngle = 715,
  kDbrHemRadius = 716,
  kDbrHemHasLength = 717,  // hidden: type 0 or 1
  kDbrHemHasGap = 718,     // hidden: type 0
  kDbrHemShaped = 719,     // hidden: type 2 or 3
  kDbrHemCustomAllowance = 720,
  kDbrHemAllowanceType = 721,
  kDbrHemTable = 722,
  kDbrHemKFactor = 723,
  kDbrHemAllowance = 724,
  kDbrHemDeduction = 725,
  kDbrHemIsTable = 726,
  kDbrHemIsKFactor = 727,
  kDbrHemIsAllowance = 728,
  kDbrHemIsDeduction = 729,
  // Jogs.
  kDbrJogDefaultRadius = 731,
  kDbrJogRadius = 732,
  kDbrJogEndCondition = 733,
  kDbrJogOffset = 734,
  kDbrJogSecondOffsetFlag = 735,
  kDbrJogFirstOffsetFlag = 736,
  kDbrJogDimension = 737,
  kDbrJogFixedLength = 738,
  kDbrJogPlacement = 739,
  kDbrJogAngle = 740,
  kDbrJogCustomAllowance = 741,
  kDbrJogAllowanceType = 742,
  kDbrJogTable = 743,
  kDbrJogKFactor = 744,
  kDbrJogAllowance = 745,
  kDbrJogDeduction = 746,
  kDbrJogIsTable = 747,
  kDbrJogIsKFactor = 748,
  kDbrJogIsAllowance = 749,
  kDbrJogIsDeduction = 750,
};

class modCvdbrHem : public modCvdbrFeature {
 public:
  modCvdbrHem(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrHem() override;
  void BuildParams() override;
  void ReadValues() override;
  // Every value back, listed or not: the reader sends those the written type uses.
  void ApplyValues() override;
};

class modCvdbrJog : public modCvdbrFeature {
 public:
  modCvdbrJog(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrJog() override;
  // The offset values are listed by the end condition the reader holds: the distance with 1 and
  // 4, the second flag with 4, the first flag with 1 and 2.
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // The end condition and the dimension go from a source of end condition 1; each offset value
  // between jogs of one end condition that uses it.
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;
};
