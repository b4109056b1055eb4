// The paint wrappers of simple holes, chamfers and constant-radius fillets. Each lists its own
// parameters first, then the appearance parameters of modCvdbrFeature.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrHoleChamferFilletId_e {
  kDbrHoleDiameter = 1,
  kDbrHoleBlind = 3,  // hidden: the end condition is 0 (blind)
  kDbrHoleDraft = 5,
  kDbrHoleDraftAngle = 7,
  kDbrHoleDepth = 9,
  kDbrChamferType = 31,
  kDbrChamferAngle = 32,
  kDbrChamferDistance = 33,
  kDbrChamferDistance1 = 34,
  kDbrChamferDistance2 = 35,
  kDbrChamferVertex1 = 36,
  kDbrChamferVertex2 = 37,
  kDbrChamferVertex3 = 38,
  kDbrChamferEqual = 39,
  kDbrChamferKeepFeatures = 40,
  kDbrFilletRadius = 81,
  kDbrFilletPropagate = 84,
  kDbrFilletKeepFeatures = 85,
  kDbrFilletConstant = 87,  // hidden: the fillet type is 0 (constant radius)
  kDbrFilletRoundCorners = 88,
  kDbrFilletOverflow = 89,
};

class modCvdbrHole : public modCvdbrFeature {
 public:
  modCvdbrHole(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrHole() override;
  void BuildParams() override;
  void ReadValues() override;
  // Diameter, depth, draft flag and angle; the end condition is never written.
  void ApplyValues() override;
};

class modCvdbrChamfer : public modCvdbrFeature {
 public:
  modCvdbrChamfer(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrChamfer() override;
  // The list follows the chamfer type the reader holds: 1 angle and distance, 2 two distances,
  // 3 vertex; another type lists only the type and the keep-features flag.
  void BuildParams() override;
  void ReadValues() override;
  // The type, then the values of the (new) type.
  void ApplyValues() override;
  // Chamfers of one type: the rule passes decide. Angle-distance and distance-distance convert
  // into each other with the source's values; any other pair of types keeps the target's.
  bool PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitTypeParamState(moddbrParam* param) override { return InitTypeParamStateActive(param); }
  CString GetTypeText(int type) override;
};

class modCvdbrFillet : public modCvdbrFeature {
 public:
  // Made by the factory with the tool's language library current.
  modCvdbrFillet(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrFillet() override;
  // Every value but the hidden type flag depends on it: listed and painted between fillets of
  // type 0 only.
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // As the base, with the language library current for the values too.
  bool PaintTypeParameters() override;
};
