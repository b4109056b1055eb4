// The list of hole-wizard holes (host type "HoleWzd"). A hole-wizard hole has too many kinds of
// parameters for one dialog: its criteria come from a tabbed sheet with one page per criteria
// kind (five grid pages by hole family, the legacy page, the all-types page), and the list keeps
// one find model per kind, working with the model of the kind last taken. Parameters are
// addressed by their hole-wizard names, which each model resolves in its own hole type, so one
// page serves many hole types. A second sheet in replace mode shows the one page of the kind
// of the last search, prefilled from the selected holes, and its values go into each hole.
#pragma once

#include <memory>

#include "featurefind/qmFeatureList.h"

class CPageAllWzd;
class CPageInfoHoleKind;
class CPageLegacy;
class cvUIHoleWzdSheet;
class modCvWzdHole;
struct IWizardHoleFeatureData2;

class qmHoleWzdList : public qmFeatureList {
 public:
  // The criteria kinds: the pages of the criteria sheet, in order.
  enum Kind { kCounterBore, kCounterSink, kHole, kTap, kPipeTap, kLegacy, kAllWizard, kKinds };
  static constexpr int kFamilyKinds = 5;
  static constexpr int kFindTitle = 2795;
  static constexpr int kReplaceTitle = 2796;

  // Seven find models (the all-types one with its default criteria), both sheets with their
  // pages, the all-types page active and searched.
  qmHoleWzdList();
  ~qmHoleWzdList() override;

  // The replace sheet with the single page of the kind last searched, prefilled from the
  // selected holes; true on OK.
  bool EditReplaceValues(int ignored, qmFeatureList* list) override;
  // The criteria sheet; on OK the criteria of the page it was left on go into that kind's model.
  bool EditFindValues() override;
  // The picked hole's kind page filled from the hole's hole-wizard data, then that page's
  // criteria taken; false, changing nothing, without hole-wizard data.
  bool TakeFindValuesFromFeature(IFeature* feature) override;
  // The find side made anew: models, pages and criteria sheet; the replace side stays.
  void ResetFindValues() override;
  void ReplaceInSelected() override;
  void ReplaceInFound() override;
  // The hole's display name; the kind of the row is the searched one for a replace's rows.
  void AddResultRow(modFeature* feature, int index, int state) override;
  // The search of the all-types kind, whatever page is active, with the volume filter and the
  // kind filter of the active page.
  void FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature* reference,
                           double tolerancePercent, double referenceVolume) override;
  // The search of the active kind: on the five family kinds only holes of the kind's types.
  void FindAll(bool includeSuppressed, bool includeUnsuppressed) override;
  // "qmHoleWzdListCBCS" while the counterbore or countersink page is active.
  CString& GetClassName(CString& out) override;

  // Whether a find on `kind` keeps a hole of that type (the legacy and all-types kinds keep all).
  static bool KindKeepsType(int kind, int type);
  // The kind whose page a picked hole of that type opens: the family of its type (legacy for
  // 0-9); the all-types kind for 46-55 and types outside the table.
  static int KindOfPickedType(int type);
  // The all-types criteria: hole type 23 uncompared, its names cleared, "Hole Dia." and "Hole
  // Depth" at 0 with operator 5 (every hole with its values at least 0).
  static void SetDefaultCriteria(modCvWzdHole* model);

  int ActiveKind() const;
  int SearchedKind() const;
  void SetActiveKind(int kind);
  modFeature* KindModel(int kind) const { return kind >= 0 && kind < kKinds ? m_kindModels[kind] : nullptr; }
  modFeature* OwnFindModel() const { return m_ownFindModel; }
  cvUIHoleWzdSheet* FindSheet() const { return m_findSheet.get(); }
  cvUIHoleWzdSheet* ReplaceSheet() const { return m_replaceSheet.get(); }
  CPageInfoHoleKind* FindInfo(int kind) const;
  CPageInfoHoleKind* ReplaceInfo(int kind) const;
  CPageLegacy* FindLegacyPage() const { return m_findLegacy.get(); }
  CPageLegacy* ReplaceLegacyPage() const { return m_replaceLegacy.get(); }
  CPageAllWzd* FindAllWizardPage() const { return m_findAll.get(); }
  CPageAllWzd* ReplaceAllWizardPage() const { return m_replaceAll.get(); }

  // The criteria of the all-types and the legacy find pages into a model; false, changing
  // nothing, when the criteria sheet lacks the page.
  bool TakeAllWizardCriteria(modFeature* model);
  bool TakeLegacyCriteria(modFeature* model);
  // The replace pages' values into the work model of one hole; false, changing nothing, when a
  // sheet lacks a page they read.
  bool TakeLegacyReplacement(modFeature* work);
  bool TakeAllWizardReplacement(modFeature* work);

 protected:
  bool IsListType(const CString& typeName) const override;
  modFeature* CreateModel(IFeature* feature, IModelDoc* document, const CString& typeName) override;

 private:
  void BuildFindSide();
  void BuildReplaceSide();
  void DeleteFindSide();
  // The criteria of a kind's page into that kind's model, which becomes the own find model.
  bool TakeKindCriteria(int kind);
  void RunKindFind(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, double tolerancePercent,
                   double referenceVolume);
  void RunHoleReplace(bool onSelected);
  // The work model of one hole: its values with the searched kind's replace page over them;
  // null when a page the kind reads is missing.
  std::unique_ptr<modFeature> ReplacementFor(modFeature* hole);

  modFeature* m_ownFindModel = nullptr;
  modFeature* m_kindModels[kKinds] = {};
  std::unique_ptr<CPageInfoHoleKind> m_findInfo[kFamilyKinds];
  std::unique_ptr<CPageInfoHoleKind> m_replaceInfo[kFamilyKinds];
  std::unique_ptr<CPageLegacy> m_findLegacy, m_replaceLegacy;
  std::unique_ptr<CPageAllWzd> m_findAll, m_replaceAll;
  std::unique_ptr<cvUIHoleWzdSheet> m_findSheet, m_replaceSheet;
};
