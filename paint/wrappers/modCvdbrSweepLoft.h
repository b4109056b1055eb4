// The paint wrappers of sweeps and lofts, boss and cut, plain and thin. The kind (boss or cut)
// comes from the definition's boss answer, not from the host type name; the factory picks the
// thin wrapper by the definition's thin answer. Each lists the options, orientation and end
// tangencies of its type; the thin ones repeat them under ids of their own and add the wall.
// Their own values go only between features of one wrapper and one kind.
#pragma once

#include "paint/control/modCvdbrFeature.h"

// Ids of the wrappers' own parameters.
enum modCvdbrSweepLoftId_e {
  // Sweeps.
  kDbrSweepMaintainTangency = 465,
  kDbrSweepSmoothing = 466,  // without guides only
  kDbrSweepOrientation = 467,
  kDbrSweepMerge = 468,  // bosses only
  kDbrSweepPropagation = 469,
  kDbrSweepStartTangency = 470,
  kDbrSweepEndTangency = 471,
  kDbrSweepGuideCount = 472,  // hidden
  kDbrSweepKind = 473,        // hidden: the kind code
  kDbrSweepFrozen = 483,      // hidden
  kDbrSweepPropagates = 484,  // hidden: the path or a guide is an edge
  kDbrSweepNoGuide = 496,     // hidden: not frozen and without guides
  // Thin sweeps.
  kDbrThinSweepWallType = 474,
  kDbrThinSweepThickness = 475,
  kDbrThinSweepOneSide = 476,  // hidden: wall type 0
  kDbrThinSweepReverse = 477,
  kDbrThinSweepBothSides = 478,  // hidden: wall type 3
  kDbrThinSweepThickness2 = 479,
  kDbrThinSweepMaintainTangency = 485,
  kDbrThinSweepSmoothing = 486,
  kDbrThinSweepOrientation = 487,
  kDbrThinSweepMerge = 488,
  kDbrThinSweepPropagation = 489,
  kDbrThinSweepStartTangency = 490,
  kDbrThinSweepEndTangency = 491,
  kDbrThinSweepGuideCount = 492,
  kDbrThinSweepKind = 493,
  kDbrThinSweepFrozen = 495,
  kDbrThinSweepPropagates = 497,
  kDbrThinSweepNoGuide = 498,
  // Lofts.
  kDbrLoftKind = 500,
  kDbrLoftMaintainTangency = 501,
  kDbrLoftMerge = 502,  // bosses only
  kDbrLoftStartType = 503,
  kDbrLoftEndType = 504,
  kDbrLoftClose = 505,
  kDbrLoftStartLength = 506,
  kDbrLoftStartAll = 507,
  kDbrLoftEndLength = 508,
  kDbrLoftEndAll = 509,
  kDbrLoftStartValued = 510,  // hidden: start constraint 1 to 4
  kDbrLoftEndValued = 511,    // hidden: end constraint 1 to 4
  // Thin lofts.
  kDbrThinLoftKind = 520,
  kDbrThinLoftMaintainTangency = 521,
  kDbrThinLoftMerge = 522,
  kDbrThinLoftClose = 523,
  kDbrThinLoftStartType = 524,
  kDbrThinLoftStartValued = 525,
  kDbrThinLoftStartLength = 526,
  kDbrThinLoftStartAll = 527,
  kDbrThinLoftEndValued = 528,
  kDbrThinLoftEndType = 529,
  kDbrThinLoftEndLength = 530,
  kDbrThinLoftEndAll = 531,
  kDbrThinLoftWallType = 532,
  kDbrThinLoftThickness = 533,
  kDbrThinLoftOneSide = 534,
  kDbrThinLoftReverse = 535,
  kDbrThinLoftBothSides = 536,
  kDbrThinLoftThickness2 = 537,
};

// The ids a sweep wrapper gives its values (plain and thin differ).
struct DbrSweepIds {
  int kind, maintainTangency, frozen, noGuide, smoothing, orientation, merge, propagates, propagation, startTangency,
      endTangency, guideCount;
};
// The ids a loft wrapper gives its values.
struct DbrLoftIds {
  int kind, maintainTangency, merge, close, startType, startValued, startLength, startAll, endType, endValued,
      endLength, endAll;
};

// What the plain and the thin sweep wrappers share, by their ids.
class modCvdbrSweepBase : public modCvdbrKindFeature {
 public:
  // Cut 23 when the sweep definition answers no boss, else (also without it) boss 22.
  modCvdbrSweepBase(IFeature* hostFeature, IModelDoc2* document, const DbrSweepIds& ids);
  ~modCvdbrSweepBase() override;
  // Its values, then the appearance.
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // The orientation only where the target's guides allow it (2 one guide, 3 two, 8 and 9
  // always, 4 to 7 never), end tangencies of types 0 and 1 only.
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;

 protected:
  // The sweep's own values in list order.
  void AppendSweepParams();
  int KindId() const override { return m_ids.kind; }
  // The type values a source of another kind leaves alone.
  QMFpArray<long> TypeIds() const override;
  bool Boss() const;
  DbrSweepIds m_ids;
};

class modCvdbrLoftBase : public modCvdbrKindFeature {
 public:
  // Cut 26 when the loft definition answers no boss, else (also without it) boss 25.
  modCvdbrLoftBase(IFeature* hostFeature, IModelDoc2* document, const DbrLoftIds& ids);
  ~modCvdbrLoftBase() override;
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  // End constraints of types 0 and 1 only; an end's tangent length and flag only between ends
  // of one constraint that is not 0.
  bool PaintCustomParam(moddbrParam* currentParam, moddbrFeature* source, moddbrFeature* newTarget) override;
  bool InitCustomParamState(moddbrParam* param) override;

 protected:
  void AppendLoftParams();
  int KindId() const override { return m_ids.kind; }
  QMFpArray<long> TypeIds() const override;
  bool Boss() const;
  DbrLoftIds m_ids;
};

class modCvdbrSweep : public modCvdbrSweepBase {
 public:
  modCvdbrSweep(IFeature* hostFeature, IModelDoc2* document);
  CString GetTypeText(int) override;
};

class modCvdbrLoft : public modCvdbrLoftBase {
 public:
  modCvdbrLoft(IFeature* hostFeature, IModelDoc2* document);
  CString GetTypeText(int) override;
};

// The thin wall of a thin sweep or loft: its type (0 one side, 2 centred, 3 both sides), the
// thickness, the reversal of type 0 and the second thickness of type 3.
class modCvdbrThinSweep : public modCvdbrSweepBase {
 public:
  modCvdbrThinSweep(IFeature* hostFeature, IModelDoc2* document);
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  CString GetTypeText(int) override;

 protected:
  QMFpArray<long> TypeIds() const override;
};

class modCvdbrThinLoft : public modCvdbrLoftBase {
 public:
  modCvdbrThinLoft(IFeature* hostFeature, IModelDoc2* document);
  void BuildParams() override;
  void ReadValues() override;
  void ApplyValues() override;
  CString GetTypeText(int) override;

 protected:
  QMFpArray<long> TypeIds() const override;
};
