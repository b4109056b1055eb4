// The compare dialog's checks and run without a window, as the document compare control runs
// it: each refusal with its code and message in the order the checks run, the question before
// a comparison of many components, a comparison that runs (its usage line in the host's
// command record), and the alignment on coordinate systems, which moves the bodies and back.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/UserAgent.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

class CompareDialogTest : public NuvantaTest {
 protected:
  // An assembly of `count` components of one box part, written beside it.
  std::string WriteAssembly(const std::string& name, int count) {
    WriteBoxPart("unit.crvprt", 0.01, 0.01, 0.01);
    host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocAssembly);
    for (int i = 0; i < count; ++i) {
      host::ComponentRecord c;
      c.name = "unit-" + std::to_string(i + 1);
      c.path = "unit.crvprt";
      c.configuration = "Default";
      c.transform[9] = 0.02 * i;
      model.components.push_back(c);
    }
    const std::string path = m_dir / name;
    EXPECT_TRUE(host::WriteDocumentFile(path, model).ok);
    return path;
  }
  // Opens both, starts the tool and runs the dialog without parent on the two paths, aligned on
  // the coordinate systems named when align is 1.
  qmError_e RunOn(const std::string& first, const std::string& second, int align = 0, const char* ref = "",
                  const char* mod = "") {
    host::HostDocument* a = Open(first);
    host::HostDocument* b = first == second ? a : Open(second);
    if (!a || !b || !StartTool()) return qmError_e(-100);
    m_doc1 = WrapperOf(a);
    m_doc2 = WrapperOf(b);
    if (m_before) m_before();
    CNVTDialogOpenPartFiles dialog(nullptr, a->AsModelDoc2(), b->AsModelDoc2(), CString(), CString(),
                                   CString(first.c_str()), CString(second.c_str()), CString(), CString(), align,
                                   CString(ref), CString(mod));
    const qmError_e code = dialog.RunSilent();
    m_usage = dialog.GetUsageLine().str();
    return code;
  }
  std::vector<std::string> Messages() const { return m_agent.MessageBoxTexts(); }

  std::function<void()> m_before;
  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
  std::string m_usage;
};

// The refusals in the order the checks run, each with its message (caption 2904).
enum class DlgSetup { SamePart, SketchActive, BodyFlagged, EditingComponent, InComparison, NoBodies, PercentName };

struct DlgCase {
  const char* name;
  DlgSetup setup;
  qmError_e code;
  // The file title the message names (none for the body check's message 40004).
  const char* about;
};

class CompareDialogRefusals : public CompareDialogTest, public ::testing::WithParamInterface<DlgCase> {};

TEST_P(CompareDialogRefusals, RefuseWithTheirCodeAndMessage) {
  const DlgCase& c = GetParam();
  std::string first = CopySample("plate-a.crvprt"), second = CopySample("plate-b.crvprt");
  switch (c.setup) {
    case DlgSetup::SamePart: second = first; break;
    case DlgSetup::SketchActive:
      first = CopySample("bracket.crvprt");
      m_before = [this] {
        com::ComPtr<IModelDoc2> model = com::ComPtr<IModelDoc2>::Attach(m_doc1->GetModelDoc2());
        VARIANT_BOOL ok = VARIANT_FALSE;
        model->SelectByID2(BstrArg(CString("Sketch2")), BstrArg(CString("SKETCH")), 0, 0, 0, VARIANT_FALSE, 0, &ok);
        ASSERT_TRUE(ok);
        model->EditSketch(&ok);
        ASSERT_TRUE(ok);
      };
      break;
    case DlgSetup::BodyFlagged:
      m_before = [] { platform::requestlog::InjectAnswer("IBody2Ex::IsTemporaryBody", 1, 1); };
      break;
    case DlgSetup::EditingComponent:
      CopySample("bracket.crvprt");
      CopySample("pin.crvprt");
      CopySample("pin-30.crvprt");
      first = CopySample("bracket-pin.crvasm");
      second = CopySample("bracket-pin-b.crvasm");
      m_before = [] { platform::requestlog::InjectAnswer("IAssemblyDoc::IsEditingSelf", 0, 1); };
      break;
    case DlgSetup::InComparison:
      m_before = [this] {
        auto* set = new CDiffSet(true, nullptr);
        set->SetDocs(m_doc1, m_doc1);
        m_pTheApp->AddDiffSet(set);
      };
      break;
    case DlgSetup::NoBodies:
    case DlgSetup::PercentName: {
      // A file name is text in the message, never a format.
      PartFile empty;
      second = m_dir / (c.setup == DlgSetup::NoBodies ? "empty.crvprt" : "a%n%s.crvprt");
      empty.Write(second);
      break;
    }
  }
  m_agent.ClearEvents();
  EXPECT_EQ(RunOn(first, second), c.code);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string expected = c.about ? FormatErrorMessage(c.code, {CString(c.about), CString()}).str()
                                       : LoadToolString(40004).str();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(messages[0], expected);
  // Message 2896 names no document.
  if (c.about && c.code != qmErrEditingComponent) {
    EXPECT_NE(messages[0].find(c.about), std::string::npos) << messages[0];
  }
  EXPECT_EQ(m_agent.Events().back().caption, LoadToolString(2904).str());
  EXPECT_TRUE(m_usage.empty()) << "a refused run records no usage";
  EXPECT_EQ(m_pTheApp->GetDiffSets().size(), c.setup == DlgSetup::InComparison ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, CompareDialogRefusals,
    ::testing::Values(DlgCase{"editing_component", DlgSetup::EditingComponent, qmErrEditingComponent, "bracket-pin"},
                      DlgCase{"no_bodies", DlgSetup::NoBodies, qmErrNoBodies, "empty"},
                      DlgCase{"percent_name", DlgSetup::PercentName, qmErrNoBodies, "a%n%s"},
                      DlgCase{"same_document", DlgSetup::SamePart, qmErrSameDocument, "plate-a"},
                      DlgCase{"in_comparison", DlgSetup::InComparison, qmErrInComparison, "plate-a"},
                      DlgCase{"sketch_active", DlgSetup::SketchActive, qmErrSketchActive, "bracket"},
                      DlgCase{"body_flagged", DlgSetup::BodyFlagged, qmErrBodyCheck, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Names and documents first: nothing named gives 2, named but not found 6.
TEST_F(CompareDialogTest, NamesAndDocumentsComeFirst) {
  ASSERT_TRUE(StartTool());
  struct Case {
    const char* name1;
    const char* name2;
    qmError_e code;
    int message;
  } cases[] = {{"", "", qmErrNameEmpty, 3}, {"a", "", qmErrNameEmpty, 3}, {"a", "b", qmErrNotOpened, 182}};
  for (const Case& c : cases) {
    m_agent.ClearEvents();
    CNVTDialogOpenPartFiles dialog(nullptr, nullptr, nullptr, CString(c.name1), CString(c.name2));
    EXPECT_EQ(dialog.RunNVT(), c.code) << c.name1 << "/" << c.name2;
    ASSERT_EQ(Messages().size(), 1u);
    const std::string format = LoadToolString(c.message).str();
    EXPECT_EQ(Messages()[0].substr(0, format.find('%')), format.substr(0, format.find('%')));
  }
}

// More than 30 components in both assemblies ask first (No ends the run, -1, nothing else
// shown); 30 pass without a question, here up to the body check.
TEST_F(CompareDialogTest, ManyComponentsAskFirst) {
  struct Case {
    int first, second;
    bool asks;
  } cases[] = {{15, 16, true}, {15, 15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + c.second);
    const std::string a = WriteAssembly("a" + std::to_string(c.second) + ".crvasm", c.first);
    const std::string b = WriteAssembly("b" + std::to_string(c.second) + ".crvasm", c.second);
    platform::ScriptedUserAgent agent;
    if (c.asks) agent.ExpectMessageBox(IDNO, LoadToolString(2903).str());
    else agent.ExpectMessageBox(IDOK, LoadToolString(40004).str());
    platform::ScopedUserAgent scope(agent);
    m_before = [&] {
      if (!c.asks) platform::requestlog::InjectAnswer("IBody2Ex::IsTemporaryBody", 1, 1);
    };
    EXPECT_EQ(RunOn(a, b), c.asks ? qmErrRunCancelled : qmErrBodyCheck);
    EXPECT_TRUE(agent.Problems().empty()) << agent.Problems().front();
    EXPECT_EQ(agent.Pending(), 0u);
    EndTool();
    VARIANT_BOOL closed = VARIANT_FALSE;
    m_host->CloseAllDocuments(VARIANT_TRUE, &closed);
  }
}

// A run: the comparison is made and the usage line reaches the host's command record in its
// format; the comparison of a disjoint pair is kept as well.
TEST_F(CompareDialogTest, ARunRecordsItsUsageLine) {
  const std::string a = CopySample("plate-a.crvprt"), b = CopySample("plate-b.crvprt");
  EXPECT_EQ(RunOn(a, b), qmErrNone);
  EXPECT_TRUE(Messages().empty());
  ASSERT_NE(m_pTheApp->GetCurrentDiffSet(), nullptr);
  const std::regex line(R"(CMD:Nuvanta OPTION:FileTypes=\.crvprt-\.crvprt OPTION:CompareTime=\d+\.\d{3}sec )"
                        R"(OPTION:FileSizes=(\d+)kb-(\d+)kb)");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(m_usage, parts, line)) << m_usage;
  EXPECT_EQ(std::stoul(parts[1]), std::filesystem::file_size(a) / 1024);
  EXPECT_EQ(std::stoul(parts[2]), std::filesystem::file_size(b) / 1024);
  long count = 0;
  m_host->GetRecordedLineCount(&count);
  bool recorded = false;
  for (long i = 0; i < count; ++i) {
    BSTR text = nullptr;
    m_host->GetRecordedLine(i, &text);
    recorded = recorded || TakeText(text) == "<CVHALVORY>" + m_usage + "</CVHALVORY>";
  }
  EXPECT_TRUE(recorded);
  EXPECT_EQ(NvtUsageLine(".crvprt", ".crvprt", 2.515, 812, 790).str(),
            "CMD:Nuvanta OPTION:FileTypes=.crvprt-.crvprt OPTION:CompareTime=2.515sec OPTION:FileSizes=812kb-790kb");
}

// Alignment moves every solid body by the coordinate system's transform, and the inverse brings
// each back exactly: the same box and volume as before.
TEST_F(CompareDialogTest, AlignedBodiesMoveAndComeBack) {
  host::HostDocument* part = Open(CopySample("bracket.crvprt"));
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(StartTool());
  CAddInDoc* doc = WrapperOf(part);
  ASSERT_NE(doc, nullptr);
  auto measure = [doc] {
    std::vector<std::array<double, 7>> out;
    CAddInDoc::BodyList bodies;
    doc->GetBodies(0, bodies);
    for (IBody2* body : bodies) {
      std::array<double, 7> m{};
      body->IGetBodyBox(m.data());
      m[6] = BodyVolume(body);
      out.push_back(m);
      body->Release();
    }
    return out;
  };
  const auto before = measure();
  ASSERT_FALSE(before.empty());
  // A quarter turn about z (row vectors: x goes to y) and a shift.
  const double turn[16] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0.1, -0.2, 0.3, 1, 0, 0, 0};
  ASSERT_TRUE(doc->ApplyTransformToBodies(turn));
  const auto moved = measure();
  ASSERT_EQ(moved.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    // x' = -y + 0.1, y' = x - 0.2, z' = z + 0.3
    EXPECT_NEAR(moved[i][0], -before[i][4] + 0.1, 1e-9);
    EXPECT_NEAR(moved[i][1], before[i][0] - 0.2, 1e-9);
    EXPECT_NEAR(moved[i][5], before[i][5] + 0.3, 1e-9);
    EXPECT_NEAR(moved[i][6], before[i][6], 1e-9 * before[i][6]);
  }
  ASSERT_TRUE(doc->ApplyInverseTransformToBodies(turn));
  const auto back = measure();
  for (size_t i = 0; i < before.size(); ++i)
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(back[i][k], before[i][k], 1e-12) << i << " " << k;
}

// A part and its twin turned 30 degrees about (1, 1, 1) and moved, their coordinate systems with
// them: aligned on matching systems the two compare as one body (every face the same, nothing
// in A - B or B - A), also when part 1 keeps its place (no system) and its Datum lies at the
// model's origin; unaligned or on systems that differ, material is left over. Each part is back
// in its place after the run.
TEST_F(CompareDialogTest, AlignedTwinsCompareAsOneBody) {
  ASSERT_TRUE(StartTool());
  const std::string none = LoadToolString(2905).str();
  ASSERT_FALSE(none.empty());
  EndTool();
  struct Case {
    int align;
    std::string ref, mod;
    bool same;
  } const cases[] = {{0, "", "", false},
                     {1, "Datum", "Datum", true},
                     {1, "Corner", "Corner", true},
                     {1, none, "Datum", true},
                     {1, "Datum", "Corner", false}};
  const std::string a = CopySample("nvt-frames.crvprt"), b = CopySample("nvt-frames-turned.crvprt");
  auto boxes = [](CAddInDoc* doc) {
    std::vector<std::array<double, 6>> out;
    CAddInDoc::BodyList bodies;
    doc->GetBodies(0, bodies);
    for (IBody2* body : bodies) {
      std::array<double, 6> box{};
      body->IGetBodyBox(box.data());
      out.push_back(box);
      body->Release();
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref + " / " + c.mod);
    std::vector<std::array<double, 6>> before[2];
    double volume = 0;
    m_before = [&] {
      before[0] = boxes(m_doc1);
      before[1] = boxes(m_doc2);
      CAddInDoc::BodyList bodies;
      m_doc1->GetBodies(0, bodies);
      volume = CAddInDoc::TotalBodyVolume(bodies);
      for (IBody2* body : bodies) body->Release();
    };
    ASSERT_EQ(RunOn(a, b, c.align, c.ref.c_str(), c.mod.c_str()), qmErrNone);
    CDiffSet* set = m_pTheApp->GetCurrentDiffSet();
    ASSERT_NE(set, nullptr);
    ASSERT_GT(volume, 1e-6);
    const double aMinusB = CAddInDoc::TotalBodyVolume(set->GetAmBBodies());
    const double bMinusA = CAddInDoc::TotalBodyVolume(m_doc2->GetSubtractBodies());
    const double common = CAddInDoc::TotalBodyVolume(set->GetCommonBodies());
    if (c.same) {
      // Every face the same, nothing in either subtraction (no bodies kept then).
      EXPECT_EQ(set->m_FaceDiffStatus, DiffStatusNoDifference);
      EXPECT_EQ(set->m_VolDiffStatus, DiffStatusNoDifference);
      EXPECT_LT(aMinusB, 1e-9 * volume);
      EXPECT_LT(bMinusA, 1e-9 * volume);
    } else {
      EXPECT_EQ(set->m_VolDiffStatus, DiffStatusDone);
      EXPECT_LT(common, volume);
      EXPECT_GT(aMinusB, 0.01 * volume);
      EXPECT_GT(bMinusA, 0.01 * volume);
    }
    CAddInDoc* docs[2] = {m_doc1, m_doc2};
    for (int i = 0; i < 2; ++i) {
      const auto after = boxes(docs[i]);
      ASSERT_EQ(after.size(), before[i].size());
      for (size_t j = 0; j < after.size(); ++j)
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(after[j][k], before[i][j][k], 1e-12) << i << " " << k;
    }
    EndTool();
    VARIANT_BOOL closed = VARIANT_FALSE;
    m_host->CloseAllDocuments(VARIANT_TRUE, &closed);
  }
}

// The dialog in its pane: the lists of open documents (one entry per label), browsing (a file
// open in that configuration keeps the pick with message 2827; a file of an open document's
// name in another folder opens a copy, whose pick goes when the result dialog returns), the
// coordinate-system lists with message 2905 first, and Cancel.
class CompareDialogWindowTest : public CompareDialogTest {
 protected:
  void TearDown() override {
    m_dialog.reset();
    if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
    CompareDialogTest::TearDown();
  }
  // Starts the tool on the open documents and shows the dialog in a pane of its own.
  void Show() {
    ASSERT_TRUE(StartTool());
    ASSERT_TRUE(m_parent.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 400, 500), nullptr, 1));
    m_dialog = std::make_unique<CNVTDialogOpenPartFiles>(&m_parent);
    CResHandleScope resources(m_pTheApp->GetResourceHandle());
    ASSERT_TRUE(m_dialog->Create(CNVTDialogOpenPartFiles::IDD, &m_parent));
    m_dialog->ShowWindow(SW_SHOW);
  }
  CComboBox* Combo(int id) { return dynamic_cast<CComboBox*>(m_dialog->GetDlgItem(id)); }
  std::vector<std::string> Entries(int id) {
    std::vector<std::string> out;
    CComboBox* box = Combo(id);
    for (int i = 0; box && i < box->GetCount(); ++i) {
      CString text;
      box->GetLBText(i, text);
      out.push_back(text.str());
    }
    return out;
  }
  bool Choose(int id, const std::string& text) {
    CComboBox* box = Combo(id);
    const int index = box ? box->FindStringExact(-1, text.c_str()) : CB_ERR;
    return index != CB_ERR && box->UserSelect(index);
  }
  // Browses for part `button` with the file chooser answering `path`; the messages shown.
  std::vector<std::string> Browse(int button, const std::string& path) {
    platform::ScriptedUserAgent agent;
    agent.ExpectFile(path, "");
    agent.ExpectMessageBox(IDOK);
    {
      platform::ScopedUserAgent scope(agent);
      m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    std::vector<std::string> shown;
    for (const platform::UserAgentEvent& e : agent.Events())
      if (e.kind == platform::UserAgentEvent::Kind::MessageBox) shown.push_back(e.text);
    return shown;
  }

  CWnd m_parent;
  std::unique_ptr<CNVTDialogOpenPartFiles> m_dialog;
};

TEST_F(CompareDialogWindowTest, ListsEachLabelOnce) {
  host::HostDocument* first = Open(CopySample("plate-a.crvprt"));
  host::HostDocument* twin = Open(CopySample("plate-a.crvprt", "elsewhere"));
  Open(CopySample("plate-b.crvprt"));
  ASSERT_TRUE(first && twin);
  Show();
  for (int id : {CNVTDialogOpenPartFiles::IDC_PART1, CNVTDialogOpenPartFiles::IDC_PART2}) {
    EXPECT_EQ(Entries(id), (std::vector<std::string>{"plate-a.crvprt", "plate-b.crvprt"}));
    EXPECT_EQ(reinterpret_cast<CAddInDoc*>(Combo(id)->GetItemData(0)), WrapperOf(first)) << "the first one wins";
  }
  ASSERT_TRUE(Choose(CNVTDialogOpenPartFiles::IDC_PART1, "plate-a.crvprt"));
  EXPECT_EQ(m_dialog->GetPart1Doc(), WrapperOf(first));
  // Cancel unblocks and asks the pane to close (command 32769).
  m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  long state = -1;
  first->AsModelDoc()->GetBlockingState(&state);
  EXPECT_EQ(state, 0);
}

TEST_F(CompareDialogWindowTest, BrowsingKeepsOrCopies) {
  const std::string path = CopySample("plate-a.crvprt");
  host::HostDocument* open = Open(path);
  const std::string twin = CopySample("plate-a.crvprt", "elsewhere");
  ASSERT_NE(open, nullptr);
  Show();
  ASSERT_TRUE(Choose(CNVTDialogOpenPartFiles::IDC_PART1, "plate-a.crvprt"));
  CAddInDoc* picked = m_dialog->GetPart1Doc();
  ASSERT_NE(picked, nullptr);
  // The same file again: message 2827 with its title, the pick kept.
  const std::vector<std::string> again = Browse(CNVTDialogOpenPartFiles::IDC_BROWSE_PART1, path);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], FormatErrorMessage(7, {CString("plate-a"), CString()}).str());
  EXPECT_EQ(m_dialog->GetPart1Doc(), picked);
  // A file of that name in another folder: a copy is opened for part 2, no message.
  const std::vector<std::string> copied = Browse(CNVTDialogOpenPartFiles::IDC_BROWSE_PART2, twin);
  EXPECT_TRUE(copied.empty()) << copied.front();
  CAddInDoc* copy = m_dialog->GetPart2Doc();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, picked);
  EXPECT_NE(copy->GetPathName().str(), twin) << "a copy, not the file";
  EXPECT_EQ(copy->GetPath().str(), twin) << "the copy keeps the path asked for";
  EXPECT_TRUE(copy->IsTempCopy());
  EXPECT_EQ(copy->GetOriginalPath().str(), twin) << "and knows it was copied from it";
  const std::string copyFile = copy->GetPathName().str();
  // Back from the result dialog: the copy's pick is cleared, the other stays.
  m_dialog->FillComboboxesWithPreviousData();
  EXPECT_EQ(m_dialog->GetPart2Doc(), nullptr);
  EXPECT_EQ(m_dialog->GetPart1Doc(), picked);
  // The end of the comparison closes the copy and deletes its file; the files asked for stay.
  m_pTheApp->DeleteTempCopiedFiles();
  EXPECT_FALSE(std::filesystem::exists(copyFile)) << copyFile;
  EXPECT_TRUE(std::filesystem::exists(twin));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(CompareDialogWindowTest, CoordinateSystemListsStartWithNone) {
  Open(CopySample("plate-a.crvprt"));
  Open(CopySample("plate-b.crvprt"));
  Show();
  ASSERT_TRUE(Choose(CNVTDialogOpenPartFiles::IDC_PART1, "plate-a.crvprt"));
  ASSERT_TRUE(Choose(CNVTDialogOpenPartFiles::IDC_PART2, "plate-b.crvprt"));
  m_dialog->CheckDlgButton(CNVTDialogOpenPartFiles::IDC_ALIGN, BST_CHECKED);
  m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CNVTDialogOpenPartFiles::IDC_ALIGN, BN_CLICKED), 0);
  const std::string none = LoadToolString(2905).str();
  for (int id : {CNVTDialogOpenPartFiles::IDC_REF_CORSYS, CNVTDialogOpenPartFiles::IDC_MOD_CORSYS}) {
    ASSERT_FALSE(Entries(id).empty()) << id;
    EXPECT_EQ(Entries(id).front(), none);
    EXPECT_EQ(Combo(id)->GetCurSel(), int(Entries(id).size()) - 1);
    EXPECT_TRUE(Combo(id)->IsWindowVisible());
  }
  // Unchecked again: the lists go.
  m_dialog->CheckDlgButton(CNVTDialogOpenPartFiles::IDC_ALIGN, BST_UNCHECKED);
  m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CNVTDialogOpenPartFiles::IDC_ALIGN, BN_CLICKED), 0);
  EXPECT_FALSE(Combo(CNVTDialogOpenPartFiles::IDC_REF_CORSYS)->IsWindowVisible());
  EXPECT_TRUE(Entries(CNVTDialogOpenPartFiles::IDC_REF_CORSYS).empty());
}

}  // namespace
}  // namespace halvory::test
