// The feature lists of this folder as the part document's slots make them.
#pragma once

class qmFeatureList;

qmFeatureList* NewHoleList();
qmFeatureList* NewChamferList();
qmFeatureList* NewDraftList();
qmFeatureList* NewDomeList();
qmFeatureList* NewBossExtrudeList();
qmFeatureList* NewCutExtrudeList();
qmFeatureList* NewCircularPatternList();
