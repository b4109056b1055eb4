// The paint wrappers of domes, ribs and drafts, and the no-parameter wrapper of every feature
// whose type has no wrapper of its own (it lists the appearance parameters only). Each lists its
// own parameters first, then the appearance parameters of modCvdbrFeature.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrDomeRibDraftId_e {
  kDbrDomeHeight = 51,
  kDbrDraftAngle = 61,
  kDbrDraftOption = 63,
  kDbrDraftType = 65,
  kDbrRibThickness = 71,
  kDbrRibDraft = 73,
  kDbrRibDraftAngle = 75,
  kDbrRibHasSecondOption = 77,
  kDbrRibSecondOption = 78,
  kDbrRibDraftOutward = 79,
  kDbrRibSide = 80,
};

class modCvdbrDome : public modCvdbrFeature {
 public:
  modCvdbrDome(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrDome() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};

class modCvdbrRib : public modCvdbrFeature {
 public:
  modCvdbrRib(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrRib() override;
  void BuildParams() override;
  void ReadValues() override;
  // The side code goes back as the two side flags; the hidden secondary-type flag is not written.
  void ApplyValues() override;
};

class modCvdbrDraft : public modCvdbrFeature {
 public:
  modCvdbrDraft(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrDraft() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // The option code: 0 and 1 go onto any draft, 2 to 4 only onto a neutral-plane draft (type 0).
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;
};

class modCvdbrNoParam : public modCvdbrFeature {
 public:
  modCvdbrNoParam(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrNoParam() override;
};
