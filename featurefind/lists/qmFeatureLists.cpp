/*
 * Makes one empty list object per call and returns it as a pointer to the common base class. All
 * concrete list headers are included here, so code that needs a list depends only on the small
 * header with these functions. The functions keep no state and share nothing, so they can be
 * called in any order and as often as needed.
 */
#include "featurefind/lists/qmFeatureLists.h"

#include "featurefind/lists/qmChamferList.h"
#include "featurefind/lists/qmCircularPatternList.h"
#include "featurefind/lists/qmCurveDrivenPatternList.h"
#include "featurefind/lists/qmDomeList.h"
#include "featurefind/lists/qmDrivenPatternList.h"
#include "featurefind/lists/qmDraftList.h"
#include "featurefind/lists/qmExtrudeList.h"
#include "featurefind/lists/qmHoleList.h"
#include "featurefind/lists/qmHoleWzdList.h"
#include "featurefind/lists/qmLinearPatternList.h"
#include "featurefind/lists/qmLoftList.h"
#include "featurefind/lists/qmMirrorList.h"
#include "featurefind/lists/qmRevolveList.h"
#include "featurefind/lists/qmRibList.h"
#include "featurefind/lists/qmScaleList.h"
#include "featurefind/lists/qmSimFilletList.h"
#include "featurefind/lists/qmVarFilletList.h"
#include "featurefind/lists/qmShellList.h"
#include "featurefind/lists/qmSweepList.h"

// Every call makes a separate object that the caller has to delete. Plain new throws when memory
// runs out, so no null comes back.
qmFeatureList* NewHoleList() { return new qmHoleList; }
qmFeatureList* NewHoleWzdList() { return new qmHoleWzdList; }
qmFeatureList* NewChamferList() { return new qmChamferList; }
qmFeatureList* NewDraftList() { return new qmDraftList; }
qmFeatureList* NewDomeList() { return new qmDomeList; }
qmFeatureList* NewLinearPatternList() { return new qmLinearPatternList; }
qmFeatureList* NewMirrorList() { return new qmMirrorList; }
qmFeatureList* NewTablePatternList() { return new qmTablePatternList; }
qmFeatureList* NewSketchPatternList() { return new qmSketchPatternList; }
qmFeatureList* NewBossRevolveList() { return new qmBossRevolveList; }
qmFeatureList* NewCutRevolveList() { return new qmCutRevolveList; }
// Boss and cut extrusions share one base class, and the constructor chosen here fixes the side for
// the life of the list. It also makes both dialogs and four models at once, so even an unused list
// holds them.
qmFeatureList* NewBossExtrudeList() { return new qmBossExtrudeList; }
qmFeatureList* NewCutExtrudeList() { return new qmCutExtrudeList; }
qmFeatureList* NewCircularPatternList() { return new qmCircularPatternList; }
qmFeatureList* NewSimFilletList() { return new qmSimFilletList; }
qmFeatureList* NewScaleList() { return new qmScaleList; }
qmFeatureList* NewVarFilletList() { return new qmVarFilletList; }
qmFeatureList* NewBossSweepList() { return new qmBossSweepList; }
qmFeatureList* NewCutSweepList() { return new qmCutSweepList; }
qmFeatureList* NewBossLoftList() { return new qmBossLoftList; }
qmFeatureList* NewCutLoftList() { return new qmCutLoftList; }
qmFeatureList* NewCurveDrivenPatternList() { return new qmCurveDrivenPatternList; }
qmFeatureList* NewShellList() { return new qmShellList; }
qmFeatureList* NewRibList() { return new qmRibList; }
