/*
 * Finds hole-wizard holes by the criteria of one of seven kinds and writes replacement values into
 * them. A criteria page fills the model of its kind, that model becomes the one the walk scores
 * against, and RunKindFind then drops matches by volume and by the type family of the active page.
 * A search also records its kind in the criteria sheet, and the replace half reads that record to
 * choose the page it shows and the values it lays over each hole. A search therefore settles which
 * replacement applies, and the active page and the searched kind can differ after a volume search.
 */
#include "featurefind/lists/qmHoleWzdList.h"

#include "featurefind/dialogs/CPageAllWzd.h"
#include "featurefind/dialogs/CPageInfoKinds.h"
#include "featurefind/dialogs/CPageLegacy.h"
#include "featurefind/dialogs/cvUIHoleWzdSheet.h"
#include "featurefind/lists/qmSingleKindList.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeatureKinds.h"
#include "platform/com/ComBase.h"
#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IFeature.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISolidFeatureDefinitions.h"
#include "ui/qmStrtok.h"

namespace {

constexpr const char* kHostType = "HoleWzd";
// Depth replacements go only to holes with this end condition; the value 1 is treated below as the
// through end, which takes its own parameter names.
constexpr int kBlindEnd = 0;
// The hole types a family page works in: the first for criteria without a through end, the
// second for criteria with one.
constexpr int kAllTypesBlind = 23, kAllTypesThrough = 28;

// The result can be null, so the callers here test it before use.
modCvWzdHole* WzdReader(modFeature* hole) { return RvnReaderOf<modWzdHole, modCvWzdHole>(hole); }

// Every name of a type's entry at value 0, not compared.
void ClearTypeNames(modCvWzdHole* model, int type) {
  // The first token of a type's entry is not a parameter name. The loop therefore starts at 1, the
  // same layout the legacy pages read as token j + 1.
  qmStrtok names(GetHoleTypeEntry(type), ",");
  for (int i = 1; i < names.GetCount(); ++i) model->SetParamByName(names.GetToken(i), modParam<double>(0.0, modParamOpNone));
}

// The end-condition criterion of a choice: 0 any (not compared), e the end condition e - 1.
modParam<int> EndCriterion(int choice) {
  // Choice 0 stores -1, which does no harm because the operator keeps it from being compared.
  // Choice 1 gives 0, the blind end, and choice 2 gives 1, the end TakeAllWizardCriteria pairs
  // with the through names.
  return modParam<int>(choice - 1, choice == 0 ? modParamOpNone : modParamOpEqual);
}

// The hole-wizard data of a host feature (one reference), or null.
halvory::com::ComPtr<IWizardHoleFeatureData2> HoleData(IFeature* feature) {
  halvory::com::ComPtr<IWizardHoleFeatureData2> data;
  if (!feature) return data;
  halvory::com::ComPtr<IFeatureData> definition;
  feature->GetDefinition(definition.Put());
  // A definition of another feature kind does not answer to this interface, so the pointer stays
  // null and the callers take that as "no hole-wizard data".
  if (definition) definition->QueryInterface(IID_OF(IWizardHoleFeatureData2), reinterpret_cast<void**>(data.Put()));
  return data;
}

// A kind beyond the first four falls through to the pipe-tap record. The two build loops pass 0 to
// 4, so in practice the default case is kind 4. The mode is fixed when the rows are built, which
// is why the find and the replace side each hold a set of their own.
std::unique_ptr<CPageInfoHoleKind> NewFamilyInfo(int kind, int mode) {
  std::unique_ptr<CPageInfoHoleKind> info;
  switch (kind) {
    case qmHoleWzdList::kCounterBore: info = std::make_unique<CPageInfoCounterBore>(); break;
    case qmHoleWzdList::kCounterSink: info = std::make_unique<CPageInfoCounterSink>(); break;
    case qmHoleWzdList::kHole: info = std::make_unique<CPageInfoHole>(); break;
    case qmHoleWzdList::kTap: info = std::make_unique<CPageInfoTap>(); break;
    default: info = std::make_unique<CPageInfoPTap>(); break;
  }
  info->BuildRows(mode);
  return info;
}

}  // namespace

bool qmHoleWzdList::KindKeepsType(int kind, int type) {
  // Kinds 5 and 6, legacy and all-types, have no family to check against and accept even a type
  // outside the table.
  if (kind < kCounterBore || kind > kPipeTap) return true;
  if (type < 10 || type > 55) return false;
  // The families are the hole categories of the feature model, legacy holes (0-9) apart.
  static constexpr int kKindOfCategory[] = {-1, kCounterBore, kCounterSink, kHole, kTap, kPipeTap};
  // The array has a slot for categories 0 to 5, so this relies on types 10 to 55 having a category
  // in that range. Category 0 maps to -1, which equals no family kind.
  return kKindOfCategory[GetHoleCategoryOfType(type)] == kind;
}

// This is not the plain inverse of KindKeepsType: type 50 passes that function's range test and
// can be kept by a family search, yet picking such a hole opens the all-types page.
int qmHoleWzdList::KindOfPickedType(int type) {
  if (type >= 0 && type <= 9) return kLegacy;
  // The tapped types 46-55 have no page that reads them.
  if (type < 10 || type > 45) return kAllWizard;
  // A type has one category and the categories map to different kinds, so at most one family can
  // answer and the order of the loop does not matter.
  for (int kind = kCounterBore; kind <= kPipeTap; ++kind)
    if (KindKeepsType(kind, type)) return kind;
  return kAllWizard;
}

void qmHoleWzdList::SetDefaultCriteria(modCvWzdHole* model) {
  if (!model) return;
  // The hole type has to be set before the named values, because a model resolves parameter names
  // in its own hole type. The criteria takers below keep the same order.
  model->holeType = modParam<int>(kAllTypesBlind, modParamOpNone);
  model->endCondition = modParam<int>(0, modParamOpNone);
  ClearTypeNames(model, kAllTypesBlind);
  model->SetParamByName("Diameter", modParam<double>(0.0, modParamOpLessEqual));
  model->SetParamByName("Depth", modParam<double>(0.0, modParamOpLessEqual));
}

qmHoleWzdList::qmHoleWzdList() {
  BuildFindSide();
  BuildReplaceSide();
}

qmHoleWzdList::~qmHoleWzdList() {
  // The sheets first: they let go of the pages the list owns.
  m_findSheet.reset();
  m_replaceSheet.reset();
  DeleteFindSide();
  // The find models are deleted by now, so the base destructor, which runs next, must not find
  // pointers to them.
  findModel = replaceModel = nullptr;
}

// Deletes the find models and pages but leaves findModel alone, so on return it still points at a
// deleted model. Callers must set it at once: the destructor nulls it, and ResetFindValues
// rebuilds, which assigns a new one. m_ownFindModel is merely a second pointer to one of the seven
// models and is nulled, not deleted.
void qmHoleWzdList::DeleteFindSide() {
  m_findSheet.reset();
  for (modFeature*& model : m_kindModels) {
    delete model;
    model = nullptr;
  }
  m_ownFindModel = nullptr;
  for (auto& info : m_findInfo) info.reset();
  m_findLegacy.reset();
  m_findAll.reset();
}

void qmHoleWzdList::BuildFindSide() {
  for (modFeature*& model : m_kindModels) model = RvnNewModel<modWzdHole, modCvWzdHole>(nullptr, nullptr);
  m_ownFindModel = m_kindModels[kAllWizard];
  // The other six models get no criteria here; theirs arrive when TakeKindCriteria reads their
  // page.
  SetDefaultCriteria(WzdReader(m_ownFindModel));
  CPageInfo* records[kFamilyKinds];
  for (int kind = 0; kind < kFamilyKinds; ++kind) {
    m_findInfo[kind] = NewFamilyInfo(kind, CPageInfo::kFind);
    records[kind] = m_findInfo[kind].get();
  }
  m_findLegacy = std::make_unique<CPageLegacy>();
  m_findAll = std::make_unique<CPageAllWzd>();
  m_findSheet = std::make_unique<cvUIHoleWzdSheet>(RvnText(UINT(kFindTitle)).GetString(), nullptr, records, CPageInfo::kFind);
  // The order of these two calls matters. Page indexes double as Kind values, with legacy at 5 and
  // all-types at 6, and ActiveKind returns the sheet's page index unchanged.
  m_findSheet->AddPage(m_findLegacy.get());
  m_findSheet->AddPage(m_findAll.get());
  m_findSheet->m_nActivePage = kAllWizard;
  m_findSheet->m_nLastSearchPage = kAllWizard;
  // The walk scores holes against the model of the kind last taken.
  findModel = m_ownFindModel;
}

void qmHoleWzdList::BuildReplaceSide() {
  CPageInfo* records[kFamilyKinds];
  for (int kind = 0; kind < kFamilyKinds; ++kind) {
    m_replaceInfo[kind] = NewFamilyInfo(kind, CPageInfo::kReplace);
    records[kind] = m_replaceInfo[kind].get();
  }
  m_replaceLegacy = std::make_unique<CPageLegacy>();
  m_replaceLegacy->m_nMode = CPageInfo::kReplace;
  m_replaceAll = std::make_unique<CPageAllWzd>();
  m_replaceAll->m_nMode = CPageInfo::kReplace;
  m_replaceSheet =
      std::make_unique<cvUIHoleWzdSheet>(RvnText(UINT(kReplaceTitle)).GetString(), nullptr, records, CPageInfo::kReplace);
  m_replaceSheet->AddPage(m_replaceLegacy.get());
  m_replaceSheet->AddPage(m_replaceAll.get());
  // No shared replace model exists for this list: end condition and hole type differ from hole to
  // hole, so ReplacementFor builds a work model for each.
  replaceModel = nullptr;
}

// The searched kind lives in the sheet that is replaced here, so after a reset SearchedKind
// returns the all-types kind until the next search. Pointers got earlier from KindModel, FindSheet
// or the find pages are dead afterwards.
void qmHoleWzdList::ResetFindValues() {
  DeleteFindSide();
  BuildFindSide();
}

CPageInfoHoleKind* qmHoleWzdList::FindInfo(int kind) const {
  return kind >= 0 && kind < kFamilyKinds ? m_findInfo[kind].get() : nullptr;
}

CPageInfoHoleKind* qmHoleWzdList::ReplaceInfo(int kind) const {
  return kind >= 0 && kind < kFamilyKinds ? m_replaceInfo[kind].get() : nullptr;
}

// The sheet keeps the index as a plain member, so it can be read and set while no dialog is open.
int qmHoleWzdList::ActiveKind() const { return m_findSheet ? m_findSheet->m_nActivePage : kAllWizard; }

int qmHoleWzdList::SearchedKind() const { return m_findSheet ? m_findSheet->m_nLastSearchPage : kAllWizard; }

void qmHoleWzdList::SetActiveKind(int kind) {
  if (m_findSheet) m_findSheet->m_nActivePage = kind;
}

bool qmHoleWzdList::IsListType(const CString& typeName) const { return typeName == kHostType; }

modFeature* qmHoleWzdList::CreateModel(IFeature* feature, IModelDoc* document, const CString&) {
  return RvnNewModel<modWzdHole, modCvWzdHole>(feature, document);
}

CString& qmHoleWzdList::GetClassName(CString& out) {
  const int kind = ActiveKind();
  return out = kind == kCounterBore || kind == kCounterSink ? "qmHoleWzdListCBCS" : "qmHoleWzdList";
}

// ---- criteria ----------------------------------------------------------------------------------

bool qmHoleWzdList::TakeKindCriteria(int kind) {
  if (kind < 0 || kind >= kKinds) return false;
  modFeature* model = m_kindModels[kind];
  bool taken = true;
  if (kind < kFamilyKinds) m_findInfo[kind]->GetFindCriteria(model, kind);
  else if (kind == kLegacy) taken = TakeLegacyCriteria(model);
  else taken = TakeAllWizardCriteria(model);
  // When a page is missing, the previous find model stays in force. On success both pointers move
  // together, since RunKindFind restores findModel from m_ownFindModel before it walks.
  if (!taken) return false;
  m_ownFindModel = model;
  findModel = model;
  return true;
}

bool qmHoleWzdList::EditFindValues() {
  if (!m_findSheet) return false;
  qmrvnResourceScope scope;
  if (m_findSheet->DoModal() != IDOK) return false;
  return TakeKindCriteria(ActiveKind());
}

bool qmHoleWzdList::TakeFindValuesFromFeature(IFeature* feature) {
  halvory::com::ComPtr<IWizardHoleFeatureData2> data = HoleData(feature);
  if (!data || !m_findSheet) return false;
  // Should the call leave the type unwritten, -1 lies outside the table and leads to the all-types
  // kind.
  long type = -1;
  data->GetHoleType(&type);
  const int kind = KindOfPickedType(int(type));
  // A sheet without the kind's page takes nothing.
  if (m_findSheet->GetPageCount() <= kind || !m_findSheet->GetPage(kind)) return false;
  // Types 22 and 25 are read as they are. Type 23 is read as 22, and the remaining types of this
  // family as 25.
  if (kind == kHole && type != 22 && type != 25)
    // The hole page reads plain holes; a plain hole with countersinks gives it what a plain
    // hole of its end has.
    m_findInfo[kind]->FillFromHole(data.Get(), type == 23 ? 22 : 25);
  else if (kind < kFamilyKinds)
    m_findInfo[kind]->FillFromHole(data.Get());
  else if (kind == kLegacy) m_findLegacy->FillFromHole(data.Get());
  // The active page must agree with the criteria taken next, because RunKindFind filters by the
  // active kind. For the all-types kind no page was filled above, so the criteria are the values
  // that page already holds.
  SetActiveKind(kind);
  return TakeKindCriteria(kind);
}

bool qmHoleWzdList::TakeAllWizardCriteria(modFeature* model) {
  modCvWzdHole* m = WzdReader(model);
  if (!m || !m_findSheet || m_findSheet->GetPageCount() <= kAllWizard || !m_findSheet->GetPage(kAllWizard)) return false;
  const CPageAllWzd& page = *m_findAll;
  // Choice 2 is the through end. It selects type 28 and the "Thru Hole" names, while any other
  // choice uses type 23 and the plain names.
  const int e = page.m_nEndCondition;
  m->endCondition = EndCriterion(e);
  const int type = e == 2 ? kAllTypesThrough : kAllTypesBlind;
  // The type is not compared. It is there so that the names set below resolve, and holes of other
  // types can still match.
  m->holeType = modParam<int>(type, modParamOpNone);
  ClearTypeNames(m, type);
  m->SetParamByName(e == 2 ? "Thru Hole Dia." : "Hole Dia.",
                    modParam<double>(page.m_dDiameter, cvUIHolePages::StateOperator(page.m_nDiameterCompare)));
  m->SetParamByName(e == 2 ? "Thru Hole Depth" : "Hole Depth",
                    modParam<double>(page.m_dDepth, cvUIHolePages::StateOperator(page.m_nDepthCompare)));
  return true;
}

bool qmHoleWzdList::TakeLegacyCriteria(modFeature* model) {
  modCvWzdHole* m = WzdReader(model);
  if (!m || !m_findSheet || m_findSheet->GetPageCount() <= kLegacy || !m_findSheet->GetPage(kLegacy)) return false;
  CPageLegacy& page = *m_findLegacy;
  m->endCondition = EndCriterion(page.m_nEndCondition);
  const int type = CPageLegacy::LegacyHoleTypeCode(page.m_nHoleType);
  // Unlike the all-types criteria, the type is compared here, so a legacy search matches the one
  // chosen type.
  m->holeType = modParam<int>(type, modParamOpEqual);
  qmStrtok names(GetHoleTypeEntry(type), ",");
  // Row j of the page belongs to token j + 1. The loop stops at the shorter of the two: an entry
  // of four tokens fills rows 0 to 2 and leaves later rows unread.
  for (int j = 0; j + 1 < names.GetCount() && j < CPageLegacy::kRows; ++j)
    m->SetParamByName(names.GetToken(j + 1), modParam<double>(page.m_dValues[j], cvUIHolePages::StateOperator(
                                                                                     page.m_list.m_buttons[j].m_nState)));
  return true;
}

// ---- the find ----------------------------------------------------------------------------------

void qmHoleWzdList::RunKindFind(bool includeSuppressed, bool includeUnsuppressed, int volumeMode,
                                double tolerancePercent, double referenceVolume) {
  ReportStatus(0, -1);
  if (PumpMessagesAndCheckCancel() == 1) return;
  if (!HasWorkDocument()) return;
  findModel = m_ownFindModel;
  // Read once, so the filter stays the same for the whole walk. After a volume search is requested
  // this is still the active page's kind, though the searched kind is all-types.
  const int kind = ActiveKind();
  int kept = 0;
  WalkMatches(includeSuppressed, includeUnsuppressed, [&](modFeature* match) {
    if (!VolumeAdmits(match, volumeMode, tolerancePercent, referenceVolume)) return false;
    const modCvWzdHole* hole = WzdReader(match);
    if (!hole || !KindKeepsType(kind, hole->holeType.value)) return false;
    found.Add(match);
    ReportStatus(6, 0);
    AddResultRow(match, kept, 0);
    ++kept;
    return true;
  });
  // The final status with the number of kept holes is held back after a cancel.
  if (!g_nRVNCancelled) ReportStatus(7, kept);
}

void qmHoleWzdList::FindAll(bool includeSuppressed, bool includeUnsuppressed) {
  // Recorded before the walk, so a later replace shows the page of this kind even if the search is
  // cancelled.
  if (m_findSheet) m_findSheet->m_nLastSearchPage = ActiveKind();
  RunKindFind(includeSuppressed, includeUnsuppressed, 0, 0.0, 0.0);
}

void qmHoleWzdList::FindBySimilarVolume(bool includeSuppressed, bool includeUnsuppressed, int volumeMode, IFeature*,
                                        double tolerancePercent, double referenceVolume) {
  // A replace after a volume search therefore works with the all-types page, whichever page
  // supplied the criteria.
  if (m_findSheet) m_findSheet->m_nLastSearchPage = kAllWizard;
  RunKindFind(includeSuppressed, includeUnsuppressed, volumeMode, tolerancePercent, referenceVolume);
}

// Adds the row alone; the caller has already put the hole into the found ones, and a replace
// passes a hole that is there already.
void qmHoleWzdList::AddResultRow(modFeature* feature, int index, int state) {
  if (feature) InsertResultItem(feature->GetName(), index, state);
}

// ---- the replace -------------------------------------------------------------------------------

bool qmHoleWzdList::EditReplaceValues(int, qmFeatureList*) {
  if (!m_replaceSheet || !m_findSheet) return false;
  // One blind hole in the selection is enough to set the first flag, and one hole that is not
  // through sets the second. The page gets both as a summary of the whole selection.
  bool anyBlind = false, anyNotThrough = false;
  for (modFeature* hole : selected)
    if (const modCvWzdHole* h = WzdReader(hole)) {
      anyBlind = anyBlind || h->endCondition.value == kBlindEnd;
      anyNotThrough = anyNotThrough || !cvUIHolePages::IsThrough(h->endCondition.value);
    }
  const int kind = SearchedKind();
  // Moves the criteria sheet to the searched kind as well, so the next FindAll and GetClassName
  // follow it.
  SetActiveKind(kind);
  while (m_replaceSheet->GetPageCount() > 0) m_replaceSheet->RemovePage(m_replaceSheet->GetPageCount() - 1);
  // The first selected hole supplies the values to prefill. With nothing selected, the page opens
  // with what it held before.
  modFeature* first = selected.GetSize() > 0 ? selected[0] : nullptr;
  const bool several = selected.GetSize() > 1;
  CPropertyPage* page = nullptr;
  if (kind >= 0 && kind < kFamilyKinds) {
    if (first) m_replaceInfo[kind]->PrepareReplace(first, several, anyBlind, anyNotThrough);
    page = m_replaceSheet->GetCategoryPage(kind);
  } else if (kind == kLegacy) {
    // The legacy replacement writes the parameters of the legacy type the criteria chose.
    if (m_findSheet->GetPageCount() <= kLegacy || !m_findSheet->GetPage(kLegacy)) return false;
    m_replaceLegacy->m_nHoleType = m_findLegacy->m_nHoleType;
    if (first) m_replaceLegacy->PrepareReplace(first, several, anyBlind);
    page = m_replaceLegacy.get();
  } else {
    if (first) m_replaceAll->PrepareReplace(first, several, anyBlind);
    page = m_replaceAll.get();
  }
  if (!page) return false;
  // The sheet was emptied above, so this is its single page. It stays there after the dialog
  // closes, and the legacy and all-types replacements refuse to run while the sheet has no page.
  m_replaceSheet->AddPage(page);
  qmrvnResourceScope scope;
  return m_replaceSheet->DoModal() == IDOK;
}

bool qmHoleWzdList::TakeLegacyReplacement(modFeature* work) {
  modCvWzdHole* w = WzdReader(work);
  if (!w || !m_replaceSheet || m_replaceSheet->GetPageCount() < 1) return false;
  const CPageLegacy& page = *m_replaceLegacy;
  const int type = CPageLegacy::LegacyHoleTypeCode(page.m_nHoleType);
  qmStrtok names(GetHoleTypeEntry(type), ",");
  for (int j = 0; j + 1 < names.GetCount() && j < CPageLegacy::kRows; ++j) {
    const CString name = names.GetToken(j + 1);
    // A depth belongs to blind holes only.
    if (name == "Depth" && w->endCondition.value != kBlindEnd) continue;
    // A row left blank is marked as not to be written, so the hole keeps its own value.
    w->SetParamByName(name, modParam<double>(page.m_dValues[j], page.m_bFilled[j] ? modParamOpEqual : modParamOpExcluded));
  }
  return true;
}

bool qmHoleWzdList::TakeAllWizardReplacement(modFeature* work) {
  modCvWzdHole* w = WzdReader(work);
  if (!w || !m_replaceSheet || m_replaceSheet->GetPageCount() < 1) return false;
  const CPageAllWzd& page = *m_replaceAll;
  const modParam<double> diameter(page.m_dDiameter, page.m_bDiameterEntered ? modParamOpEqual : modParamOpExcluded);
  const modParam<double> depth(page.m_dDepth, page.m_bDepthEntered ? modParamOpEqual : modParamOpExcluded);
  // This is the hole's own end condition, copied into the work model beforehand. An end of 1 takes
  // the through diameter, 0 takes diameter and depth, and an end of 3, say, takes the diameter
  // without a depth.
  const int e = w->endCondition.value;
  if (e == 1) {
    w->SetParamByName("Thru Hole Dia.", diameter);
  } else {
    w->SetParamByName("Hole Dia.", diameter);
    if (e == kBlindEnd) w->SetParamByName("Hole Depth", depth);
  }
  const int type = w->holeType.value;
  if (type != 1 && type != 6) return true;
  // A tapped legacy hole's diameters are its minor and major ones, which the names above do
  // not reach: each takes the new diameter when it meets the all-types criterion.
  if (m_findSheet->GetPageCount() <= kAllWizard || !m_findSheet->GetPage(kAllWizard)) return false;
  const modParam<double> criterion(m_findAll->m_dDiameter, cvUIHolePages::StateOperator(m_findAll->m_nDiameterCompare));
  modParam<double> *major = w->GetParamByName("Major Diameter"), *minor = w->GetParamByName("Minor Diameter");
  // Both tests come before either write, so they judge the hole's old values. With a criterion of
  // equal to 5, a major diameter of 6 and a minor one of 5, just the minor takes the new diameter.
  // An empty diameter field leaves both unwritten, through its operator.
  const bool majorMeets = major && modParam<double>::Compare(criterion, *major) == 1;
  const bool minorMeets = minor && modParam<double>::Compare(criterion, *minor) == 1;
  if (majorMeets) *major = diameter;
  if (minorMeets) *minor = diameter;
  return true;
}

std::unique_ptr<modFeature> qmHoleWzdList::ReplacementFor(modFeature* hole) {
  std::unique_ptr<modFeature> work(CreateModel(nullptr, nullptr, CString(kHostType)));
  if (!WzdReader(work.get()) || !WzdReader(hole)) return nullptr;
  // The copy must come first: the steps below read end condition and hole type from the work model
  // and then lay the page's values over it.
  work->CopyValues(hole);
  const int kind = SearchedKind();
  bool filled = true;
  if (kind >= 0 && kind < kFamilyKinds) m_replaceInfo[kind]->ApplyReplaceValues(work.get());
  else if (kind == kLegacy) filled = TakeLegacyReplacement(work.get());
  else filled = TakeAllWizardReplacement(work.get());
  // A failed step may have set some names already; dropping the work model keeps those from
  // reaching the hole.
  if (!filled) return nullptr;
  return work;
}

void qmHoleWzdList::RunHoleReplace(bool onSelected) {
  RunReplaceOver(onSelected, [&](modFeature* hole, int line) {
    std::unique_ptr<modFeature> work = ReplacementFor(hole);
    // The hole's row is marked as replaced only after the write succeeded; a refused hole keeps
    // its row as it was.
    if (work && ApplyReplace(work.get(), hole)) {
      AddResultRow(hole, line, 1);
      ReportStatus(6, -1);
    }
  });
}

void qmHoleWzdList::ReplaceInSelected() { RunHoleReplace(true); }

void qmHoleWzdList::ReplaceInFound() { RunHoleReplace(false); }
