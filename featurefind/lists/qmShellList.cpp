/*
 * Finds shells by wall thickness and direction, rewrites them, and draws its own rows in the
 * result tree instead of using the base list. The find model serves the search, but a replace goes
 * back to the find dialog to judge each face's own wall. Main thickness, own walls and direction
 * are switched separately in the replace dialog, and RunShellReplace applies them to a copy of
 * each shell's values.
 */
#include "featurefind/lists/qmShellList.h"

#include <memory>

#include "controls/MyTreeCtrl.h"
#include "featurefind/lists/qmListModels.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"

namespace shell_list {

constexpr int kAny = modParamOpNone;
constexpr int kEqual = modParamOpEqual;
// Used only for replace values: the shell keeps what it has.
constexpr int kKeep = modParamOpExcluded;

// A reset model finds every shell: each thickness is at least 0.
void ResetShell(modCvShell* s) {
  if (!s) return;
  s->thickness = modParam<double>(0.0, modParamOpLessEqual);
  s->option = modParam<bool>(false, kAny);
  s->faceCount = modParam<long>(0, kAny);
  s->ownFaceCount = modParam<long>(0, kAny);
}

// The criteria dialog's thickness with the operator of its comparison state.
modParam<double> ThicknessCriterion(const cvuishell& d) {
  return modParam<double>(d.m_dThickness, qmCompareStateCode(d.m_nCompareState));
}

// A feature that is null or has no reader counts as unsuppressed, because the flag starts false
// and only the reader can raise it.
bool Suppressed(modFeature* feature) {
  bool suppressed = false;
  if (feature && feature->reader) feature->reader->IsSuppressed(&suppressed);
  return suppressed;
}

}  // namespace shell_list

qmShellList::qmShellList() : qmSingleKindList("Shell") {
  shell_list::ResetShell(FindReader());
  shell_list::ResetShell(ReplaceReader());
}

bool qmShellList::EditFindValues() {
  using namespace shell_list;
  if (!RunModal(*findDialog)) return false;
  modCvShell* m = FindReader();
  if (!m) return false;
  m->thickness = ThicknessCriterion(*findDialog);
  // Index 1 asks for true, index 0 for false, and index 2 drops the comparison.
  m->option = modParam<bool>(findDialog->m_nOutwardIndex == 1, findDialog->m_nOutwardIndex == 2 ? kAny : kEqual);
  m->faceCount = modParam<long>(0, kAny);
  m->ownFaceCount = modParam<long>(0, kAny);
  return true;
}

bool qmShellList::TakeFindValuesFromFeature(IFeature* feature) {
  using namespace shell_list;
  std::unique_ptr<modShell> picked = ReadPicked(feature);
  const modCvShell* p = picked ? RvnReaderOf<modShell, modCvShell>(picked.get()) : nullptr;
  modCvShell* m = FindReader();
  if (!p || !m) return false;
  findDialog->m_dThickness = p->thickness.value;
  findDialog->m_nCompareState = 3;
  // A picked shell always gives a definite direction, so the index becomes 0 or 1 and never the
  // "any" entry.
  findDialog->m_nOutwardIndex = p->option.value ? 1 : 0;
  m->thickness = modParam<double>(p->thickness.value, kEqual);
  m->option = modParam<bool>(p->option.value, kEqual);
  m->faceCount = modParam<long>(0, kAny);
  m->ownFaceCount = modParam<long>(0, kAny);
  return true;
}

void qmShellList::ResetFindValues() {
  shell_list::ResetShell(FindReader());
  RenewFindDialog();
}

bool qmShellList::EditReplaceValues(int, qmFeatureList*) {
  using namespace shell_list;
  cvuiModifyShellParam& d = *replaceDialog;
  // With no shell selected the dialog opens with the values it already holds.
  if (const modCvShell* first = RvnReaderOf<modShell, modCvShell>(FirstSelected())) {
    d.m_bSeveralSelected = SeveralSelected();
    d.m_dThickness = first->thickness.value;
    d.m_nOutwardIndex = first->option.value ? 1 : 0;
  }
  if (!RunModal(d)) return false;
  modCvShell* r = ReplaceReader();
  if (!r) return false;
  // This governs the main wall alone. Own walls take their new thickness straight from the dialog
  // in RunShellReplace.
  r->thickness = modParam<double>(d.m_dThickness, d.m_bApplyToMain ? kEqual : kKeep);
  r->option = modParam<bool>(d.m_nOutwardIndex == 1, d.m_nChangeOutward == 1 ? kEqual : kKeep);
  return true;
}

// There are no column titles to set for this tree; preparing it for results means emptying it.
void qmShellList::LoadColumnTitles() {
  MyTreeCtrl* tree = g_pRVNSheet ? g_pRVNSheet->GetResultTree() : nullptr;
  if (tree && tree->GetSafeHwnd()) tree->DeleteAllItems();
}

void qmShellList::AddResultRow(modFeature* feature, int index, int state) {
  MyTreeCtrl* tree = g_pRVNSheet ? g_pRVNSheet->GetResultTree() : nullptr;
  if (!feature || !tree || !tree->GetSafeHwnd()) return;
  CString text = feature->GetName();
  // The index may lie outside the found list, so it is checked before use.
  modFeature* listed = index >= 0 && index < found.GetSize() ? found[index] : nullptr;
  if (listed && listed->component) text = listed->GetName() + "@" + text;
  // Suppression is read only for states 0 and 2, the two that also set the check mark below.
  const bool suppressed = (state == 0 || state == 2) && shell_list::Suppressed(feature);
  HTREEITEM root = tree->GetRootItem();
  // State 0 appends a new row; other states only rewrite the text of the row already at this
  // index.
  if (state != 0) {
    tree->SetItemTextAt(index, text);
  } else {
    // The image for a suppressed shell directly follows the normal one.
    const int image = FeatureImageIndex(int(qmsrvFeatShell)) + (suppressed ? 1 : 0);
    tree->InsertItem(text.GetString(), image, image, root, TVI_LAST);
  }
  tree->Expand(root, TVE_EXPAND);
  if (state == 0 || state == 2) tree->SetCheckAt(index, suppressed);
  if (state == 0) {
    int n = 0;
    // The new row is located by its position under the root, and its index is stored as item data.
    for (HTREEITEM item = tree->GetChildItem(root); item; item = tree->GetNextSiblingItem(item), ++n)
      if (n == index) tree->SetItemData(item, DWORD_PTR(index));
  }
  tree->Invalidate();
  tree->UpdateWindow();
}

void qmShellList::RunShellReplace(bool onSelected) {
  using namespace shell_list;
  modCvShell* r = ReplaceReader();
  if (!r) return;
  const cvuiModifyShellParam& d = *replaceDialog;
  RunReplaceOver(onSelected, [&](modFeature* feature, int line) {
    // The criterion is rebuilt from the find dialog, so own walls are judged by the dialog's
    // present fields rather than by the find model.
    const modParam<double> criterion = ThicknessCriterion(*findDialog);
    std::unique_ptr<modShell> work(RvnNewModel<modShell, modCvShell>(nullptr, nullptr));
    modCvShell* w = RvnReaderOf<modShell, modCvShell>(work.get());
    if (!w) return;
    work->CopyValues(feature);
    w->option = r->option;
    bool changed = false;
    // With an equal criterion of 0.002, a new value of 0.003 and own walls of 0.002 and 0.004, the
    // result is 0.003 and 0.004.
    if (w->ownThicknesses.GetSize() > 0 && d.m_bApplyToOwn)
      for (modParam<double>* own : w->ownThicknesses) {
        // Only the own walls the search's criterion meets take the new thickness.
        if (!own || modParam<double>::Compare(criterion, *own) != 1) continue;
        *own = modParam<double>(d.m_dThickness, kEqual);
        changed = true;
      }
    // The main wall is replaced without consulting the criterion again.
    if (d.m_bApplyToMain) {
      w->thickness = r->thickness;
      changed = true;
    }
    // ApplyReplace stands first in the condition, so it runs even if no wall changed. The row and
    // report then need a wall change or a requested direction change as well.
    if (ApplyReplace(work.get(), feature) && (changed || d.m_nChangeOutward == 1)) {
      AddResultRow(feature, line, 1);
      ReportStatus(6, -1);
    }
  });
}
