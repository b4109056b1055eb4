// A small feature the simplification found: the feature's model, what was measured on it, the
// limit it was measured against and the texts of its result row. The searches of
// qmSmallFeatureSearch.h make the records; the assembly simplification adds the component.
#pragma once

#include "platform/mfc/CString.h"

class modFeature;
struct IComponent2;

class qmAPSFeature {
 public:
  // The display name from the model and the label from the host feature's type name, when the
  // model has a host feature.
  explicit qmAPSFeature(modFeature* model);
  // Frees the texts; the model is not deleted (the record only points at it).
  virtual ~qmAPSFeature();
  qmAPSFeature(const qmAPSFeature&) = delete;
  qmAPSFeature& operator=(const qmAPSFeature&) = delete;

  // Not owned.
  modFeature* feature = nullptr;
  // The component the feature was found in (not held); null in a part.
  IComponent2* component = nullptr;
  CString componentText;
  CString displayName;
  // The category's label; the host type name until a search sets it.
  CString label;
  // Which value was measured.
  CString criterionText;
  // A length in the host's units, or a volume change.
  double value = 0.0;
  // The limit of the size search, or the part's volume for the volume-change search.
  double limit = 0.0;
};
