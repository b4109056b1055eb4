// The symmetry tool's assembly document: the framework's assembly wrapper, collecting the
// components' bodies, with the tool's state.
#pragma once

#include "framework/CCvAssemblyDoc.h"
#include "tools/symmetry/qmmrlDoc.h"

class qmmrlCvAsmDoc : public CCvAssemblyDoc, public qmmrlDoc {
 public:
  explicit qmmrlCvAsmDoc(IModelDoc* doc);
  ~qmmrlCvAsmDoc() override;

  // Walks the components again, so that the body lists are the assembly's as it is now, then
  // opens the page.
  void Start() override;
  bool RunCheck() override;
  int RecordBodyStates() override;
  int GetBodies(QMFpArray<IBody2*>& list) override;
  bool PrepareReferenceSurface() override;
  // A new selection.
  int OnAssemblyEvent5() override { return OnSelectionChange(); }
};
