/*
 * Runs one comparison of two wrapped documents from creation to teardown. Creation saves and
 * clears document toggles, blocks the documents partly and marks the tool running; after that the
 * property, feature, face and volume steps can run, and their results go into the properties page
 * of one result dialog. The feature and geometry steps need that dialog to exist beforehand,
 * because they add their nodes to its tree and do not make it. View events come in through
 * SyncViews while synchronisation is on. EndComparison takes the comparison from the application
 * and deletes it, which undoes the creation steps.
 */
#include "compare/documents/qmprxComparison.h"

#include <iterator>
#include <vector>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/qmprxResultDlgPage.h"
#include "framework/CResHandleScope.h"
#include "featuremodel/qmsrvServices.h"
#include "compare/features/qmTreeNode.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/geometry/qmnvtFaceNode.h"
#include "compare/geometry/qmnvtNodeAdder.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CCvModelDoc.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Files.h"

namespace {

// The module-wide guard of the view synchronisation: the view changes it makes come back as
// view events and must not start another synchronisation.
bool g_prxSyncingViews = false;

qmcvAdminInterface* PrxAdmin() { return g_pPRXApp ? g_pPRXApp->GetQMAdmin() : nullptr; }
ICorvane* PrxHost() { return g_pPRXApp ? g_pPRXApp->GetCorvaneApp() : nullptr; }

// Lifts the partial block of the document compare tool for one comparison step and puts it
// back however the step ends.
class PrxStepUnblock {
 public:
  // Both pointers are taken once, so the block goes back through the same admin object that lifted
  // it, even if the application pointer changes during the step.
  PrxStepUnblock() : m_pAdmin(PrxAdmin()), m_pHost(PrxHost()) {
    if (m_pAdmin) m_pAdmin->PartialModifyUnBlock(0, m_pHost);
  }
  // Runs on the early returns of the steps too, so a pair that is not comparable still ends up
  // blocked again.
  ~PrxStepUnblock() {
    if (m_pAdmin) m_pAdmin->PartialModifyBlock(0, m_pHost);
  }
  PrxStepUnblock(const PrxStepUnblock&) = delete;
  PrxStepUnblock& operator=(const PrxStepUnblock&) = delete;
  // The block the neighbour tool's own run left on the documents.
  void UnblockTool(long type) {
    // The feature step passes 1 and the geometry step 2. This block is not put back by the
    // destructor, which handles type 0 alone.
    if (m_pAdmin) m_pAdmin->PartialModifyUnBlock(type, m_pHost);
  }

 private:
  qmcvAdminInterface* m_pAdmin;
  ICorvane* m_pHost;
};

CCvModelDoc* PrxWrapperOf(qmprxDoc* doc) { return doc ? doc->GetWrapper() : nullptr; }

}  // namespace

qmprxComparison::qmprxComparison(qmprxDoc* first, qmprxDoc* second) : m_pDoc1(first), m_pDoc2(second) {
  ClearPropertyPairs();
  qmcvAdminInterface* admin = PrxAdmin();
  for (qmprxDoc* doc : {m_pDoc1, m_pDoc2}) {
    CCvModelDoc* wrapper = PrxWrapperOf(doc);
    if (!wrapper) continue;
    // Saving comes before the two clearing calls; in the other order the destructor would restore
    // the cleared state instead of the user's.
    wrapper->SavePreferenceToggles();
    wrapper->ClearToggles32And33();
    wrapper->ClearToggle197();
    // Asks for the running mark before SetToolRunning below sets it. The flag is therefore read
    // when the mark was left by an earlier comparison, as after EndComparison(false), and skipped
    // on a first run.
    if (admin && admin->GetToolRunning(kPrxToolId)) wrapper->ReadViewOnlyFlag();
  }
  if (admin) {
    admin->PartialModifyBlock(0, PrxHost());
    admin->SetToolRunning(kPrxToolId);
  }
  m_nReportOption = 0;
}

qmprxComparison::~qmprxComparison() {
  CWaitCursor wait;
  // The pair records point at the property sets, so they go before the sets are deleted.
  ClearPropertyPairs();
  if (m_pDoc1 && m_pDoc2) {
    m_pDoc1->DeletePropertySets();
    m_pDoc2->DeletePropertySets();
  }
  if (qmcvAdminInterface* admin = PrxAdmin()) admin->PartialModifyUnBlock(0, PrxHost());
  if (m_pFeatureResults) {
    qmsrvError_e error = qmsrvError_e(-1);
    qmsrvCvAPI::Clean(m_pFeatureResults, error);
  }
  if (m_pGeometryResults) {
    // This Clean takes no result set, unlike the feature one, so the member is set to null here by
    // hand.
    qmError_e error = qmError_e(-1);
    qmnvtCvAPI::Clean(error);
    m_pGeometryResults = nullptr;
  }
  for (qmprxDoc* doc : {m_pDoc1, m_pDoc2})
    if (CCvModelDoc* wrapper = PrxWrapperOf(doc)) wrapper->RestorePreferenceToggles();
  if (CDialog* dialog = m_pResultDlg) {
    // The member is emptied before the window is destroyed, so code that runs during the
    // destruction gets null from GetResultDialog rather than a dying dialog. A dialog whose window
    // was not created is just deleted.
    m_pResultDlg = nullptr;
    if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
    delete dialog;
  }
}

// After this IsComparable fails and CompareProperties returns 0, so later steps end early instead
// of using a deleted document.
void qmprxComparison::ForgetDocument(qmprxDoc* doc) {
  if (m_pDoc1 == doc) m_pDoc1 = nullptr;
  if (m_pDoc2 == doc) m_pDoc2 = nullptr;
}

void qmprxComparison::ClearPropertyPairs() {
  for (modPropertySetDiff* pair : m_propertyPairs) delete pair;
  m_propertyPairs.RemoveAll();
}

// Works in a fixed order: host data is refreshed on both wrappers, then both documents build their
// sets, read the values and are compared. Reading before the mass computation would take old
// figures into the sets.
double qmprxComparison::CompareProperties() {
  CWaitCursor wait;
  ClearPropertyPairs();
  if (!m_pDoc1 || !m_pDoc2) {
    m_bPropertiesOutcome = false;
    return 0.0;
  }
  for (qmprxDoc* doc : {m_pDoc1, m_pDoc2}) {
    CCvModelDoc* wrapper = doc->GetWrapper();
    if (!wrapper) continue;
    // An assembly's general group reads the mass block as well: without its own computation
    // it would compare two never-computed blocks as equal.
    if (doc->GetKind() == qmprxDoc::kPart || doc->GetKind() == qmprxDoc::kAssembly) wrapper->ComputeMassProperties();
    if (auto* assembly = dynamic_cast<CCvAssemblyDoc*>(wrapper)) assembly->ResetComponentInfo();
  }
  // Synchronisation stays off until a geometry comparison turns it on again.
  m_bViewSynchronisation = false;
  m_pDoc1->BuildPropertySets();
  m_pDoc2->BuildPropertySets();
  m_pDoc1->ReadPropertyValues();
  m_pDoc2->ReadPropertyValues();
  const double fraction = ComparePropertySets(m_pDoc1, m_pDoc2, m_propertyPairs);
  // Set similarities of 1, 1 and 0.4 give 2.4 / 3 = 0.8 and turn the outcome on. A full match (1)
  // leaves it off, and so does 0, which also stands for sets that could not be paired.
  m_bPropertiesOutcome = fraction > 0 && fraction < 1;
  return fraction;
}

void qmprxComparison::CreateResultDialog() {
  if (m_pResultDlg) return;
  CResHandleScope resources;
  CWnd* control = g_pPRXApp ? g_pPRXApp->GetCtrlWnd() : nullptr;
  auto* dialog = new qmprxResultDlg(control);
  // Stored before Create, so code running while the window is made can already reach the dialog,
  // and a nested call returns at the test above.
  m_pResultDlg = dialog;
  dialog->Create(qmprxResultDlg::IDD, control);
}

void qmprxComparison::ShowResultDialog(bool show) {
  if (!m_pResultDlg || !m_pResultDlg->GetSafeHwnd()) return;
  m_pResultDlg->ShowWindow(show ? SW_SHOW : SW_HIDE);
  m_pResultDlg->Invalidate(TRUE);
  m_pResultDlg->UpdateWindow();
  // The owner is brought up for both values of show, so hiding the results still leaves the window
  // behind them visible and repainted.
  CWnd* owner = m_pResultDlg->GetOwner();
  if (!owner) owner = m_pResultDlg->GetParent();
  if (owner && owner->GetSafeHwnd()) {
    owner->ShowWindow(SW_SHOW);
    owner->Invalidate(TRUE);
    owner->UpdateWindow();
  }
}

// The return value tells whether there were property pairs, not whether nodes were added: with
// pairs but no page it is still true.
bool qmprxComparison::AddPropertyResults() {
  CResHandleScope resources;
  if (m_propertyPairs.GetSize() == 0) return false;
  CreateResultDialog();
  auto* dialog = dynamic_cast<qmprxResultDlg*>(m_pResultDlg);
  qmprxResultDlgPage* page = dialog ? dialog->GetPropertiesPage() : nullptr;
  if (!page) return true;
  const CString general = GetMessageText(2001);
  const CString document = GetMessageText(2002);
  for (modPropertySetDiff* pair : m_propertyPairs) {
    if (!pair || !pair->m_pSet1) continue;
    const CString name = GetMessageText(pair->m_pSet1->GetNameId());
    // The set's name picks the display: the general set goes through the first-changed path, the
    // document set is split by the grouped ids, and other sets, such as the file set, are added
    // whole. All three names come from GetMessageText under the same resource scope, so they match
    // in whichever language is current.
    if (name.CompareNoCase(general) == 0)
      page->AddFirstChangedPropertyNode(pair);
    else if (name.CompareNoCase(document) != 0)
      page->AddPropertySetNodes(pair);
    else
      page->AddGroupedPropertySetNodes(qmprxResultDlgPage::kGroupedIds, int(std::size(qmprxResultDlgPage::kGroupedIds)),
                                       pair);
  }
  return true;
}

// Pairs sets by index, which relies on BuildPropertySets adding them in the same order for both
// documents. Records are appended to what `pairs` holds and belong to the caller, so
// CompareProperties empties its list first.
double ComparePropertySets(qmprxDoc* first, qmprxDoc* second, QMFpArray<modPropertySetDiff*>& pairs) {
  if (!first || !second) return 0.0;
  QMFpArray<modPropertySet*>& sets1 = first->GetPropertySets();
  QMFpArray<modPropertySet*>& sets2 = second->GetPropertySets();
  const int count = sets1.GetSize();
  if (count != sets2.GetSize()) return 0.0;
  // Also keeps the division at the end from being 0 / 0.
  if (count == 0) return 1.0;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    if (!sets1[i] || !sets2[i]) continue;
    auto* pair = new modPropertySetDiff(sets1[i], sets2[i]);
    pairs.Add(pair);
    sum += CompareSetPair(sets1[i], sets2[i], pair);
  }
  // Divides by the number of sets, not of pairs made: with three sets, one of them null and the
  // other two equal, the result is 2 / 3, about 0.67.
  return sum / count;
}

bool qmprxComparison::IsComparable() {
  CCvModelDoc* wrapper1 = PrxWrapperOf(m_pDoc1);
  CCvModelDoc* wrapper2 = PrxWrapperOf(m_pDoc2);
  // Non-null wrappers imply non-null documents, which lets the loop below use them untested. The
  // kinds are checked one by one and not against each other, so a part and an assembly pass
  // together.
  if (!wrapper1 || !wrapper2) return false;
  for (qmprxDoc* doc : {m_pDoc1, m_pDoc2})
    if (doc->GetKind() != qmprxDoc::kPart && doc->GetKind() != qmprxDoc::kAssembly) return false;
  return !wrapper1->IsEmpty() && !wrapper2->IsEmpty();
}

void qmprxComparison::RunFeatureComparison() {
  PrxStepUnblock step;
  if (!IsComparable()) return;
  qmsrvError_e error = qmsrvError_e(-1);
  qmsrvCvAPI::PerformDiff(m_pDoc1->GetHostDocument(), m_pDoc2->GetHostDocument(), m_pFeatureResults, false, false,
                          error);
  step.UnblockTool(1);
  auto* dialog = dynamic_cast<qmprxResultDlg*>(m_pResultDlg);
  qmprxResultDlgPage* page = dialog ? dialog->GetPropertiesPage() : nullptr;
  // Without a page the comparison has still run and its result set stays in the member; just the
  // tree nodes are left out.
  if (!page || !m_pFeatureResults) return;
  CResHandleScope resources;
  // The tree is handed to the node class first, since the nodes added next go into it.
  qmTreeNode::SetTreeCtrl(&page->GetTree());
  page->AddFeatureResults();
}

void qmprxComparison::RunFaceComparison(DiffStatus& status) { RunGeometryComparison(status, false); }

void qmprxComparison::RunVolumeComparison(DiffStatus& status) { RunGeometryComparison(status, true); }

void qmprxComparison::RunGeometryComparison(DiffStatus& status, bool volumes) {
  PrxStepUnblock step;
  // Set before the first return, so the caller can tell a pair that was not compared (-1) from a
  // status of the tool.
  status = DiffStatus(-1);
  if (!IsComparable()) return;
  IModelDoc* doc1 = m_pDoc1->GetHostDocument();
  IModelDoc* doc2 = m_pDoc2->GetHostDocument();
  // Face and volume runs share this result set; the second run reuses what the first created.
  if (!m_pGeometryResults) qmnvtCvAPI::CreateDiffSet(m_pGeometryResults, doc1, doc2);
  m_bViewSynchronisation = false;
  qmsrvCvAPI::SetDiffSetDoViewSynch(false);
  // Without a current result set of the geometry tool this tool keeps the views in step.
  if (!qmnvtCvAPI::SetDiffSetDoViewSynch(true)) m_bViewSynchronisation = true;
  qmError_e error = qmError_e(-1);
  if (volumes)
    qmnvtCvAPI::PerformVolDiff(doc1, doc2, m_pGeometryResults, status, error);
  else
    qmnvtCvAPI::PerformFaceDiff(doc1, doc2, m_pGeometryResults, status, error);
  step.UnblockTool(2);
  auto* dialog = dynamic_cast<qmprxResultDlg*>(m_pResultDlg);
  qmprxResultDlgPage* page = dialog ? dialog->GetPropertiesPage() : nullptr;
  if (!page || status == 1 || status == 2) return;
  CResHandleScope resources;
  qmnvtFaceNode::SetTreeCtrl(&page->GetTree());
  qmnvtNodeAdder adder(&page->GetTree(), m_pGeometryResults);
  if (!volumes) {
    qmBaseNode* faces = adder.AddFaceComparisonNode();
    // The heading node is added whatever this status is; the face nodes below it need 0. The
    // volume branch works the same way.
    if (qmnvtCvAPI::GetFaceDiffStatus() == 0) {
      adder.AddUniqueFaces(faces);
      adder.AddModifiedFaces(faces);
    }
    return;
  }
  qmBaseNode* header = adder.AddVolComparisonHeaderNode();
  if (qmnvtCvAPI::GetVolumeDiffStatus() == 0) adder.AddVolComparisonNodes(header);
  if (auto* volume = dynamic_cast<qmnvtVolDiffNode*>(header)) volume->HighLightVolumeSel(m_pGeometryResults, true);
}

// A view change reaches this through OnViewChange. SyncViewWith then changes the other view, whose
// own event comes back here and returns at the guard; without it two views could go on triggering
// each other.
void qmprxComparison::SyncViews(CCvGraphicsView* view) {
  if (!m_bViewSynchronisation || !view || g_prxSyncingViews) return;
  g_prxSyncingViews = true;
  CCvModelDoc* own = view->GetDocument();
  std::vector<CCvModelDoc*> others;
  for (qmprxDoc* doc : {m_pDoc1, m_pDoc2})
    if (CCvModelDoc* wrapper = PrxWrapperOf(doc); wrapper && wrapper != own) others.push_back(wrapper);
  // A view without a document gets 3, which lies outside the kinds 0 to 2 that qmprxDoc wraps.
  const int kind = own ? own->GetDocKind() : 3;
  for (CCvModelDoc* other : others) {
    if (other->GetDocKind() != kind) continue;
    if (CCvGraphicsView* active = other->GetActiveView()) active->SyncViewWith(view);
  }
  // The flag is shared by the module, so a return added above without this reset would stop
  // synchronisation for later comparisons as well.
  g_prxSyncingViews = false;
}

qmprxComparison* CreateComparison(qmprxDoc* first, qmprxDoc* second) {
  auto* comparison = new qmprxComparison(first, second);
  if (g_pPRXApp) g_pPRXApp->SetComparison(comparison);
  return comparison;
}

void EndComparison(bool closeDocs) {
  qmprxApp* app = g_pPRXApp;
  if (!app) return;
  if (qmprxComparison* comparison = app->GetComparison()) {
    // The application lets go of the comparison before it is deleted, so a view event raised
    // during the destructor finds none in OnViewChange and stops there.
    app->SetComparison(nullptr);
    delete comparison;
  }
  // Stopping here leaves the running mark and the playback skip in place for a comparison that
  // follows.
  if (!closeDocs) return;
  app->DeleteTempCopiedFiles();
  ICorvane* host = app->GetCorvaneApp();
  // Closing a document can remove wrappers, never entries of this list: it is walked as it is.
  const std::list<CString> paths = app->GetTempFiles();
  for (const CString& path : paths) {
    // Closing comes before deleting, because Windows generally refuses to delete a file that is
    // still held open.
    if (host) host->CloseDoc(BstrArg(path));
    DeleteFile(path);
  }
  if (qmcvAdminInterface* admin = app->GetQMAdmin()) {
    admin->UnSkipPlayBack(kPrxToolId, host);
    admin->ReSetToolRunning(kPrxToolId);
  }
}
