// The comparison of two part documents on revision pairs made by the stand-in host: the lists
// kind after kind, the test log, the host state the comparison switches off and gives back, a
// cancel, the differences of a matched pair and which documents a closing comparison reloads.
#include <filesystem>
#include <fstream>

#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvDoc.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/features/qmsrvProgress.h"
#include "compare/features/tests/SorvikFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "platform/host/ICorvane.h"
#include "framework/CCvGraphicsView.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/RequestLog.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

PartFeature DiffFeature(const char* type, const char* name, double depth = 0.01) {
  PartFeature f;
  f.type = type;
  f.name = name;
  // The bosses carry a depth, which the revisions change.
  if (f.type == "Boss") f.values["Depth"] = host::ParameterValue{host::kParamDouble, depth, ""};
  return f;
}

PartFeature DiffSuppressed(PartFeature f) {
  f.suppressed = true;
  return f;
}

std::vector<std::string> DiffNames(const qmsrvFeatureList& list) {
  std::vector<std::string> out;
  for (modFeature* f : list) out.push_back(f->GetName().str());
  return out;
}

// "name1:name2" of entry i of two lists that must be aligned.
std::vector<std::string> DiffPairs(const qmsrvFeatureList& a, const qmsrvFeatureList& b) {
  std::vector<std::string> out;
  EXPECT_EQ(a.GetSize(), b.GetSize());
  for (int i = 0; i < a.GetSize() && i < b.GetSize(); ++i) {
    EXPECT_EQ(a[i]->GetFeatureType(), b[i]->GetFeatureType()) << i;
    out.push_back(a[i]->GetName().str() + ":" + b[i]->GetName().str());
  }
  return out;
}

class SorvikDiffSetTest : public SorvikTest {
 protected:
  void SetUp() override {
    SorvikTest::SetUp();
    ASSERT_TRUE(StartApp());
    qmMultiProgressIndicator::EnableWindow(false);
  }
  void TearDown() override {
    fs::remove(InstallFolder() + "/test.dbg");
    platform::requestlog::SetRecording(false);
    platform::requestlog::Clear();
    qmMultiProgressIndicator::EnableWindow(true);
    ResetProgressCounters();
    SorvikTest::TearDown();
  }
  // Revision 1 and 2 of a part, each in a folder of its own under one file name.
  std::pair<host::HostDocument*, host::HostDocument*> OpenPair(const std::string& file,
                                                              const std::vector<PartFeature>& rev1,
                                                              const std::vector<PartFeature>& rev2) {
    return OpenRevisions(file, rev1, rev2);
  }
  void EnableTestLog() { std::ofstream(InstallFolder() + "/test.dbg") << ""; }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ICorvane* Host() { return m_host.Get(); }
  bool HostToggle(long id) {
    VARIANT_BOOL v = VARIANT_FALSE;
    Host()->GetUserPreferenceToggle(id, &v);
    return v != VARIANT_FALSE;
  }
  long HostInteger(long id) {
    long v = -1;
    Host()->GetUserPreferenceIntegerValue(id, &v);
    return v;
  }
  static bool DocToggle(host::HostDocument* doc, long id) {
    VARIANT_BOOL v = VARIANT_FALSE;
    doc->AsModelDoc()->GetUserPreferenceToggle(id, &v);
    return v != VARIANT_FALSE;
  }
  static long Blocking(host::HostDocument* doc) {
    long state = -1;
    doc->AsModelDoc()->GetBlockingState(&state);
    return state;
  }
  static bool ToolRunning() {
    qmsrvApp* app = GetSRVApp();
    return app && app->GetQMAdmin() && app->GetQMAdmin()->GetToolRunning(1);
  }
};

constexpr long kDiffDocToggles[] = {3, 32, 33, 197};

TEST_F(SorvikDiffSetTest, RevisionPairsListKindAfterKindLogAndGiveTheHostItsStateBack) {
  // The expected lists of the sample pairs, in their order.
  struct Case {
    std::vector<std::string> unique1, unique2, modified, same;
    std::string log;
  };
  const Case cases[] = {
      {{"Slot"},
       {"Slot2"},
       // Kinds 2 (fillet), 5 (chamfer), 7 (extrusion), 9 (boss), 11 (cut) in the compared order.
       {"Chamfer1:Chamfer1", "Boss1:Boss1"},
       {"Fillet1:FILLET1", "Base:Base"},
       "6,6,1,1,2,2|Slot|Slot2|Chamfer1:Chamfer1,Boss1:Boss1|"},
      {{"Mirror1"},
       {"SkPattern1"},
       {"CirPattern1:CirPattern1"},
       {"Base:Base", "LPattern1:LPattern1"},
       "4,4,1,1,1,1|Mirror1|SkPattern1|CirPattern1:CirPattern1|"},
      {{"Jog1"},
       {"EdgeFlange1"},
       {"Hem1:Hem1"},
       {"BaseFlange1:BaseFlange1", "SheetMetal1:SheetMetal1"},
       "4,4,1,1,1,1|Jog1|EdgeFlange1|Hem1:Hem1|"},
  };
  ASSERT_EQ(SampleRevisionPairs().size(), std::size(cases));
  EnableTestLog();
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    const RevisionPair& pair = SampleRevisionPairs()[n];
    SCOPED_TRACE(pair.file);
    auto [part1, part2] = OpenPair(pair.file, pair.rev1, pair.rev2);
    ASSERT_TRUE(part1 && part2);
    VARIANT_BOOL ok = VARIANT_FALSE;
    Host()->SetUserPreferenceToggle(77, VARIANT_TRUE);
    Host()->SetUserPreferenceIntegerValue(3, 5, &ok);
    for (host::HostDocument* part : {part1, part2})
      for (long id : kDiffDocToggles) part->AsModelDoc()->SetUserPreferenceToggle(id, VARIANT_TRUE, &ok);

    auto* set = new qmsrvDiffSet(Wrapper(part1), Wrapper(part2));
    EXPECT_FALSE(HostToggle(77));
    EXPECT_EQ(HostInteger(3), 0);
    for (host::HostDocument* part : {part1, part2}) {
      for (long id : kDiffDocToggles) EXPECT_FALSE(DocToggle(part, id)) << "toggle " << id;
      EXPECT_EQ(Blocking(part), kBlockingStatePartial);
    }
    EXPECT_TRUE(ToolRunning());
    ASSERT_TRUE(set->PerformFeatureDiff());

    qmsrvDoc* doc1 = set->GetDocument1();
    qmsrvDoc* doc2 = set->GetDocument2();
    EXPECT_EQ(DiffNames(doc1->GetUniqueFeatures()), c.unique1);
    EXPECT_EQ(DiffNames(doc2->GetUniqueFeatures()), c.unique2);
    EXPECT_EQ(DiffPairs(doc1->GetModifiedFeatures(), doc2->GetModifiedFeatures()), c.modified);
    EXPECT_EQ(DiffPairs(doc1->GetSameFeatures(), doc2->GetSameFeatures()), c.same);
    // Every modified pair has its differences, and the collector is the pair's own.
    for (int i = 0; i < doc1->GetModifiedCount(); ++i) {
      qmDiffCollector* collector = set->GetDiffCollector(doc2->GetModifiedFeatures()[i]);
      ASSERT_NE(collector, nullptr) << i;
      EXPECT_EQ(collector->feature1, doc1->GetModifiedFeatures()[i]);
      EXPECT_GT(collector->records.GetSize(), 0);
    }
    for (modFeature* f : doc1->GetUniqueFeatures()) EXPECT_EQ(set->GetDiffCollector(f), nullptr);
    const std::string stem = pair.file;
    EXPECT_EQ(ReadText(fs::path(m_dir / "rev.1") / (stem.substr(0, stem.rfind('.')) + ".srv")), "Sorvik\n" + c.log + "\n");

    delete set;
    EXPECT_TRUE(HostToggle(77));
    EXPECT_EQ(HostInteger(3), 5);
    for (host::HostDocument* part : {part1, part2}) {
      for (long id : kDiffDocToggles) EXPECT_TRUE(DocToggle(part, id)) << "toggle " << id;
      EXPECT_NE(Blocking(part), kBlockingStatePartial);
    }
    EXPECT_FALSE(ToolRunning());
    EXPECT_EQ(Wrapper(part1)->GetAllFeatures().GetSize(), 0);
  }
}

TEST_F(SorvikDiffSetTest, AnAllEqualPairLeavesOnlySameListsAndLogsZeroDifferences) {
  const std::vector<PartFeature> features{DiffFeature("Extrusion", "Base"), DiffFeature("Boss", "Boss1"),
                                          DiffFeature("Fillet", "Fillet1")};
  auto [part1, part2] = OpenPair("equal.crvprt", features, features);
  EnableTestLog();
  qmsrvDiffSet set(Wrapper(part1), Wrapper(part2));
  ASSERT_TRUE(set.PerformFeatureDiff());
  EXPECT_EQ(set.GetDocument1()->GetSameFeatures().GetSize(), 3);
  EXPECT_EQ(set.GetDocument2()->GetSameFeatures().GetSize(), 3);
  EXPECT_EQ(set.GetDiffCollectors().GetSize(), 0);
  EXPECT_EQ(ReadText(fs::path(m_dir / "rev.1") / "equal.srv"), "Sorvik\n3,3,0,0,0,0||||\n");
  // Without the trigger file no log is written.
  fs::remove(fs::path(m_dir / "rev.1") / "equal.srv");
  fs::remove(InstallFolder() + "/test.dbg");
  set.GenerateAutoTLog();
  EXPECT_FALSE(fs::exists(fs::path(m_dir / "rev.1") / "equal.srv"));
}

TEST_F(SorvikDiffSetTest, ACancelDuringTheCollectionEndsTheComparisonWithFalse) {
  auto [part1, part2] = OpenPair("cancel.crvprt", {DiffFeature("Boss", "Boss1")}, {DiffFeature("Boss", "Boss1", 0.02)});
  qmMultiProgressIndicator::EnableWindow(true);
  {
    int weights[3] = {5, 5, 90};
    qmMultiProgressIndicator outer(3, weights);
    qmMultiProgressIndicator::GetWindow()->OnCancel();
    qmsrvDiffSet set(Wrapper(part1), Wrapper(part2));
    EXPECT_EQ(set.GetDocument1()->GetAllFeatures().GetSize(), 0);
    EXPECT_FALSE(set.PerformFeatureDiff());
    EXPECT_EQ(set.GetDocument1()->GetModifiedCount(), 0);
    EXPECT_EQ(set.GetDocument2()->GetUniqueCount(), 0);
  }
  EXPECT_FALSE(ToolRunning());
}

// Two features of document 1 whose names equal document 2's ignoring case are both partly
// equal to it; the later one in row order scores better and is matched. The differences asked
// for are those of the matched pair, not of the first pair scored.
TEST_F(SorvikDiffSetTest, TheDifferencesOfAFeatureAreThoseOfItsMatchedPair) {
  auto [part1, part2] = OpenPair("tie.crvprt",
                                 {DiffSuppressed(DiffFeature("Boss", "Boss1", 0.05)), DiffFeature("Boss", "BOSS1")},
                                 {DiffFeature("Boss", "boss1", 0.02)});
  qmsrvDiffSet set(Wrapper(part1), Wrapper(part2));
  ASSERT_TRUE(set.PerformFeatureDiff());
  ASSERT_EQ(set.GetDiffCollectors().GetSize(), 2);
  EXPECT_EQ(set.GetDiffCollectors()[0]->feature1->GetName().str(), "Boss1");
  EXPECT_EQ(DiffPairs(set.GetDocument1()->GetModifiedFeatures(), set.GetDocument2()->GetModifiedFeatures()),
            (std::vector<std::string>{"BOSS1:boss1"}));
  EXPECT_EQ(DiffNames(set.GetDocument1()->GetUniqueFeatures()), (std::vector<std::string>{"Boss1"}));
  modFeature* boss2 = set.GetDocument2()->GetModifiedFeatures()[0];
  qmDiffCollector* collector = set.GetDiffCollector(boss2);
  ASSERT_NE(collector, nullptr);
  EXPECT_EQ(collector->feature1->GetName().str(), "BOSS1");
  EXPECT_EQ(set.GetDiffCollector(set.GetDocument1()->GetModifiedFeatures()[0]), collector);
  EXPECT_EQ(set.GetDiffCollector(set.GetDocument1()->GetUniqueFeatures()[0]), nullptr);
}

// Closing a comparison reloads a document it ran on, which discards the document's changes:
// a document with unsaved changes when the comparison began is left as it is.
TEST_F(SorvikDiffSetTest, ClosingReloadsOnlyDocumentsThatHadNoUnsavedChanges) {
  auto [part1, part2] = OpenPair("reload.crvprt", {DiffFeature("Boss", "Boss1")}, {DiffFeature("Boss", "Boss1", 0.02)});
  part1->MarkDirty();
  // The control marks the tool running before it compares.
  GetSRVApp()->GetQMAdmin()->SetToolRunning(1);
  platform::requestlog::Clear();
  {
    qmsrvDiffSet set(Wrapper(part1), Wrapper(part2));
    ASSERT_TRUE(set.PerformFeatureDiff());
    platform::requestlog::SetRecording(true);
  }
  platform::requestlog::SetRecording(false);
  int reloads = 0;
  for (const std::string& name : platform::requestlog::Names()) reloads += name == "IModelDoc2::ReloadOrReplace";
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(part1->Dirty());
}

// The other document's active view follows the view that moved; with synchronising off nothing
// follows.
TEST_F(SorvikDiffSetTest, TheOtherDocumentsViewFollowsTheMovedView) {
  auto [part1, part2] = OpenPair("views.crvprt", {DiffFeature("Boss", "Boss1")}, {DiffFeature("Boss", "Boss1")});
  qmsrvDoc* doc1 = Wrapper(part1);
  qmsrvDoc* doc2 = Wrapper(part2);
  for (qmsrvDoc* doc : {doc1, doc2}) {
    IModelView* view = nullptr;
    doc->GetModelDoc()->GetActiveView(&view);
    ASSERT_NE(view, nullptr);
    doc->AddView(view);
  }
  CCvGraphicsView* view1 = doc1->GetActiveView();
  CCvGraphicsView* view2 = doc2->GetActiveView();
  ASSERT_TRUE(view1 && view2);
  qmsrvDiffSet set(doc1, doc2);
  const double turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double moved[3] = {0.1, 0.2, 0.3};
  struct Case {
    bool synch;
    double scale;
    bool follows;
  } cases[] = {{false, 3.0, false}, {true, 2.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.synch ? "synchronising" : "not synchronising");
    set.SetDoViewSynch(c.synch);
    view1->SetViewState(turned, c.scale, moved);
    set.SyncroniseViews(view1);
    double orientation[16], scale = 0, translation[3];
    view2->GetViewState(orientation, &scale, translation);
    EXPECT_EQ(scale == c.scale, c.follows);
    EXPECT_EQ(std::vector<double>(orientation, orientation + 16) == std::vector<double>(turned, turned + 16), c.follows);
    EXPECT_EQ(std::vector<double>(translation, translation + 3) == std::vector<double>(moved, moved + 3), c.follows);
  }
}

// A compared document's first view is the tool's own wrapper: moving it in the host moves the
// other document's view while the comparison is the application's current one. A view of a
// document outside the comparison, and any view once the comparison is closed, moves nothing;
// a view the host adds later gets the framework's wrapper.
TEST_F(SorvikDiffSetTest, MovingAComparedDocumentsViewInTheHostMovesTheOther) {
  auto [part1, part2] = OpenPair("moved.crvprt", {DiffFeature("Boss", "Boss1")}, {DiffFeature("Boss", "Boss1", 0.02)});
  host::HostDocument* other = OpenFeaturePart("other.crvprt", {DiffFeature("Boss", "Boss1")});
  for (host::HostDocument* part : {part1, part2, other}) {
    CCvGraphicsView* view = Wrapper(part)->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<qmsrvCvGraphicsView*>(view), nullptr);
    EXPECT_EQ(Wrapper(part)->GetViewList().size(), 1u);
  }
  auto hostView = [](host::HostDocument* part) {
    IModelView* view = nullptr;
    part->AsModelDoc()->GetActiveView(&view);
    return com::ComPtr<IModelView>::Attach(view);
  };
  auto scaleOf = [&](host::HostDocument* part) {
    double scale = 0;
    hostView(part)->GetScale(&scale);
    return scale;
  };
  qmsrvApp* app = GetSRVApp();
  auto* set = new qmsrvDiffSet(Wrapper(part1), Wrapper(part2));
  ASSERT_TRUE(set->PerformFeatureDiff());
  app->AddDiffSet(set);
  const double turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(hostView(part1)->SetOrientation(turned), S_OK);
  ASSERT_EQ(hostView(part1)->SetScale(2.5), S_OK);
  EXPECT_EQ(scaleOf(part2), 2.5);
  double orientation[16];
  hostView(part2)->GetOrientation(orientation);
  EXPECT_EQ(std::vector<double>(orientation, orientation + 16), std::vector<double>(turned, turned + 16));
  // The other way round, too.
  ASSERT_EQ(hostView(part2)->SetScale(1.5), S_OK);
  EXPECT_EQ(scaleOf(part1), 1.5);
  ASSERT_EQ(hostView(other)->SetScale(4.0), S_OK);
  EXPECT_EQ(scaleOf(part1), 1.5);
  EXPECT_EQ(scaleOf(part2), 1.5);
  app->DeleteDiffSet(set);
  ASSERT_EQ(hostView(part1)->SetScale(3.0), S_OK);
  EXPECT_EQ(scaleOf(part2), 1.5);
  // A second view of the host document.
  IModelView* added = nullptr;
  ASSERT_EQ(part1->AsModelDoc()->CreateModelView(&added), S_OK);
  com::ComPtr<IModelView> addedView = com::ComPtr<IModelView>::Attach(added);
  CCvGraphicsView* second = Wrapper(part1)->FindView(added);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dynamic_cast<qmsrvCvGraphicsView*>(second), nullptr);
}

// A comparison closed with its colours kept tells the user which documents had toggle 3 on
// when it began: one message, naming both, document 1 or document 2; none when neither had.
TEST_F(SorvikDiffSetTest, ClosingWithKeptColoursNamesTheDocumentsThatHadToggle3) {
  struct Case {
    bool toggle1, toggle2;
    int message;  // 0: none
  } cases[] = {{true, true, 1125}, {true, false, 1123}, {false, true, 1124}, {false, false, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string file = "kept" + std::to_string(n++) + ".crvprt";
    auto [part1, part2] = OpenPair(file, {DiffFeature("Boss", "Boss1")}, {DiffFeature("Boss", "Boss1", 0.02)});
    VARIANT_BOOL ok = VARIANT_FALSE;
    part1->AsModelDoc()->SetUserPreferenceToggle(3, c.toggle1 ? VARIANT_TRUE : VARIANT_FALSE, &ok);
    part2->AsModelDoc()->SetUserPreferenceToggle(3, c.toggle2 ? VARIANT_TRUE : VARIANT_FALSE, &ok);
    platform::ScriptedUserAgent agent;
    if (c.message) agent.ExpectMessageBox(IDOK);
    platform::ScopedUserAgent scope(agent);
    {
      qmsrvDiffSet set(Wrapper(part1), Wrapper(part2));
      ASSERT_TRUE(set.PerformFeatureDiff());
      set.SetSaveFeatureColors(1);
    }
    const std::vector<std::string> expected =
        c.message ? std::vector<std::string>{ShippedString(c.message)} : std::vector<std::string>{};
    EXPECT_EQ(agent.MessageBoxTexts(), expected);
    if (c.message) {
      EXPECT_FALSE(expected.front().empty());
    }
  }
}

// A new part has no path: its comparison writes no log, neither beside it nor in the working
// folder.
TEST_F(SorvikDiffSetTest, ANewPartWritesNoTestLog) {
  com::ComPtr<IModelDoc2> created;
  qmsrvDoc* fresh = NewPart(created);
  ASSERT_NE(fresh, nullptr);
  host::HostDocument* other = OpenFeaturePart("other.crvprt", {DiffFeature("Boss", "Boss1")});
  EnableTestLog();
  const fs::path cwd = fs::current_path();
  fs::current_path(m_dir.Path());
  {
    qmsrvDiffSet set(fresh, Wrapper(other));
    EXPECT_TRUE(set.PerformFeatureDiff());
    EXPECT_EQ(DiffNames(set.GetDocument2()->GetUniqueFeatures()), (std::vector<std::string>{"Boss1"}));
  }
  fs::current_path(cwd);
  for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path()))
    EXPECT_NE(entry.path().extension(), ".srv") << entry.path();
  EXPECT_FALSE(fs::exists(fs::path(m_dir.Path()) / ".srv"));
}

}  // namespace
}  // namespace halvory::test
