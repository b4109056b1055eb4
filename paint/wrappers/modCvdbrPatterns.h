// The paint wrappers of circular, linear and curve-driven patterns: spacing and instance counts
// of each direction and the skipped instances, as a list of numbers (never listed) and its text.
// A linear or curve-driven pattern's skipped instances come in two forms, one for a pattern in
// one direction and one for a pattern in two, so they go only between patterns alike in their
// use of a second direction.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrPatternId_e {
  kDbrCircularAngle = 350,
  kDbrCircularInstances = 352,
  kDbrCircularEqualSpacing = 354,
  kDbrCircularSkipped = 356,
  kDbrCircularSkippedText = 358,
  kDbrLinearSpacing1 = 361,
  kDbrLinearInstances1 = 363,
  kDbrLinearTwoDirections = 365,  // never painted: a target keeps its own second direction
  kDbrLinearSpacing2 = 367,
  kDbrLinearInstances2 = 369,
  kDbrLinearSkipped1 = 371,  // one direction
  kDbrLinearSkipped2 = 373,  // two directions
  kDbrLinearSkippedText1 = 375,
  kDbrLinearSkippedText2 = 377,
  kDbrLinearSeedOnly = 379,
  kDbrCurveGeometry = 446,
  kDbrCurveReverse1 = 447,
  kDbrCurveInstances1 = 448,
  kDbrCurveEqualSpacing1 = 449,
  kDbrCurveSpacing1 = 450,
  kDbrCurveMethod = 451,
  kDbrCurveAlignment = 452,
  kDbrCurveReverse2 = 453,
  kDbrCurveInstances2 = 454,
  kDbrCurveEqualSpacing2 = 455,
  kDbrCurveSpacing2 = 456,
  kDbrCurveSeedOnly = 457,
  kDbrCurveTwoDirections = 458,  // hidden, never painted
  kDbrCurveSpaced2 = 459,        // hidden: two directions with direction 2 spaced unequally
  kDbrCurveSkipped2 = 460,
  kDbrCurveSkipped1 = 461,
  kDbrCurveSkippedText2 = 462,
  kDbrCurveSkippedText1 = 463,
};

class modCvdbrCircularPattern : public modCvdbrFeature {
 public:
  modCvdbrCircularPattern(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrCircularPattern() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};

class modCvdbrLinearPattern : public modCvdbrFeature {
 public:
  modCvdbrLinearPattern(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrLinearPattern() override;
  void BuildParams() override;
  void ReadValues() override;
  // The skipped instances of the form the target's own second-direction flag gives.
  void ApplyValues() override;
};

class modCvdbrCurveDrivenPattern : public modCvdbrFeature {
 public:
  modCvdbrCurveDrivenPattern(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrCurveDrivenPattern() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};
