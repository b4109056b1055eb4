// The lists of the host's sketch-driven ("SketchPattern") and table-driven ("TablePattern")
// patterns: twins that find by the seeds, the pattern flag and the number of instances, and
// only find (they have no replacement).
#pragma once

#include "featurefind/qmFeatureList.h"

class CCvUiFindDrivenPattern;
class CCvUiFindSketchPattern;
class CCvUiFindTablePattern;
class modCvSketchPattern;
class modCvTablePattern;
class modPatternSeeds;
class modSketchPattern;
class modTablePattern;
template <class T>
class modParam;

// What the two lists share: the criteria dialog, the find model, the criteria taken from the
// dialog or from a picked pattern, and the search of the base.
class qmDrivenPatternList : public qmFeatureList {
 public:
  ~qmDrivenPatternList() override;

  bool EditReplaceValues(int, qmFeatureList*) override { return false; }
  // On OK the find model takes the dialog's criteria.
  bool EditFindValues() override;
  // The picked pattern's seeds (equal) and flag, and the instance criterion of the kind, into
  // the dialog and the find model; false for a feature without the kind's definition.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  // Every criterion of the kind's reset; a new dialog.
  void ResetFindValues() override;
  void ReplaceInSelected() override {}
  void ReplaceInFound() override {}
  void AddResultRow(modFeature* feature, int index, int state) override;

  CCvUiFindDrivenPattern* GetFindDialog() const { return m_pFindDlg; }

 protected:
  // Made by the kinds' constructors: the find model (no host feature) and the dialog, then the
  // reset.
  void Construct();

  virtual CCvUiFindDrivenPattern* NewDialog() const = 0;
  // The kind's values in a model (null when it has none of this kind's reader).
  virtual modPatternSeeds* Seeds(modFeature* model) const = 0;
  virtual modParam<bool>* Flag(modFeature* model) const = 0;
  virtual modParam<long>* Instances(modFeature* model) const = 0;
  // Whether a model on a host feature got the kind's definition.
  virtual bool HasDefinition(modFeature* model) const = 0;
  // The kind's other values as the reset leaves them (fromDialog false) or as the criteria from
  // the dialog set them (true): none is compared.
  virtual void ClearOtherValues(modFeature* model, bool fromDialog) const = 0;
  // The instance criterion of the reset.
  virtual modParam<long> ResetInstances() const = 0;
  // The dialog's instance criterion from a picked pattern.
  virtual void TakeInstances(modFeature* picked, CCvUiFindDrivenPattern* dialog) const = 0;

 private:
  // The dialog's criteria into the find model; false without a reader.
  bool WriteCriteria();
  void ResetModel();

  modFeature* m_pFindModel = nullptr;
  CCvUiFindDrivenPattern* m_pFindDlg = nullptr;
};

// What a kind's model, reader and dialog classes give the two lists alike: the models, the
// dialog, the seed block, the pattern flag and whether a host feature's definition was read.
template <class Kind, class Reader, class Dialog>
class qmDrivenPatternOf : public qmDrivenPatternList {
 protected:
  explicit qmDrivenPatternOf(const char* hostType) : m_hostType(hostType) {}

  bool IsListType(const CString& typeName) const override { return typeName == m_hostType; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;
  CCvUiFindDrivenPattern* NewDialog() const override;
  modPatternSeeds* Seeds(modFeature* model) const override;
  modParam<bool>* Flag(modFeature* model) const override;
  bool HasDefinition(modFeature* model) const override;
  // The model's reader of the kind, or null.
  static Reader* ReaderOf(modFeature* model);

 private:
  const char* m_hostType;
};

class qmSketchPatternList : public qmDrivenPatternOf<modSketchPattern, modCvSketchPattern, CCvUiFindSketchPattern> {
 public:
  qmSketchPatternList();
  CString& GetClassName(CString& out) override { return out = "qmSketchPatternList"; }

 protected:
  modParam<long>* Instances(modFeature* model) const override;
  void ClearOtherValues(modFeature* model, bool fromDialog) const override;
  modParam<long> ResetInstances() const override;
  // The instance criterion asks for more instances than the dialog's value, which stays.
  void TakeInstances(modFeature* picked, CCvUiFindDrivenPattern* dialog) const override;
};

class qmTablePatternList : public qmDrivenPatternOf<modTablePattern, modCvTablePattern, CCvUiFindTablePattern> {
 public:
  qmTablePatternList();
  CString& GetClassName(CString& out) override { return out = "qmTablePatternList"; }

 protected:
  modParam<long>* Instances(modFeature* model) const override;
  void ClearOtherValues(modFeature* model, bool fromDialog) const override;
  // More than 0 instances: the one criterion a reset keeps, which every table pattern meets.
  modParam<long> ResetInstances() const override;
  // The picked pattern's number of instances, equal.
  void TakeInstances(modFeature* picked, CCvUiFindDrivenPattern* dialog) const override;
};
