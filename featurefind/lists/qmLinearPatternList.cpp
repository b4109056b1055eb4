/*
 * Finds linear patterns whose values match the dialog's whichever way round their two directions
 * are, and writes new counts, spacings and options into them. A search makes up to two passes;
 * before each, ApplyLayout rebuilds the find model from the dialog with the values assigned to the
 * directions differently, and AddResultRow decides which matches join the found ones. A replace
 * compares each pattern with one shared replace model, renumbers the pattern's skipped instances
 * in that model for the new grid, and then writes it. The dialogs hold the values between runs, so
 * the find model is only a working copy of them.
 */
#include "featurefind/lists/qmLinearPatternList.h"

#include <climits>

#include "controls/MyTreeCtrl.h"
#include "featurefind/dialogs/CLinPatternDlg.h"
#include "featurefind/lists/qmListModels.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvLinearPattern.h"
#include "featuremodel/modFeatureKinds.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"

namespace {

// The host counts its skipped instances from 0 in an int: the largest number a list may hold.
constexpr long long kLinLargestInstanceNumber = 1LL + INT_MAX;

// A choice box's entry as a yes/no criterion or replacement value: 0 leaves the value alone
// (`leaveCode`: not compared, or not written), 1 off, 2 on, any other entry `otherValue`.
modParam<bool> LinChoice(int index, int leaveCode, bool otherValue) {
  if (index == 0) return modParam<bool>(false, leaveCode);
  if (index == 1 || index == 2) return modParam<bool>(index == 2, modParamOpEqual);
  return modParam<bool>(otherValue, modParamOpEqual);
}

// A missing reader counts as a pattern with one direction.
bool LinDirectionTwo(modCvLinearPattern* reader) { return reader && reader->twoDirections.value; }

}  // namespace

// Moves skipped-instance numbers from one grid to another. Numbers start at 1 and run along a row,
// then on to the next. With 3 columns, number 5 is row 1, column 1, counted from 0; in a grid of 4
// columns it becomes 1 * 4 + 1 + 1 = 6.
QMFpArray<long> qmReindexSkippedInstances(const QMFpArray<long>& numbers, long long columns, long long newRows,
                                          long long newColumns) {
  QMFpArray<long> kept;
  // An empty grid has no instances to skip, and the test also keeps zero out of the divisions
  // below.
  if (columns <= 0 || newRows <= 0 || newColumns <= 0) return kept;
  for (long number : numbers) {
    if (number < 1) continue;
    const long long row = (static_cast<long long>(number) - 1) / columns;
    const long long column = (static_cast<long long>(number) - 1) % columns;
    // An instance outside the new grid no longer exists, so its number is dropped and not moved to
    // another place.
    if (row >= newRows || column >= newColumns) continue;
    // row * newColumns + column + 1 within the host's range, asked without overflowing.
    if (row > (kLinLargestInstanceNumber - 1 - column) / newColumns) continue;
    kept.Add(long(row * newColumns + column + 1));
  }
  return kept;
}

// ---- Construction ------------------------------------------------------------------------------

qmLinearPatternList::qmLinearPatternList() {
  // Both models are made without a feature or a document: they carry criteria and replacement
  // values, not a pattern of the host.
  m_pFindModel = qmNewListModel<modLinearPattern, modCvLinearPattern>(nullptr, nullptr);
  m_pReplaceModel = qmNewListModel<modLinearPattern, modCvLinearPattern>(nullptr, nullptr);
  ResetFindModel();
  // The replace model writes nothing until the replacement dialog sets values.
  if (modCvLinearPattern* r = ReplaceReader()) {
    r->seeds.features = modParam<QMFpArray<IFeature*>>(QMFpArray<IFeature*>(), modParamOpExcluded);
    r->seeds.featureCount = modParam<long>(0, modParamOpExcluded);
    r->seeds.kind = modParam<long>(0, modParamOpExcluded);
    r->geometryPattern = modParam<bool>(false, modParamOpExcluded);
    r->varySketch = modParam<bool>(false, modParamOpExcluded);
    // The value true matters although it is never written: NeedsReplace and ReindexSkipped read it
    // without looking at the operator, and with false they would ignore the second direction.
    r->twoDirections = modParam<bool>(true, modParamOpExcluded);
    r->skipped.items = modParam<QMFpArray<long>>(QMFpArray<long>(), modParamOpExcluded);
    r->count1 = modParam<long>(0, modParamOpExcluded);
    r->count2 = modParam<long>(0, modParamOpExcluded);
    r->reverse1 = modParam<bool>(false, modParamOpExcluded);
    r->reverse2 = modParam<bool>(false, modParamOpExcluded);
    r->reference1 = modParam<CString>(CString(), modParamOpExcluded);
    r->reference2 = modParam<CString>(CString(), modParamOpExcluded);
    r->spacing1 = modParam<double>(0.0, modParamOpExcluded);
    r->spacing2 = modParam<double>(0.0, modParamOpExcluded);
    r->seedOnly = modParam<bool>(false, modParamOpExcluded);
  }
  m_pFindDlg = new CFindLinPatternDlg;
  m_pReplaceDlg = new CRepLinPatternDlg;
  // The base works through these two pointers; the list itself owns the models and deletes them.
  findModel = m_pFindModel;
  replaceModel = m_pReplaceModel;
}

qmLinearPatternList::~qmLinearPatternList() {
  // The base's pointers are cleared before the models go, so its destructor does not meet deleted
  // ones.
  findModel = nullptr;
  replaceModel = nullptr;
  delete m_pFindModel;
  delete m_pReplaceModel;
  delete m_pFindDlg;
  delete m_pReplaceDlg;
}

modFeature* qmLinearPatternList::CreateModel(IFeature* feature, IModelDoc* document, const CString&) {
  return qmNewListModel<modLinearPattern, modCvLinearPattern>(feature, document);
}

modCvLinearPattern* qmLinearPatternList::FindReader() const { return qmListReader<modCvLinearPattern>(m_pFindModel); }

modCvLinearPattern* qmLinearPatternList::ReplaceReader() const {
  return qmListReader<modCvLinearPattern>(m_pReplaceModel);
}

// ---- Criteria ----------------------------------------------------------------------------------

void qmLinearPatternList::ResetFindModel() {
  // Leaves no value compared. WriteCriteria sets just the fields its layout uses, so without this
  // a criterion of the previous pass, such as a spacing for the second direction, would still
  // count in the next.
  modCvLinearPattern* r = FindReader();
  if (!r) return;
  r->seeds.features = modParam<QMFpArray<IFeature*>>(QMFpArray<IFeature*>(), modParamOpNone);
  r->seeds.featureCount = modParam<long>(0, modParamOpNone);
  r->seeds.kind = modParam<long>(0, modParamOpNone);
  r->seeds.count = modParam<long>(0, modParamOpNone);
  r->count1 = modParam<long>(0, modParamOpNone);
  r->count2 = modParam<long>(0, modParamOpNone);
  r->geometryPattern = modParam<bool>(false, modParamOpNone);
  r->varySketch = modParam<bool>(false, modParamOpNone);
  r->reverse1 = modParam<bool>(false, modParamOpNone);
  r->reverse2 = modParam<bool>(false, modParamOpNone);
  r->seedOnly = modParam<bool>(false, modParamOpNone);
  r->twoDirections = modParam<bool>(true, modParamOpNone);
  r->skipped.items = modParam<QMFpArray<long>>(QMFpArray<long>(), modParamOpNone);
  r->reference1 = modParam<CString>(CString(), modParamOpNone);
  r->reference2 = modParam<CString>(CString(), modParamOpNone);
  r->spacing1 = modParam<double>(0.0, modParamOpNone);
  r->spacing2 = modParam<double>(0.0, modParamOpNone);
}

// Writes the dialog's values into the find model, first those that do not depend on direction,
// then the direction values as the layout assigns them. It does not clear the rest, so a search
// goes through ApplyLayout.
void qmLinearPatternList::WriteCriteria(Layout layout) {
  modCvLinearPattern* r = FindReader();
  CFindLinPatternDlg* d = m_pFindDlg;
  if (!r || !d) return;
  r->seeds.featureCount = modParam<long>(0, modParamOpNone);
  // The dialog keeps whole numbers as doubles; the conversion cuts off a fraction.
  r->seeds.count = modParam<long>(long(d->m_dSeedValue), qmCompareStateCode(d->m_nSeedState));
  r->geometryPattern = LinChoice(d->m_nFlagIndex, modParamOpNone, true);
  r->seeds.kind = qmSeedKindCriterion(d->m_nKindIndex);
  const modParam<double> spacing1(d->m_dSpacing1, qmCompareStateCode(d->m_nSpacing1State));
  const modParam<long> count1(long(d->m_dCount1), qmCompareStateCode(d->m_nCount1State));
  const modParam<double> spacing2(d->m_dSpacing2, qmCompareStateCode(d->m_nSpacing2State));
  const modParam<long> count2(long(d->m_dCount2), qmCompareStateCode(d->m_nCount2State));
  const modParam<bool> option = LinChoice(d->m_nOptionIndex, modParamOpNone, false);
  switch (layout) {
    case kLayoutDirect:
      r->spacing1 = spacing1;
      r->count1 = count1;
      r->spacing2 = spacing2;
      r->count2 = count2;
      r->seedOnly = option;
      break;
    // The same values with the directions exchanged. If the dialog asks for spacing 10 with count
    // 3 and spacing 20 with count 5, the direct layout wants 10 and 3 in the first direction, this
    // one 20 and 5.
    case kLayoutSwapped:
      r->spacing1 = spacing2;
      r->count1 = count2;
      r->spacing2 = spacing1;
      r->count2 = count1;
      r->seedOnly = option;
      break;
    // The number of directions is not compared here, so a pattern with two directions also matches
    // on its first one.
    case kLayoutFirstDirection:
      r->spacing1 = spacing1;
      r->count1 = count1;
      r->twoDirections = modParam<bool>(false, modParamOpNone);
      break;
    // The dialog's first pair is held against the pattern's second direction. The option is
    // compared here, but not in the layout above.
    case kLayoutSecondDirection:
      r->spacing2 = spacing1;
      r->count2 = count1;
      r->seedOnly = option;
      break;
  }
  // The other three layouts read second-direction values, so they accept only patterns that have a
  // second direction.
  if (layout != kLayoutFirstDirection) r->twoDirections = modParam<bool>(true, modParamOpEqual);
}

void qmLinearPatternList::ApplyLayout(Layout layout) {
  // The reset has to come first, since it would otherwise wipe the criteria just written.
  ResetFindModel();
  WriteCriteria(layout);
}

bool qmLinearPatternList::EditFindValues() {
  if (!m_pFindDlg) return false;
  qmrvnResourceScope scope;
  if (m_pFindDlg->DoModal() != IDOK) return false;
  // Layout A as the dialog shows it; the second direction's switch stays as it was.
  modCvLinearPattern* r = FindReader();
  // WriteCriteria turns this switch into a compared criterion for the direct layout, so it is
  // saved here and put back afterwards. A search does not depend on it, because ApplyLayout sets
  // it anew for each pass.
  const modParam<bool> two = r ? r->twoDirections : modParam<bool>(true, modParamOpNone);
  WriteCriteria(kLayoutDirect);
  if (r) r->twoDirections = two;
  return true;
}

bool qmLinearPatternList::TakeFindValuesFromFeature(IFeature* feature) {
  if (!feature || !m_pFindDlg) return false;
  modLinearPattern picked(feature, qmListWorkHostDoc());
  auto* reader = new modCvLinearPattern(&picked);
  picked.reader = reader;
  // Leaves before the dialog is touched, so a feature without a linear pattern definition keeps
  // the old criteria.
  if (!reader->definition) return false;
  CFindLinPatternDlg* d = m_pFindDlg;
  qmTakeSeedCriteria(reader->seeds, *d);
  d->m_dSpacing1 = reader->spacing1.value;
  d->m_nSpacing1State = 3;
  d->m_dCount1 = double(reader->count1.value);
  d->m_nCount1State = 3;
  // Entries 2 and 1 stand for on and off, which LinChoice turns back into compared values; entry 0
  // would leave the flag out of the search.
  d->m_nFlagIndex = reader->geometryPattern.value ? 2 : 1;
  // FindAll chooses its pair of layouts by this field.
  d->m_nTwoDirections = reader->twoDirections.value ? 1 : 0;
  // For a pattern with one direction the dialog's second spacing and count keep their old values.
  // The layouts FindAll then uses do not put them into the model.
  if (reader->twoDirections.value) {
    d->m_dSpacing2 = reader->spacing2.value;
    d->m_nSpacing2State = 3;
    d->m_dCount2 = double(reader->count2.value);
    d->m_nCount2State = 3;
    d->m_nOptionIndex = reader->seedOnly.value ? 2 : 1;
  }
  modCvLinearPattern* r = FindReader();
  const modParam<bool> two = r ? r->twoDirections : modParam<bool>(true, modParamOpNone);
  WriteCriteria(kLayoutDirect);
  if (r) r->twoDirections = two;
  return true;
}

void qmLinearPatternList::ResetFindValues() {
  ResetFindModel();
  // Clearing the model alone would not last: each pass fills it again from the dialog. A new
  // dialog brings back the starting values.
  if (m_pFindDlg) {
    delete m_pFindDlg;
    m_pFindDlg = new CFindLinPatternDlg;
  }
}

// ---- Search ------------------------------------------------------------------------------------

void qmLinearPatternList::RunLayouts(Layout first, Layout second, bool includeSuppressed, bool includeUnsuppressed,
                                     int volumeMode, double tolerancePercent, double referenceVolume) {
  auto pass = [&] {
    return WalkMatches(includeSuppressed, includeUnsuppressed, [&](modFeature* match) {
      if (!VolumeAdmits(match, volumeMode, tolerancePercent, referenceVolume)) return false;
      // The size before the call is the position the match would take, which is how the check
      // below tells a new entry from a refused one.
      const int index = found.GetSize();
      AddResultRow(match, index, 0);
      // The row took the feature into the found ones unless its name was listed already.
      return found.GetSize() > index && found[index] == match;
    });
  };
  // The model must hold one layout for a whole pass, so it is rebuilt between the passes and not
  // during a walk. The second pass runs only if the first walk returned true. A pattern with equal
  // values in both directions can match in both.
  ApplyLayout(first);
  if (pass()) {
    ApplyLayout(second);
    pass();
  }
  // A stop ended the run with its own code 7.
  if (!g_nRVNCancelled) ReportStatus(7, -1);
}

void qmLinearPatternList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  ReportStatus(0, -1);
  if (PumpMessagesAndCheckCancel() == 1 || !m_pFindDlg) return;
  // The pair follows the dialog: two directions are tried direct and swapped, one direction is
  // tried as the pattern's first and then as its second.
  if (m_pFindDlg->m_nTwoDirections != 0)
    RunLayouts(kLayoutDirect, kLayoutSwapped, includeSuppressed, includeUnsuppressed, 0, 0.0, 0.0);
  else
    RunLayouts(kLayoutFirstDirection, kLayoutSecondDirection, includeSuppressed, includeUnsuppressed, 0, 0.0, 0.0);
}

void qmLinearPatternList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                              IFeature* reference, double tolerancePercent, double referenceVolume) {
  ReportStatus(0, -1);
  if (PumpMessagesAndCheckCancel() == 1 || !m_pFindDlg) return;
  // The reference feature, not the dialog, decides between the two pairs of layouts here; the
  // criteria themselves still come from the dialog. Without a reference, or with one that has no
  // definition, both flags stay false and the search ends with code 7 before a walk.
  bool hasDefinition = false;
  bool twoDirections = false;
  if (reference) {
    modLinearPattern picked(reference, qmListWorkHostDoc());
    auto* reader = new modCvLinearPattern(&picked);
    picked.reader = reader;
    hasDefinition = reader->definition != nullptr;
    twoDirections = reader->twoDirections.value;
  }
  if (!hasDefinition) {
    ReportStatus(7, -1);
    return;
  }
  if (twoDirections)
    RunLayouts(kLayoutDirect, kLayoutSwapped, includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent,
               referenceVolume);
  else
    RunLayouts(kLayoutFirstDirection, kLayoutSecondDirection, includeSuppressed, includeUnsuppressed, volumeMode,
               tolerancePercent, referenceVolume);
}

void qmLinearPatternList::AddResultRow(modFeature* feature, int index, int state) {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
  // Without an active host document nothing is added, and the walk's callback then reports the
  // match as not taken.
  if (!feature || !active || !active->GetModelDoc()) return;
  const CString text = feature->GetName();
  if (state == 0) {
    // In a part a pattern both layouts find is listed once.
    if (app->GetAssemblyMode() == 0) {
      // The set of names is a cache of the found list, tied to it by size. If the list was emptied
      // since, its size 0 no longer equals the recorded one, say 12, and the names are collected
      // again.
      if (m_nFoundNamesFor != found.GetSize()) {
        m_foundNames.clear();
        for (modFeature* f : found)
          if (f) m_foundNames.insert(f->GetName().str());
      }
      if (m_foundNames.count(text.str())) return;
      m_foundNames.insert(text.str());
    }
    found.Add(feature);
    // Recorded after the addition so that the next call sees the cache as current and need not
    // rebuild it.
    m_nFoundNamesFor = found.GetSize();
    // For a find the index passed in is replaced by the feature's real position. RunLinearReplace
    // uses a line's item data as a position in the found list.
    index = found.GetSize() - 1;
  }
  // If the row is not inserted, the feature stays among the found ones and just the progress
  // report is left out.
  const bool added = InsertResultItem(text, index, state);
  if (state == 0 && added) ReportStatus(6, -1);
}

// ---- Replace -----------------------------------------------------------------------------------

bool qmLinearPatternList::EditReplaceValues(int, qmFeatureList*) {
  CRepLinPatternDlg* d = m_pReplaceDlg;
  modCvLinearPattern* r = ReplaceReader();
  if (!d || !r) return false;
  // One selected pattern fills the dialog with its values, several open it in the mode for many,
  // and with none selected it shows what it held before.
  if (selected.GetSize() == 1)
    d->LoadFeature(selected[0], false);
  else if (selected.GetSize() > 1)
    d->LoadFeature(nullptr, true);
  qmrvnResourceScope scope;
  if (d->DoModal() != IDOK) return false;
  // A blank field is marked as not to be written. The fields not set here stay excluded from the
  // constructor on, apart from the skipped instances, which ReindexSkipped fills for each pattern.
  // After a cancel the model keeps its former values.
  r->spacing1 = modParam<double>(d->m_dSpacing1, d->m_bSpacing1Blank ? modParamOpExcluded : modParamOpEqual);
  r->spacing2 = modParam<double>(d->m_dSpacing2, d->m_bSpacing2Blank ? modParamOpExcluded : modParamOpEqual);
  r->count1 = modParam<long>(long(d->m_dCount1), d->m_bCount1Blank ? modParamOpExcluded : modParamOpEqual);
  r->count2 = modParam<long>(long(d->m_dCount2), d->m_bCount2Blank ? modParamOpExcluded : modParamOpEqual);
  r->geometryPattern = LinChoice(d->m_nFlagIndex, modParamOpExcluded, false);
  r->seedOnly = LinChoice(d->m_nOptionIndex, modParamOpExcluded, false);
  return true;
}

// Returns 1 when at least one value to be written differs from the pattern's own, so a pattern
// that already has them is left untouched. Spacings are compared exactly: a wanted 10 against a
// present 10 needs no write, the slightest difference does.
int qmLinearPatternList::NeedsReplace(modFeature* feature, modFeature* model) {
  auto* f = qmListReader<modCvLinearPattern>(feature);
  auto* m = qmListReader<modCvLinearPattern>(model);
  if (!f || !m) return 0;
  auto differs = [](const auto& wanted, const auto& have) {
    return wanted.op != modParamOpExcluded && wanted.value != have.value;
  };
  if (differs(m->geometryPattern, f->geometryPattern) || differs(m->count1, f->count1) ||
      differs(m->spacing1, f->spacing1))
    return 1;
  // Second-direction values cannot call for a write in a pattern that has one direction.
  if (!f->twoDirections.value || !m->twoDirections.value) return 0;
  return differs(m->spacing2, f->spacing2) || differs(m->count2, f->count2) || differs(m->seedOnly, f->seedOnly) ? 1 : 0;
}

void qmLinearPatternList::ReindexSkipped(modFeature* feature) {
  auto* f = qmListReader<modCvLinearPattern>(feature);
  modCvLinearPattern* m = ReplaceReader();
  if (!f || !m) return;
  // The first count gives the rows of the grid and the second its columns. A count that is not
  // replaced keeps the pattern's own value. For a pattern of 4 by 3 whose second count becomes 5,
  // skipped number 8 is row 2, column 1, and turns into 2 * 5 + 1 + 1 = 12.
  const long long newRows = m->count1.op != modParamOpExcluded ? m->count1.value : f->count1.value;
  const long long newColumns = m->count2.op != modParamOpExcluded && LinDirectionTwo(f) && LinDirectionTwo(m)
                                   ? m->count2.value
                                   : f->count2.value;
  // The result goes into the shared replace model and belongs to this one pattern, so it must be
  // computed again right before each write.
  m->skipped.items = modParam<QMFpArray<long>>(
      qmReindexSkippedInstances(f->skipped.items.value, f->count2.value, newRows, newColumns), modParamOpEqual);
}

bool qmLinearPatternList::WritePattern(modFeature* feature) {
  // The base's write: the backup, the refusals, and the refused write taken back.
  return ApplyReplace(m_pReplaceModel, feature);
}

void qmLinearPatternList::RunLinearReplace(bool onSelected) {
  ReportStatus(1, -1);
  const int which = onSelected ? 1 : 2;
  ShowReplaceSummary(CountSuppressed(which, true), CountFlagged(which));
  // The number of steps is fixed before the loop starts, from the selected lines or from the found
  // features.
  const int n = onSelected ? selectedIndex.GetSize() : found.GetSize();
  ReportStatus(3, n);
  MyTreeCtrl* tree = g_pRVNSheet ? g_pRVNSheet->GetResultTree() : nullptr;
  // A tree control without a window cannot be asked for item data, so the loop falls back to
  // taking line i as found feature i.
  if (tree && !tree->GetSafeHwnd()) tree = nullptr;
  for (int i = 0; i < n; ++i) {
    modFeature* feature = nullptr;
    int line = i;
    if (onSelected) {
      // Guards against a selection with more lines than features; such a line has no feature and
      // is passed over.
      feature = i < selected.GetSize() ? selected[i] : nullptr;
      line = selectedIndex[i];
    } else {
      // Line i shows the found feature its item data names; a line the tree lacks names none.
      const LPARAM position = tree ? tree->GetItemDataAt(i) : LPARAM(i);
      feature = position >= 0 && position < found.GetSize() ? found[int(position)] : nullptr;
    }
    // The order is compare, renumber, write. Patterns that already match cause neither a write nor
    // a report of code 5.
    if (feature && NeedsReplace(feature, m_pReplaceModel) == 1) {
      ReportStatus(5, -1);
      ReindexSkipped(feature);
      if (WritePattern(feature)) {
        // State 1 makes AddResultRow update the line without adding the feature to the found ones
        // a second time.
        AddResultRow(feature, line, 1);
        ReportStatus(6, -1);
      }
    }
    // Checked after each pattern, so a stop comes between two writes and the patterns already
    // changed stay changed.
    if (PumpMessagesAndCheckCancel() == 1) break;
  }
  if (!g_nRVNCancelled) ReportStatus(7, -1);
}

void qmLinearPatternList::ReplaceInSelected() { RunLinearReplace(true); }

void qmLinearPatternList::ReplaceInFound() { RunLinearReplace(false); }
