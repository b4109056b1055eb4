// The programming interface as the document compare control drives it, on real parts and the
// sample assemblies: the call sequence, statuses and counts, the answers without a comparison
// or without the application, saving and discarding the volume result (with the user's answer
// to the prompt), the file name correction, the settings access and the tolerances.
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CSaveVolDiffResults.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "framework/BstrArg.h"
#include "framework/CSettingsKey.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/RequestLog.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using namespace qmnvtCvAPI;

// Both wrappers start null and are filled by OpenPair, so a test must call OpenPair or
// OpenAssemblies before Doc1, Doc2 or RunVolume, which go straight through the two pointers.
class ApiTest : public NuvantaTest {
 protected:
  void TearDown() override {
    // ApiSequence turns the progress bar off through a free function that belongs to no fixture
    // object, so it is turned on again after each test here, before the base fixture takes its own
    // things down.
    SetPrgBarVisibility(true);
    NuvantaTest::TearDown();
  }
  void OpenPair(const std::string& first, const std::string& second) {
    OpenTwoAndStart(first, second, m_doc1, m_doc2);
  }
  void OpenAssemblies() {
    // The three parts are copied but not opened, and their paths are dropped; only the two
    // assembly paths reach OpenPair. The copies come first so that the part files are in place
    // when the assemblies open.
    CopySample("bracket.crvprt");
    CopySample("pin.crvprt");
    CopySample("pin-30.crvprt");
    OpenPair(CopySample("bracket-pin.crvasm"), CopySample("bracket-pin-b.crvasm"));
  }
  IModelDoc* Doc1() { return m_doc1->GetModelDoc(); }
  IModelDoc* Doc2() { return m_doc2->GetModelDoc(); }
  // A volume comparison of the two documents through the interface; its status.
  DiffStatus RunVolume(CDiffSet*& set) {
    // The caller's pointer is passed by reference and receives the diff set, so a test can go on
    // to examine the set after the status has come back.
    CreateDiffSet(set, Doc1(), Doc2());
    DiffStatus status = DiffStatusOther;
    qmError_e err = qmErrNone;
    PerformVolDiff(Doc1(), Doc2(), set, status, err);
    // The error has just two values here: qmErrNone goes with DiffStatusDone, and any other status
    // goes with qmErrRunIncomplete. A mismatch is recorded without stopping, so the status still
    // reaches the caller, which usually asserts on it.
    EXPECT_EQ(err, status == DiffStatusDone ? qmErrNone : qmErrRunIncomplete);
    return status;
  }

  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
};

// What every reader answers when there is nothing to read: before a comparison, and once the
// application object is gone (the automation object and the document compare control outlive
// the control's pane).
TEST_F(ApiTest, AnswersWithoutAComparisonOrAnApplication) {
  OpenPair(CopySample("bracket.crvprt"), CopySample("pin.crvprt"));
  // The order of the two passes matters: the first needs the application that OpenPair started,
  // and the second ends it. Reversed, the pass that expects an application would find none.
  for (bool application : {true, false}) {
    SCOPED_TRACE(application ? "no comparison" : "no application");
    if (!application) EndTool();
    EXPECT_EQ(IsLoaded(), application);
    EXPECT_FALSE(IsNuvantaRunning());
    EXPECT_FALSE(IsResultUICreated());
    EXPECT_EQ(GetFaceDiffStatus(), DiffStatusNotRun);
    EXPECT_EQ(GetVolumeDiffStatus(), DiffStatusNotRun);
    EXPECT_FALSE(IsFaceDiffSuccessful());
    EXPECT_FALSE(IsVolumeDiffSuccessful());
    for (int count : {GetDoc1NumNewFaces(), GetDoc2NumNewFaces(), GetDoc1NumChangedFaces(), GetDoc2NumChangedFaces(),
                      GetNumAmBBodies(), GetNumBmABodies(), GetNumCommonBodies()})
      EXPECT_EQ(count, 0);
    EXPECT_EQ(GetVolDoc(), nullptr);
    // The reply starts as Cancel, so finding qmDlgNone afterwards shows that the call resets it
    // even when it fails.
    qmDialogOptions_e reply = qmDlgCancel;
    EXPECT_EQ(ProposeSavingVolDiff(reply), qmErrNoComparison);
    EXPECT_EQ(reply, qmDlgNone);
    // The path given here is a usable one, so the code returned can only be about the comparison
    // that is lacking, not about the file name.
    EXPECT_EQ(SilentSaveVolDiff(true, CString("/tmp/x.crvprt")), qmErrNoVolumeComparison);
    EXPECT_FALSE(HighlightVolumeDiffBodies(true));
    EXPECT_FALSE(SetDiffSetDoViewSynch(true));
    EXPECT_FALSE(GetDiffSetDoViewSynch());
    // Starting from an error value shows that Clean writes qmErrNone itself, also when there is
    // nothing to clean up.
    qmError_e err = qmErrRunIncomplete;
    Clean(err);
    EXPECT_EQ(err, qmErrNone);
    EXPECT_EQ(GetCBodyDiffSettings() != nullptr, application);
    // The tolerance readers have no error output; a negative number, which cannot be a tolerance,
    // marks the absence of the application. With it, these are the values in force before any
    // setter is called.
    EXPECT_EQ(APIGetPositionTol(), application ? 0.0001 : -1.0);
    EXPECT_EQ(APIGetAngularTol(), application ? 1e-9 : -1.0);
  }
}

// A null diff set, or a document the tool does not wrap (a drawing), leaves status 1 and -1;
// only CreateDiffSet wraps documents.
TEST_F(ApiTest, NullSetsAndUnwrappedDocumentsRunNothing) {
  host::HostDocument* drawing = Open(CopySample("bracket.crvdrw"));
  OpenPair(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  ASSERT_EQ(WrapperOf(drawing), nullptr);
  CDiffSet* none = nullptr;
  for (auto perform : {&PerformFaceDiff, &PerformVolDiff}) {
    // Both outputs start at their success values, so a call that returned early without writing
    // them would fail the two checks below.
    DiffStatus status = DiffStatusDone;
    qmError_e err = qmErrNone;
    perform(Doc1(), Doc2(), none, status, err);
    EXPECT_EQ(status, DiffStatusNotRun);
    EXPECT_EQ(err, qmErrRunIncomplete);
  }
  CDiffSet* set = nullptr;
  CreateDiffSet(set, Doc1(), Doc2());
  ASSERT_NE(set, nullptr);
  for (auto perform : {&PerformFaceDiff, &PerformVolDiff}) {
    DiffStatus status = DiffStatusDone;
    qmError_e err = qmErrNone;
    // The diff set and the first document are the same valid ones as in the CreateDiffSet call, so
    // the drawing alone is what stops the run.
    perform(Doc1(), drawing->AsModelDoc(), set, status, err);
    EXPECT_EQ(status, DiffStatusNotRun);
    EXPECT_EQ(err, qmErrRunIncomplete);
  }
  // A refused run leaves no mark on the set itself either: its own statuses stay as they were
  // before the first comparison.
  EXPECT_EQ(set->m_FaceDiffStatus, DiffStatusNotRun);
  EXPECT_EQ(set->m_VolDiffStatus, DiffStatusNotRun);
}

// The document compare control's sequence: CreateDiffSet makes and wraps, the two comparisons
// run in either order on one diff set, each leaving its status. Identical parts give face
// status 4 (no success) and volume status 4; parts with nothing in common give face status 5,
// and the volume status stays 0 then (only a face status of 0 can tell the volume comparison
// that nothing is in common); Clean ends it all.
enum class ApiPair { Identical, Plates, Disjoint, Assemblies };

// One run of the sequence: the pair to open, which comparison goes first, and the status each of
// the two must leave, whatever the order.
struct ApiSequenceCase {
  const char* name;
  ApiPair pair;
  bool volumeFirst;
  DiffStatus face, volume;
};

class ApiSequence : public ApiTest, public ::testing::WithParamInterface<ApiSequenceCase> {};

TEST_P(ApiSequence, RunsBothComparisonsOnOneDiffSet) {
  const ApiSequenceCase& c = GetParam();
  switch (c.pair) {
    case ApiPair::Identical:
      // The same sample is copied under a second name, which gives two separate documents with
      // equal geometry.
      OpenPair(CopySample("bracket.crvprt"), CopySampleAs("bracket.crvprt", "bracket-copy.crvprt"));
      break;
    case ApiPair::Plates: OpenPair(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt")); break;
    case ApiPair::Disjoint: {
      // The far box starts at (1, 1, 1) and measures 0.02 by 0.01 by 0.01, while the near one is a
      // cube of 0.02. They differ in place and in size, so no face of one can be matched with a
      // face of the other.
      const TopoDS_Shape far = BRepPrimAPI_MakeBox(gp_Pnt(1, 1, 1), 0.02, 0.01, 0.01).Shape();
      OpenPair(WriteBoxPart("near.crvprt", 0.02, 0.02, 0.02), WriteShapePart("far.crvprt", &far));
      break;
    }
    case ApiPair::Assemblies: OpenAssemblies(); break;
  }
  // The setting outlasts this test body, and TearDown restores it.
  SetPrgBarVisibility(false);
  EXPECT_FALSE(GetPrgBarVisibility());
  CDiffSet* set = nullptr;
  CreateDiffSet(set, Doc1(), Doc2());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), set);
  EXPECT_TRUE(IsNuvantaRunning());
  // The view synchronisation belongs to the current diff set: the same calls answer false when
  // there is no comparison, so they have to come after CreateDiffSet and before Clean.
  EXPECT_TRUE(SetDiffSetDoViewSynch(true));
  EXPECT_TRUE(GetDiffSetDoViewSynch());
  // No case expects DiffStatusOther, so a comparison that failed to write its status would be
  // noticed.
  DiffStatus face = DiffStatusOther, volume = DiffStatusOther;
  qmError_e faceErr = qmErrNone, volumeErr = qmErrNone;
  for (int step = 0; step < 2; ++step) {
    // The comparison of the two flags picks the order. With volumeFirst false, step 0 gives true
    // == false and runs the faces, then step 1 gives false == false and runs the volume; with
    // volumeFirst true it is the other way round.
    if ((step == 0) == c.volumeFirst) PerformVolDiff(Doc1(), Doc2(), set, volume, volumeErr);
    else PerformFaceDiff(Doc1(), Doc2(), set, face, faceErr);
  }
  EXPECT_EQ(face, c.face);
  EXPECT_EQ(volume, c.volume);
  EXPECT_EQ(GetFaceDiffStatus(), c.face);
  EXPECT_EQ(GetVolumeDiffStatus(), c.volume);
  EXPECT_EQ(IsFaceDiffSuccessful(), c.face == DiffStatusDone);
  EXPECT_EQ(IsVolumeDiffSuccessful(), c.volume == DiffStatusDone);
  EXPECT_EQ(faceErr, c.face == DiffStatusDone ? qmErrNone : qmErrRunIncomplete) << "only a run with differences is shown";
  EXPECT_EQ(volumeErr, c.volume == DiffStatusDone ? qmErrNone : qmErrRunIncomplete);
  // From here on the interface's counts are checked against the lists behind them: the face lists
  // are kept by each document wrapper.
  EXPECT_EQ(GetDoc1NumNewFaces(), m_doc1->GetNewFaces().GetSize());
  EXPECT_EQ(GetDoc2NumNewFaces(), m_doc2->GetNewFaces().GetSize());
  EXPECT_EQ(GetDoc1NumChangedFaces(), m_doc1->GetChangedFaces().GetSize());
  EXPECT_EQ(GetDoc2NumChangedFaces(), m_doc2->GetChangedFaces().GetSize());
  EXPECT_EQ(GetNumAmBBodies(), int(set->GetAmBBodies().size()));
  // The B - A bodies are kept by the second document's wrapper, whereas A - B and the common
  // bodies are kept by the diff set.
  EXPECT_EQ(GetNumBmABodies(), int(m_doc2->GetSubtractBodies().size()));
  EXPECT_EQ(GetNumCommonBodies(), int(set->GetCommonBodies().size()));
  switch (c.pair) {
    case ApiPair::Identical:
      EXPECT_EQ(GetDoc1NumNewFaces() + GetDoc2NumNewFaces() + GetDoc1NumChangedFaces(), 0);
      EXPECT_EQ(GetNumAmBBodies() + GetNumBmABodies(), 0);
      break;
    case ApiPair::Disjoint:
      // Counts are not negative, so a product above zero means that both documents have new faces;
      // a sum would pass with only one of them.
      EXPECT_GT(GetDoc1NumNewFaces() * GetDoc2NumNewFaces(), 0);
      EXPECT_EQ(GetDoc1NumChangedFaces(), 0);
      // A product of 1 is possible only with exactly one body on each side.
      EXPECT_EQ(GetNumAmBBodies() * GetNumBmABodies(), 1) << "each body is its own difference";
      EXPECT_EQ(GetNumCommonBodies(), 0);
      break;
    case ApiPair::Plates:
      EXPECT_GT(GetDoc1NumChangedFaces() + GetDoc1NumNewFaces(), 0);
      // Plates and assemblies share the volume checks below. Only the plates have the face check
      // above, because the assemblies' face comparison ends without faces.
      [[fallthrough]];
    case ApiPair::Assemblies:
      EXPECT_GT(GetNumAmBBodies() + GetNumBmABodies(), 0);
      EXPECT_GT(GetNumCommonBodies(), 0);
      break;
  }
  // Only an assembly comparison has a result document, whose bodies the highlight shows.
  const bool assemblies = c.pair == ApiPair::Assemblies;
  IModelDoc* result = GetVolDoc();
  EXPECT_EQ(result != nullptr, assemblies);
  // GetVolDoc hands out a reference that the caller must give back, so each non-null answer needs
  // one Release.
  if (result) result->Release();
  EXPECT_EQ(HighlightVolumeDiffBodies(true), assemblies);
  qmError_e err = qmErrRunIncomplete;
  Clean(err);
  EXPECT_EQ(err, qmErrNone);
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), nullptr);
  EXPECT_FALSE(IsNuvantaRunning());
  EXPECT_EQ(GetFaceDiffStatus(), DiffStatusNotRun);
}

// The plates run in both orders with the same expected statuses, which shows that neither
// comparison disturbs the other's result. The last argument names each test after its case, so the
// names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ApiSequence,
    ::testing::Values(
        ApiSequenceCase{"identical", ApiPair::Identical, false, DiffStatusNoDifference, DiffStatusNoDifference},
        ApiSequenceCase{"plates_faces_first", ApiPair::Plates, false, DiffStatusDone, DiffStatusDone},
        ApiSequenceCase{"plates_volume_first", ApiPair::Plates, true, DiffStatusDone, DiffStatusDone},
        ApiSequenceCase{"disjoint", ApiPair::Disjoint, false, DiffStatusNothingInCommon, DiffStatusDone},
        // An assembly has no faces of its own: its face comparison fails (3).
        ApiSequenceCase{"assemblies", ApiPair::Assemblies, true, DiffStatusNoFaces, DiffStatusDone}),
    [](const auto& info) { return std::string(info.param.name); });

// Assemblies: the volume comparison opens a result document, whose bodies the highlight shows.
TEST_F(ApiTest, AssembliesGetAResultDocument) {
  OpenAssemblies();
  CDiffSet* set = nullptr;
  ASSERT_EQ(RunVolume(set), DiffStatusDone);
  IModelDoc* result = GetVolDoc();
  ASSERT_NE(result, nullptr);
  // The interface returns the very document the diff set holds, not a second one. After the
  // Release below, the test goes on through the set's own pointer.
  EXPECT_EQ(result, set->GetResultDoc()->GetModelDoc());
  result->Release();
  // The three kinds of bodies are added up, so the highlight must show each of them and nothing
  // else in the result document.
  const size_t results = set->GetAmBBodies().size() + m_doc2->GetSubtractBodies().size() + set->GetCommonBodies().size();
  ASSERT_TRUE(HighlightVolumeDiffBodies(true));
  EXPECT_EQ(platform::ShownBodies(set->GetResultDoc()->GetModelDoc()).size(), results);
  ASSERT_TRUE(HighlightVolumeDiffBodies(false));
  EXPECT_TRUE(platform::ShownBodies(set->GetResultDoc()->GetModelDoc()).empty());
}

// Saving or discarding the volume result without asking, by its codes.
enum class ApiSave { EmptyPath, ExistingFile, NewFile, HostFails, Twice, Discard, NothingToCompare, PartComparison };

// One way of saving, the code it must answer and whether the set is then marked to close its
// result document.
struct ApiSaveCase {
  const char* name;
  ApiSave save;
  qmError_e expected;
  bool closesResult;
};

class ApiSilentSave : public ApiTest, public ::testing::WithParamInterface<ApiSaveCase> {};

TEST_P(ApiSilentSave, AnswersItsCodes) {
  const ApiSaveCase& c = GetParam();
  // A part comparison reaches the same status, Done, but has no result document. That is what
  // separates its expected code from the others.
  if (c.save == ApiSave::PartComparison) OpenPair(CopySample("plate-a.crvprt"), CopySample("plate-b.crvprt"));
  else OpenAssemblies();
  CDiffSet* set = nullptr;
  ASSERT_EQ(RunVolume(set), DiffStatusDone);
  const std::string target = (fs::path(m_dir.Path()) / "results.crvprt").string();
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the save looks at the path.
  if (c.save == ApiSave::ExistingFile) std::ofstream(target) << "kept";
  if (c.save == ApiSave::HostFails) platform::requestlog::InjectFailure("IModelDoc2::SaveAs4", E_FAIL, 1);
  // The status is changed after a successful run. The bodies and the result document still exist,
  // so the answer must come from the status alone.
  if (c.save == ApiSave::NothingToCompare) set->m_VolDiffStatus = DiffStatusOther;
  if (c.save == ApiSave::Twice) {
    // The first call is refused for its empty path, and yet it already counts as a save: the
    // second call with the same arguments answers qmErrVolumeSavedBefore instead of qmErrFileName.
    ASSERT_EQ(SilentSaveVolDiff(true, CString()), qmErrFileName);
  }
  const CString path = c.save == ApiSave::EmptyPath || c.save == ApiSave::Twice ? CString() : CString(target.c_str());
  EXPECT_EQ(SilentSaveVolDiff(c.save != ApiSave::Discard, path), c.expected);
  // The flag is set only when discarding and when there is no result document; a save that was
  // refused or that failed leaves the result document open.
  EXPECT_EQ(set->m_bCloseVolDoc, c.closesResult);
  if (c.save == ApiSave::ExistingFile) {
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept") << "an existing file is not overwritten";
  }
  if (c.save == ApiSave::NewFile) {
    ASSERT_TRUE(fs::exists(target));
    // The saved file is opened again, so the check reads what was written and not what is in
    // memory. The feature "Common1" must exist exactly when the comparison found common bodies.
    host::HostDocument* saved = Open(target);
    ASSERT_NE(saved, nullptr);
    com::ComPtr<IFeature> common;
    saved->FeatureByName(BstrArg(CString("Common1")), common.Put());
    EXPECT_EQ(bool(common), !set->GetCommonBodies().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ApiSilentSave,
    ::testing::Values(ApiSaveCase{"empty_path", ApiSave::EmptyPath, qmErrFileName, false},
                      ApiSaveCase{"existing_file", ApiSave::ExistingFile, qmErrFileExists, false},
                      ApiSaveCase{"new_file", ApiSave::NewFile, qmErrNone, false},
                      ApiSaveCase{"host_fails", ApiSave::HostFails, qmErrVolumeSaveFailed, false},
                      ApiSaveCase{"twice", ApiSave::Twice, qmErrVolumeSavedBefore, false},
                      ApiSaveCase{"discard", ApiSave::Discard, qmErrNone, true},
                      ApiSaveCase{"nothing_to_compare", ApiSave::NothingToCompare, qmErrNothingToCompare, false},
                      ApiSaveCase{"part_comparison", ApiSave::PartComparison, qmErrNoVolumeDocument, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The prompt before the result document closes, answered by the user: OK saves into the result
// document and answers 0, No discards, Cancel changes nothing; Help opens topic 1069.
struct ApiPromptCase {
  const char* name;
  int button;
  qmDialogOptions_e reply;
  bool saved, closes;
};

class ApiPrompt : public ApiTest, public ::testing::WithParamInterface<ApiPromptCase> {};

TEST_P(ApiPrompt, TurnsTheAnswerIntoSavingOrDiscarding) {
  const ApiPromptCase& c = GetParam();
  OpenAssemblies();
  CDiffSet* set = nullptr;
  ASSERT_EQ(RunVolume(set), DiffStatusDone);
  // Requests left by an earlier test would upset the count of one below.
  platform::ClearHelpRequests();
  platform::ScriptedUserAgent agent;
  // Help is clicked before the answer, so the dialog must stay open after Help for the second
  // click to reach it.
  agent.ExpectDialog(platform::DialogScript(CSaveVolDiffResults::IDD).Click(CSaveVolDiffResults::IDC_HELP_BUTTON).Click(c.button));
  // The agent must be in place before the prompt opens. It is declared before the scope, so it
  // also outlives it.
  platform::ScopedUserAgent scope(agent);
  qmDialogOptions_e reply = qmDlgNone;
  EXPECT_EQ(ProposeSavingVolDiff(reply), qmErrNone);
  EXPECT_EQ(reply, c.reply);
  EXPECT_EQ(set->m_bResultsSaved, c.saved);
  EXPECT_EQ(set->m_bCloseVolDoc, c.closes);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
  const auto help = platform::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].context, CSaveVolDiffResults::kHelpTopic);
  EXPECT_EQ(help[0].file, GetNuvantaHelpFilePath().str());
  EXPECT_EQ(fs::path(help[0].file).filename(), "Nuvanta.chm");
}

INSTANTIATE_TEST_SUITE_P(Answers, ApiPrompt,
                         ::testing::Values(ApiPromptCase{"ok", IDOK, qmDlgSave, true, false},
                                           ApiPromptCase{"no", CSaveVolDiffResults::IDC_NO, qmDlgDoNotSave, false, true},
                                           ApiPromptCase{"cancel", IDCANCEL, qmDlgCancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// No fixture is needed: the correction works on the text alone, without a document or a running
// tool.
TEST(ApiFileName, CorrectsTheExtensionAndWantsAFolder) {
  struct Case {
    const char* path;
    const char* corrected;
    qmError_e result;
  };
  // The extension is compared without regard to case, and a foreign one is kept with the right one
  // added after it. A name without a folder is corrected too, although the answer is
  // qmErrFileName, so both the text and the code are checked.
  const Case cases[] = {
      {"", "", qmErrFileName},
      {"/tmp/results.crvprt", "/tmp/results.crvprt", qmErrNone},
      {"/tmp/results.CRVPRT", "/tmp/results.CRVPRT", qmErrNone},
      {"/tmp/results.txt", "/tmp/results.txt.crvprt", qmErrNone},
      {"/tmp/results", "/tmp/results.crvprt", qmErrNone},
      {"results.txt", "results.txt.crvprt", qmErrFileName},
      {"results.crvprt", "results.crvprt", qmErrFileName},
  };
  for (const Case& c : cases) {
    CString path(c.path);
    EXPECT_EQ(CorrectVolDiffFileName(path), c.result) << c.path;
    EXPECT_EQ(path.str(), c.corrected);
  }
}

// The settings through the interface: the six kinds by name, in the key and its sub-keys, in
// memory only; unknown names and other kinds change nothing. The tolerance setters store the
// tool's key at once.
TEST_F(ApiTest, SettingsByNameAndTolerances) {
  OpenPair(CopySample("bracket.crvprt"), CopySample("pin.crvprt"));
  CSettingsKey key("Test", "Software\\Halvory\\ApiTest");
  key.AddIntValue("Int", 3);
  key.AddColorValue("Colour", 0x123456);
  // Two values sit in the key and four in its child, so reading all six through the parent shows
  // that the search by name goes down into sub-keys.
  auto* sub = new CSettingsKey("Sub", "Software\\Halvory\\ApiTest\\Sub");
  sub->AddStringValue("Text", "seven");
  sub->AddDoubleValue("Double", 2.5);
  sub->AddPointValue("Point", CPoint(1, 2));
  sub->AddRectValue("Rect", CRect(1, 2, 3, 4));
  key.AddChild(sub);

  // Each default differs from the stored value, so a read that finds nothing shows up in the
  // comparison.
  struct Values {
    int i = 0;
    unsigned long colour = 0;
    CString text;
    double d = 0;
    CPoint p{0, 0};
    CRect r{0, 0, 0, 0};
  };
  // The type of the output variable selects the kind of value to read, which is why each field has
  // exactly the type of its setting.
  auto read = [&key] {
    Values v;
    GetValue(CString("Int"), v.i, &key);
    GetValue(CString("Colour"), v.colour, &key);
    GetValue(CString("Text"), v.text, &key);
    GetValue(CString("Double"), v.d, &key);
    GetValue(CString("Point"), v.p, &key);
    GetValue(CString("Rect"), v.r, &key);
    return v;
  };
  auto expect = [](const Values& v, int i, unsigned long colour, const char* text, double d, CPoint p, CRect r) {
    EXPECT_EQ(v.i, i);
    EXPECT_EQ(v.colour, colour);
    EXPECT_EQ(v.text.str(), text);
    EXPECT_EQ(v.d, d);
    EXPECT_EQ(v.p, p);
    EXPECT_EQ(v.r, r);
  };
  expect(read(), 3, 0x123456u, "seven", 2.5, CPoint(1, 2), CRect(1, 2, 3, 4));
  SetValue(CString("Int"), 9, &key);
  // The suffix matters: without it the literal would be an int and would select the integer kind
  // instead of the colour.
  SetValue(CString("Colour"), 0xABCDEFul, &key);
  SetValue(CString("Text"), CString("eight"), &key);
  SetValue(CString("Double"), 4.5, &key);
  SetValue(CString("Point"), CPoint(5, 6), &key);
  SetValue(CString("Rect"), CRect(5, 6, 7, 8), &key);
  expect(read(), 9, 0xABCDEFu, "eight", 4.5, CPoint(5, 6), CRect(5, 6, 7, 8));
  // Unknown names and values of another kind: nothing changes, on either side.
  SetValue(CString("Missing"), 1, &key);
  SetValue(CString("Text"), 1.0, &key);
  // An int is asked for under a missing name, then under a text setting, then from a null key. The
  // value 42 must survive all three, so a caller can preset its default.
  int untouched = 42;
  GetValue(CString("Missing"), untouched, &key);
  GetValue(CString("Text"), untouched, &key);
  EXPECT_EQ(untouched, 42);
  EXPECT_EQ(read().text.str(), "eight");
  GetValue(CString("Int"), untouched, nullptr);
  EXPECT_EQ(untouched, 42);

  // The tool's key: in memory through SetValue; stored at once by the tolerance setters.
  CSettingsKey* tool = GetCBodyDiffSettings();
  ASSERT_NE(tool, nullptr);
  const std::string path = NuvantaSettingsPath().str();
  unsigned long type = 0;
  std::string bytes;
  SetValue(CString("CheckBody"), 0, tool);
  // A value changed through SetValue must not turn up in the registry, whereas the position
  // tolerance below is found there right after its setter.
  EXPECT_FALSE(ReadRegistryValue(path, "CheckBody", type, bytes)) << "SetValue stores nothing";
  APISetPositionTol(0.002);
  APISetAngularTol(1e-7);
  EXPECT_EQ(APIGetPositionTol(), 0.002);
  EXPECT_EQ(APIGetAngularTol(), 1e-7);
  ASSERT_TRUE(ReadRegistryValue(path, "PosTolerance", type, bytes));
  double stored = 0;
  // The size is asserted before the copy, so the copy cannot read past the end of the bytes. The
  // double is stored as its raw bytes, so an exact comparison with 0.002 holds.
  ASSERT_EQ(bytes.size(), sizeof stored);
  std::memcpy(&stored, bytes.data(), sizeof stored);
  EXPECT_EQ(stored, 0.002);
}

}  // namespace
}  // namespace halvory::test
