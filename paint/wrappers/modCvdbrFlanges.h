// The paint wrappers of flanges: base flanges (their thickness and side, and for an open profile
// the bend radius and the end of each direction), edge flanges (angle, length, position, offset,
// relief and their own bend allowance) and miter flanges (bend, position, gap, end offsets, the
// relief those offsets cut and their own bend allowance).
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrFlangesId_e {
  // Base flanges.
  kDbrBaseFlangeReversed = 681,     // the thickness on the other side
  kDbrBaseFlangeThickness = 683,
  kDbrBaseFlangeProfile = 685,      // the type: the profile's open chains
  kDbrBaseFlangeRadius = 687,       // open profiles from here on
  kDbrBaseFlangeEndType = 689,
  kDbrBaseFlangeFlipped = 691,
  kDbrBaseFlangeDepth = 693,        // of end types 1 and 5
  kDbrBaseFlangeOffsetDepth = 695,  // of end type 4
  kDbrBaseFlangeOffsetReversed = 697,
  kDbrBaseFlangeDirections = 698,
  kDbrBaseFlangeEndType2 = 699,
  kDbrBaseFlangeDepth2 = 700,
  kDbrBaseFlangeOffsetReversed2 = 702,
  kDbrBaseFlangeHasSecond = 703,         // hidden: a second direction
  kDbrBaseFlangeHasDepth2 = 704,         // hidden: and its end takes a depth
  kDbrBaseFlangeHasOffsetReversed2 = 705,  // hidden: and its end is an offset
  // Edge flanges.
  kDbrEdgeFlangeDefaultRadius = 761,
  kDbrEdgeFlangeRadius = 762,
  kDbrEdgeFlangeAngle = 763,
  kDbrEdgeFlangeLengthType = 764,
  kDbrEdgeFlangeLength = 765,
  kDbrEdgeFlangeLengthSide = 766,
  kDbrEdgeFlangeLengthMeasure = 767,
  kDbrEdgeFlangePosition = 768,
  kDbrEdgeFlangeFlipped = 769,
  kDbrEdgeFlangeOffset = 770,
  kDbrEdgeFlangeOffsetType = 771,
  kDbrEdgeFlangeOffsetDistance = 772,
  kDbrEdgeFlangeOffsetSide = 773,
  kDbrEdgeFlangeCustomAllowance = 774,
  kDbrEdgeFlangeOwnRelief = 775,
  kDbrEdgeFlangeReliefType = 776,
  kDbrEdgeFlangeReliefByRatio = 777,
  kDbrEdgeFlangeReliefRatio = 778,
  kDbrEdgeFlangeReliefSize1 = 779,
  kDbrEdgeFlangeReliefSize2 = 780,
  kDbrEdgeFlangeReliefOption = 781,
  kDbrEdgeFlangeReliefBySize = 782,    // hidden: own relief, not a tear, not by ratio
  kDbrEdgeFlangeBlind = 783,           // hidden: length type 1
  kDbrEdgeFlangeReliefNotTear = 784,   // hidden: own relief, not a tear
  kDbrEdgeFlangeReliefTear = 785,      // hidden: own relief, a tear
  kDbrEdgeFlangeAllowanceType = 786,
  kDbrEdgeFlangeTable = 787,
  kDbrEdgeFlangeKFactor = 788,
  kDbrEdgeFlangeAllowance = 789,
  kDbrEdgeFlangeDeduction = 790,
  kDbrEdgeFlangeIsTable = 791,
  kDbrEdgeFlangeIsKFactor = 792,
  kDbrEdgeFlangeIsAllowance = 793,
  kDbrEdgeFlangeIsDeduction = 794,
  // Miter flanges.
  kDbrMiterFlangeDefaultRadius = 801,
  kDbrMiterFlangeRadius = 802,
  kDbrMiterFlangePosition = 803,
  kDbrMiterFlangeFlipped = 804,
  kDbrMiterFlangeGap = 805,
  kDbrMiterFlangeStartOffset = 806,
  kDbrMiterFlangeEndOffset = 807,
  kDbrMiterFlangeCustomAllowance = 808,
  kDbrMiterFlangeOwnRelief = 809,
  kDbrMiterFlangeReliefType = 810,
  kDbrMiterFlangeReliefByRatio = 811,
  kDbrMiterFlangeReliefRatio = 812,
  kDbrMiterFlangeReliefSize1 = 813,
  kDbrMiterFlangeReliefSize2 = 814,
  kDbrMiterFlangeOffset = 815,          // hidden: a start or end offset above 1e-9
  kDbrMiterFlangeReliefBySize = 816,    // hidden: the relief's sizes apply
  kDbrMiterFlangeReliefNotTear = 817,   // hidden: an own relief that is not a tear
  kDbrMiterFlangeAllowanceType = 818,
  kDbrMiterFlangeTable = 819,
  kDbrMiterFlangeKFactor = 820,
  kDbrMiterFlangeAllowance = 821,
  kDbrMiterFlangeDeduction = 822,
  kDbrMiterFlangeIsTable = 823,
  kDbrMiterFlangeIsKFactor = 824,
  kDbrMiterFlangeIsAllowance = 825,
  kDbrMiterFlangeIsDeduction = 826,
};

class modCvdbrBaseFlange : public modCvdbrKindFeature {
 public:
  modCvdbrBaseFlange(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrBaseFlange() override;
  // The end group only for a profile with open chains, each end value listed by the end types
  // the reader holds.
  void BuildParams() override;
  void ReadValues() override;
  // The depth under the row of the first end type written; the second direction unless the
  // first end is a mid plane.
  void ApplyValues() override;
  // The first end type goes from a blind or mid-plane source, the depth of its type between
  // flanges whose first ends agree.
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;
  CString GetTypeText(int type) override;

 protected:
  // The end group goes only between flanges of one count of open chains (not none).
  int KindId() const override { return kDbrBaseFlangeProfile; }
  QMFpArray<long> TypeIds() const override;
  bool KindsAgree(const moddbrParam* from, const moddbrParam* current) const override;
};

class modCvdbrEdgeFlange : public modCvdbrFeature {
 public:
  modCvdbrEdgeFlange(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrEdgeFlange() override;
  // The offset flag is not listed for a flange tangent to its bend (position 5), the offset's
  // values only with an offset, its distance and side by the offset's type.
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // The length type goes from a blind source; the offset's type and values only from a flange
  // with an offset, onto one whose offset agrees.
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;
};

class modCvdbrMiterFlange : public modCvdbrFeature {
 public:
  modCvdbrMiterFlange(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrMiterFlange() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // No parameter of its own is decided in code.
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;
};
