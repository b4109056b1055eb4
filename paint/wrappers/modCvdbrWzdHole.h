// The paint wrapper of hole-wizard holes. Its list follows the hole type's table of dimension
// names. It writes no value into its reader: between holes of different types the new target
// takes the source's whole set, and painting hands the source hole to the host, which gives the
// target the source's hole-wizard definition.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrapper's own parameters; a dimension's id is 210 plus its name's place in the
// list of hole dimension names, the depths all 205.
enum modCvdbrWzdHoleId_e {
  kDbrWzdHoleType = 200,
  kDbrWzdBlind = 202,  // hidden: the end condition is 0 (blind)
  kDbrWzdDepth = 205,
  kDbrWzdStandard = 206,
  kDbrWzdFastenerType = 207,
  kDbrWzdFastenerSize = 208,
  kDbrWzdDimensionBase = 210,
  kDbrWzdCountersinkOption = 211,
  kDbrWzdTapOption = 212,
  kDbrWzdDimensionLast = 243,
};

class modCvdbrWzdHole : public modCvdbrFeature {
 public:
  modCvdbrWzdHole(IFeature* hostFeature, IModelDoc2* document);
  ~modCvdbrWzdHole() override;
  // A hole whose type cannot be read (-1) lists nothing, not even its appearance.
  void BuildParams() override;
  void ReadValues() override;
  // Holes of one type: the rule passes decide dimension by dimension. Of different types: the new
  // target takes the source's whole set. A source that is a hole-wizard hole is kept for the
  // transfer.
  bool PaintTypeParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitTypeParamState(moddbrParam* param) override { return InitTypeParamStateActive(param); }
  CString GetTypeText(int type) override;
  // Colour and light values, then the host's transfer of the source's definition: false when the
  // host refused it; true when it was done or there was nothing to transfer (no host object, a
  // source that is no hole-wizard hole).
  bool PaintTypeParameters() override;

  // The hole type the reader holds; -1 when it could not be read.
  int GetHoleType() const;
  IFeature* GetSourceHole() const { return m_pSourceHole; }

 private:
  // Not held: the source wrapper holds its feature while the set paints.
  IFeature* m_pSourceHole = nullptr;
};
