#include "featurefind/lists/qmFeatureLists.h"

#include "featurefind/lists/qmChamferList.h"
#include "featurefind/lists/qmCircularPatternList.h"
#include "featurefind/lists/qmDomeList.h"
#include "featurefind/lists/qmDraftList.h"
#include "featurefind/lists/qmExtrudeList.h"
#include "featurefind/lists/qmHoleList.h"

qmFeatureList* NewHoleList() { return new qmHoleList; }
qmFeatureList* NewChamferList() { return new qmChamferList; }
qmFeatureList* NewDraftList() { return new qmDraftList; }
qmFeatureList* NewDomeList() { return new qmDomeList; }
qmFeatureList* NewBossExtrudeList() { return new qmBossExtrudeList; }
qmFeatureList* NewCutExtrudeList() { return new qmCutExtrudeList; }
qmFeatureList* NewCircularPatternList() { return new qmCircularPatternList; }
