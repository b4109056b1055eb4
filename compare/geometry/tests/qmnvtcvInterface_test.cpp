// The comparison by path through the automation object: the codes of the checks and of the
// openings as a table, titles against paths, the operations with their statuses and settings
// (checked against Open CASCADE's cut of the same boxes), assemblies, the result dialog and the
// report, the archives, Close and SaveCompareVolumeResults, the last release, GetToolObject2 and
// late binding, and the journal lines of a comparison.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <filesystem>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "compare/geometry/qmnvtcvCmdNuvanta.h"
#include "compare/geometry/qmnvtcvInterface.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "framework/CSettingsKey.h"
#include "framework/FolderZip.h"
#include "framework/tests/ModelDocFixture.h"
#include "journal/qmMacrocvObject.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/CWnd.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

class ByPathTest : public NuvantaTest {
 protected:
  void SetUp() override {
    NuvantaTest::SetUp();
    m_a = WriteBoxPart("boxa.crvprt", 0.02, 0.02, 0.02);
    m_b = WriteBoxPart("boxb.crvprt", 0.02, 0.02, 0.03);
    ASSERT_TRUE(StartTool());
    IDispatch* object = nullptr;
    ASSERT_EQ(NvtGetToolObject2(m_host.Get(), &object), S_OK);
    ASSERT_NE(object, nullptr);
    m_object = com::ComPtr<IDispatch>::Attach(object);
    ASSERT_EQ(m_object->QueryInterface(IID_OF(INuvanta), reinterpret_cast<void**>(m_nuvanta.Put())), S_OK);
  }
  void TearDown() override {
    m_nuvanta.Reset();
    m_object.Reset();
    if (m_pTheApp) m_pTheApp->DeleteAllDiffSets();
    if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
    qmnvtCvAPI::SetPrgBarVisibility(true);
    qmMultiProgressIndicator::EnableWindow(false);
    NuvantaTest::TearDown();
  }
  long Nuvanta2(const std::string& p1, const std::string& c1, const std::string& p2, const std::string& c2, long op,
                long output, const std::string& report, bool attach = false, bool overwrite = true) {
    long result = -999;
    EXPECT_EQ(m_nuvanta->Nuvanta2(BstrArg(CString(p1)), BstrArg(CString(c1)), BstrArg(CString(p2)), BstrArg(CString(c2)),
                                  op, output, BstrArg(CString(report)), attach ? VARIANT_TRUE : VARIANT_FALSE,
                                  overwrite ? VARIANT_TRUE : VARIANT_FALSE, &result),
              S_OK);
    return result;
  }
  long Nuvanta3(const std::string& p1, const std::string& p2, long op, long output, long& volume, long& face) {
    long result = -999;
    EXPECT_EQ(m_nuvanta->Nuvanta3(BstrArg(CString(p1)), BstrArg(CString()), BstrArg(CString(p2)), BstrArg(CString()), op,
                                  output, BstrArg(CString(Report("unused"))), VARIANT_FALSE, VARIANT_TRUE, &volume,
                                  &face, &result),
              S_OK);
    return result;
  }
  long Close() {
    long result = -999;
    EXPECT_EQ(m_nuvanta->Close(&result), S_OK);
    return result;
  }
  long SaveVolumes(const std::string& path) {
    long result = -999;
    EXPECT_EQ(m_nuvanta->SaveCompareVolumeResults(BstrArg(CString(path)), &result), S_OK);
    return result;
  }
  std::string Report(const std::string& name) { return (fs::path(m_dir.Path()) / "reports" / name).string(); }
  CDiffSet* Current() { return m_pTheApp->GetCurrentDiffSet(); }
  // A plain window standing for the control's.
  void GiveControlWindow() {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "pane", WS_VISIBLE, 0, 0, 400, 800, nullptr, 0));
    m_pTheApp->SetCtrlWnd(&m_parent);
  }
  static int StoredSetting(const char* name) {
    unsigned long type = 0;
    std::string bytes;
    if (!ReadRegistryValue(NuvantaSettingsPath().str(), name, type, bytes) || bytes.size() < 4) return -1;
    return int(static_cast<unsigned char>(bytes[0]));
  }

  std::string m_a, m_b;
  com::ComPtr<IDispatch> m_object;
  com::ComPtr<INuvanta> m_nuvanta;
  CWnd m_parent;
};

// Every refusal in the order the checks run: validation, each document, the kinds. None leaves
// a comparison or a report behind.
TEST_F(ByPathTest, CodesOfTheChecksAndOpeningsAsATable) {
  Open(m_a);
  Open(m_b);
  const std::string missing = m_dir / "missing.crvprt";
  std::string upper = m_a;
  upper.replace(upper.size() - 6, 6, "CRVPRT");
  struct Case {
    const char* what;
    std::string p1, c1, p2, c2;
    long op, output, code;
  } const cases[] = {
      {"path 1 empty", "", "", m_b, "", 0, 2, 7009},
      {"path 2 empty", m_a, "", "", "", 0, 2, 7010},
      {"one path in one configuration", m_a, "Default", m_a, "DEFAULT", 0, 2, 28},
      {"one path twice", m_a, "", m_a, "", 0, 2, 4},
      {"one path in two spellings of case", m_a, "", upper, "", 0, 2, 4},
      {"operation 3", m_a, "", m_b, "", 3, 2, 7011},
      {"operation 4", m_a, "", m_b, "", 4, 2, 7011},
      {"operation -1", m_a, "", m_b, "", -1, 2, 7011},
      {"output 4", m_a, "", m_b, "", 0, 4, 7012},
      {"output -1", m_a, "", m_b, "", 0, -1, 7012},
      {"file 1 missing", missing, "", m_b, "", 0, 2, 7009},
      {"no such configuration 1", m_a, "Nope", m_b, "", 0, 2, 7014},
      {"file 2 missing", m_a, "", missing, "", 0, 2, 7010},
      {"no such configuration 2", m_a, "", m_b, "Nope", 0, 2, 7015},
      {"a title no document has", "nothing", "", m_b, "", 0, 2, 7009},
      {"a path and its document's title", m_a, "", "boxa", "", 0, 2, 7016},
      // A text with a separator names a file, never the open document of that title.
      {"a path in another folder", m_a, "", "nowhere/boxb", "", 0, 2, 7010},
      {"a path with backslashes", m_a, "", "nowhere\\boxb", "", 0, 2, 7010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Nuvanta2(c.p1, c.c1, c.p2, c.c2, c.op, c.output, Report("refused")), c.code);
    EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
    EXPECT_FALSE(fs::exists(Report("refused")));
  }
  // Another tool of the suite runs.
  m_pTheApp->GetQMAdmin()->SetToolRunning(3);
  EXPECT_EQ(Nuvanta2(m_a, "", m_b, "", 0, 2, Report("refused")), 24);
  m_pTheApp->GetQMAdmin()->ReSetToolRunning(3);
  // The same file in two configurations passes the checks.
  qmError_e code = qmErrNone;
  EXPECT_TRUE(ValidateNuvantaArguments(CString(m_a), "Default", CString(m_a), "Plain", 0, 2, code));
}

// A title is completed with the extension of its document's type (trailing dots go first); the
// document is found among the open ones.
TEST_F(ByPathTest, TitlesFindOpenDocuments) {
  host::HostDocument* a = Open(m_a);
  ASSERT_NE(a, nullptr);
  for (const char* title : {"boxa", "boxa.", "boxa...", "boxa.crvprt"}) {
    SCOPED_TRACE(title);
    qmError_e code = qmErrRunIncomplete;
    CAddInDoc* doc = OpenDocumentByPath(title, CString(), code);
    EXPECT_EQ(code, qmErrNone);
    EXPECT_EQ(doc, WrapperOf(a));
  }
  qmError_e code = qmErrNone;
  EXPECT_EQ(OpenDocumentByPath("boxa.crvasm", CString(), code), nullptr);
  EXPECT_EQ(code, qmErrPathNotFound);
}

// Each operation on two boxes: the statuses handed out, the operation stored in the registry at
// once, the material B has alone the size Open CASCADE's own cut gives; face comparison only
// leaves the volume status at 1 and the other way round.
TEST_F(ByPathTest, OperationsGiveTheirStatusesAndStoreTheSettings) {
  const TopoDS_Shape a = BRepPrimAPI_MakeBox(0.02, 0.02, 0.02).Shape();
  const TopoDS_Shape b = BRepPrimAPI_MakeBox(0.02, 0.02, 0.03).Shape();
  const double only2 = OcctVolume(BRepAlgoAPI_Cut(b, a).Shape());
  struct Case {
    long op;
    long volume, face;
    int doFaces, doVolume;
  } const cases[] = {{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {2, 0, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    long volume = -7, face = -7;
    EXPECT_EQ(Nuvanta3(m_a, m_b, c.op, 1, volume, face), 0);
    EXPECT_EQ(volume, c.volume);
    EXPECT_EQ(face, c.face);
    EXPECT_FALSE(qmnvtCvAPI::GetPrgBarVisibility()) << "a macro's comparison shows no progress";
    EXPECT_EQ(StoredSetting(kNvtDoFaceDiff), c.doFaces);
    EXPECT_EQ(StoredSetting(kNvtDoVolumeDiff), c.doVolume);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetResultDialog(), nullptr) << "no control, no dialog";
    if (c.volume == 0) {
      ASSERT_EQ(Current()->GetDoc2()->GetSubtractBodies().size(), 1u);
      EXPECT_NEAR(BodyVolume(Current()->GetDoc2()->GetSubtractBodies().front()), only2, 1e-9);
      EXPECT_TRUE(Current()->GetAmBBodies().empty());
    }
    EXPECT_EQ(Close(), 0);
    EXPECT_TRUE(qmnvtCvAPI::GetPrgBarVisibility());
  }
  // A refused call leaves the statuses of the typed entry at 1, and those of a late-bound
  // caller as they were.
  long volume = -7, face = -7;
  EXPECT_EQ(Nuvanta3("", m_b, 0, 1, volume, face), 7009);
  EXPECT_EQ(volume, 1);
  EXPECT_EQ(face, 1);
  LONG lateVolume = 9, lateFace = 9;
  com::Variant values[9] = {com::Variant::Text(m_a), com::Variant::Text(""),     com::Variant::Text(m_a),
                            com::Variant::Text(""),  com::Variant::Int(0),       com::Variant::Int(1),
                            com::Variant::Text(Report("unused")), com::Variant::Bool(false), com::Variant::Bool(true)};
  // The values keep what the arguments point to.
  VARIANT args[11];
  for (int i = 0; i < 9; ++i) args[i] = values[i];
  args[9].vt = VT_BYREF | VT_I4;
  args[9].plVal = &lateVolume;
  args[10].vt = VT_BYREF | VT_I4;
  args[10].plVal = &lateFace;
  com::Variant answer;
  ASSERT_EQ(com::InvokeMember(m_object.Get(), 3, DISPATCH_METHOD, args, 11, &answer), S_OK);
  EXPECT_EQ(answer.lVal, 4);
  EXPECT_EQ(lateVolume, 9);
  EXPECT_EQ(lateFace, 9);
  // The same call on two files: the statuses land in the caller's longs.
  values[2] = com::Variant::Text(m_b);
  args[2] = values[2];
  ASSERT_EQ(com::InvokeMember(m_object.Get(), 3, DISPATCH_METHOD, args, 11, &answer), S_OK);
  EXPECT_EQ(answer.lVal, 0);
  EXPECT_EQ(lateVolume, 1);
  EXPECT_EQ(lateFace, 0);
  EXPECT_EQ(Close(), 0);
}

// Late-bound callers reach the five methods by name at ids 1 to 5; Nuvanta is Nuvanta2 without
// configurations.
TEST_F(ByPathTest, DispatchIdsAndTheShortForm) {
  const char* names[] = {"Nuvanta", "Nuvanta2", "Nuvanta3", "Close", "SaveCompareVolumeResults"};
  for (int i = 0; i < 5; ++i) {
    std::string name = names[i];
    LPOLESTR n[1] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(m_object->GetIDsOfNames(IID_NULL, n, 1, 0, &id), S_OK) << name;
    EXPECT_EQ(id, i + 1) << name;
  }
  com::Variant answer;
  ASSERT_EQ(com::InvokeByName(m_object.Get(), "Close", DISPATCH_METHOD, {}, &answer), S_OK);
  EXPECT_EQ(answer.lVal, 7007) << "no comparison ever ran";
  ASSERT_EQ(com::InvokeByName(m_object.Get(), "Nuvanta", DISPATCH_METHOD,
                              {com::Variant::Text(m_a), com::Variant::Text(m_b), com::Variant::Int(0),
                               com::Variant::Int(1), com::Variant::Text(Report("short"))},
                              &answer),
            S_OK);
  EXPECT_EQ(answer.lVal, 0);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->m_FaceDiffStatus, DiffStatusDone);
  ASSERT_EQ(com::InvokeByName(m_object.Get(), "SaveCompareVolumeResults", DISPATCH_METHOD, {com::Variant::Text("")},
                              &answer),
            S_OK);
  EXPECT_EQ(answer.lVal, 3);
  ASSERT_EQ(com::InvokeByName(m_object.Get(), "Close", DISPATCH_METHOD, {}, &answer), S_OK);
  EXPECT_EQ(answer.lVal, 0);
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
}

// Output 1 with the control's window shows the result dialog there; Close and saving are then
// refused with 23 and change nothing; closing the dialog ends the comparison.
TEST_F(ByPathTest, TheResultDialogRefusesCloseAndSave) {
  GiveControlWindow();
  EXPECT_EQ(Nuvanta2(m_a, "", m_b, "", 0, 1, Report("dialog")), 0);
  ASSERT_NE(Current(), nullptr);
  CWnd* dialog = Current()->GetResultDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_NE(dynamic_cast<CResultDlg*>(dialog), nullptr);
  EXPECT_FALSE(fs::exists(Report("dialog"))) << "output 1 writes no report";
  EXPECT_EQ(Close(), 23);
  EXPECT_EQ(SaveVolumes(m_dir / "volumes"), 23);
  EXPECT_EQ(m_pTheApp->GetDiffSets().size(), 1u);
  dialog->SendMessage(WM_CLOSE, 0, 0);
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  EXPECT_EQ(Close(), 7007);
  m_pTheApp->GetQMAdmin()->UnSkipPlayBack(2, m_host.Get());
}

// Output 0 writes the report and shows nothing, even with the control's window; SaveReport's
// location codes pass through (13 for a folder there already unless overwriting, 15 for a name
// no file can have). With attach 1 each document carries the report just written, packed under
// its file name; an archive there already answers 30 unless overwriting and the other document
// still gets its own; a call without a report attaches nothing.
TEST_F(ByPathTest, TheReportAndItsArchives) {
  const std::string c = WriteBoxPart("boxc.crvprt", 0.03, 0.02, 0.02);
  const std::string d = WriteBoxPart("boxd.crvprt", 0.02, 0.03, 0.02);
  qmError_e code = qmErrNone;
  qmnvtCvAPI::SaveReport(CString(Report("none")), 1, code);
  EXPECT_EQ(code, qmErrNoComparison);
  GiveControlWindow();
  EXPECT_EQ(Nuvanta2(m_a, "", m_b, "", 0, 0, Report("plain"), true, true), 0);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->GetResultDialog(), nullptr) << "output 0 shows nothing";
  EXPECT_TRUE(fs::is_regular_file(fs::path(Report("plain")) / "qmReport" / "details.htm"));
  CAddInDoc* docA = Current()->GetDoc1();
  CAddInDoc* docB = Current()->GetDoc2();
  // The archive holds the report folder's files.
  const CString stored = docA->GetAttachmentPath("boxa.crvprt.hvr");
  ASSERT_FALSE(stored.IsEmpty());
  EXPECT_TRUE(docB->HasAttachment("boxb.crvprt.hvr"));
  {
    com::ComPtr<IModelDocExtension> extension;
    IModelDoc2* model = docA->GetModelDoc2();
    model->GetExtension(extension.Put());
    model->Release();
    const std::string copy = m_dir / "copy.hvr", unpacked = m_dir / "unpacked";
    VARIANT_BOOL extracted = VARIANT_FALSE;
    extension->ExtractAttachment(BstrArg(stored), BstrArg(CString(copy)), &extracted);
    ASSERT_TRUE(extracted);
    fs::create_directories(unpacked);
    ASSERT_EQ(UnzipToFolder(CString(copy), CString(unpacked)), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::path(unpacked) / "qmReport" / "details.htm"));
  }
  EXPECT_EQ(Close(), 0);
  m_pTheApp->SetCtrlWnd(nullptr);
  struct Case {
    const char* what;
    std::string p2, report;
    bool attach, overwrite;
    long code;
  } const cases[] = {
      {"the report folder there already", m_b, Report("plain"), true, false, 13},
      {"a name no file can have", m_b, Report("bad|name"), true, true, 15},
      {"archive 1 there already", c, Report("second"), true, false, 30},
      {"no report, no archive", d, Report("unwritten"), true, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const long output = k.code == 0 ? 1 : 2;
    EXPECT_EQ(Nuvanta2(m_a, "", k.p2, "", 0, output, k.report, k.attach, k.overwrite), k.code);
    ASSERT_NE(Current(), nullptr);
    const std::string archive2 = fs::path(k.p2).filename().string() + ".hvr";
    EXPECT_EQ(Current()->GetDoc2()->HasAttachment(CString(archive2)), k.code == 30 || k.p2 == m_b) << archive2;
    EXPECT_EQ(Close(), 0);
  }
  EXPECT_FALSE(fs::exists(Report("unwritten")));
}

// Operation 0 refuses assemblies with 27; operation 2 runs the volume comparison alone and ends
// with its code, and the settings remember the volume comparison that ran, as operation 1 does.
// The result document is saved under the name asked for, with the part-file extension; an empty
// name is refused with 3 before anything is saved.
TEST_F(ByPathTest, AssembliesRunTheVolumeComparisonAlone) {
  CopySample("bracket.crvprt");
  CopySample("pin.crvprt");
  CopySample("pin-30.crvprt");
  const std::string a = CopySample("bracket-pin.crvasm"), b = CopySample("bracket-pin-b.crvasm");
  EXPECT_EQ(Nuvanta2(a, "", b, "", 0, 1, Report("asm")), 27);
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  long volume = -7, face = -7;
  EXPECT_EQ(Nuvanta3(a, b, 2, 1, volume, face), 0);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(face, 1) << "no face comparison of assemblies";
  EXPECT_EQ(StoredSetting(kNvtDoFaceDiff), 0);
  EXPECT_EQ(StoredSetting(kNvtDoVolumeDiff), 1);
  ASSERT_NE(Current(), nullptr);
  ASSERT_NE(Current()->GetResultDoc(), nullptr);
  EXPECT_TRUE(Current()->m_bCloseVolDoc) << "unsaved unless a macro saves it";
  // The journal line that saves them names the result document in document 1's folder.
  qmMacrocvDimObject tool(qmcvMacroVarObject, "cvHalvoryNuvanta");
  qmnvtcvCmdSaveVolDiff line(&tool);
  EXPECT_EQ(line.GetText().str(), "longstatus = cvHalvoryNuvanta.SaveCompareVolumeResults(\"" + m_dir.Path() + "/" +
                                      Current()->GetResultDoc()->GetTitle().str() + "\")");
  EXPECT_EQ(SaveVolumes(""), 3);
  EXPECT_TRUE(Current()->m_bCloseVolDoc);
  EXPECT_EQ(SaveVolumes(m_dir / "volumes"), 0);
  EXPECT_TRUE(fs::exists(m_dir / "volumes.crvprt"));
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(Nuvanta3(a, b, 1, 1, volume, face), 0);
  EXPECT_EQ(StoredSetting(kNvtDoFaceDiff), 0);
  EXPECT_EQ(StoredSetting(kNvtDoVolumeDiff), 1);
  EXPECT_EQ(Close(), 0);
}

// The last reference deletes a comparison without a result dialog; GetToolObject2 hands out one
// object until then, and a new one afterwards.
TEST_F(ByPathTest, TheLastReleaseEndsAComparisonWithoutADialog) {
  IDispatch* again = nullptr;
  ASSERT_EQ(NvtGetToolObject2(m_host.Get(), &again), S_OK);
  EXPECT_EQ(again, m_object.Get());
  again->Release();
  EXPECT_EQ(Nuvanta2(m_a, "", m_b, "", 0, 1, Report("kept")), 0);
  EXPECT_EQ(m_pTheApp->GetDiffSets().size(), 1u);
  m_nuvanta.Reset();
  m_object.Reset();
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  EXPECT_EQ(qmnvtcvInterface::Peek(), nullptr);
  IDispatch* fresh = nullptr;
  ASSERT_EQ(NvtGetToolObject2(m_host.Get(), &fresh), S_OK);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(qmnvtcvInterface::Peek(), nullptr);
  m_object = com::ComPtr<IDispatch>::Attach(fresh);
  ASSERT_EQ(m_object->QueryInterface(IID_OF(INuvanta), reinterpret_cast<void**>(m_nuvanta.Put())), S_OK);
  EXPECT_EQ(Close(), 7007);
}

// Without an application GetToolObject2 makes one for the host; when it does not start (no
// language file) the answer is still 0, nothing is handed out and nothing is left.
TEST_F(ByPathTest, GetToolObject2StartsTheApplication) {
  m_nuvanta.Reset();
  m_object.Reset();
  EndTool();
  ASSERT_EQ(m_pTheApp, nullptr);
  const fs::path language = fs::path(InstallFolder()) / "lang" / "english" / "NuvantaCvResu.json";
  fs::rename(language, language.string() + ".away");
  IDispatch* out = nullptr;
  EXPECT_EQ(NvtGetToolObject2(m_host.Get(), &out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(m_pTheApp, nullptr);
  fs::rename(language.string() + ".away", language);
  EXPECT_EQ(NvtGetToolObject2(m_host.Get(), &out), S_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(m_pTheApp, nullptr);
  m_object = com::ComPtr<IDispatch>::Attach(out);
  ASSERT_EQ(m_object->QueryInterface(IID_OF(INuvanta), reinterpret_cast<void**>(m_nuvanta.Put())), S_OK);
  // The application goes with the control that had it; the object makes one again.
  EndTool();
  EXPECT_EQ(Nuvanta2(m_a, "", m_b, "", 0, 1, Report("again")), 0);
  EXPECT_NE(m_pTheApp, nullptr);
  EXPECT_EQ(Close(), 0);
}

// The journal line of a comparison names the files as they were asked for (not the temporary
// copy a second configuration of one file is opened from), doubles a quotation mark in a path,
// puts the report beside document 1 (or, for a title, into the report repository) and takes
// the operation from the settings, both comparisons when neither is on.
TEST_F(ByPathTest, JournalLinesOfAComparison) {
  const std::string bracket = CopySample("bracket.crvprt");
  const std::string quoted = CopySampleAs("bracket.crvprt", "q\"uote.crvprt");
  host::HostDocument* a = Open(m_a);
  host::HostDocument* b = Open(m_b);
  ASSERT_TRUE(a && b);
  const std::string configA = WrapperOf(a)->GetActiveConfigurationName().str();
  const std::string configB = WrapperOf(b)->GetActiveConfigurationName().str();
  const std::string repository = m_dir / "repository";
  qmnvtCvAPI::SetValue(kNvtReportRepositoryPath, CString(repository), qmnvtCvAPI::GetqmnvtCvCommonSettings());
  qmMacrocvDimObject tool(qmcvMacroVarObject, "cvHalvoryNuvanta");
  struct Case {
    const char* what;
    std::string p1, c1, p2, c2;
    long op;
    int doFaces, doVolume;  // the settings when the line is made
    std::string line;
  } const cases[] = {
      {"one file in two configurations", bracket, "Default", bracket, "Plain", 0, 1, 0,
       "longstatus = cvHalvoryNuvanta.Nuvanta2(\"" + bracket + "\", \"Default\", \"" + bracket + "\", \"Plain\", 0, 2, \"" +
           m_dir.Path() + "/bracket\", False, True)"},
      {"a quotation mark in a path", quoted, "", bracket, "Plain", 1, 0, 1,
       "longstatus = cvHalvoryNuvanta.Nuvanta2(\"" + m_dir.Path() + "/q\"\"uote.crvprt\", \"Default\", \"" + bracket +
           "\", \"Plain\", 1, 2, \"" + m_dir.Path() + "/q\"\"uote\", False, True)"},
      {"titles, neither comparison on", "boxa", "", "boxb", "", 0, 0, 0,
       "longstatus = cvHalvoryNuvanta.Nuvanta2(\"boxa\", \"" + configA + "\", \"boxb\", \"" + configB + "\", 2, 2, \"" +
           repository + "/boxa\", False, True)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Nuvanta2(c.p1, c.c1, c.p2, c.c2, c.op, 1, Report("journal")), 0);
    if (c.c2 == "Plain") {
      ASSERT_TRUE(Current()->GetDoc2()->IsTempCopy()) << "opened from a copy";
      EXPECT_NE(Current()->GetDoc2()->GetPathName().str(), bracket);
    }
    qmnvtCvAPI::SetValue(kNvtDoFaceDiff, c.doFaces, qmnvtCvAPI::GetCBodyDiffSettings());
    qmnvtCvAPI::SetValue(kNvtDoVolumeDiff, c.doVolume, qmnvtCvAPI::GetCBodyDiffSettings());
    qmnvtcvCmdNuvanta line(&tool);
    EXPECT_EQ(line.GetText().str(), c.line);
    EXPECT_EQ(Close(), 0);
  }
  // Without a comparison the texts stay empty.
  qmnvtcvCmdNuvanta none(&tool);
  EXPECT_EQ(none.GetArguments().str(), "(\"\", \"\", \"\", \"\", 2, 2, \"\", False, True)");
}

}  // namespace
}  // namespace halvory::test
