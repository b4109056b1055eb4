// The launcher's run on the stand-in host with the feature and geometry compare tools and the
// stand-in bill-of-materials control: its checks in their order, the usage line, the messages
// of equal properties and features, the outcome shown or the comparison ended; and two stored
// versions of a plate fetched from the stand-in vault and compared.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compare/documents/CDialogOpenPartFiles.h"
#include "compare/documents/CParolexCtrl.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxResultDlg.h"
#include "compare/documents/tests/LauncherFixture.h"
#include "compare/features/qmSorvikResultDlg.h"
#include "compare/features/qmsrvApp.h"
#include "compare/features/qmsrvDiffSet.h"
#include "compare/features/qmsrvEngine.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/tests/VolumeOracle.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/tests/ToolCtrlDriver.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/UserAgent.h"
#include "platform/outside/tabrino/Tabrino.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using com::Variant;
using L = CDialogOpenPartFiles;

class LauncherRunTest : public LauncherTest {
 protected:
  // The result dialog closed as its user closes it: its pages' close work, then the control.
  void CloseResults() {
    qmprxComparison* comparison = g_pPRXApp ? g_pPRXApp->GetComparison() : nullptr;
    CDialog* results = comparison ? comparison->GetResultDialog() : nullptr;
    ASSERT_NE(results, nullptr);
    results->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr);
  }
  struct Volumes {
    double aMinusB = 0, bMinusA = 0, common = 0;
  };
  // The geometry tab's volumes (A - B, B - A, A and B) checked against Open CASCADE's Booleans
  // on the same bodies; OCCT's volumes.
  Volumes GeometryVolumesAgainstOcct() {
    Volumes out;
    CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr;
    EXPECT_NE(set, nullptr);
    if (!set || !set->GetDoc1() || !set->GetDoc2()) {
      ADD_FAILURE() << "no geometry result set";
      return out;
    }
    const TopoDS_Shape a = SolidsOf(set->GetDoc1()), b = SolidsOf(set->GetDoc2());
    struct Volume {
      const char* what;
      double got, expected;
    } volumes[] = {
        {"A - B", Sum(set->GetAmBBodies()), PreciseVolume(BRepAlgoAPI_Cut(a, b).Shape())},
        {"B - A", Sum(set->GetDoc2()->GetSubtractBodies()), PreciseVolume(BRepAlgoAPI_Cut(b, a).Shape())},
        {"A and B", Sum(set->GetCommonBodies()), PreciseVolume(BRepAlgoAPI_Common(a, b).Shape())},
    };
    const double whole = PreciseVolume(a);
    EXPECT_GT(whole, 0);
    for (const Volume& v : volumes)
      EXPECT_NEAR(v.got, v.expected, 1e-6 * (v.expected > 0 ? v.expected : whole)) << v.what;
    out.aMinusB = volumes[0].expected;
    out.bMinusA = volumes[1].expected;
    out.common = volumes[2].expected;
    return out;
  }
};

TEST_F(LauncherRunTest, ChecksInTheirOrderEachWithItsMessage) {
  OpenSample("plate-a.crvprt");
  host::HostDocument* bracket = OpenSample("bracket.crvprt");
  L* launcher = Launch(0);
  struct Case {
    const char* what;
    std::function<void()> setup;
    int message;
  };
  const std::vector<Case> cases = {
      {"no first title", [&] {
         Combo(launcher, L::IDC_PART1)->UserSetText("");
         Combo(launcher, L::IDC_PART2)->UserSetText("");
       }, 3},
      {"no second title", [&] { Combo(launcher, L::IDC_PART1)->UserSetText("typed"); }, 3},
      {"typed names open nothing", [&] { Combo(launcher, L::IDC_PART2)->UserSetText("other"); }, 182},
      {"the same document", [&] {
         Choose(launcher, L::IDC_PART1, "plate-a");
         Choose(launcher, L::IDC_PART2, "plate-a");
       }, 181},
      {"a sketch being edited", [&] {
         Choose(launcher, L::IDC_PART2, "bracket");
         IModelDoc2* model = nullptr;
         bracket->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(&model));
         ASSERT_NE(model, nullptr);
         VARIANT_BOOL ok = VARIANT_FALSE;
         model->SelectByID2(BstrArg(CString("Sketch2")), BstrArg(CString("SKETCH")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
         model->EditSketch(&ok);
         EXPECT_TRUE(ok);
         model->Release();
       }, 2894},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    m_agent.ClearEvents();
    launcher->RunDocumentComparison();
    EXPECT_EQ(Boxes(), std::vector<std::string>{PrxText(492) + ": " + PrxText(c.message)});
    EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr);
    EXPECT_TRUE(Usage().empty());
  }
}

TEST_F(LauncherRunTest, PropertiesOfThePlatesShowTheResultsAfterOneUsageLine) {
  OpenSample("plate-a.crvprt");
  OpenSample("plate-b.crvprt");
  L* launcher = Launch(0);
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "plate-a"));
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, "plate-b"));
  ASSERT_TRUE(launcher->GetDlgItem(IDOK)->UserClick());
  EXPECT_EQ(launcher->GetUsageLine(), "CMD:Parolex OPTION:Type=Part");
  EXPECT_EQ(Usage(), std::vector<std::string>{"<CVHALVORY>CMD:Parolex OPTION:Type=Part</CVHALVORY>"});
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(ShowsResults());
  qmprxComparison* comparison = g_pPRXApp->GetComparison();
  EXPECT_TRUE(comparison->m_bPropertiesOutcome);
  EXPECT_FALSE(comparison->m_bFeaturesOutcome);
  EXPECT_FALSE(launcher->IsWindowVisible());
  EXPECT_TRUE(launcher->CanShowResults());
  // The documents stay locked while the launcher lives.
  long state = 0;
  comparison->GetDocument1()->GetHostDocument()->GetBlockingState(&state);
  EXPECT_NE(state, 0);
  CloseResults();
}

TEST_F(LauncherRunTest, EqualPropertiesOrFeaturesSayNoDifferenceAndEndTheComparison) {
  struct Case {
    long type;
    int caption;
  } cases[] = {{0, 438}, {1, 2989}};
  // A second file of the plate with its name alone changed: the same features and properties.
  fs::copy_file(CopySample("plate-a.crvprt"), m_folder / "plate-c.crvprt");
  long errors = 0, warnings = 0;
  std::string reason;
  m_host->Open(m_folder / "plate-a.crvprt", 0, host::kOpenSilent, "", errors, warnings, reason);
  m_host->Open(m_folder / "plate-c.crvprt", 0, host::kOpenSilent, "", errors, warnings, reason);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    L* launcher = Launch(c.type);
    ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "plate-a"));
    ASSERT_TRUE(Choose(launcher, L::IDC_PART2, "plate-c"));
    m_agent.ClearEvents();
    launcher->RunDocumentComparison();
    const std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(boxes, std::vector<std::string>{PrxText(c.caption) + ": " + PrxText(1036)});
    EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr) << "nothing to show: the comparison ends";
    EXPECT_EQ(m_control->GetCurrentWindow(), launcher);
    ASSERT_NE(launcher->GetDocument1(), nullptr) << "read again from the combos";
    EXPECT_EQ(launcher->GetDocument1()->GetWrapper()->GetTitle().str().rfind("plate-a", 0), 0u);
    m_control->SendMessage(WM_COMMAND, 32769, 0);
  }
}

TEST_F(LauncherRunTest, FeaturesGeometryAndBillOfMaterialsBecomeTabs) {
  OpenSample("plate-a.crvprt");
  OpenSample("plate-b.crvprt");
  L* launcher = Launch(3);
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "plate-a"));
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, "plate-b"));
  launcher->RunDocumentComparison();
  ASSERT_TRUE(ShowsResults());
  qmprxComparison* comparison = g_pPRXApp->GetComparison();
  EXPECT_TRUE(comparison->m_bPropertiesOutcome);
  EXPECT_TRUE(comparison->m_bFeaturesOutcome);
  EXPECT_TRUE(comparison->m_bGeometryOutcome);
  // Parts have no bill of materials: the control is never asked to run.
  EXPECT_FALSE(comparison->m_bBomOutcome);
  EXPECT_EQ(TabrinoRequests().find("RunSilent"), std::string::npos);
  EXPECT_EQ(Usage().size(), 1u);
  // Each tab holds its tool's own window, made from that tool's template: the feature tree
  // with the plates' features.
  auto* results = dynamic_cast<qmprxResultDlg*>(comparison->GetResultDialog());
  ASSERT_NE(results, nullptr);
  using R = qmprxResultDlg;
  ASSERT_EQ(results->GetPageKinds(), (std::vector<R::Kind>{R::kProperties, R::kFeatures, R::kGeometry}));
  for (CDialog* page : results->GetPages()) EXPECT_NE(page->GetSafeHwnd(), nullptr);
  auto* tree = dynamic_cast<CTreeCtrl*>(results->GetPages()[1]->GetDlgItem(qmSorvikResultDlg::IDC_TREE1));
  ASSERT_NE(tree, nullptr);
  EXPECT_GT(tree->GetCount(), 1u);
  // The feature differences are named from the feature compare tool's own texts (its strings
  // 57 and 25: the fillet's radius and the extrusion's depths, which the plates change).
  std::vector<std::string> names;
  qmsrvDiffSet* features = GetSRVApp() ? GetSRVApp()->GetCurrentDiffSet() : nullptr;
  ASSERT_NE(features, nullptr);
  for (int i = 0; i < features->GetDiffCollectors().GetSize(); ++i) {
    const qmCompareInfoList& records = features->GetDiffCollectors()[i]->records;
    for (int j = 0; j < records.GetSize(); ++j) names.push_back(records[j]->name.str());
  }
  for (int id : {57, 25}) {
    CResHandleScope own(SrvResources());
    const std::string text = LoadResString(id).str();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), text), names.end()) << text;
  }
  // The geometry tab's volumes against Open CASCADE's Booleans on the same bodies.
  EXPECT_GT(GeometryVolumesAgainstOcct().common, 0) << "the plates overlap";
  CloseResults();
}

TEST_F(LauncherRunTest, GeometryComparesTheConfigurationsChosenInTheLists) {
  // The bracket and a copy of it under another name, both showing Default; the lists choose
  // Default for the first and Plain (its fillet and chamfers suppressed) for the second.
  OpenSample("bracket.crvprt");
  const fs::path twin = m_folder / "bracket-twin.crvprt";
  fs::copy_file(CopySample("bracket.crvprt"), twin, fs::copy_options::overwrite_existing);
  ASSERT_NE(OpenInHost(twin.string()), nullptr);
  L* launcher = Launch(2);
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "bracket.crvprt"));
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, "bracket-twin"));
  ASSERT_TRUE(Click(launcher, L::IDC_USE_CONFIGURATIONS));
  EXPECT_EQ(Items(launcher, L::IDC_CONFIG2), (std::vector<std::string>{PrxText(5), "Default", "Plain"}));
  ASSERT_TRUE(Choose(launcher, L::IDC_CONFIG1, PrxText(5)));
  ASSERT_TRUE(Choose(launcher, L::IDC_CONFIG2, "Plain"));
  // The entry of the active configuration keeps the first document's own.
  EXPECT_EQ(launcher->GeometryConfiguration(0), "");
  EXPECT_EQ(launcher->GeometryConfiguration(1), "Plain");
  launcher->RunDocumentComparison();
  ASSERT_TRUE(ShowsResults());
  EXPECT_TRUE(g_pPRXApp->GetComparison()->m_bGeometryOutcome);
  EXPECT_EQ(launcher->GetDocument1()->GetWrapper()->GetActiveConfigurationName(), "Default");
  EXPECT_EQ(launcher->GetDocument2()->GetWrapper()->GetActiveConfigurationName(), "Plain");
  // Default against Plain: the fillet's material only in the first, the chamfers' only in the
  // second, each as OCCT finds them on the compared bodies.
  const Volumes volumes = GeometryVolumesAgainstOcct();
  EXPECT_GT(volumes.aMinusB, 0);
  EXPECT_GT(volumes.bMinusA, 0);
  CloseResults();
}

// The records a macro can play back: with the properties page, its Parolex2 line (the other
// tabs' own records stay in the skipped block); without it, the feature and geometry tabs'
// Sorvik2 and Nuvanta2 lines, written outside the block. The second document is the launcher's
// working copy of the bracket in configuration Plain: the lines name the bracket's file, and
// the copy stays open for the launcher to close.
TEST_F(LauncherRunTest, TheRecordOfAComparisonIsOutsideTheSkippedBlock) {
  const std::string bracket = CopySample("bracket.crvprt");
  ASSERT_NE(OpenInHost(bracket), nullptr);
  using Calls = std::vector<std::string>;
  const std::string parolex = "cvHalvoryParolex.Parolex2", sorvik = "cvHalvorySorvik.Sorvik2",
                    nuvanta = "cvHalvoryNuvanta.Nuvanta2";
  struct Case {
    const char* what;
    long type;
    bool properties, geometry;
    Calls played;   // the records outside the skipped block, in order
    Calls skipped;  // those inside it
  } const cases[] = {
      {"geometry alone", 2, false, true, {nuvanta}, {}},
      {"features alone", 1, false, false, {sorvik}, {}},
      {"features and geometry", 1, false, true, {sorvik, nuvanta}, {}},
      {"properties and geometry", 0, true, true, {parolex}, {nuvanta}},
  };
  auto Checked = [](L* launcher, int id) {
    auto* check = dynamic_cast<CButton*>(launcher->GetDlgItem(id));
    return check && check->GetCheck() == BST_CHECKED;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    L* launcher = Launch(c.type);
    ASSERT_EQ(Checked(launcher, L::IDC_PROPERTIES), c.properties);
    if (Checked(launcher, L::IDC_GEOMETRY) != c.geometry) {
      ASSERT_TRUE(Click(launcher, L::IDC_GEOMETRY));
    }
    ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "bracket.crvprt"));
    m_agent.ExpectFile(bracket, "Plain");
    ASSERT_TRUE(Click(launcher, L::IDC_BROWSE_PART2));
    ASSERT_TRUE(launcher->IsOpenedAsCopy(1));
    qmprxDoc* copy = launcher->GetDocument2();
    ASSERT_NE(copy, nullptr);
    const std::string copyPath = copy->GetWrapper()->GetPathName().str();
    EXPECT_NE(copyPath, bracket);
    const std::size_t before = m_host->Journal().size();
    launcher->RunDocumentComparison();
    ASSERT_TRUE(ShowsResults());
    // The result dialog's closing protocol, as the launcher's next OK runs it: the pages write
    // their records and go, the tool stays.
    CDialog* results = g_pPRXApp->GetComparison()->GetResultDialog();
    ASSERT_TRUE(results->SendMessage(WM_COMMAND, 32771, 0));
    EXPECT_NE(m_host->FindDocument(copyPath), nullptr) << "the launcher's copy is the launcher's to close";
    std::vector<std::string> played;
    Calls playedCalls, skippedCalls;
    bool inBlock = false;
    const std::vector<std::string> journal = m_host->Journal();
    // The block the tool opened when it started is open before the run's lines.
    for (std::size_t i = 0; i < journal.size(); ++i) {
      const std::string& line = journal[i];
      const std::size_t call = line.find("longstatus = cvHalvory");
      if (line.find("#IF 0 THEN") != std::string::npos) inBlock = true;
      else if (line.find("#END IF") != std::string::npos) inBlock = false;
      else if (i >= before && call != std::string::npos && line.find(".Close()") == std::string::npos) {
        const std::string method = line.substr(call + 13, line.find('(', call) - call - 13);
        (inBlock ? skippedCalls : playedCalls).push_back(method);
        if (!inBlock) played.push_back(line);
      }
    }
    EXPECT_EQ(playedCalls, c.played);
    EXPECT_EQ(skippedCalls, c.skipped);
    // Both documents named by the bracket's file, in their configurations.
    if (!c.properties)
      for (const std::string& line : played) {
        // The geometry tab's line goes on with its operation and output (2 and 2).
        const bool geometry = line.find(nuvanta + "(") != std::string::npos;
        EXPECT_NE(line.find("(\"" + bracket + "\", \"Default\", \"" + bracket + "\", \"Plain\", " +
                            (geometry ? "2, 2, " : "")),
                  std::string::npos)
            << line;
      }
    m_control->SendMessage(WM_COMMAND, 32769, 0);
    EXPECT_EQ(m_host->FindDocument(copyPath), nullptr) << "closed with the tool";
  }
}

TEST_F(LauncherRunTest, TheBillOfMaterialsRunsOnAssembliesAndItsWindowAnswersTheResultDialog) {
  CopySample("bracket.crvprt");
  CopySample("pin.crvprt");
  OpenSample("bracket-pin.crvasm");
  OpenSample("bracket-pin-b.crvasm");
  L* launcher = Launch(8);
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "bracket-pin.crvasm"));
  ASSERT_TRUE(Choose(launcher, L::IDC_PART2, "bracket-pin-b"));
  ASSERT_TRUE(Combo(launcher, L::IDC_BOM_CHOICE)->UserSelect(1));
  ASSERT_TRUE(launcher->GetDlgItem(IDOK)->IsWindowEnabled());
  launcher->RunDocumentComparison();
  EXPECT_EQ(Usage(), std::vector<std::string>{"<CVHALVORY>CMD:Parolex OPTION:Type=Assembly</CVHALVORY>"});
  ASSERT_TRUE(ShowsResults());
  qmprxComparison* comparison = g_pPRXApp->GetComparison();
  EXPECT_TRUE(comparison->m_bBomOutcome);
  ASSERT_NE(comparison->GetBomWindow(), nullptr);
  EXPECT_NE(TabrinoRequests().find("RunSilent(Parts only)"), std::string::npos) << TabrinoRequests();
  // A result window that may not close keeps the results; one that may lets them go.
  TabrinoSetAnswer("MayClose", 0);
  CDialog* results = comparison->GetResultDialog();
  results->SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(g_pPRXApp->GetComparison(), comparison);
  TabrinoSetAnswer("MayClose", 1);
  results->SendMessage(WM_CLOSE, 0, 0);
  const std::string asked = TabrinoRequests();
  EXPECT_NE(asked.find("MayClose\nMayClose\nClose\n"), std::string::npos) << asked;
}

// ---- Versions from the vault ----------------------------------------------------------------

class LauncherVersionTest : public LauncherRunTest {
 protected:
  void SetUp() override {
    LauncherRunTest::SetUp();
    m_vault = m_folder / "vault";
    fs::create_directories(m_vault / "store");
    fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / "plate-a.crvprt", m_vault / "store" / "plate-1.crvprt");
    fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / "plate-b.crvprt", m_vault / "store" / "plate-2.crvprt");
    fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / "plate-b.crvprt", m_vault / "plate.crvprt");
    fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / "plate-a.crvprt", m_vault / "single.crvprt");
    WriteCatalogue("");
    setenv("HALVORY_VAULT", m_vault.c_str(), 1);
    ASSERT_EQ(com::RegisterServer(PARO_VAULT_LIBRARY), S_OK);
  }
  void WriteCatalogue(const std::string& settings) {
    std::ofstream(m_vault / "vault.json") << R"({"vault": "Samples", )" << settings << R"(
      "files": {"plate.crvprt": [
        {"number": 2, "text": "Thicker", "labels": ["rev2"], "file": "store/plate-2.crvprt"},
        {"number": 1, "text": "First issue", "labels": [], "file": "store/plate-1.crvprt"}],
       "single.crvprt": [{"number": 1, "text": "Only", "labels": [], "file": "store/plate-1.crvprt"}]}})";
  }
  void Open(const std::string& name) {
    long errors = 0, warnings = 0;
    std::string reason;
    ASSERT_NE(m_host->Open((m_vault / name).string(), 0, host::kOpenSilent, "", errors, warnings, reason), nullptr);
  }
  fs::path m_vault;
};

TEST_F(LauncherVersionTest, TwoVersionsOfThePlateFetchedAndCompared) {
  Open("plate.crvprt");
  Open("single.crvprt");
  L* launcher = Launch(0);
  ASSERT_NE(launcher->GetVaultClient(), nullptr);
  CWnd* check = launcher->GetDlgItem(L::IDC_COMPARE_VERSIONS);
  // One version only: 2984, the check stays off.
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "single"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{PrxText(492) + ": " + PrxText(2984)});
  EXPECT_FALSE(check->IsWindowEnabled());
  m_agent.ClearEvents();
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "plate"));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(check->IsWindowEnabled());
  ASSERT_TRUE(check->UserClick());
  EXPECT_TRUE(launcher->IsComparingVersions());
  EXPECT_TRUE(launcher->GetSections().IsOpen(L::IDC_COMPARE_VERSIONS));
  // Entries "%d. %s", the first read with string 2988, labels as they are; the first two chosen.
  const std::vector<std::string> entries = {"2. " + PrxText(2988), "rev2", "1. First issue"};
  EXPECT_EQ(Items(launcher, L::IDC_VERSION1), entries);
  EXPECT_EQ(Items(launcher, L::IDC_VERSION2), entries);
  EXPECT_EQ(Combo(launcher, L::IDC_VERSION1)->GetCurSel(), 0);
  EXPECT_EQ(Combo(launcher, L::IDC_VERSION2)->GetCurSel(), 1);
  EXPECT_FALSE(launcher->GetDlgItem(L::IDC_PART2)->IsWindowEnabled());
  EXPECT_TRUE(launcher->GetDlgItem(IDOK)->IsWindowEnabled()) << "no second document needed";
  // The same version in both lists: the changed list steps back (from the first to the last).
  m_agent.ClearEvents();
  ASSERT_TRUE(Combo(launcher, L::IDC_VERSION2)->UserSelect(0));
  EXPECT_EQ(Combo(launcher, L::IDC_VERSION2)->GetCurSel(), 2);
  EXPECT_EQ(Boxes(), std::vector<std::string>{": " + PrxText(2986)});
  ASSERT_TRUE(Combo(launcher, L::IDC_VERSION1)->UserSelect(2));
  EXPECT_EQ(Combo(launcher, L::IDC_VERSION1)->GetCurSel(), 1);

  // OK fetches "rev2" (by label) and version 1 (by number) into the private data folder and
  // compares them.
  ASSERT_TRUE(Combo(launcher, L::IDC_VERSION1)->UserSelect(0));
  m_agent.ClearEvents();
  ASSERT_TRUE(launcher->GetDlgItem(IDOK)->UserClick());
  const fs::path data = GetDataFolder().str();
  EXPECT_EQ(fs::path(launcher->GetPath(0).str()), data / "plate_2.crvprt");
  EXPECT_EQ(fs::path(launcher->GetPath(1).str()), data / "plate_1.crvprt");
  const std::list<CString> temporary = g_pPRXApp->GetTempFiles();
  EXPECT_EQ(temporary.size(), 2u);
  ASSERT_TRUE(ShowsResults());
  qmprxComparison* comparison = g_pPRXApp->GetComparison();
  EXPECT_EQ(comparison->GetDocument1()->GetWrapper()->GetPathName(), launcher->GetPath(0));
  EXPECT_TRUE(comparison->m_bPropertiesOutcome);
  // Closing ends the comparison, closes the fetched documents and deletes their files.
  CloseResults();
  for (const CString& path : temporary) EXPECT_FALSE(fs::exists(path.str())) << path.str();
}

TEST_F(LauncherVersionTest, AFailedFetchStopsWithAWarningInsteadOfComparingOtherDocuments) {
  Open("plate.crvprt");
  L* launcher = Launch(0);
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "plate"));
  ASSERT_TRUE(launcher->GetDlgItem(L::IDC_COMPARE_VERSIONS)->UserClick());
  qmprxDoc* before = launcher->GetDocument1();
  WriteCatalogue(R"("fail": ["GetFileCopy"],)");
  m_agent.ClearEvents();
  ASSERT_TRUE(launcher->GetDlgItem(IDOK)->UserClick());
  EXPECT_EQ(Boxes(), std::vector<std::string>{PrxText(492) + ": " + PrxText(2994)});
  EXPECT_EQ(g_pPRXApp->GetComparison(), nullptr);
  EXPECT_EQ(launcher->GetDocument1(), before);
  EXPECT_TRUE(Usage().empty());
}

TEST_F(LauncherVersionTest, ADocumentOutsideTheVaultSwitchesVersionsOff) {
  OpenSample("plate-a.crvprt");
  L* launcher = Launch(0);
  ASSERT_TRUE(Choose(launcher, L::IDC_PART1, "plate-a"));
  CWnd* check = launcher->GetDlgItem(L::IDC_COMPARE_VERSIONS);
  EXPECT_FALSE(check->IsWindowEnabled());
  // Turned on all the same (the check was enabled for another document): 2987, off again.
  check->EnableWindow(TRUE);
  m_agent.ClearEvents();
  ASSERT_TRUE(check->UserClick());
  EXPECT_EQ(Boxes(), std::vector<std::string>{": " + PrxText(2987)});
  EXPECT_FALSE(launcher->IsComparingVersions());
  EXPECT_FALSE(check->IsWindowEnabled());
}

}  // namespace
}  // namespace halvory::test
