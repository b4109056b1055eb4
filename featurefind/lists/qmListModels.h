// The models of the lists: a feature kind on a host feature (none for a list's own criteria and
// replacement models) with the reader of its kind, which reads the feature's definition at once;
// a kind that makes no reader of its own gets one here.
#pragma once

#include "featuremodel/modFeature.h"
#include "featuremodel/modPatternSeeds.h"

template <class Kind, class Reader>
Kind* qmNewListModel(IFeature* feature, IModelDoc* document) {
  auto* model = new Kind(feature, document);
  if (!model->reader) model->reader = new Reader(model);
  return model;
}

// The reader of a model as the reader kind R, or null.
template <class R>
R* qmListReader(modFeature* model) {
  return model ? dynamic_cast<R*>(model->reader) : nullptr;
}

// A comparison state of a criteria dialog (1 less than, 2 greater than, 3 equal) as the code a
// find model compares with: less than asks for a feature value below the criterion (code 2),
// greater than for one above it (code 1); any other state asks for equality.
inline int qmCompareStateCode(int state) { return state == 1 ? 2 : state == 2 ? 1 : 3; }

// A criteria dialog's seed kind choice (0 any, 1 features, 2 faces, 3 features and faces, 4
// bodies) as the seed kind criterion; an entry outside them asks for features.
inline modParam<long> qmSeedKindCriterion(int index) {
  if (index == 0) return modParam<long>(0, modParamOpNone);
  return modParam<long>(index >= 1 && index <= 4 ? index - 1 : 0, modParamOpEqual);
}

// A picked pattern's seeds as the criteria dialogs show them: bodies, else features and faces,
// features or faces alone, each with the equal comparison (state 3) and its kind choice (1
// features, 2 faces, 3 both, 4 bodies). A pattern that reports no seed leaves all three.
template <class Dialog>
void qmTakeSeedCriteria(const modPatternSeeds& seeds, Dialog& d) {
  const long bodies = seeds.bodyCount.value, faces = seeds.faceCount.value, features = seeds.featureCount.value;
  if (bodies > 0) {
    d.m_dSeedValue = double(bodies);
    d.m_nKindIndex = 4;
  } else if (faces > 0 || features > 0) {
    d.m_dSeedValue = double(faces > 0 && features > 0 ? faces + features : faces > 0 ? faces : features);
    d.m_nKindIndex = faces > 0 && features > 0 ? 3 : faces > 0 ? 2 : 1;
  } else {
    return;
  }
  d.m_nSeedState = 3;
}

// The host document of the document the lists work on, or null.
IModelDoc* qmListWorkHostDoc();

class CCvPartDoc;

// The bracket of a fillet list's search: the work part's first feature that is not frozen is
// marked when the scope opens, and the freeze bar goes back above it when the scope closes (also
// after a stop).
class qmFreezeMarkScope {
 public:
  qmFreezeMarkScope();
  ~qmFreezeMarkScope();
  qmFreezeMarkScope(const qmFreezeMarkScope&) = delete;
  qmFreezeMarkScope& operator=(const qmFreezeMarkScope&) = delete;

 private:
  CCvPartDoc* m_doc;
};
