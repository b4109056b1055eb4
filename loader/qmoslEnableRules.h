// The loader's own enable rules of the suite's commands. A rule reads the host's state through
// qmoslDocFacts, which asks the host only for what the rule needs at that point, so that a
// rule that fails early builds no document wrapper.
#pragma once

class qmoslApp;

class qmoslDocFacts {
 public:
  virtual ~qmoslDocFacts() = default;
  // Coordination running flag; -1 asks whether any tool runs. False without the
  // coordination object.
  virtual bool Running(long id) = 0;
  virtual bool AnyDocActive() = 0;
  // 1 part, 2 assembly, 3 drawing, -1 none.
  virtual int Type() = 0;
  // True without an active document.
  virtual bool Locked() = 0;
  virtual bool Sketch() = 0;
  virtual bool ActiveAssemblyEmpty() = 0;
  // Of the active part.
  virtual bool PartIsEmpty() = 0;
  virtual int PartSolidBodyCount() = 0;
  virtual int PartSheetBodyCount() = 0;
  virtual bool PartHasSolidFeatures() = 0;
  virtual bool PartHasUnsuppressedSolidFeatures() = 0;
  virtual bool PartHasAnnotation() = 0;
  // Of the active assembly, its components included.
  virtual bool AssemblyHasSolidBodies() = 0;
  virtual bool AssemblyHasUnsuppressedSolidFeatures() = 0;
  virtual bool AssemblyHasAnnotations() = 0;
  // Of the active drawing: its first view reports an annotation.
  virtual bool DrawingFirstViewHasAnnotation() = 0;
};

enum class qmoslRule {
  Compare,          // document, feature, geometry and bill-of-materials compare
  Tolvane,          // geometry check
  Weltham,          // wall thickness
  Lumetra,          // annotation find/replace
  Mirelle,          // symmetry
  Folquin,          // bend sequence
  Ravinta,          // feature find, replace, suppress
  RavintaSimplify,  // part simplification
  Dabrino,          // parameter paint
  Selvora,          // power selection
};

// 1 enabled, 0 disabled.
int EvaluateEnableRule(qmoslRule rule, qmoslDocFacts& facts);

// The facts of the running host, through the application object (null: no application, so
// no document and no coordination object).
class qmoslHostFacts final : public qmoslDocFacts {
 public:
  explicit qmoslHostFacts(qmoslApp* app) : m_app(app) {}
  bool Running(long id) override;
  bool AnyDocActive() override;
  int Type() override;
  bool Locked() override;
  bool Sketch() override;
  bool ActiveAssemblyEmpty() override;
  bool PartIsEmpty() override;
  int PartSolidBodyCount() override;
  int PartSheetBodyCount() override;
  bool PartHasSolidFeatures() override;
  bool PartHasUnsuppressedSolidFeatures() override;
  bool PartHasAnnotation() override;
  bool AssemblyHasSolidBodies() override;
  bool AssemblyHasUnsuppressedSolidFeatures() override;
  bool AssemblyHasAnnotations() override;
  bool DrawingFirstViewHasAnnotation() override;

 private:
  qmoslApp* m_app;
};
