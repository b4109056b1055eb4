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
  // The frame of the reference face's corner (its first edge the x axis, the edge meeting it at
  // its end the y axis): a 3D sketch traces the corner and a coordinate system is made on it.
  void BuildMirrorTransform() override;
  // Deletes the 3D sketch the check made (the coordinate system on it goes with it).
  void DeleteReferenceFeatures() override;
  void ReleaseReferences() override;
  // The box of the assembly's shown bodies (minimum x, y, z, then maximum).
  bool GetAssemblyBox(double box[6]);
  // The neutral look the assembly shows while its page is open: the assembly's own appearance
  // is saved the first time only and written back when the wrapper goes.
  static const double kNeutralAppearance[9];
  bool IsAppearanceReplaced() const { return m_bAppearanceReplaced; }
  IBody2* GetTemporarySurface() const { return m_pTemporarySurface; }
  // A new selection.
  int OnAssemblyEvent5() override { return OnSelectionChange(); }

 private:
  void ShowNeutralAppearance();

  IBody2* m_pTemporarySurface = nullptr;
  double m_savedAppearance[9] = {};
  bool m_bAppearanceReplaced = false;
};
