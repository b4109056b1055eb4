// The comparison driver on real parts and assemblies: which comparisons run, the messages the
// user sees (and the answers that end the run), the statuses left in the diff set, and whether
// the diff set is handed to the application; the keep-or-discard and message rules as tables.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNuvantaDriver.h"
#include "compare/geometry/CVolumeComparison.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/mfc/Controls.h"
#include "platform/win/RequestLog.h"
#include "ui/ResourceStrings.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
namespace requestlog = platform::requestlog;

// Each value names a pair of documents that OpenDocs builds; the sheet and the empty part exist to
// take away what a comparison needs, solids in one case and faces in the other.
enum class DrDocs { Copies, Plates, SheetOnly, NoFaces, Assemblies };
// Each trouble is set up by the test body just before the driver runs, through the request log, so
// the documents themselves stay sound.
enum class DrTrouble { None, FirstCheckFails, SecondCheckFails, EngineFails, Stop };

// One row of the table: the documents, the three settings, the trouble and what must come of it.
// The two statuses are compared only when the diff set is kept; in a discarded row they are never
// read.
struct DrCase {
  const char* name;
  DrDocs docs;
  int face, volume, checkBody;
  DrTrouble trouble;
  // The message boxes, in order: string id and answer.
  std::vector<std::pair<int, int>> boxes;
  bool kept;
  DiffStatus faceStatus, volumeStatus;
};

// Throws out of the middle of a host call, so the exception has to pass through the running
// comparison. With faces on and volume off the run must end in message 177 with nothing kept.
void DrThrowOnBox(std::string_view name, void*) {
  if (name == "IFace2::IGetBox") throw std::runtime_error("the host failed");
}

// Presses Cancel while the boolean is under way. Without a progress window this does nothing,
// which is why the Stop case enables the window first.
void DrCancelOnBoolean(std::string_view name, void*) {
  if (name != "IBody2::IOperations") return;
  if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow()) window->OnCancel();
}

class NuvantaDriverTest : public NuvantaTest {
 protected:
  // Writes the files of the pair into the test folder, opens them and fills m_doc1 and m_doc2. The
  // settings and the driver calls in the tests come after it.
  void OpenDocs(DrDocs docs) {
    std::string first, second;
    switch (docs) {
      case DrDocs::Copies:
        first = CopySample("bracket.crvprt");
        second = CopySampleAs("bracket.crvprt", "bracket-copy.crvprt");
        break;
      case DrDocs::Plates:
        first = CopySample("plate-a.crvprt");
        second = CopySample("plate-b.crvprt");
        break;
      case DrDocs::SheetOnly: {
        first = CopySample("plate-a.crvprt");
        // Far from the plate: no face in common.
        const TopoDS_Shape sheet = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp::DZ()), 0, 0.02, 0, 0.02).Face();
        // A lone face makes a part without a solid, so the volume comparison cannot run: message
        // 2825 when it was the only one asked for, 2826 when the faces can still be compared.
        second = WriteShapePart("sheet.crvprt", &sheet);
        break;
      }
      case DrDocs::NoFaces: {
        first = CopySample("plate-a.crvprt");
        PartFile empty;
        second = (fs::path(m_dir.Path()) / "empty.crvprt").string();
        empty.Write(second);
        break;
      }
      case DrDocs::Assemblies:
        // The parts are only copied into the folder; their paths are dropped because the two
        // assemblies are what gets opened.
        CopySample("bracket.crvprt");
        CopySample("pin.crvprt");
        CopySample("pin-30.crvprt");
        first = CopySample("bracket-pin.crvasm");
        second = CopySample("bracket-pin-b.crvasm");
        break;
    }
    OpenTwoAndStart(first, second, m_doc1, m_doc2);
    // A fatal assertion inside a helper leaves only that helper, so this check keeps the lines
    // below from using documents that did not open.
    if (HasFatalFailure()) return;
    if (docs == DrDocs::Assemblies) {
      ASSERT_TRUE(m_doc1->SaveAssemblyAsPart());
      ASSERT_TRUE(m_doc2->SaveAssemblyAsPart());
    }
  }
  // The driver has no arguments for these switches, so they must be in the application's settings
  // before it is called.
  void Settings(int face, int volume, int checkBody) {
    CSettingsKey* settings = m_pTheApp->GetAppSettings();
    settings->SetValue(kNvtDoFaceDiff, face);
    settings->SetValue(kNvtDoVolumeDiff, volume);
    settings->SetValue(kNvtCheckBody, checkBody);
  }
  // Loads the string under the tool's own resource handle, so expectations follow the language
  // file instead of repeating its wording.
  static std::string Text(int id) {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    return LoadResString(id).str();
  }
  bool ToolRunning() { return m_pTheApp->GetQMAdmin()->GetToolRunning(2); }

  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
};

// Only the table needs a parameter; tests that need just the documents and settings use the base
// fixture directly.
class NuvantaDriverCases : public NuvantaDriverTest, public ::testing::WithParamInterface<DrCase> {};

TEST_P(NuvantaDriverCases, RunsWhatCanRunAndTellsWhy) {
  const DrCase& c = GetParam();
  OpenDocs(c.docs);
  Settings(c.face, c.volume, c.checkBody);
  platform::ScriptedUserAgent agent;
  for (const auto& [id, answer] : c.boxes) {
    // Cutting at "%s" leaves the fixed beginning, which still matches once the document's name is
    // filled in. A text without "%s" stays whole, since substr then runs to the end.
    std::string text = Text(id);
    // The body-check questions name the document.
    if (id == 26 || id == 27) text = text.substr(0, text.find("%s"));
    agent.ExpectMessageBox(answer, text);
  }
  platform::ScopedUserAgent scope(agent);
  if (c.trouble == DrTrouble::FirstCheckFails) requestlog::InjectAnswer("IBody2::Check", 0, 1);
  if (c.trouble == DrTrouble::SecondCheckFails) {
    // Checking the first document beforehand uses up its turn, so the injected answer meets the
    // second document's check and the question is 27, not 26.
    ASSERT_TRUE(m_doc1->CheckBodies());
    requestlog::InjectAnswer("IBody2::Check", 0, 1);
  }
  if (c.trouble == DrTrouble::EngineFails) requestlog::SetObserver(&DrThrowOnBox, nullptr);
  if (c.trouble == DrTrouble::Stop) {
    qmMultiProgressIndicator::EnableWindow(true);
    requestlog::SetObserver(&DrCancelOnBoolean, nullptr);
  }
  // The comparison runs as the compare dialog starts it: the tool marked running.
  m_pTheApp->GetQMAdmin()->SetToolRunning(2);
  // Silent does not hold back the message boxes: the part cases pass true and still expect theirs.
  const bool silent = c.docs != DrDocs::Assemblies;
  CDiffSet* set = NuvantaDriver(m_doc1, m_doc2, mil_transform::identity(), silent);
  // The observer is global; it has to go before the checks below, or their own host calls could
  // throw or cancel.
  requestlog::SetObserver(nullptr, nullptr);
  qmMultiProgressIndicator::EnableWindow(false);

  // Nothing pending means each expected box was shown; no problems means no other came up. The
  // front() below is evaluated only when the list is not empty.
  EXPECT_EQ(agent.Pending(), 0u);
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
  // Every progress level opened must be closed again, also when an exception, a No or a Cancel cut
  // the run short.
  EXPECT_EQ(qmMultiProgressIndicator::GetDepth(), 0);
  if (!c.kept) {
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), nullptr);
    // The mark was set before the run, so finding it cleared shows that the driver took it back
    // along with the discarded set.
    EXPECT_FALSE(ToolRunning());
    return;
  }
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), set);
  EXPECT_TRUE(ToolRunning());
  EXPECT_EQ(set->m_FaceDiffStatus, c.faceStatus);
  EXPECT_EQ(set->m_VolDiffStatus, c.volumeStatus);
  EXPECT_EQ(set->GetDoc1(), m_doc1);
  EXPECT_EQ(set->GetDoc2(), m_doc2);
  if (c.docs == DrDocs::Assemblies) {
    EXPECT_EQ(set->m_DocType, 2);
    ASSERT_NE(set->GetResultDoc(), nullptr) << "the volume results get a document of their own";
    // Only the first ten characters are compared, which leaves the rest of the title free to vary.
    EXPECT_EQ(set->GetResultDoc()->GetTitle().Left(10).str(), Text(69).substr(0, 10));
    // The difference may show up on either side, so one non-empty list is enough.
    EXPECT_FALSE(set->GetAmBBodies().empty() && m_doc2->GetSubtractBodies().empty()) << "the pins differ";
  }
}

const int kYes = IDYES, kNo = IDNO, kOk = IDOK;

// The face setting alone does not decide: both assembly rows ask for faces, yet that status stays
// DiffStatusNotRun. With volume on, 2892 is shown and the volume result kept; with volume off
// nothing is left to run, so 2893 is shown and the set dropped.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, NuvantaDriverCases,
    ::testing::Values(
        DrCase{"no_solid_volume_only", DrDocs::SheetOnly, 0, 1, 0, DrTrouble::None, {{2825, kOk}}, false,
               DiffStatusNotRun, DiffStatusNotRun},
        DrCase{"no_solid_faces_go_on", DrDocs::SheetOnly, 1, 1, 0, DrTrouble::None, {{2826, kOk}}, true,
               DiffStatusNothingInCommon, DiffStatusNotRun},
        DrCase{"assemblies_volume_only", DrDocs::Assemblies, 1, 1, 0, DrTrouble::None, {{2892, kOk}}, true,
               DiffStatusNotRun, DiffStatusDone},
        DrCase{"assemblies_volume_off", DrDocs::Assemblies, 1, 0, 0, DrTrouble::None, {{2893, kOk}}, false,
               DiffStatusNotRun, DiffStatusNotRun},
        DrCase{"first_check_declined", DrDocs::Plates, 1, 1, 1, DrTrouble::FirstCheckFails, {{26, kNo}}, false,
               DiffStatusNotRun, DiffStatusNotRun},
        DrCase{"second_check_declined", DrDocs::Plates, 1, 1, 1, DrTrouble::SecondCheckFails, {{27, kNo}}, false,
               DiffStatusNotRun, DiffStatusNotRun},
        DrCase{"first_check_accepted", DrDocs::Plates, 0, 1, 1, DrTrouble::FirstCheckFails, {{26, kYes}}, true,
               DiffStatusNotRun, DiffStatusDone},
        DrCase{"faces_fail_volume_off", DrDocs::Plates, 1, 0, 0, DrTrouble::EngineFails, {{177, kOk}}, false,
               DiffStatusFailed, DiffStatusNotRun},
        DrCase{"no_faces", DrDocs::NoFaces, 1, 0, 0, DrTrouble::None, {{178, kOk}}, false, DiffStatusNoFaces,
               DiffStatusNotRun},
        DrCase{"volume_stopped", DrDocs::Plates, 0, 1, 0, DrTrouble::Stop, {{179, kOk}}, false, DiffStatusNotRun,
               DiffStatusFailed},
        DrCase{"identical", DrDocs::Copies, 1, 1, 0, DrTrouble::None, {}, true, DiffStatusNoDifference,
               DiffStatusNoDifference},
        DrCase{"plates", DrDocs::Plates, 1, 1, 1, DrTrouble::None, {}, true, DiffStatusDone, DiffStatusDone}),
    [](const auto& info) { return std::string(info.param.name); });

// With "CheckBody" 0 nothing is checked and the progress never shows the body-check stages;
// with 1 both documents are checked under those stages.
TEST_F(NuvantaDriverTest, CheckBodyZeroSkipsTheChecksAndTheirStages) {
  OpenDocs(DrDocs::Plates);
  struct Seen {
    std::set<std::string> lines;
    int checks = 0;
  };
  // Zero goes first, while the documents are still unchecked; the same pair serves both rounds.
  for (int checkBody : {0, 1}) {
    SCOPED_TRACE(checkBody);
    Settings(0, 1, checkBody);
    Seen seen;
    qmMultiProgressIndicator::EnableWindow(true);
    // The lambda captures nothing so that it can serve as a plain callback; its state comes
    // through the data pointer. The stage text is sampled at each observed host call, and the set
    // folds repeats together.
    requestlog::SetObserver(
        [](std::string_view name, void* data) {
          auto* s = static_cast<Seen*>(data);
          if (name == "IBody2::Check") ++s->checks;
          if (qmMultiProgressDlg* window = qmMultiProgressIndicator::GetWindow()) {
            CString text;
            if (CWnd* line = window->GetDlgItem(qmMultiProgressDlg::IDC_STAGE_TEXT1)) line->GetWindowText(text);
            s->lines.insert(text.str());
          }
        },
        &seen);
    m_pTheApp->GetQMAdmin()->SetToolRunning(2);
    CDiffSet* set = NuvantaDriver(m_doc1, m_doc2, mil_transform::identity(), true);
    // The observer holds a pointer to seen, which dies with this round, and the assertion below
    // may leave the test early.
    requestlog::SetObserver(nullptr, nullptr);
    qmMultiProgressIndicator::EnableWindow(false);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(seen.checks > 0, checkBody == 1);
    EXPECT_EQ(seen.lines.count(Text(193)) > 0, checkBody == 1);
    EXPECT_EQ(seen.lines.count(Text(194)) > 0, checkBody == 1);
    // Frees the set so the next round starts with no comparison held over the same documents.
    m_pTheApp->DeleteDiffSet(set);
  }
}

// The rules over the face status, the volume status and whether an operation failed.
TEST(NuvantaDriverRules, KeepOrDiscardAndTheVolumeMessage) {
  // The two answers are independent: {D, N, false} keeps the set and still shows the message,
  // while {F, O, false} drops it without one.
  struct Case {
    DiffStatus face, volume;
    bool failure;
    bool kept, message;
  };
  const DiffStatus D = DiffStatusDone, N = DiffStatusNotRun, F = DiffStatusFailed, X = DiffStatusNoFaces,
                   S = DiffStatusNoDifference, C = DiffStatusNothingInCommon, O = DiffStatusOther;
  // The failure flag can turn a row round: {F, X, false} is dropped with the message, but {F, X,
  // true} is kept without it. It does not rescue a failed volume: {N, F, true} is dropped with the
  // message.
  const Case cases[] = {
      {D, N, false, true, true},  {N, D, false, true, false}, {N, D, true, true, false},  {F, N, false, false, true},
      {X, N, false, false, true}, {F, F, false, false, true}, {N, F, true, false, true},  {F, X, true, true, false},
      {F, X, false, false, true}, {S, S, false, true, false}, {C, N, false, true, true},  {N, S, false, true, false},
      {N, C, true, true, false},  {F, O, false, false, false}, {N, O, true, true, false}, {X, X, true, true, false},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the three inputs are printed to tell which one failed.
    EXPECT_EQ(KeepsDiffSet(c.face, c.volume, c.failure), c.kept) << c.face << " " << c.volume << " " << c.failure;
    EXPECT_EQ(ShowsVolumeMessage(c.volume, c.failure), c.message) << c.face << " " << c.volume << " " << c.failure;
  }
}

}  // namespace
}  // namespace halvory::test
