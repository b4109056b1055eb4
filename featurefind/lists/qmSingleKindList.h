// What the lists of one host feature kind share: the kind's find and replace models (each with
// a reader of its own), the kind's parameter dialog in find and in replace mode, the walk's
// model making, and the row of a found feature (its display name). A list class adds how the
// dialogs' values go into the models and what a replace writes.
#pragma once

#include <memory>

#include "featurefind/lists/qmListModels.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featuremodel/modFeature.h"
#include "framework/CCvModelDoc.h"
#include "platform/mfc/CDialog.h"

// The operator a comparison button's state gives: 1 (the feature's value must be smaller) is
// operator 2, 2 (greater) operator 1, any other state 3 (equal).
inline int RvnCompareOperator(int state) { return qmCompareStateCode(state); }

// A replace value: written (operator 3) when given, else each feature keeps its own (operator 7).
template <class T>
modParam<T> RvnReplaceValue(T value, bool given) {
  return modParam<T>(value, given ? modParamOpEqual : modParamOpExcluded);
}

// A model of the kind bound to a host feature (reading its definition) or, with a null
// feature, an empty one; the kinds that make no reader of their own get one here.
template <class Kind, class Reader>
Kind* RvnNewModel(IFeature* feature, IModelDoc* document) {
  return qmNewListModel<Kind, Reader>(feature, document);
}

template <class Kind, class Reader>
Reader* RvnReaderOf(modFeature* feature) {
  return qmListReader<Reader>(feature);
}

// The find and the replace dialog are of one class unless the kind has a replace dialog of its own.
template <class Kind, class Reader, class Dialog, class ReplaceDialog = Dialog>
class qmSingleKindList : public qmFeatureList {
 public:
  ~qmSingleKindList() override {
    delete ownFindModel;
    delete ownReplaceModel;
    delete findDialog;
    delete replaceDialog;
    ownFindModel = ownReplaceModel = nullptr;
    findModel = replaceModel = nullptr;
    findDialog = nullptr;
    replaceDialog = nullptr;
  }

  // The feature's display name; state 0 adds it to the result tree, another state names the
  // item at `index` again.
  void AddResultRow(modFeature* feature, int index, int state) override {
    if (feature) InsertResultItem(feature->GetName(), index, state);
  }

  Reader* FindReader() const { return RvnReaderOf<Kind, Reader>(ownFindModel); }
  Reader* ReplaceReader() const { return RvnReaderOf<Kind, Reader>(ownReplaceModel); }

  Kind* ownFindModel = nullptr;
  Kind* ownReplaceModel = nullptr;
  Dialog* findDialog = nullptr;
  ReplaceDialog* replaceDialog = nullptr;

 protected:
  explicit qmSingleKindList(const char* hostType) : m_hostType(hostType) {
    ownFindModel = RvnNewModel<Kind, Reader>(nullptr, nullptr);
    ownReplaceModel = RvnNewModel<Kind, Reader>(nullptr, nullptr);
    findModel = ownFindModel;
    replaceModel = ownReplaceModel;
    findDialog = new Dialog;
    replaceDialog = new ReplaceDialog;
    replaceDialog->m_nMode = ReplaceDialog::kReplacement;
  }

  bool IsListType(const CString& typeName) const override { return typeName == m_hostType; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString&) override {
    return RvnNewModel<Kind, Reader>(feature, document);
  }

  // The find dialog made anew (a reset starts from its constructed state).
  void RenewFindDialog() {
    delete findDialog;
    findDialog = new Dialog;
  }
  // Runs a dialog modally with the tool's language library current: true on OK.
  static bool RunModal(CDialog& dialog) {
    qmrvnResourceScope scope;
    return dialog.DoModal() == IDOK;
  }
  // A picked host feature read as a model of the kind; null when its definition is not of the
  // kind (or it has none).
  std::unique_ptr<Kind> ReadPicked(IFeature* feature) {
    if (!feature) return nullptr;
    qmrvnApp* app = GetRVNApp();
    CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
    std::unique_ptr<Kind> model(RvnNewModel<Kind, Reader>(feature, doc ? doc->GetModelDoc() : nullptr));
    Reader* reader = RvnReaderOf<Kind, Reader>(model.get());
    if (!reader || !reader->definition) return nullptr;
    return model;
  }
  // The first selected feature (null without one) and whether several are selected.
  modFeature* FirstSelected() const { return selected.GetSize() > 0 ? selected[0] : nullptr; }
  bool SeveralSelected() const { return selected.GetSize() > 1; }

 private:
  const char* m_hostType;
};
