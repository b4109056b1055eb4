/*
 * Carries one comparison through its whole life: the constructor saves and switches off host
 * preferences and document toggles and reads both documents' features, PerformFeatureDiff sorts
 * the features into each document's lists, and the destructor puts the host back through
 * ClearDiffData. The lists and the collectors are the shared result. The two modified lists run in
 * step, entry i of one being the partner of entry i of the other, and both GetDiffCollector and
 * the log rely on that.
 */
#include "compare/features/qmsrvDiffSet.h"

#include <cstdio>

#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvColorStore.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvProgress.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/Files.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace {

// The feature compare tool's and the document compare tool's ids in the coordination library;
// the feature compare tool blocks with its own id as the type.
constexpr long kDiffSetSorvikToolId = 1;
constexpr long kDiffSetParolexToolId = 0;
// The host application's preferences a comparison switches off.
constexpr long kDiffSetHostToggle = 77;
constexpr long kDiffSetHostValue = 3;
// Messages when highlight colours stay in documents that had toggle 3 set.
constexpr int kDiffSetToggle3Both = 1125;
constexpr int kDiffSetToggle3Document1 = 1123;
constexpr int kDiffSetToggle3Document2 = 1124;

// The kinds in the order they are compared; 13, 24 and 41 are never compared.
constexpr int kDiffSetKindOrder[] = {1,  4,  2,  3,  5,  7,  8,  9,  10, 11, 12, 16, 17, 14, 15, 34, 35, 36,
                                     37, 38, 39, 45, 40, 42, 43, 18, 19, 44, 20, 22, 23, 25, 26, 6,  46, 47,
                                     48, 49, 51, 50, 54, 55, 52, 53, 57, 58, 61, 59, 60, 56, 62, 64, 65};

// Set while one view follows another, so that the follower's own view change does not start a
// synchronisation back.
bool g_diffSetSyncBusy = false;

qmcvAdminInterface* DiffSetAdminOf() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetQMAdmin() : nullptr;
}

ICorvane* DiffSetHostOf() {
  qmsrvApp* app = GetSRVApp();
  return app ? app->GetCorvaneApp() : nullptr;
}

// Tool 1 runs and the document compare tool does not: only then is the documents' state
// recorded and reloaded.
bool DiffSetRunsAlone() {
  // Asked anew at each call: the constructor uses the answer to record a document's state and
  // ClearDiffData to reload it, so a reload needs it to hold both times.
  qmcvAdminInterface* admin = DiffSetAdminOf();
  return admin && admin->GetToolRunning(kDiffSetSorvikToolId) && !admin->GetToolRunning(kDiffSetParolexToolId);
}

bool DiffSetUserStopped() {
  qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow();
  return window && !window->CanContinue();
}

// The host's save flag: whether the document has unsaved changes.
bool DiffSetHasUnsavedChanges(qmsrvDoc* document) {
  IModelDoc* host = document ? document->GetModelDoc() : nullptr;
  VARIANT_BOOL dirty = VARIANT_FALSE;
  return host && SUCCEEDED(host->GetSaveFlag(&dirty)) && dirty != VARIANT_FALSE;
}

void DiffSetReadFeatures(qmsrvDoc* document) {
  CResHandleScope resources(SrvResources());
  // The collection runs between storing and applying the item name. PerformFeatureDiff puts the
  // same pair around the matching, so a store has to be followed by its apply.
  document->StoreFirstClearItemName();
  document->CollectFeatures();
  document->ApplyStoredItemName();
}

// The part's solid bodies into the wrapper's face lists (each body's faces, and at the same
// positions the faces of the host's copy of it), which the readers' face positions index; the
// destructor releases them.
void DiffSetMapBodies(qmsrvDoc* document) {
  if (!document) return;
  document->CollectBodyFaces();
  if (auto* cv = dynamic_cast<qmsrvCvDoc*>(document)) cv->MapFeatureFacesToBodies();
}

// The log beside the document: its path with the file name's extension replaced by ".srv"
// (appended when the file name has none); empty for a document without a path.
CString DiffSetLogPath(const CString& path) {
  if (path.IsEmpty()) return CString();
  std::string text = path.str();
  const size_t slash = text.find_last_of("/\\");
  const size_t dot = text.rfind('.');
  // The dot counts only when it lies behind the last slash, so a dot in a folder name is left
  // alone: "C:\v1.2\part" has its dot at 5 and its last slash at 7 and becomes "C:\v1.2\part.srv".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) text.erase(dot);
  return CString((text + ".srv").c_str());
}

// Adds to what the list already holds, so the results of one kind follow those of the kinds before
// it. Only the pointers are copied; both lists then refer to the same features.
void DiffSetAppend(qmsrvFeatureList& to, const qmsrvFeatureList& from) {
  for (modFeature* feature : from) to.Add(feature);
}

std::string DiffSetJoinNames(const qmsrvFeatureList& list) {
  std::string out;
  for (int i = 0; i < list.GetSize(); ++i) {
    if (i) out += ",";
    out += list[i]->GetName().str();
  }
  return out;
}

}  // namespace

qmsrvDiffSet::qmsrvDiffSet(qmsrvDoc* document1, qmsrvDoc* document2) : m_pDoc1(document1), m_pDoc2(document2) {
  if (ICorvane* host = DiffSetHostOf()) {
    VARIANT_BOOL toggle = VARIANT_FALSE;
    // The old value is read before the new one is set, here and for the integer value below,
    // because ClearDiffData writes the saved members back.
    host->GetUserPreferenceToggle(kDiffSetHostToggle, &toggle);
    m_bSavedHostToggle77 = toggle != VARIANT_FALSE;
    host->SetUserPreferenceToggle(kDiffSetHostToggle, VARIANT_FALSE);
    long value = 0;
    host->GetUserPreferenceIntegerValue(kDiffSetHostValue, &value);
    m_lSavedHostValue3 = value;
    VARIANT_BOOL ok = VARIANT_FALSE;
    host->SetUserPreferenceIntegerValue(kDiffSetHostValue, 0, &ok);
  }
  qmsrvDoc* documents[2] = {m_pDoc1, m_pDoc2};
  for (int i = 0; i < 2; ++i) {
    qmsrvDoc* document = documents[i];
    if (!document) continue;
    // Read before the preferences below change the document.
    const bool hadChanges = DiffSetHasUnsavedChanges(document);
    // Must come before the two clearing calls, or RestorePreferenceToggles would bring back the
    // cleared values.
    document->SavePreferenceToggles();
    document->ClearToggles32And33();
    document->ClearToggle197();
    // Toggle 3 has its own save and restore because it does not always go back: when the highlight
    // colours stay, ClearDiffData leaves it cleared and uses this flag to choose a message.
    m_bHadToggle3[i] = document->GetUserPreferenceToggle(3);
    document->SaveToggle3();
    document->ClearToggle3();
    if (DiffSetRunsAlone()) {
      m_bHadChanges[i] = hadChanges;
      document->ReadViewOnlyFlag();
      m_bStateRecorded[i] = true;
    }
  }
  // Once a progress report answers false, the remaining reading is skipped but the constructor
  // still finishes, so the blocking below is done and the destructor can undo it in the usual way.
  bool go = ReportProgress(qmsrvProgressStart);
  if (go && m_pDoc1) {
    go = ReportProgress(qmsrvProgressReadDocument1);
    if (go) DiffSetReadFeatures(m_pDoc1);
  }
  if (go && m_pDoc2) {
    go = ReportProgress(qmsrvProgressReadDocument2);
    if (go) DiffSetReadFeatures(m_pDoc2);
  }
  if (go) {
    DiffSetMapBodies(m_pDoc1);
    DiffSetMapBodies(m_pDoc2);
  }
  m_bSaveFeatureColors = false;
  if (qmcvAdminInterface* admin = DiffSetAdminOf()) {
    admin->PartialModifyBlock(kDiffSetSorvikToolId, DiffSetHostOf());
    admin->SetToolRunning(kDiffSetSorvikToolId);
  }
  m_nAddToQuorlin = 0;
}

qmsrvDiffSet::~qmsrvDiffSet() {
  // The window's nodes point into the features that go below.
  if (auto* window = dynamic_cast<qmSorvikResultDlg*>(m_pResultWindow)) {
    // The flag is copied and the member cleared first, so GetResultWindow already answers null
    // while the window forgets the comparison.
    const bool owned = m_bOwnsResultWindow;
    m_pResultWindow = nullptr;
    window->ForgetComparison();
    if (owned) {
      if (window->GetSafeHwnd()) window->DestroyWindow();
      delete window;
    }
  }
  // Has to run before ReSetToolRunning, because DiffSetRunsAlone asks for the running mark and
  // would otherwise answer false, so no document would be reloaded. The temporary files go after
  // it too, since a reload may still read one.
  ClearDiffData();
  // The comparison owns the collectors, so a pointer got from GetDiffCollector is good only as
  // long as the comparison lives.
  for (qmDiffCollector* collector : m_collectors) delete collector;
  if (qmsrvApp* app = GetSRVApp()) app->SetActive(false);
  if (qmcvAdminInterface* admin = DiffSetAdminOf()) admin->ReSetToolRunning(kDiffSetSorvikToolId);
  if (qmsrvApp* app = GetSRVApp()) app->DeleteTempCopiedFiles();
  m_collectors.RemoveAll();
}

bool qmsrvDiffSet::PerformFeatureDiff() {
  CResHandleScope resources(SrvResources());
  int weights[3] = {kSrvProgressWeights[0], kSrvProgressWeights[1], kSrvProgressWeights[2]};
  qmMultiProgressIndicator level(3, weights);
  const long total = m_pDoc1 ? m_pDoc1->GetAllFeatures().GetSize() : 0;
  if (!ReportProgress(qmsrvProgressTotal, total) || DiffSetUserStopped()) return false;
  if (m_pDoc1) m_pDoc1->StoreFirstClearItemName();
  if (m_pDoc2) m_pDoc2->StoreFirstClearItemName();
  QMFpArray<qmRule*> rules;
  qmsrvCreateRules(rules);
  if (m_pDoc1 && m_pDoc2)
    for (int kind : kDiffSetKindOrder) PerformDiff(qmsrvFeatType_e(kind), rules);
  qmsrvDeleteRules(rules);
  // Reached after a cancel during matching too: PerformDiff then returns at once for each kind
  // left, so the stored item names are still applied and the log can still be written. Child
  // features are taken out only now, once no kind has more to add to the unique lists.
  for (qmsrvDoc* document : {m_pDoc1, m_pDoc2}) {
    if (!document) continue;
    document->ApplyStoredItemName();
    document->RemoveChildFeaturesFromUnique();
  }
  GenerateAutoTLog();
  return !DiffSetUserStopped();
}

int qmsrvDiffSet::PerformDiff(qmsrvFeatType_e kind, QMFpArray<qmRule*>& rules) {
  if (DiffSetUserStopped()) return 1;
  qmsrvFeatureList list1, list2;
  m_pDoc1->GetFeaturesOfKind(kind, list1);
  m_pDoc2->GetFeaturesOfKind(kind, list2);
  if (list1.GetSize() == 0 && list2.GetSize() == 0) return 0;
  qmsrvEngine engine;
  const int result = engine.BuildScoreMatrix(list1, list2, rules, m_collectors);
  // Any other result leaves the lists of both documents as they were before this kind.
  if (result == 0) {
    engine.MatchPairs();
    DiffSetAppend(m_pDoc1->UniqueList(), engine.unique1);
    DiffSetAppend(m_pDoc1->SameList(), engine.same1);
    // Both modified lists have to grow by the same pairs in the same order. If kind 1 yields two
    // pairs and kind 4 three, entries 0 and 1 belong to the first and 2 to 4 to the second in both
    // documents.
    DiffSetAppend(m_pDoc1->ModifiedList(), engine.modified1);
    DiffSetAppend(m_pDoc2->UniqueList(), engine.unique2);
    DiffSetAppend(m_pDoc2->SameList(), engine.same2);
    DiffSetAppend(m_pDoc2->ModifiedList(), engine.modified2);
  }
  return result;
}

int qmsrvDiffSet::SaveOrigColors() {
  const qmsrvFeatureList lists[4] = {m_pDoc1->GetUniqueFeatures(), m_pDoc2->GetUniqueFeatures(),
                                     m_pDoc1->GetModifiedFeatures(), m_pDoc2->GetModifiedFeatures()};
  for (qmsrvDoc* document : {m_pDoc1, m_pDoc2}) {
    qmsrvColorStore* store = document ? document->GetColorStore() : nullptr;
    if (!store) continue;
    for (const qmsrvFeatureList& list : lists) store->SaveFeatureColors(list);
    for (const qmsrvFeatureList& list : lists) store->SaveFaceColors(list);
  }
  return 1;
}

int qmsrvDiffSet::ClearDiffData() {
  ICorvane* host = DiffSetHostOf();
  if (qmcvAdminInterface* admin = DiffSetAdminOf()) admin->PartialModifyUnBlock(kDiffSetSorvikToolId, host);
  qmsrvDoc* documents[2] = {m_pDoc1, m_pDoc2};
  if (!m_bSaveFeatureColors) {
    const bool alone = DiffSetRunsAlone();
    for (int i = 0; i < 2; ++i) {
      qmsrvDoc* document = documents[i];
      if (!document) continue;
      document->RestoreColours();
      document->RestoreToggle3();
      // A reload discards the document's changes: only a document that had none when the
      // comparison began is reloaded.
      if (alone && m_bStateRecorded[i] && !m_bHadChanges[i]) document->ReloadFromFile();
    }
  } else {
    // With the highlight colours kept, toggle 3 stays cleared, and the user is told which
    // documents had it set. If only document 2 had it, `first` is false and `second` true, so the
    // text is 1124.
    const bool first = m_pDoc1 && m_bHadToggle3[0];
    const bool second = m_pDoc2 && m_bHadToggle3[1];
    if (first || second) {
      CResHandleScope resources(SrvResources());
      const int id = first && second ? kDiffSetToggle3Both : first ? kDiffSetToggle3Document1 : kDiffSetToggle3Document2;
      AfxMessageBox(LoadResString(id), MB_OK);
    }
  }
  for (qmsrvDoc* document : documents) {
    qmsrvColorStore* store = document ? document->GetColorStore() : nullptr;
    if (!store) continue;
    store->ClearFeatureColors();
    store->ClearFaceColors();
  }
  for (qmsrvDoc* document : documents)
    if (document) document->RestorePreferenceToggles();
  if (host) {
    host->SetUserPreferenceToggle(kDiffSetHostToggle, m_bSavedHostToggle77 ? VARIANT_TRUE : VARIANT_FALSE);
    VARIANT_BOOL ok = VARIANT_FALSE;
    host->SetUserPreferenceIntegerValue(kDiffSetHostValue, m_lSavedHostValue3, &ok);
  }
  for (qmsrvDoc* document : documents) {
    if (!document) continue;
    document->ResetFeatures();
    document->ClearBodyFaces();
  }
  return 0;
}

void qmsrvDiffSet::SyncroniseViews(CCvGraphicsView* view) {
  if (!m_bDoViewSynch || g_diffSetSyncBusy || !view) return;
  g_diffSetSyncBusy = true;
  for (qmsrvDoc* document : {m_pDoc1, m_pDoc2}) {
    // A view that belongs to neither document makes both follow it; otherwise only the other one
    // does.
    if (!document || document == view->GetDocument()) continue;
    if (CCvGraphicsView* own = document->GetActiveView()) own->SyncViewWith(view);
    document->RedrawGraphics();
  }
  // The flag is shared by all comparisons, so a return added above this line would stop every
  // later synchronisation.
  g_diffSetSyncBusy = false;
}

qmDiffCollector* qmsrvDiffSet::GetDiffCollector(modFeature* feature) {
  if (!feature || !m_pDoc1 || !m_pDoc2) return nullptr;
  // The matched pair of the feature: entry i of both modified lists.
  const qmsrvFeatureList modified1 = m_pDoc1->GetModifiedFeatures();
  const qmsrvFeatureList modified2 = m_pDoc2->GetModifiedFeatures();
  const int count = modified1.GetSize() < modified2.GetSize() ? modified1.GetSize() : modified2.GetSize();
  for (int i = 0; i < count; ++i) {
    if (modified1[i] != feature && modified2[i] != feature) continue;
    for (qmDiffCollector* collector : m_collectors)
      if (collector->feature1 == modified1[i] && collector->feature2 == modified2[i]) return collector;
    // The first pair that holds the feature decides; without a collector for it the answer is null
    // and no later entry is tried.
    return nullptr;
  }
  return nullptr;
}

void qmsrvDiffSet::GenerateAutoTLog() {
  qmsrvApp* app = GetSRVApp();
  if (!app || !m_pDoc1 || !m_pDoc2) return;
  const CString trigger = CCvModulePaths(app).GetLoaderFolder() + "test.dbg";
  if (GetFileAttributes(trigger) == INVALID_FILE_ATTRIBUTES) return;
  const CString logPath = DiffSetLogPath(m_pDoc1->GetPathName());
  if (logPath.IsEmpty()) return;
  std::FILE* log = std::fopen(logPath.GetString(), "w");
  if (!log) return;
  const qmsrvFeatureList modified1 = m_pDoc1->GetModifiedFeatures();
  const qmsrvFeatureList modified2 = m_pDoc2->GetModifiedFeatures();
  // The line holds six counts, then the unique names of each document, then the modified pairs,
  // with a bar after each part. Ten and eleven features, one unique against two and one modified
  // pair give "10,11,1,2,1,1|A|B,C|D:E|".
  std::string line = std::to_string(m_pDoc1->GetAllFeatures().GetSize()) + "," +
                     std::to_string(m_pDoc2->GetAllFeatures().GetSize()) + "," +
                     std::to_string(m_pDoc1->GetUniqueCount()) + "," + std::to_string(m_pDoc2->GetUniqueCount()) +
                     "," + std::to_string(modified1.GetSize()) + "," + std::to_string(modified2.GetSize()) + "|";
  line += DiffSetJoinNames(m_pDoc1->GetUniqueFeatures()) + "|";
  line += DiffSetJoinNames(m_pDoc2->GetUniqueFeatures()) + "|";
  for (int i = 0; i < modified1.GetSize() && i < modified2.GetSize(); ++i) {
    if (i) line += ",";
    line += modified1[i]->GetName().str() + ":" + modified2[i]->GetName().str();
  }
  line += "|";
  // Passing the text as an argument keeps a percent sign in a feature name from being read as a
  // format.
  std::fprintf(log, "Sorvik\n%s\n", line.c_str());
  std::fclose(log);
}
