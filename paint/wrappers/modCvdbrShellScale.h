// The paint wrappers of shells (thickness and direction) and scales (reference, uniform or not,
// and the factors). A scale lists no appearance parameter and takes or gives none.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrShellScaleId_e {
  kDbrShellThickness = 428,
  kDbrShellOutward = 429,
  kDbrScaleReference = 435,
  kDbrScaleUniform = 436,  // the type parameter: 1 uniform, 0 one factor per axis
  kDbrScaleFactor = 437,
  kDbrScaleFactorX = 438,
  kDbrScaleFactorY = 439,
  kDbrScaleFactorZ = 440,
};

class modCvdbrShell : public modCvdbrFeature {
 public:
  modCvdbrShell(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrShell() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
};

class modCvdbrScale : public modCvdbrFeature {
 public:
  modCvdbrScale(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrScale() override;
  // The reference and the uniform flag, then the one factor or the three: no appearance.
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // The reference goes unless the source scales about a coordinate system (type 2).
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;
  // A target uniform where the source is not (or the other way) switches and takes the
  // source's factors.
  bool PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitTypeParamState(moddbrParam* param) override { return InitTypeParamStateActive(param); }
  CString GetTypeText(int uniform) override;
};
