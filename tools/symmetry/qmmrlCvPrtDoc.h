// The symmetry tool's part document: the framework's part wrapper with the tool's state.
#pragma once

#include "framework/CCvPartDoc.h"
#include "tools/symmetry/qmmrlDoc.h"

class qmmrlCvPrtDoc : public CCvPartDoc, public qmmrlDoc {
 public:
  explicit qmmrlCvPrtDoc(IModelDoc* doc);
  ~qmmrlCvPrtDoc() override;

  bool RunCheck() override;
  int RecordBodyStates() override;
  int GetBodies(QMFpArray<IBody2*>& list) override;
  bool PrepareReferenceSurface() override;
  // A new selection.
  int OnPartEvent5() override { return OnSelectionChange(); }
  // A body was hidden or shown.
  int OnPartEvent29() override { return OnBodyEvent(); }
};
