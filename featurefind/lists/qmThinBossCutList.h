// What the lists of a kind with bosses and cuts, thin or solid, share (sweeps and lofts): the
// kind's find and replace models and dialogs, the thin box and wall of the criteria taken from
// the find dialog or from a picked feature, the replace dialog loaded from the selection, and
// the replace that fits the new wall to each feature's own (qmAdaptThinWall). A list class adds
// its kind's other values.
//
// The members are defined below the class; a list's header declares its base specialisation
// `extern template` and its source file instantiates it, so that the readers' headers stay out
// of the lists' users.
#pragma once

#include <memory>

#include "featurefind/lists/qmListModels.h"
#include "featurefind/lists/qmThinWallAdaptation.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/ReportStatus.h"
#include "framework/CCvModelDoc.h"

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
class qmThinBossCutList : public qmFeatureList {
 public:
  ~qmThinBossCutList() override;

  bool EditFindValues() override;
  // The find model reset (every solid feature of the kind), a new find dialog.
  void ResetFindValues() override;
  void ReplaceInSelected() override { RunReplace(true); }
  void ReplaceInFound() override { RunReplace(false); }
  void AddResultRow(modFeature* feature, int index, int state) override;

  Reader* FindReader() const;
  Reader* ReplaceReader() const;

  FindDialog* findDialog = nullptr;
  ReplaceDialog* replaceDialog = nullptr;

 protected:
  // Puts a model of the kind back to its reset criteria.
  using ResetFn = void (*)(Reader* model, bool boss);
  qmThinBossCutList(bool boss, const char* hostType, ResetFn reset);

  bool IsListType(const CString& typeName) const override { return typeName == m_hostType; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;
  modFeature* NewModel(IFeature* feature, IModelDoc* document) const;

  // The find dialog's criteria into the find model.
  virtual void TakeFindDialog() = 0;
  // The find dialog's thin box, thickness (with its comparison), thin type and side into the
  // find model, which becomes the list's criteria; its reader.
  Reader* TakeFindWall();
  // A picked host feature read as a model of the list's kind; null when it has no definition.
  std::unique_ptr<modFeature> ReadPicked(IFeature* feature) const;
  // The picked feature's kind, thin box, total wall (equal: a two-sided wall is compared by its
  // total), thin type and side into the find dialog.
  void TakePickedWall(const Reader& picked);
  // The replace dialog, thin when the criteria are, loaded from the first selected feature
  // (several: only their total thickness).
  void LoadReplaceDialog();
  // On the replace dialog's OK: the kind, the thin box, the total thickness (empty keeps each
  // feature's own), the thin type and the side into the replace model; its reader.
  Reader* TakeReplaceWall();
  // Runs a dialog modally with the tool's language library current: true on OK.
  static bool RunModal(CDialog& dialog);

  const bool m_bBoss;

 private:
  void RunReplace(bool onSelected);

  const char* m_hostType;
  const ResetFn m_reset;
  modFeature* m_find = nullptr;
  modFeature* m_replace = nullptr;
};

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::qmThinBossCutList(bool boss, const char* hostType, ResetFn reset)
    : m_bBoss(boss), m_hostType(hostType), m_reset(reset) {
  findDialog = new FindDialog;
  replaceDialog = new ReplaceDialog;
  findDialog->m_bBoss = replaceDialog->m_bBoss = boss;
  m_find = NewModel(nullptr, nullptr);
  m_replace = NewModel(nullptr, nullptr);
  findModel = m_find;
  replaceModel = m_replace;
  m_reset(FindReader(), boss);
  m_reset(ReplaceReader(), boss);
  // The scope is no value of the replace dialog: each feature keeps its own.
  ReplaceReader()->valueD.op = modParamOpExcluded;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::~qmThinBossCutList() {
  delete m_find;
  delete m_replace;
  m_find = m_replace = nullptr;
  findModel = replaceModel = nullptr;
  delete findDialog;
  delete replaceDialog;
  findDialog = nullptr;
  replaceDialog = nullptr;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
modFeature* qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::NewModel(IFeature* feature, IModelDoc* document) const {
  if (m_bBoss) return qmNewListModel<BossKind, Reader>(feature, document);
  return qmNewListModel<CutKind, Reader>(feature, document);
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
modFeature* qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::CreateModel(IFeature* feature, IModelDoc* document, const CString&) {
  return NewModel(feature, document);
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
Reader* qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::FindReader() const { return qmListReader<Reader>(m_find); }

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
Reader* qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::ReplaceReader() const { return qmListReader<Reader>(m_replace); }

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
void qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::AddResultRow(modFeature* feature, int index, int state) {
  if (feature) InsertResultItem(feature->GetName(), index, state);
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
bool qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::RunModal(CDialog& dialog) {
  qmrvnResourceScope scope;
  return dialog.DoModal() == IDOK;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
bool qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::EditFindValues() {
  if (!RunModal(*findDialog)) return false;
  TakeFindDialog();
  return true;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
void qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::ResetFindValues() {
  m_reset(FindReader(), m_bBoss);
  findModel = m_find;
  delete findDialog;
  findDialog = new FindDialog;
  findDialog->m_bBoss = m_bBoss;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
Reader* qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::TakeFindWall() {
  const FindDialog& d = *findDialog;
  findModel = m_find;
  Reader* m = FindReader();
  const bool thin = d.m_nThin == 1;
  m->thin = modParam<bool>(thin, modParamOpEqual);
  m->wall.first = thin ? findDialog->m_thickness.GetDoubleParam() : findDialog->m_thickness.GetUnsetParam();
  m->wall.second = modParam<double>(0.0, modParamOpNone);
  qmThinWallCriteria(m->wall, d.m_nThinTypeIndex, d.m_nSideIndex);
  return m;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
std::unique_ptr<modFeature> qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::ReadPicked(IFeature* feature) const {
  if (!feature) return nullptr;
  std::unique_ptr<modFeature> picked(NewModel(feature, qmListWorkHostDoc()));
  const Reader* r = qmListReader<Reader>(picked.get());
  if (!r || !r->definition) return nullptr;
  return picked;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
void qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::TakePickedWall(const Reader& picked) {
  FindDialog& d = *findDialog;
  const bool thin = picked.thin.value;
  d.m_bBoss = picked.boss.value;
  d.m_nThin = thin ? 1 : 0;
  d.m_thickness.SetValue(thin ? picked.wall.Total() : 0.0);
  if (thin) d.m_thickness.SetComparisonState(3);
  qmThinWallEntries(picked.wall, thin, d.m_nThinTypeIndex, d.m_nSideIndex);
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
void qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::LoadReplaceDialog() {
  ReplaceDialog& d = *replaceDialog;
  d.m_bThinEnabled = findDialog->m_nThin == 1;
  if (selected.GetSize() > 0) d.LoadFeature(selected[0], selected.GetSize() > 1);
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
Reader* qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::TakeReplaceWall() {
  ReplaceDialog& d = *replaceDialog;
  replaceModel = m_replace;
  Reader* r = ReplaceReader();
  r->boss = modParam<bool>(d.m_bBoss, modParamOpEqual);
  r->thin = modParam<bool>(d.m_bThinEnabled, modParamOpEqual);
  r->wall.first = d.m_bThinEnabled ? d.m_thickness.GetDoubleParam() : d.m_thickness.GetUnsetParam();
  qmThinWallValues(r->wall, d.m_nThinTypeIndex, d.m_nSideIndex);
  return r;
}

template <class BossKind, class CutKind, class Reader, class FindDialog, class ReplaceDialog>
void qmThinBossCutList<BossKind, CutKind, Reader, FindDialog, ReplaceDialog>::RunReplace(bool onSelected) {
  Reader* r = ReplaceReader();
  if (!r) return;
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    const Reader* f = qmListReader<Reader>(feature);
    if (!f) return;
    // The wall fitted to this feature, and the dialog's values back for the next. A solid
    // replace writes no wall.
    const modThinWall saved = r->wall;
    if (r->thin.value) qmAdaptThinWall(r->wall, f->wall);
    if (ApplyReplace(m_replace, feature)) {
      AddResultRow(feature, line, 1);
      ReportStatus(6, -1);
    }
    r->wall = saved;
  });
}
