// The operations of the feature list base on the features a find collected: the result tree,
// the counts, selection and suppression in the host, the replace summary, the volume a feature
// adds, and the choice of the current list.
#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/MyTreeCtrl.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnAssemblyDoc.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvFeature.h"
#include "featuremodel/modFeature.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/UserAgent.h"

namespace {

constexpr UINT kRvnStrReplaced = 2739;
constexpr UINT kRvnMsgSuppressedLeft = 2704;
constexpr UINT kRvnMsgSuppressedAndFlaggedLeft = 114;
constexpr UINT kRvnMsgFlaggedLeft = 112;
// EditRollback takes these as the place for the rollback bar. The before and after positions need
// a feature name, while the end position is called with a null name.
constexpr long kRvnRollbackToEnd = 2;
constexpr long kRvnRollbackBefore = 3;
constexpr long kRvnRollbackAfter = 4;

void RvnOpsReport(int code, int value) {
  ReportStatus(code, value);
}

// The tree belongs to the property sheet, so callers have to be ready for null when no sheet
// exists.
MyTreeCtrl* RvnOpsTree() { return g_pRVNSheet ? g_pRVNSheet->GetResultTree() : nullptr; }

bool RvnOpsAssemblyMode() {
  qmrvnApp* app = GetRVNApp();
  return app && app->GetAssemblyMode() != 0;
}

// Answers false for a null feature and for one without a reader, so "not suppressed" also covers
// "could not be asked".
bool RvnOpsSuppressed(modFeature* feature) {
  bool suppressed = false;
  if (feature && feature->reader) feature->reader->IsSuppressed(&suppressed);
  return suppressed;
}

// The part the lists work on, as the tool's part wrapper (null in an assembly or without one).
qmrvnCvPartDoc* RvnOpsPart() {
  qmrvnApp* app = GetRVNApp();
  return app ? dynamic_cast<qmrvnCvPartDoc*>(app->GetWorkDoc()) : nullptr;
}

// Looks the feature up again inside its component (assemblies); false when it is gone.
bool RvnOpsRebindInComponent(modFeature* feature) {
  // toolText1 holds the component path here. When the lookup fails, hostFeature keeps its earlier
  // value, so callers must go by the result and not by the pointer.
  IFeature* host = feature->FindInComponent(feature->toolText1);
  if (!host) return false;
  // The model keeps the feature without a reference, as it was found.
  host->Release();
  feature->hostFeature = host;
  return true;
}

// In an assembly: the component path and the configuration the assembly document keeps for
// found feature `index` go into the feature (instances of one part share their feature models,
// each index its own component).
void RvnOpsTakeAssemblyEntries(int index, modFeature* feature) {
  // Outside an assembly the cast gives null and the feature stays as it is. A negative index is
  // how callers say that they have no found index for the feature.
  qmrvnApp* app = GetRVNApp();
  auto* assembly = app ? dynamic_cast<qmrvnCvAssemblyDoc*>(app->GetCurrentDoc()) : nullptr;
  if (!assembly || !feature || index < 0) return;
  // A feature the document keeps no entry for keeps its own.
  const std::vector<CString>& components = assembly->ComponentNames();
  const std::vector<CString>& configurations = assembly->ConfigurationNames();
  if (size_t(index) < components.size()) feature->toolText1 = components[size_t(index)];
  if (size_t(index) < configurations.size()) feature->configurationName = configurations[size_t(index)];
}

void RvnOpsClearHostSelection() {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetCurrentDoc() : nullptr;
  if (IModelDoc* host = doc ? doc->GetModelDoc() : nullptr) host->ClearSelection2(VARIANT_TRUE);
}

}  // namespace

// ---- Result tree -------------------------------------------------------------------------------

int FeatureImageIndex(int typeId) {
  // Maps a feature type to the image of its unsuppressed state. Every image in the table is even,
  // because InsertResultItem adds 1 for a suppressed feature: type 8 gives 12, or 13 when
  // suppressed. A type without a row, such as 21, gives -1. A new row must therefore leave the odd
  // number after its image to the suppressed picture.
  struct Row {
    std::initializer_list<int> ids;
    int image;
  };
  static const Row rows[] = {
      {{1}, 2},       {{2, 3}, 4},     {{4}, 6},           {{5}, 8},      {{6}, 10},     {{7, 8, 9, 10}, 12},
      {{11, 12}, 14}, {{13, 16, 17}, 16}, {{14, 15}, 18},  {{18}, 20},    {{19}, 22},    {{20}, 24},
      {{22}, 26},     {{23}, 28},      {{25}, 30},         {{26}, 32},    {{27}, 34},    {{28, 29}, 36},
      {{34, 37, 43}, 38}, {{35}, 40},  {{36}, 42},         {{38}, 44},    {{39}, 46},    {{41}, 48},
      {{44}, 50},     {{45}, 52},      {{46, 53}, 54},     {{47}, 56},    {{48}, 58},    {{49}, 60},
      {{50}, 62},     {{51}, 64},      {{52, 54, 63, 64}, 66}, {{55}, 68}, {{56, 62}, 70}, {{57}, 72},
      {{58}, 74},     {{59}, 76},      {{60}, 78},         {{61}, 80},    {{65}, 82}};
  for (const Row& row : rows)
    for (int id : row.ids)
      if (id == typeId) return row.image;
  return -1;
}

// With a nonzero state the text of the existing row at `index` is replaced; with state 0 a new row
// is appended for found feature `index`. False means there is no usable tree window or, outside an
// assembly, that a row with this text is already there.
bool qmFeatureList::InsertResultItem(const CString& text, int index, int state) {
  MyTreeCtrl* tree = RvnOpsTree();
  if (!tree || !tree->GetSafeHwnd()) return false;
  HTREEITEM root = tree->GetRootItem();
  if (state != 0) {
    tree->SetItemTextAt(index, text);
    // Rewriting a text leaves the number of rows unchanged, so the comparison with GetCount would
    // not notice it. -1 matches no count and forces the next insertion to read the texts again.
    m_nRowTextsFor = -1;
  } else {
    const bool assembly = RvnOpsAssemblyMode();
    if (!assembly) {
      // One lookup per row: the texts are kept while the tree grows only by this list's rows.
      if (m_nRowTextsFor != int(tree->GetCount())) {
        m_rowTexts.clear();
        for (HTREEITEM item = tree->GetChildItem(root); item; item = tree->GetNextSiblingItem(item))
          m_rowTexts.insert(tree->GetItemText(item).str());
        m_nRowTextsFor = int(tree->GetCount());
      }
      if (m_rowTexts.count(text.str())) return false;
    }
    modFeature* feature = index >= 0 && index < found.GetSize() ? found[index] : nullptr;
    const bool suppressed = RvnOpsSuppressed(feature);
    CString shown = text;
    // Features that belong to a component are shown as name@text, for example "Fillet1@Bracket-1"
    // when the text passed in is "Bracket-1".
    if (feature && feature->component) shown = feature->GetName() + "@" + text;
    const int image = (feature ? FeatureImageIndex(int(feature->GetFeatureType())) : -1) + (suppressed ? 1 : 0);
    HTREEITEM item = tree->InsertItem(shown.GetString(), image, image, root, TVI_LAST);
    // The item data ties the row to its place in `found`. A refused duplicate gets no row, so row
    // position and found index can differ; RebindFound, CountSuppressed and SetSuppression
    // translate through this value.
    tree->SetItemData(item, DWORD_PTR(index));
    // The child at position `index` is the one just inserted: no walk to find it.
    tree->SetCheck(item, suppressed);
    if (!assembly) {
      m_rowTexts.insert(shown.str());
      m_nRowTextsFor = int(tree->GetCount());
    }
  }
  tree->Expand(root, TVE_EXPAND);
  tree->Invalidate();
  return true;
}

// Blanks each row whose whole text equals the replaced string and tells whether there was one. The
// rows themselves stay, so positions and item data remain valid.
bool qmFeatureList::ClearReplacedMarks() {
  MyTreeCtrl* tree = RvnOpsTree();
  if (!tree || !tree->GetSafeHwnd()) return false;
  CString replaced;
  {
    qmrvnResourceScope scope;
    replaced.LoadString(kRvnStrReplaced);
  }
  bool any = false;
  for (HTREEITEM item = tree->GetChildItem(tree->GetRootItem()); item; item = tree->GetNextSiblingItem(item))
    if (tree->GetItemText(item) == replaced) {
      tree->SetItemText(item, "");
      any = true;
    }
  // The texts changed while the row count did not, so the kept set of texts has to be discarded by
  // hand.
  m_nRowTextsFor = -1;
  tree->Invalidate();
  return any;
}

// Fetches the host feature of each row's model again and sets the row's check mark from its
// current suppression. SetSuppression relies on this at its end, since it clears the host pointers
// in an assembly.
void qmFeatureList::RebindFound() {
  MyTreeCtrl* tree = RvnOpsTree();
  const bool assembly = RvnOpsAssemblyMode();
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  for (int i = 0; i < found.GetSize(); ++i) {
    // Here `i` is a row position and `data` the found index stored in that row. Without a tree the
    // two are taken as equal. An index outside `found` is skipped.
    const LPARAM data = tree ? tree->GetItemDataAt(i) : LPARAM(i);
    if (data < 0 || data >= found.GetSize()) continue;
    modFeature* feature = found[int(data)];
    IFeature* host = nullptr;
    if (assembly) {
      // This must come before the lookup, because FindInComponent searches the component named by
      // toolText1, and a model shared by several instances may still carry the path of another
      // one.
      RvnOpsTakeAssemblyEntries(int(data), feature);
      host = feature->FindInComponent(feature->toolText1);
    } else if (doc) {
      host = doc->FindFeature(feature->GetName());
    }
    // A feature that is not found again keeps its host pointer and its row's check mark unchanged.
    if (!host) continue;
    // Models keep their host feature without a reference (the document holds it).
    host->Release();
    feature->hostFeature = host;
    if (tree) tree->SetCheckAt(i, RvnOpsSuppressed(feature));
  }
}

void qmFeatureList::ClearFoundMarks(int) {
  RvnOpsClearHostSelection();
  for (modFeature* feature : found)
    if (feature) feature->hostSelectionMark = 0;
}

// ---- Counts ------------------------------------------------------------------------------------

int qmFeatureList::CountSuppressed(int which, bool suppressed) {
  if (which != 1 && which != 2) return 0;
  const QMFpArray<modFeature*> features = which == 1 ? selected : found;
  const bool assembly = RvnOpsAssemblyMode();
  MyTreeCtrl* tree = RvnOpsTree();
  if (tree && !tree->GetSafeHwnd()) tree = nullptr;
  int inState = 0, other = 0;
  for (int i = 0; i < features.GetSize(); ++i) {
    modFeature* feature = features[i];
    if (!feature) continue;
    if (assembly) {
      // The assembly document's entries go by found index. For found features that is `i`; for
      // selected ones the row position is translated through the item data: if selectedIndex[0] is
      // 4 and row 4 stores 7, entry 7 is used. A selection without a position gives -1, which
      // leaves the feature's own entries in place.
      const int index = which == 2 ? i
                        : i < selectedIndex.GetSize() ? (tree ? int(tree->GetItemDataAt(selectedIndex[i])) : selectedIndex[i])
                                                      : -1;
      RvnOpsTakeAssemblyEntries(index, feature);
    }
    // A feature that can no longer be found in its component counts in neither group, so the two
    // counts may add up to less than the size of the list.
    if (assembly && !RvnOpsRebindInComponent(feature)) continue;
    (RvnOpsSuppressed(feature) ? inState : other) += 1;
  }
  return suppressed ? inState : other;
}

// Counts by the check marks of the rows instead of asking the host. Marks belong to rows, so two
// instances that share one feature model can still be counted apart. The marks must be up to date,
// which RebindFound sees to.
void qmFeatureList::CountShownSuppressed(int which, int& shownSuppressed, int& other) {
  shownSuppressed = other = 0;
  MyTreeCtrl* tree = RvnOpsTree();
  if (!tree || (which != 1 && which != 2)) return;
  const int n = which == 1 ? selectedIndex.GetSize() : found.GetSize();
  for (int i = 0; i < n; ++i) {
    const int position = which == 1 ? selectedIndex[i] : i;
    (tree->IsCheckedAt(position) ? shownSuppressed : other) += 1;
  }
}

int qmFeatureList::CountFlagged(int which) {
  if (which != 1 && which != 2) return 0;
  int count = 0;
  for (modFeature* feature : which == 1 ? selected : found)
    if (feature && feature->ReaderIsFlagged()) ++count;
  return count;
}

// Picks one of three messages, for suppressed features, flagged features or both, and shows
// nothing when both counts are below 1. The combined message takes the suppressed count first and
// the flagged count second.
void qmFeatureList::ShowReplaceSummary(int suppressedCount, int flaggedCount) {
  CString text;
  {
    qmrvnResourceScope scope;
    CString format;
    if (suppressedCount >= 1 && flaggedCount < 1) {
      format.LoadString(kRvnMsgSuppressedLeft);
      text = qmsrvFormatText(format, {long(suppressedCount)});
    } else if (suppressedCount >= 1) {
      format.LoadString(kRvnMsgSuppressedAndFlaggedLeft);
      text = qmsrvFormatText(format, {long(suppressedCount), long(flaggedCount)});
    } else if (flaggedCount >= 1) {
      format.LoadString(kRvnMsgFlaggedLeft);
      text = qmsrvFormatText(format, {long(flaggedCount)});
    } else {
      return;
    }
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
}

// ---- Suppression -------------------------------------------------------------------------------

bool qmFeatureList::SelectForSuppression(modFeature* feature, bool suppress) {
  if (!feature) return false;
  const bool assembly = RvnOpsAssemblyMode();
  // The rebind has to come before the suppression test and Select2, so that hostFeature belongs to
  // the component named in toolText1.
  if (assembly && !RvnOpsRebindInComponent(feature)) return false;
  if (RvnOpsSuppressed(feature) == suppress) return false;
  if (!assembly) {
    if (qmrvnCvPartDoc* part = RvnOpsPart()) part->SelectFeature(true, feature);
    return true;
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (feature->hostFeature) feature->hostFeature->Select2(VARIANT_TRUE, 0, &ok);
  return true;
}

// Builds the host selection that SetSuppression acts on in a part, so it has to run first there.
// For the selected features, `selected` and `selectedIndex` must run in parallel: the length comes
// from one and the features from the other.
void qmFeatureList::SelectFeatures(bool onFound, bool suppress) {
  RvnOpsReport(10, 0);
  suppressOnFound = onFound;
  const int n = onFound ? found.GetSize() : selectedIndex.GetSize();
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetCurrentDoc() : nullptr;
  const CString configuration = doc ? doc->GetActiveConfigurationName() : CString();
  RvnOpsReport(3, n);
  for (int i = 0; i < n; ++i) {
    RvnOpsReport(5, 0);
    modFeature* feature = onFound ? found[i] : selected[i];
    SelectForSuppression(feature, suppress);
    // The configuration is recorded even for features that needed no selection because they were
    // already in the wanted state.
    if (feature) feature->configurationName = configuration;
    if (PumpMessagesAndCheckCancel() == 1) {
      // The stop reported the end of the run itself.
      if (!RvnOpsAssemblyMode()) RvnOpsClearHostSelection();
      return;
    }
  }
  RvnOpsReport(7, -1);
}

// Suppresses or unsuppresses by one host edit on the current selection in a part, or by one edit
// per run of equal components in an assembly. Afterwards the features are bound again and the
// change is reported one feature at a time.
void qmFeatureList::SetSuppression(bool suppress, bool onFound) {
  if (g_nRVNCancelled || g_nRVNCancelRequested) return;
  RvnOpsReport(suppress ? 2 : 9, 0);
  const bool assembly = RvnOpsAssemblyMode();
  qmrvnCvPartDoc* part = RvnOpsPart();
  // Must be read before m_nAssemblyKeptCount is overwritten below. Suppressing 5 found features in
  // an assembly stores 5; a later unsuppression then starts from 5 and, with no row left checked,
  // reports 5 changes.
  const int before = assembly ? m_nAssemblyKeptCount : (part ? part->CountSuppressedBodyFeatures() : 0);
  suppressOnFound = onFound;
  const bool withChildren = g_pRVNSheet && g_pRVNSheet->GetUnsuppressChildren();
  qmrvnApp* app = GetRVNApp();
  // The edit works on whatever is selected in the given document. The reference from GetModelDoc2
  // is released by its user, unlike the pointer from GetModelDoc, which is not released in these
  // functions.
  auto hostCall = [&](CCvModelDoc* doc) {
    IModelDoc2* model = doc ? doc->GetModelDoc2() : nullptr;
    if (!model) return;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (suppress)
      model->EditSuppress2(&ok);
    else if (withChildren)
      model->EditUnsuppressDependent2(&ok);
    else
      model->EditUnsuppress2(&ok);
    model->Release();
  };
  if (assembly) {
    const int n = onFound ? found.GetSize() : selectedIndex.GetSize();
    if (onFound) m_nAssemblyKeptCount = suppress ? n : 0;
    RvnOpsReport(3, n);
    std::vector<int> order;
    if (onFound) {
      for (int i = 0; i < n; ++i) order.push_back(i);
    } else {
      MyTreeCtrl* tree = RvnOpsTree();
      // Row positions become found indexes here; sorting them afterwards restores the order of
      // `found`, which brings neighbouring features of one component together.
      for (int i = 0; i < n; ++i) order.push_back(tree ? int(tree->GetItemDataAt(selectedIndex[i])) : selectedIndex[i]);
      std::sort(order.begin(), order.end());
    }
    auto inFound = [&](size_t k) { return order[k] >= 0 && order[k] < found.GetSize() ? found[order[k]] : nullptr; };
    // The component of each entry: the assembly document's list where it keeps one (instances
    // of one part share their feature models), else the feature's own.
    std::vector<CString> componentOf(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      modFeature* feature = inFound(k);
      RvnOpsTakeAssemblyEntries(order[k], feature);
      if (feature) componentOf[k] = feature->toolText1;
    }
    // Each pass handles one run of neighbouring entries with the same component, ignoring case.
    // Components A, A, B, A make three runs and so three host edits, since equal components that
    // are not adjacent are not merged.
    for (size_t start = 0; start < order.size();) {
      size_t end = start;
      while (end < order.size() && inFound(end) && inFound(start) && componentOf[end].CompareNoCase(componentOf[start]) == 0)
        ++end;
      // An entry whose index lies outside `found` forms no run. Stepping over it singly keeps the
      // loop from standing still.
      if (end == start) end = start + 1;
      for (size_t k = start; k < end; ++k) {
        RvnOpsReport(5, 0);
        if (modFeature* feature = inFound(k)) {
          // The entries are taken a second time because the loop above leaves a shared model with
          // those of its last index. If indexes 0 and 1 share one model, it now names the
          // component of 1 and must be set back before 0 is selected.
          RvnOpsTakeAssemblyEntries(order[k], feature);
          SelectForSuppression(feature, suppress);
          // The pointer is valid for this component's instance, and another index may use the same
          // model next. RebindFound looks the feature up afresh after the edits.
          feature->hostFeature = nullptr;
        }
      }
      hostCall(app ? app->GetCurrentDoc() : nullptr);
      start = end;
      // The stop is checked after the edit, so a run that was selected is also carried out and no
      // run is left half done.
      if (PumpMessagesAndCheckCancel() == 1) break;
    }
  } else {
    hostCall(part);
  }
  if ((g_nRVNCancelled || g_nRVNCancelRequested) && !assembly) RvnOpsClearHostSelection();
  RebindFound();
  int after = 0;
  if (assembly) {
    int other = 0;
    CountShownSuppressed(2, after, other);
  } else {
    after = part ? part->CountSuppressedBodyFeatures() : 0;
  }
  // When suppressing, a negative difference makes the loop below report nothing. When
  // unsuppressing, the absolute value is used, because the count normally falls.
  const int changed = suppress ? after - before : std::abs(before - after);
  for (int i = 0; i < changed; ++i) RvnOpsReport(6, 0);
  if (!g_nRVNCancelled) RvnOpsReport(7, -1);
}

// ---- Volume filter -----------------------------------------------------------------------------

bool qmFeatureList::MeasureFeatureVolume(const CString& featureName, double& volume) {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetActiveDoc() : nullptr;
  IModelDoc2* model = doc ? doc->GetModelDoc2() : nullptr;
  if (!model) return false;
  IModelView* view = nullptr;
  IFeatureManager* manager = nullptr;
  IModelDocExtension* extension = nullptr;
  if (IModelDoc* plain = doc->GetModelDoc()) plain->GetActiveView(&view);
  model->GetFeatureManager(&manager);
  model->GetExtension(&extension);
  // Screen and tree updates are held off while the bar moves. Both are switched on again below, so
  // no return may be placed in between.
  if (view) view->SetEnableGraphicsUpdate(VARIANT_FALSE);
  if (manager) manager->SetTreeUpdating(VARIANT_FALSE);

  bool result = false;
  if (manager && extension) {
    BstrArg name(featureName);
    VARIANT_BOOL moved = VARIANT_FALSE;
    // A bar that did not move would measure the whole part: no volume then.
    const bool before = SUCCEEDED(manager->EditRollback(kRvnRollbackBefore, name, &moved)) && moved;
    long status = -1;
    double values[12] = {};
    if (before) extension->GetMassProperties(1, &status, values);
    const double volumeBefore = values[3];
    // The bar goes back to the end whether or not the first move worked, so the model is not left
    // rolled back when measuring stops here.
    manager->EditRollback(kRvnRollbackToEnd, nullptr, &moved);
    if (before && status == 0) {
      // `moved` still holds the answer of the previous call and is cleared so that an old true
      // cannot pass for success.
      moved = VARIANT_FALSE;
      const bool after = SUCCEEDED(manager->EditRollback(kRvnRollbackAfter, name, &moved)) && moved;
      long statusAfter = -1;
      double valuesAfter[12] = {};
      if (after) extension->GetMassProperties(1, &statusAfter, valuesAfter);
      if (after && statusAfter == 0) {
        volume = valuesAfter[3] - volumeBefore;
        result = true;
      }
      manager->EditRollback(kRvnRollbackToEnd, nullptr, &moved);
    }
  }
  if (view) {
    view->SetEnableGraphicsUpdate(VARIANT_TRUE);
    view->Release();
  }
  if (manager) {
    manager->SetTreeUpdating(VARIANT_TRUE);
    manager->Release();
  }
  if (extension) extension->Release();
  model->Release();
  return result;
}

// Compares magnitudes, so a cut matches a positive reference. With 5 percent and a reference of
// 200 the allowance is 10: a volume of -192 differs by 8 and passes. A volume that cannot be
// measured gives false.
bool qmFeatureList::IsVolumeWithinTolerance(const CString& featureName, double tolerancePercent,
                                            double referenceVolume) {
  double volume = 0.0;
  if (!MeasureFeatureVolume(featureName, volume)) return false;
  const double reference = std::fabs(referenceVolume);
  const double diff = std::fabs(std::fabs(volume) - reference);
  if (tolerancePercent != 0.0) return tolerancePercent / 100.0 * reference >= diff;
  // A tolerance of zero asks for equality; the small absolute margin absorbs rounding in the
  // subtraction of two measured volumes.
  return diff < 1e-9;
}

// ---- Current list ------------------------------------------------------------------------------

void SelectListByTypeText(const CString& typeText, qmFeatureList* const* lists, qmFeatureList*& current) {
  qmrvnResourceScope scope;
  const auto& slots = PartListSlots();
  for (size_t i = 0; i < slots.size(); ++i) {
    CString text;
    text.LoadString(slots[i].typeTextId);
    if (text == typeText) {
      current = lists[i];
      return;
    }
  }
}
