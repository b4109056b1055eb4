// The compared documents and the current comparison on the stand-in host: locking through the
// blocking state, what a comparison does to the documents and the coordination object while it
// lives, the comparison steps' unblocking around each call, which documents are comparable, the
// feature, face and volume runs on the plate revisions with the feature and geometry compare
// tools, the view synchronisation and the end of a comparison with its temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/tests/DocumentCompareFixture.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CPathSplitter.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

namespace rl = platform::requestlog;

// The result starts at -1, so a null document gives -1 and can't be mistaken for an unblocked one,
// whose state is 0.
long BlockingOf(IModelDoc* doc) {
  long state = -1;
  if (doc) doc->GetBlockingState(&state);
  return state;
}

// Unlike BlockingOf, this needs a non-null document. The answer is compared with VARIANT_FALSE
// because VARIANT_TRUE is -1, not 1.
bool ToggleOf(IModelDoc* doc, long id) {
  VARIANT_BOOL on = VARIANT_FALSE;
  doc->GetUserPreferenceToggle(id, &on);
  return on != VARIANT_FALSE;
}

void SetToggle(IModelDoc* doc, long id, bool on) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SetUserPreferenceToggle(id, on ? VARIANT_TRUE : VARIANT_FALSE, &ok);
}

// The blocking requests of a run, in order.
std::vector<std::string> BlockingRequests(const std::vector<std::string>& names) {
  // Order and repeats are kept, so front() and back() of the result are the first and last
  // blocking requests of the run.
  std::vector<std::string> kept;
  for (const std::string& name : names)
    if (name == "IModelDoc::SetBlockingState" || name == "IModelDoc::ResetBlockingState") kept.push_back(name);
  return kept;
}

// Both helpers pass null on instead of failing: Admin() gives null while m_prx is unset, Host()
// for a missing document object. BlockingOf copes with a null host document, ToggleOf and
// SetToggle do not.
class ComparisonTest : public DocumentCompareAppTest {
 protected:
  qmcvAdminInterface* Admin() { return m_prx ? m_prx->GetQMAdmin() : nullptr; }
  IModelDoc* Host(qmprxDoc* doc) { return doc ? doc->GetHostDocument() : nullptr; }
};

// The rows run in order on one document, each starting from the state the row before left: 0 to 3,
// 3 stays, 3 to 0, 0 stays. Reordering them changes the expected answers.
TEST_F(ComparisonTest, LockingGoesThroughTheBlockingState) {
  StartApp();
  qmprxDoc* doc = DocOf(m_part->GetModelDoc());
  ASSERT_NE(doc, nullptr);
  struct Step {
    const char* what;
    int (qmprxDoc::*call)();
    // 1 when the call changed the blocking state, 0 when it found nothing to do.
    int answer;
    long state;
  } steps[] = {
      {"lock", &qmprxDoc::LockDocument, 1, 3},     {"lock a locked one", &qmprxDoc::LockDocument, 0, 3},
      {"unlock", &qmprxDoc::UnlockDocument, 1, 0}, {"unlock an unlocked one", &qmprxDoc::UnlockDocument, 0, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ((doc->*s.call)(), s.answer) << s.what;
    EXPECT_EQ(BlockingOf(Host(doc)), s.state) << s.what;
  }
  // Blocked by someone else: not locked again, but unlocked.
  Host(doc)->SetBlockingState(2);
  // State 2 counts as blocked just as 3 does, so the lock answers 0 and must not raise 2 to 3.
  // Unlocking then answers 1 although LockDocument never set that state.
  EXPECT_EQ(doc->LockDocument(), 0);
  EXPECT_EQ(BlockingOf(Host(doc)), 2);
  EXPECT_EQ(doc->UnlockDocument(), 1);
  // A document object of no kind has no host document.
  qmprxDoc none(7, nullptr);
  // With kind 7 and a null wrapper there is nothing to block, so both calls must answer 0 instead
  // of reaching through the null wrapper.
  EXPECT_EQ(none.LockDocument(), 0);
  EXPECT_EQ(none.UnlockDocument(), 0);
}

// Runs two comparisons on the same pair: the first begins with the tool marked as not running, the
// second while it is still marked as running. The difference shows in the view-only requests, 0
// against 2, one for each document.
TEST_F(ComparisonTest, AComparisonClearsTogglesBlocksAndMarksTheToolUntilItGoes) {
  StartApp();
  qmprxDoc* first = DocOf(m_part->GetModelDoc());
  qmprxDoc* second = DocOf(m_part2->GetModelDoc());
  for (IModelDoc* doc : {Host(first), Host(second)})
    for (long id : {197L, 32L, 33L}) SetToggle(doc, id, true);
  // One toggle of one document starts off. An ending that simply switched all three on again would
  // pass for the first document but fail here, so the earlier values must be kept per document and
  // per toggle.
  SetToggle(Host(second), 32, false);
  // Clears the running mark before the comparison is created, because the count of view-only
  // requests below depends on what the comparison finds at that moment.
  Admin()->ReSetToolRunning(0);
  std::vector<std::string> made;
  {
    rl::Scope scope;
    CreateComparison(first, second);
    // The names are copied out while the scope is open, since they are examined after it has
    // closed.
    made = rl::Names();
  }
  ASSERT_NE(m_prx->GetComparison(), nullptr);
  EXPECT_EQ(m_prx->GetComparison()->GetDocument1(), first);
  for (IModelDoc* doc : {Host(first), Host(second)}) {
    for (long id : {197L, 32L, 33L}) EXPECT_FALSE(ToggleOf(doc, id)) << id;
    EXPECT_EQ(BlockingOf(doc), kBlockingStatePartial);
  }
  EXPECT_TRUE(Admin()->GetToolRunning(0));
  EXPECT_EQ(rl::Count(made, "IModelDoc2::IsOpenedViewOnly"), 0) << "the tool was not running yet";
  EXPECT_EQ(m_prx->GetComparison()->m_nReportOption, 0);

  // Ending with false restores the toggles and lifts the blocking but leaves the tool marked as
  // running. Ending with true, further down, also clears that mark.
  EndComparison(false);
  EXPECT_EQ(m_prx->GetComparison(), nullptr);
  for (long id : {197L, 32L, 33L}) EXPECT_TRUE(ToggleOf(Host(first), id)) << id;
  EXPECT_TRUE(ToggleOf(Host(second), 197));
  EXPECT_FALSE(ToggleOf(Host(second), 32));
  EXPECT_TRUE(ToggleOf(Host(second), 33));
  for (IModelDoc* doc : {Host(first), Host(second)}) EXPECT_EQ(BlockingOf(doc), 0);
  // The control still runs: a new comparison while it does also keeps the view-only state.
  EXPECT_TRUE(Admin()->GetToolRunning(0));
  {
    rl::Scope scope;
    CreateComparison(first, second);
    EXPECT_EQ(rl::Count("IModelDoc2::IsOpenedViewOnly"), 2);
  }
  EndComparison(true);
  EXPECT_FALSE(Admin()->GetToolRunning(0));
}

// Each rejected row pairs the unsuitable document with a plate that is comparable in the first
// row, or with no document, so only one thing can be the reason for the refusal.
TEST_F(ComparisonTest, OnlyNonEmptyPartsAndAssembliesAreComparable) {
  host::HostDocument* plateA = OpenSample("plate-a.crvprt");
  host::HostDocument* plateB = OpenSample("plate-b.crvprt");
  host::HostDocument* drawing = OpenSample("bracket.crvdrw");
  StartApp();
  qmprxDoc* a = DocOf(plateA);
  qmprxDoc* b = DocOf(plateB);
  struct Case {
    const char* what;
    qmprxDoc* first;
    qmprxDoc* second;
    bool comparable;
  } cases[] = {
      {"two plates", a, b, true},
      {"a drawing", a, DocOf(drawing), false},
      {"an empty part", DocOf(m_part->GetModelDoc()), b, false},
      {"an empty assembly", a, DocOf(m_assembly->GetModelDoc()), false},
      {"no second document", a, nullptr, false},
  };
  for (const Case& c : cases) {
    // The comparison is a local object, not the application's current one, and it is gone before
    // the next row uses the same documents again.
    qmprxComparison comparison(c.first, c.second);
    EXPECT_EQ(comparison.IsComparable(), c.comparable) << c.what;
  }
}

// All rows share one comparison, so a step that left a document unblocked would also disturb the
// rows after it. The log is opened afresh for each row, which makes the first and last blocking
// requests those of that step alone.
TEST_F(ComparisonTest, EachStepUnblocksForItsCallAndBlocksAgainOnEveryWayOut) {
  host::HostDocument* plateA = OpenSample("plate-a.crvprt");
  host::HostDocument* plateB = OpenSample("plate-b.crvprt");
  StartApp();
  StartCompareTools();
  qmprxComparison* comparison = CreateComparison(DocOf(plateA), DocOf(plateB));
  struct Case {
    const char* what;
    const char* failing;  // a host request made to fail, or null
    int step;             // 0 features, 1 faces, 2 volumes
  } cases[] = {
      {"features", nullptr, 0},
      {"faces", nullptr, 1},
      {"volumes", nullptr, 2},
      {"features of a part whose bodies cannot be read", "IPartDoc::GetBodies", 0},
      {"faces of a part whose bodies cannot be read", "IPartDoc::GetBodies", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rl::Scope scope;
    if (c.failing) rl::InjectFailure(c.failing);
    // Starts as Done so that the -1 expected from the failed face run can only come from the step
    // writing it.
    DiffStatus status = DiffStatusDone;
    if (c.step == 0) comparison->RunFeatureComparison();
    if (c.step == 1) comparison->RunFaceComparison(status);
    if (c.step == 2) comparison->RunVolumeComparison(status);
    const std::vector<std::string> blocking = BlockingRequests(rl::Names());
    // Stops the test here when nothing was logged, because front() and back() on an empty vector
    // are undefined.
    ASSERT_FALSE(blocking.empty());
    EXPECT_EQ(blocking.front(), "IModelDoc::ResetBlockingState") << "the step starts unblocked";
    EXPECT_EQ(blocking.back(), "IModelDoc::SetBlockingState") << "and ends blocked";
    for (host::HostDocument* doc : {plateA, plateB}) EXPECT_EQ(BlockingOf(doc->AsModelDoc()), kBlockingStatePartial);
    // Only the face row is checked for a status, because the feature step hands none back. With
    // GetBodies failing, the part appears to have no bodies and is treated as empty.
    if (c.failing && c.step == 1) {
      EXPECT_EQ(int(status), -1) << "an empty part is not compared";
    }
  }
}

// Runs the three steps in sequence on one comparison and checks what each hands back against what
// the feature and geometry tools report themselves.
TEST_F(ComparisonTest, PlateRevisionsGiveTheirFeatureSetAndStatuses) {
  host::HostDocument* plateA = OpenSample("plate-a.crvprt");
  host::HostDocument* plateB = OpenSample("plate-b.crvprt");
  StartApp();
  StartCompareTools();
  qmprxComparison* comparison = CreateComparison(DocOf(plateA), DocOf(plateB));
  comparison->RunFeatureComparison();
  ASSERT_NE(comparison->GetFeatureResults(), nullptr);
  EXPECT_TRUE(qmsrvCvAPI::IsSorvikRunning());
  EXPECT_GT(qmsrvCvAPI::GetDoc1NumModifiedFeats(), 0) << "the plate, its hole and its fillet changed";

  // Begins at -1, the value a step leaves when it compares nothing, so Done below proves that the
  // run took place.
  DiffStatus faces = DiffStatus(-1);
  comparison->RunFaceComparison(faces);
  ASSERT_NE(comparison->GetGeometryResults(), nullptr);
  EXPECT_EQ(faces, qmnvtCvAPI::GetFaceDiffStatus());
  EXPECT_EQ(faces, DiffStatusDone);
  // Changed and new faces are added together, so the check holds whichever of the two ways the
  // tool classes a differing face of the second plate.
  EXPECT_GT(qmnvtCvAPI::GetDoc2NumChangedFaces() + qmnvtCvAPI::GetDoc2NumNewFaces(), 0);
  // The geometry tool keeps the views in step, so the comparison does not.
  EXPECT_FALSE(comparison->m_bViewSynchronisation);

  DiffStatus volumes = DiffStatus(-1);
  comparison->RunVolumeComparison(volumes);
  EXPECT_EQ(volumes, qmnvtCvAPI::GetVolumeDiffStatus());
  EXPECT_EQ(volumes, DiffStatusDone);

  // Ending the comparison gives both result sets back to their tools.
  EndComparison(false);
  // Ending with false is enough to release the results: the feature tool no longer reports itself
  // running and the face status falls back to NotRun.
  EXPECT_FALSE(qmsrvCvAPI::IsSorvikRunning());
  EXPECT_EQ(qmnvtCvAPI::GetFaceDiffStatus(), DiffStatusNotRun);
}

// A drawing as the first document is enough to stop all three steps, even though the second is a
// comparable plate. No result objects may be created.
TEST_F(ComparisonTest, StepsOnDocumentsThatCannotBeComparedLeaveTheStatusUnset) {
  host::HostDocument* drawing = OpenSample("bracket.crvdrw");
  host::HostDocument* plate = OpenSample("plate-a.crvprt");
  StartApp();
  StartCompareTools();
  qmprxComparison* comparison = CreateComparison(DocOf(drawing), DocOf(plate));
  comparison->RunFeatureComparison();
  EXPECT_EQ(comparison->GetFeatureResults(), nullptr);
  DiffStatus status = DiffStatusDone;
  comparison->RunFaceComparison(status);
  EXPECT_EQ(int(status), -1);
  // Set back to Done because the face step has just left -1 here; otherwise the volume step could
  // do nothing and still pass.
  status = DiffStatusDone;
  comparison->RunVolumeComparison(status);
  EXPECT_EQ(int(status), -1);
  EXPECT_EQ(comparison->GetGeometryResults(), nullptr);
}

// A view's state as the tests set and read it.
struct ViewState {
  double scale;
  double x;       // first translation value
  double turned;  // orientation value 1
};

// Writes an identity orientation with value 1 replaced by s.turned. With 0.5 this is not a true
// rotation, only a mark that shows whether the orientation was copied.
void SetView(IModelView* view, const ViewState& s) {
  double orientation[16] = {1, s.turned, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double translation[3] = {s.x, 0, 0};
  view->SetOrientation(orientation);
  view->SetScale(s.scale);
  view->SetTranslation(translation);
}

// The arrays and the result start at zero, so a value the view does not supply reads as 0.
ViewState ReadView(IModelView* view) {
  double orientation[16] = {}, translation[3] = {};
  ViewState s{};
  view->GetOrientation(orientation);
  view->GetScale(&s.scale);
  view->GetTranslation(translation);
  s.x = translation[0];
  s.turned = orientation[1];
  return s;
}

// The rows spell out the rule. Orientation follows the source unless the source is a drawing.
// Scale and translation follow together, but not when the source is at scale 1 or the target is
// near 10. Differences of 1e-10 count as equal.
TEST_F(ComparisonTest, ViewsFollowTheSourceByTheirScales) {
  host::HostDocument* plateA = OpenSample("plate-a.crvprt");
  host::HostDocument* plateB = OpenSample("plate-b.crvprt");
  host::HostDocument* drawing = OpenSample("bracket.crvdrw");
  StartApp();
  CCvGraphicsView* source = DocOf(plateA)->GetWrapper()->GetActiveView();
  CCvGraphicsView* target = DocOf(plateB)->GetWrapper()->GetActiveView();
  CCvGraphicsView* sheet = DocOf(drawing)->GetWrapper()->GetActiveView();
  ASSERT_NE(dynamic_cast<qmprxCvGraphicsView*>(target), nullptr) << "the document's view is the tool's";
  ASSERT_NE(dynamic_cast<qmprxCvGraphicsView*>(source), nullptr);
  ASSERT_NE(sheet, nullptr);
  struct Case {
    const char* what;
    CCvGraphicsView* from;
    ViewState sourceState, targetState, expected;
    // Translation is set when either it or the scale differs. In the scale-only row both views
    // have x = 0.1, yet one call is expected because the scale goes from 3 to 2.
    int translations;  // translations set
    // An orientation change alone causes a redraw when both scales are 2, but not in the rows
    // where a scale of 1 or 10 keeps the scale and translation from following.
    int redraws;
  } cases[] = {
      {"everything differs", source, {2, 0.1, 0.5}, {3, 0.2, 0}, {2, 0.1, 0.5}, 1, 1},
      {"the source at scale 1", source, {1, 0.1, 0.5}, {3, 0.2, 0}, {3, 0.2, 0.5}, 0, 0},
      {"this view near scale 10", source, {2, 0.1, 0.5}, {10 + 1e-10, 0.2, 0}, {10 + 1e-10, 0.2, 0.5}, 0, 0},
      {"only the orientation", source, {2, 0.1, 0.5}, {2, 0.1, 0}, {2, 0.1, 0.5}, 0, 1},
      {"only the scale, the translation with it", source, {2, 0.1, 0.5}, {3, 0.1, 0.5}, {2, 0.1, 0.5}, 1, 1},
      {"only the translation", source, {2, 0.1, 0.5}, {2, 0.2, 0.5}, {2, 0.1, 0.5}, 1, 1},
      {"within the tolerance", source, {2, 0.1, 0.5}, {2 + 1e-10, 0.1 + 1e-10, 0.5}, {2 + 1e-10, 0.1 + 1e-10, 0.5}, 0, 0},
      {"a drawing's orientation", sheet, {2, 0.1, 0.5}, {3, 0.2, 0}, {2, 0.1, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetView(c.from->GetModelView(), c.sourceState);
    SetView(target->GetModelView(), c.targetState);
    // Opened after both views are set, because SetView itself calls SetTranslation and would spoil
    // the counts.
    rl::Scope scope;
    target->SyncViewWith(c.from);
    const ViewState after = ReadView(target->GetModelView());
    EXPECT_DOUBLE_EQ(after.scale, c.expected.scale);
    EXPECT_DOUBLE_EQ(after.x, c.expected.x);
    EXPECT_DOUBLE_EQ(after.turned, c.expected.turned);
    EXPECT_EQ(rl::Count("IModelView::SetTranslation"), c.translations);
    EXPECT_EQ(rl::Count("IModelDoc::GraphicsRedraw2"), c.redraws);
  }
  // A view is never synchronised with itself.
  rl::Scope scope;
  target->SyncViewWith(target);
  target->SyncViewWith(nullptr);
  // Requests are counted instead of values compared, since copying a view onto itself would leave
  // its values unchanged.
  EXPECT_EQ(rl::Count("IModelView::SetOrientation"), 0);
}

// The scales 4, 5, 6 and 7 avoid 1 and 10, at which SyncViewWith leaves the scale alone.
TEST_F(ComparisonTest, OneChangeOfAComparedViewSynchronisesTheOtherOnce) {
  host::HostDocument* plateA = OpenSample("plate-a.crvprt");
  host::HostDocument* plateB = OpenSample("plate-b.crvprt");
  host::HostDocument* drawing = OpenSample("bracket.crvdrw");
  StartApp();
  IModelView* viewA = DocOf(plateA)->GetWrapper()->GetActiveView()->GetModelView();
  IModelView* viewB = DocOf(plateB)->GetWrapper()->GetActiveView()->GetModelView();
  SetView(viewA, {2, 0.1, 0});
  SetView(viewB, {3, 0.2, 0});
  qmprxComparison* comparison = CreateComparison(DocOf(plateA), DocOf(plateB));
  {
    rl::Scope scope;
    viewA->SetScale(4);
    EXPECT_EQ(rl::Count("IModelView::SetScale"), 1) << "no synchronisation until it is asked for";
  }
  comparison->m_bViewSynchronisation = true;
  {
    rl::Scope scope;
    viewA->SetScale(5);
    const std::vector<std::string> names = rl::Names();
    // Exactly 2 also shows that the synchronisation does not echo: if the change made to viewB
    // came back to viewA, there would be a third SetScale.
    EXPECT_EQ(rl::Count(names, "IModelView::SetScale"), 2) << "the change and the synchronisation's own";
    EXPECT_EQ(rl::Count(names, "IModelView::SetTranslation"), 1);
    EXPECT_EQ(rl::Count(names, "IModelDoc::GraphicsRedraw2"), 1);
  }
  EXPECT_DOUBLE_EQ(ReadView(viewB).scale, 5);
  // Only the scale of viewA was changed, yet viewB moves from x = 0.2 to 0.1, because the
  // translation is carried along with the scale.
  EXPECT_DOUBLE_EQ(ReadView(viewB).x, 0.1);
  {
    // The other way round as well.
    rl::Scope scope;
    viewB->SetScale(6);
    EXPECT_EQ(rl::Count("IModelView::SetScale"), 2);
  }
  EXPECT_DOUBLE_EQ(ReadView(viewA).scale, 6);

  // A drawing compared with a part is never brought into line with it.
  EndComparison(false);
  comparison = CreateComparison(DocOf(plateA), DocOf(drawing));
  // The flag belongs to the comparison object, so it has to be set again on the new one. Without
  // it the unchanged sheet would prove nothing about drawings.
  comparison->m_bViewSynchronisation = true;
  IModelView* sheet = DocOf(drawing)->GetWrapper()->GetActiveView()->GetModelView();
  SetView(sheet, {3, 0.2, 0});
  rl::Scope scope;
  viewA->SetScale(7);
  EXPECT_EQ(rl::Count("IModelView::SetScale"), 1);
  EXPECT_DOUBLE_EQ(ReadView(sheet).scale, 3);
}

TEST_F(ComparisonTest, EndingWithClosingClosesAndDeletesTheListedFilesEachTime) {
  // Two fetched copies in the private data folder, open in the host.
  const std::string folder = GetDataFolder().str();
  std::vector<std::string> copies;
  for (const char* name : {"fetched-a.crvprt", "fetched-b.crvprt"}) {
    const std::string path = folder + "/" + name;
    // Both copies come from the same sample, as only their paths matter here. Overwriting keeps a
    // file left by an earlier run from making the copy fail.
    std::filesystem::copy_file(CopySample("plate-a.crvprt"), path, std::filesystem::copy_options::overwrite_existing);
    copies.push_back(path);
  }
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* a = m_host->Open(copies[0], 0, host::kOpenSilent, "", errors, warnings, reason);
  host::HostDocument* b = m_host->Open(copies[1], 0, host::kOpenSilent, "", errors, warnings, reason);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  StartApp();
  // Ending with closing works from this list of paths, so the copies must be entered in it before
  // EndComparison(true) is called.
  for (const std::string& path : copies) m_prx->GetTempFiles().push_back(path.c_str());
  CreateComparison(DocOf(a), DocOf(b));
  const size_t wrapped = m_prx->GetDocList().size();
  Admin()->SkipPlayBack(0, m_host.Get());
  // The second round starts with no comparison, no open copies and no files, and must still make
  // the same two close and two delete requests without failing, because the list is not emptied.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    rl::Scope scope;
    EndComparison(true);
    const std::vector<std::string> names = rl::Names();
    EXPECT_EQ(rl::Count(names, "ICorvane::CloseDoc"), 2) << "the same two paths each time";
    EXPECT_EQ(rl::Count(names, "DeleteFile"), 2);
    EXPECT_EQ(m_prx->GetTempFiles().size(), 2u) << "the list stays";
    EXPECT_EQ(m_prx->GetComparison(), nullptr);
    EXPECT_FALSE(Admin()->GetToolRunning(0));
    for (const std::string& path : copies) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  }
  // Minus 2 after two rounds: the repeated close requests found nothing more to remove from the
  // document list.
  EXPECT_EQ(m_prx->GetDocList().size(), wrapped - 2) << "both documents were closed";
}

TEST_F(ComparisonTest, EndingWithoutClosingOnlyEndsTheComparison) {
  const std::string path = GetDataFolder().str() + "/kept.crvprt";
  std::filesystem::copy_file(CopySample("plate-a.crvprt"), path, std::filesystem::copy_options::overwrite_existing);
  StartApp();
  m_prx->GetTempFiles().push_back(path.c_str());
  // The compared documents are the fixture's own parts. The listed file is not one of them, so its
  // survival depends only on the false passed to EndComparison.
  CreateComparison(DocOf(m_part->GetModelDoc()), DocOf(m_part2->GetModelDoc()));
  rl::Scope scope;
  EndComparison(false);
  EXPECT_EQ(m_prx->GetComparison(), nullptr);
  EXPECT_EQ(rl::Count("ICorvane::CloseDoc"), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(Admin()->GetToolRunning(0));
  // The ending left the file in place, so the test removes it itself.
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace halvory::test
