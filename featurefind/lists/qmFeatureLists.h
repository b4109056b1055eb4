// The feature lists of this folder as the part document's slots make them.
#pragma once

// Offers creation functions for the lists, so callers need none of the concrete classes. The
// forward declaration is enough to pass the pointers on; using or deleting a list needs the full
// definition of qmFeatureList. Each returned object is new and belongs to the caller.
class qmFeatureList;

qmFeatureList* NewHoleList();
qmFeatureList* NewHoleWzdList();
qmFeatureList* NewChamferList();
qmFeatureList* NewDraftList();
qmFeatureList* NewDomeList();
qmFeatureList* NewLinearPatternList();
qmFeatureList* NewMirrorList();
qmFeatureList* NewTablePatternList();
qmFeatureList* NewSketchPatternList();
qmFeatureList* NewBossRevolveList();
qmFeatureList* NewCutRevolveList();
qmFeatureList* NewBossExtrudeList();
qmFeatureList* NewCutExtrudeList();
qmFeatureList* NewCircularPatternList();
qmFeatureList* NewSimFilletList();
qmFeatureList* NewScaleList();
qmFeatureList* NewVarFilletList();
qmFeatureList* NewBossSweepList();
qmFeatureList* NewCutSweepList();
qmFeatureList* NewBossLoftList();
qmFeatureList* NewCutLoftList();
qmFeatureList* NewCurveDrivenPatternList();
qmFeatureList* NewShellList();
qmFeatureList* NewRibList();
