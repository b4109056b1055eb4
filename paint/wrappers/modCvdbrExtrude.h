// The paint wrapper of extrusions: base extrusions, bosses and cuts, solid and thin. The kind
// comes from the extrude definition's base, boss and thin answers, not from the host type name,
// and the extrusion's own values go only onto an extrusion of the same kind.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrapper's own parameters.
enum modCvdbrExtrudeId_e {
  kDbrExtrudeOffset1 = 391,
  kDbrExtrudeOffset2 = 392,
  kDbrExtrudeDraftOutward1 = 393,
  kDbrExtrudeDraftOutward2 = 394,
  kDbrExtrudeCutSide = 395,
  kDbrExtrudeKind = 401,       // hidden: the kind code
  kDbrExtrudeBlind1 = 403,     // hidden: direction 1 ends blind (0)
  kDbrExtrudeDepth1 = 405,
  kDbrExtrudeDraft1 = 407,     // hidden
  kDbrExtrudeDraftAngle1 = 409,
  kDbrExtrudeTwoDirections = 411,  // hidden
  kDbrExtrudeBlind2 = 413,     // hidden: a second direction that ends blind
  kDbrExtrudeDepth2 = 415,
  kDbrExtrudeDraft2 = 417,     // hidden
  kDbrExtrudeDraftAngle2 = 419,
  kDbrExtrudeThickness = 421,
  kDbrExtrudeCapEnds = 423,
  kDbrExtrudeCapThickness = 424,
  kDbrExtrudeReverse = 425,
  kDbrExtrudeMerge = 426,
  kDbrExtrudeOffsetEnd1 = 427,  // hidden: direction 1 ends offset from a surface (5)
  kDbrExtrudeOffsetReverse1 = 430,
  kDbrExtrudeOffsetEnd2 = 431,  // hidden: direction 2 ends offset from a surface (5)
  kDbrExtrudeOffsetReverse2 = 432,
  kDbrExtrudeOffsetTranslate1 = 433,
  kDbrExtrudeOffsetTranslate2 = 434,
};

class modCvdbrExtrude : public modCvdbrKindFeature {
 public:
  // Base extrusion 7 (thin 8), boss 9 (thin 10; also without a definition or its extrude
  // interface), cut 11 (thin 12).
  modCvdbrExtrude(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrExtrude() override;
  void BuildParams() override;
  void ReadValues() override;
  // A thin extrusion's total wall is shared out in the target's own ratio of its two walls; the
  // end conditions and the hidden flags are never written.
  void ApplyValues() override;

 protected:
  // The kind row: a source of another kind (or no extrusion) gives this target none of the
  // extrusion's values.
  int KindId() const override { return kDbrExtrudeKind; }
  QMFpArray<long> TypeIds() const override;
};
