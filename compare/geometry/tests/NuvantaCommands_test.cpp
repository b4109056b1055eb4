// The menu interface: the enable states as a table over the active document, the automatic
// synchronisation toggle, the result dialog shown once, the compare command's refusal and
// cancel, and the regression dumps with their marker files (base names cut at the file name's
// extension only).
#include <array>
#include <filesystem>
#include <fstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CGraphicsView.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/NuvantaCommands.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "MIL/mil_transform.h"
#include "platform/host/IModelView.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

class CommandsTest : public NuvantaTest {
 protected:
  void OpenParts() {
    host::HostDocument* a = Open(WriteBoxPart("first.crvprt", 0.02, 0.02, 0.02));
    host::HostDocument* b = Open(WriteBoxPart("second.crvprt", 0.02, 0.02, 0.03));
    host::HostDocument* c = Open(WriteBoxPart("third.crvprt", 0.02, 0.02, 0.01));
    host::HostDocument* d = Open(WriteBoxPart("other.crvprt", 0.01, 0.01, 0.01));
    ASSERT_TRUE(StartTool());
    m_doc1 = WrapperOf(a);
    m_doc2 = WrapperOf(b);
    m_doc3 = WrapperOf(c);
    m_other = WrapperOf(d);
    ASSERT_TRUE(m_doc1 && m_doc2 && m_doc3 && m_other);
  }
  CDiffSet* AddComparison() {
    auto* set = new CDiffSet(true, nullptr);
    set->SetDocs(m_doc1, m_doc2);
    set->SetResultDoc(m_doc3);
    m_pTheApp->AddDiffSet(set);
    return set;
  }
  static std::array<int, 7> States() {
    return {OnShowFacesUpdate(), OnShowSubtractUpdate(), OnShowIntersectUpdate(), OnShowResultsUpdate(),
            OnAutoSyncUpdate(),  OnCloseFilesUpdate(),   OnHtmlReportUpdate()};
  }

 public:
  // The cases name the active document by its member.
  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
  CAddInDoc* m_doc3 = nullptr;
  CAddInDoc* m_other = nullptr;
};

// Faces, subtraction, intersection, results, synchronisation, close, report: every state is 0
// without the application and without a comparison; with one they follow the active document
// and the comparison's flags.
TEST_F(CommandsTest, TheStatesFollowTheActiveDocumentAndTheFlags) {
  EXPECT_EQ(States(), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 0})) << "no application";
  OnCloseFiles();
  OnAutoSync();
  OpenParts();
  EXPECT_EQ(States(), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 0})) << "no comparison";
  CDiffSet* set = AddComparison();
  struct Case {
    const char* name;
    CAddInDoc* CommandsTest::*active;
    bool showFirst, showSecond, subtract, intersect, autoSync;
    std::array<int, 7> states;
  } const cases[] = {
      {"first, shown", &CommandsTest::m_doc1, true, true, true, true, true, {3, 3, 0, 1, 3, 1, 1}},
      {"first, hidden", &CommandsTest::m_doc1, false, false, true, true, false, {1, 1, 0, 1, 1, 1, 1}},
      {"second", &CommandsTest::m_doc2, true, false, false, false, true, {3, 1, 0, 1, 3, 1, 1}},
      {"result, shown", &CommandsTest::m_doc3, true, true, true, true, true, {0, 3, 3, 1, 3, 1, 1}},
      {"result, hidden", &CommandsTest::m_doc3, true, true, false, false, true, {0, 1, 1, 1, 3, 1, 1}},
      {"another part", &CommandsTest::m_other, true, true, true, true, true, {0, 0, 0, 1, 3, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAddInDoc* active = this->*c.active;
    m_pTheApp->ActivateDoc(active);
    ASSERT_EQ(m_pTheApp->GetActiveDoc(), active);
    active->SetShowFlag(0, c.showFirst);
    active->SetShowFlag(1, c.showSecond);
    set->m_bShowSubtract = c.subtract;
    set->m_bShowIntersect = c.intersect;
    set->m_bAutoSync = c.autoSync;
    EXPECT_EQ(States(), c.states);
  }
  // The close command deletes the comparison.
  OnCloseFiles();
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), nullptr);
  EXPECT_EQ(States(), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 0}));
}

// Switched on, the synchronisation turns the other documents' views to the active one; the
// second call switches it off again and turns nothing. The result dialog is made once and the
// results state is ticked while it lives.
TEST_F(CommandsTest, AutoSyncTwiceAndTheResultDialogOnce) {
  OpenParts();
  CDiffSet* set = AddComparison();
  set->m_bDoViewSynch = true;
  set->m_bAutoSync = false;
  set->SetupDocumentsForDisplay(mil_transform::identity());
  m_pTheApp->ActivateDoc(m_doc1);
  auto view = [](CAddInDoc* doc) { return dynamic_cast<CGraphicsView*>(doc->GetActiveView())->GetModelView(); };
  auto orientation = [&](CAddInDoc* doc) {
    std::array<double, 16> o{};
    view(doc)->GetOrientation(o.data());
    return o;
  };
  std::array<double, 16> turned{};
  turned[0] = turned[5] = turned[10] = turned[15] = 1.0;
  turned[0] = turned[5] = std::cos(0.3);
  turned[1] = std::sin(0.3);
  turned[4] = -std::sin(0.3);
  ASSERT_EQ(view(m_doc1)->SetOrientation(turned.data()), S_OK);
  const std::array<double, 16> before = orientation(m_doc2);
  ASSERT_NE(before, turned) << "without synchronisation nothing follows";
  OnAutoSync();
  EXPECT_TRUE(set->m_bAutoSync);
  EXPECT_EQ(orientation(m_doc2), turned);
  EXPECT_EQ(orientation(m_doc3), turned);
  ASSERT_EQ(view(m_doc2)->SetOrientation(before.data()), S_OK);
  OnAutoSync();
  EXPECT_FALSE(set->m_bAutoSync);
  EXPECT_EQ(orientation(m_doc2), before) << "switching off turns nothing";

  EXPECT_EQ(OnShowResultsUpdate(), 1);
  OnShowResults();
  ASSERT_NE(set->GetResultDialog(), nullptr);
  CWnd* first = set->GetResultDialog();
  EXPECT_EQ(CResultDlg::GetLiveCount(), 1);
  EXPECT_EQ(OnShowResultsUpdate(), 3);
  OnShowResults();
  EXPECT_EQ(set->GetResultDialog(), first) << "one result dialog at a time";
  EXPECT_EQ(CResultDlg::GetLiveCount(), 1);
}

// The compare command: refused with message 241 while a comparison exists (the journal bracket
// opened by the command stays to the command's end); cancelled, it gives back the tool's running
// flag and the journal bracket.
TEST_F(CommandsTest, OpenFilesRefusesWhileAComparisonExistsAndCancels) {
  OpenParts();
  AddComparison();
  {
    platform::ScriptedUserAgent agent;
    agent.ExpectMessageBox(IDOK, LoadToolString(241).str());
    platform::ScopedUserAgent scope(agent);
    OnOpenFiles();
    EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
    EXPECT_EQ(agent.Pending(), 0u);
  }
  OnCloseFiles();
  qmcvAdminInterface* admin = m_pTheApp->GetQMAdmin();
  ASSERT_NE(admin, nullptr);
  platform::ScriptedUserAgent agent;
  bool runningInside = false;
  agent.ExpectDialog(platform::DialogScript(CNVTDialogOpenPartFiles::IDD).Do([&](CDialog&) {
    runningInside = admin->GetToolRunning(2);
  }).Click(IDCANCEL));
  platform::ScopedUserAgent scope(agent);
  OnOpenFiles();
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
  EXPECT_TRUE(runningInside);
  EXPECT_FALSE(admin->GetToolRunning(2));
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), nullptr);
}

// The dumps' base: the kept path with the extension of its file name cut; a dot in a folder
// name stays, a name without extension stays whole.
TEST(NvtDumpBase, CutsTheExtensionFromTheFileNameOnly) {
  struct Case {
    const char* path;
    const char* base;
  } const cases[] = {
      {"/models/bracket.crvprt", "/models/bracket"},
      {"/models/a.b/part", "/models/a.b/part"},
      {"C:\\work\\v1.2\\part.old.crvprt", "C:\\work\\v1.2\\part.old"},
      {"part", "part"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NvtDumpBasePath(c.path).str(), c.base) << c.path;
}

// The marker files beside the loader choose the dumps: "test.dbg" the face and volume dumps,
// "regression.dbg" the face report; an assembly among the documents leaves only the volume dump.
TEST_F(CommandsTest, RegressionDumpsFollowTheMarkerFiles) {
  const std::string folder = m_dir / "v1.0";
  fs::create_directories(folder);
  const std::string first = WriteBoxPart("v1.0/block.crvprt", 0.02, 0.02, 0.02);
  host::HostDocument* a = Open(first);
  host::HostDocument* b = Open(WriteBoxPart("block-b.crvprt", 0.02, 0.02, 0.03));
  host::HostDocument* assembly = OpenAssemblySample();
  ASSERT_TRUE(a && b && assembly && StartTool());
  CAddInDoc* doc1 = WrapperOf(a);
  CAddInDoc* doc2 = WrapperOf(b);
  CAddInDoc* asmDoc = WrapperOf(assembly);
  ASSERT_TRUE(doc1 && doc2 && asmDoc);
  struct Case {
    bool test, regression, withAssembly;
    bool nvt, vdf, xml;
  } const cases[] = {
      {false, false, false, false, false, false}, {true, false, false, true, true, false},
      {false, true, false, false, false, true},   {true, true, false, true, true, true},
      {true, true, true, false, true, false},
  };
  const std::string base = folder + "/block";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.test) + std::to_string(c.regression) + std::to_string(c.withAssembly));
    for (const char* marker : {"test.dbg", "regression.dbg"}) fs::remove(InstallFolder() + "/" + marker);
    for (const char* ext : {".nvt", ".vdf", ".xml"}) fs::remove(base + ext);
    if (c.test) std::ofstream(InstallFolder() + "/test.dbg") << "";
    if (c.regression) std::ofstream(InstallFolder() + "/regression.dbg") << "";
    CDiffSet set(true, nullptr);
    set.SetDocs(doc1, c.withAssembly ? asmDoc : doc2);
    NvtWriteRegressionDumps(&set);
    set.SetDocs(nullptr, nullptr);
    EXPECT_EQ(fs::exists(base + ".nvt"), c.nvt);
    EXPECT_EQ(fs::exists(base + ".vdf"), c.vdf);
    EXPECT_EQ(fs::exists(base + ".xml"), c.xml);
    EXPECT_FALSE(fs::exists(m_dir / "v1.nvt")) << "a folder's dot is no extension";
  }
}

}  // namespace
}  // namespace halvory::test
