// The list of the host's linear patterns ("LPattern"). A search compares the criteria of the
// find dialog with each pattern in two passes: with the two-direction switch on, the two
// criteria sets as the pattern's directions in either order; with it off, the first set on
// either direction. A replace writes the replacement dialog's spacings, counts and options and
// keeps the skipped instances in their rows and columns under the new counts.
#pragma once

#include <string>
#include <unordered_set>

#include "featurefind/qmFeatureList.h"
#include "framework/QMFpArray.h"

class CFindLinPatternDlg;
class CRepLinPatternDlg;
class modCvLinearPattern;
class modLinearPattern;

class qmLinearPatternList : public qmFeatureList {
 public:
  // How a search lays the criteria on a pattern's directions: A the first set on direction 1
  // and the second on direction 2, B the other way round, C the first set on direction 1 of a
  // pattern without direction 2, D the first set on direction 2.
  enum Layout { kLayoutDirect, kLayoutSwapped, kLayoutFirstDirection, kLayoutSecondDirection };

  qmLinearPatternList();
  ~qmLinearPatternList() override;

  // With one selected pattern the dialog shows its values, with several it starts empty; on OK
  // the replace model takes the values (an empty edit or "unchanged" leaves the pattern's own).
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  // On OK the find model takes the criteria as layout A.
  bool EditFindValues() override;
  // The picked pattern's seeds, first direction, flag and, when it has one, second direction
  // become the dialog's criteria (equal) and the find model's; false without a linear-pattern
  // definition.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  void ResetFindValues() override;
  void ReplaceInSelected() override;
  void ReplaceInFound() override;
  // A search adds the feature to the found ones unless a part already lists its name.
  void AddResultRow(modFeature* feature, int index, int state) override;
  // The layouts follow the reference's second direction instead of the switch.
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;
  CString& GetClassName(CString& out) override { return out = "qmLinearPatternList"; }
  // 1 when a value the replace model writes differs from the feature's: the flag, direction 1's
  // count and spacing, and, when both have direction 2, its spacing, count and option.
  int NeedsReplace(modFeature* feature, modFeature* replaceModel) override;

  // The find model from the dialog's criteria in a layout, after a reset of every criterion.
  void ApplyLayout(Layout layout);
  // The replace model's skipped instances: the feature's, each kept in its row and column when
  // both lie inside the counts the feature will have, renumbered for them.
  void ReindexSkipped(modFeature* feature);

  CFindLinPatternDlg* GetFindDialog() const { return m_pFindDlg; }
  CRepLinPatternDlg* GetReplaceDialog() const { return m_pReplaceDlg; }
  modCvLinearPattern* FindReader() const;
  modCvLinearPattern* ReplaceReader() const;

 protected:
  bool IsListType(const CString& typeName) const override { return typeName == "LPattern"; }
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;

 private:
  // Every criterion of the find model set to not compared.
  void ResetFindModel();
  // The dialog's criteria into the find model on its directions (layout A without the reset
  // and the second direction's switch, or any layout after the reset).
  void WriteCriteria(Layout layout);
  // The two passes of a search in the layouts given.
  void RunLayouts(Layout first, Layout second, bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                  double tolerancePercent, double referenceVolume);
  void RunLinearReplace(bool onSelected);
  // Writes the replace model into a found pattern (false, changing nothing, for one that is in
  // error, suppressed or flagged; a refused write is taken back with message 2703).
  bool WritePattern(modFeature* feature);

  modLinearPattern* m_pFindModel = nullptr;
  modLinearPattern* m_pReplaceModel = nullptr;
  CFindLinPatternDlg* m_pFindDlg = nullptr;
  CRepLinPatternDlg* m_pReplaceDlg = nullptr;
  // The names of the found features, kept while the found ones grow only by this list's rows.
  std::unordered_set<std::string> m_foundNames;
  int m_nFoundNamesFor = -1;
};

// The skipped instance numbers a pattern keeps under new counts: numbers counted from 1 row by
// row with `columns` instances a row (the pattern's own direction-2 count); each is kept, in
// order, when its row lies below newRows and its column below newColumns, renumbered as
// row * newColumns + column + 1. Counts below 1, numbers below 1 and numbers past the host's
// index range keep nothing.
QMFpArray<long> qmReindexSkippedInstances(const QMFpArray<long>& numbers, long long columns, long long newRows,
                                          long long newColumns);
