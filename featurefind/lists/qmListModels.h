// The models of the lists: a feature kind on a host feature (none for a list's own criteria and
// replacement models) with the reader of its kind, which reads the feature's definition at once.
#pragma once

#include "featuremodel/modFeature.h"

template <class Kind, class Reader>
Kind* qmNewListModel(IFeature* feature, IModelDoc* document) {
  auto* model = new Kind(feature, document);
  model->reader = new Reader(model);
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
