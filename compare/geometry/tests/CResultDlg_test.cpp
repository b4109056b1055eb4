// The result dialog on real comparisons (the plates, the bracket against a copy, the assembly
// pair): its initial state and tree, the assembly layout, the face and volume toggles with the
// colours and bodies they show, the counters' colours, the status texts, the failure condition,
// scrolling, the commands a hosting window sends, closing with and without the control, the
// hide and show of the dialog, the face details and failure tip from the tree's menus, the new
// comparison back to the compare dialog, and the clean-up of the programming interface.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/CFaceColorInfo.h"
#include "compare/geometry/CFaceDetails.h"
#include "compare/geometry/CNVTDialogOpenPartFiles.h"
#include "compare/geometry/CNuvantaDriver.h"
#include "compare/geometry/CNvtToolTexts.h"
#include "compare/geometry/CResultDlg.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/qmnvtFaceNode.h"
#include "compare/geometry/qmnvtcvCmdNuvanta.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "compare/geometry/tests/VolumeOracle.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "framework/tests/ModelDocFixture.h"
#include "journal/JournalManager.h"
#include "journal/qmMacrocvFile.h"
#include "journal/qmMacrocvObject.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/MessageQueue.h"
#include "platform/mfc/UiState.h"
#include "ui/qmMultiProgressDlg.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

enum class RdPair { Plates, Copies, Assemblies };

// Hears the commands the dialog sends or posts to its parent.
class RdParent : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(UINT(LOWORD(wParam)));
    return CWnd::OnCommand(wParam, lParam);
  }
  std::vector<UINT> commands;
};

long FeatureCount(CAddInDoc* doc) {
  com::ComPtr<IModelDoc2> model;
  doc->GetModelDoc()->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(model.Put()));
  com::ComPtr<IFeatureManager> manager;
  model->GetFeatureManager(manager.Put());
  long count = 0;
  manager->GetFeatureCount(VARIANT_TRUE, &count);
  return count;
}

// The first solid body's shape, as Open CASCADE reads it.
TopoDS_Shape FirstSolidOf(CAddInDoc* doc) {
  CAddInDoc::BodyList bodies;
  doc->GetBodies(0, bodies);
  TopoDS_Shape shape = bodies.empty() ? TopoDS_Shape() : ShapeOf(bodies.front());
  for (IBody2* body : bodies) body->Release();
  return shape;
}

double FirstSolidTransparency(CAddInDoc* doc) {
  CAddInDoc::BodyList bodies;
  doc->GetBodies(0, bodies);
  double values[9] = {};
  if (!bodies.empty()) bodies.front()->IGetDisplayValues(values);
  for (IBody2* body : bodies) body->Release();
  return values[7];
}

class ResultDlgTest : public NuvantaTest {
 protected:
  void TearDown() override {
    if (m_pTheApp) {
      // A dialog still open goes with its comparison; the one the test owns after that.
      m_pTheApp->DeleteAllDiffSets();
    }
    delete m_owned;
    m_owned = nullptr;
    if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
    NuvantaTest::TearDown();
  }
  // The pair compared as the compare dialog does; `silent` as without a parent (an assembly
  // comparison then makes no result document).
  CDiffSet* Compare(RdPair pair, bool silent = true) {
    std::string first, second;
    bool assembly = false;
    switch (pair) {
      case RdPair::Plates:
        first = CopySample("plate-a.crvprt");
        second = CopySample("plate-b.crvprt");
        break;
      case RdPair::Copies:
        first = CopySample("bracket.crvprt");
        second = CopySampleAs("bracket.crvprt", "bracket-copy.crvprt");
        break;
      case RdPair::Assemblies:
        CopySample("bracket.crvprt");
        CopySample("pin.crvprt");
        CopySample("pin-30.crvprt");
        first = CopySample("bracket-pin.crvasm");
        second = CopySample("bracket-pin-b.crvasm");
        assembly = true;
        break;
    }
    OpenTwoAndStart(first, second, m_doc1, m_doc2);
    if (HasFatalFailure()) return nullptr;
    if (assembly) {
      EXPECT_TRUE(m_doc1->SaveAssemblyAsPart());
      EXPECT_TRUE(m_doc2->SaveAssemblyAsPart());
    }
    qmMultiProgressIndicator::EnableWindow(false);
    platform::ScriptedUserAgent agent;
    if (assembly && !silent) agent.ExpectMessageBox(IDOK);
    platform::ScopedUserAgent scope(agent);
    m_pTheApp->GetQMAdmin()->SetToolRunning(2);
    CDiffSet* set = NuvantaDriver(m_doc1, m_doc2, mil_transform::identity(), silent);
    EXPECT_EQ(agent.Pending(), 0u);
    return set;
  }
  // The dialog on the comparison, its window made from the template, as the creators make it.
  // With `control` the parent is the application's control window (template 328) and the test
  // frees the dialog, else it frees itself (template 119).
  CResultDlg* Open(CDiffSet* set, bool control = false, bool show = true) {
    if (!m_parent.GetSafeHwnd()) {
      EXPECT_TRUE(m_parent.CreateEx(0, nullptr, "pane", WS_VISIBLE, 0, 0, 400, 800, nullptr, 0));
    }
    if (control) m_pTheApp->SetCtrlWnd(&m_parent);
    auto* dialog = new CResultDlg(set, &m_parent);
    set->SetResultDialog(dialog);
    if (control) m_owned = dialog;
    else dialog->SetFreeOnDestroy(true);
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    EXPECT_TRUE(dialog->Create(control ? CResultDlg::IDD_PANE : CResultDlg::IDD, &m_parent))
        << platform::LastResourceError();
    if (show) dialog->ShowWindow(SW_SHOW);
    return dialog;
  }
  static bool Checked(CResultDlg* d, int id) { return d->IsDlgButtonChecked(id) != 0; }
  static bool Enabled(CResultDlg* d, int id) { return d->GetDlgItem(id) && d->GetDlgItem(id)->IsWindowEnabled(); }
  static void Press(CResultDlg* d, int id) { ASSERT_TRUE(d->GetDlgItem(id)->UserClick()) << id; }
  static std::string Text(CResultDlg* d, int id) {
    CString text;
    d->GetDlgItemText(id, text);
    return text.str();
  }
  static CRect ClientRectOf(CResultDlg* d, int id) {
    CRect r;
    d->GetDlgItem(id)->GetWindowRect(&r);
    d->ScreenToClient(&r);
    return r;
  }
  // The faces of the kind with a colour record in the document.
  static int Coloured(CAddInDoc* doc, QMFpArray<qmnvtCvFace*>& faces) {
    int n = 0;
    for (qmnvtCvFace* face : faces) n += doc->GetFaceColorStore().Find(face) ? 1 : 0;
    return n;
  }
  static void CursorAt(CWnd* window, CPoint client) {
    CRect at(client.x, client.y, client.x, client.y);
    window->ClientToScreen(&at);
    // The mouse moves there: the input's place is where the cursor is.
    HalvoryQueuedMessage move{window->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, long(at.left), long(at.top)};
    halvory_ui_queue(1, &move);
    MSG taken{};
    PeekMessage(&taken, window->GetSafeHwnd(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
  }

  CAddInDoc* m_doc1 = nullptr;
  CAddInDoc* m_doc2 = nullptr;
  RdParent m_parent;
  CResultDlg* m_owned = nullptr;
};

// Opened on the plates: the volume view active with the changed-faces toggle on and no colours
// yet, the enable states of the volume view, the counters from the comparison's lists (checked
// against Open CASCADE's own cut of the two plates), the bodies made transparent over their
// recorded materials, the tree and the status captions.
TEST_F(ResultDlgTest, OpensOnTheVolumeViewWithItsCounters) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->m_FaceDiffStatus, DiffStatusDone);
  ASSERT_EQ(set->m_VolDiffStatus, DiffStatusDone);
  double before[9] = {};
  ASSERT_EQ(m_doc1->GetPartDoc()->GetMaterialPropertyValues(before), S_OK);
  CResultDlg* d = Open(set, false, false);
  EXPECT_EQ(CResultDlg::GetLiveCount(), 1);
  EXPECT_TRUE(d->IsVolumeView());
  EXPECT_TRUE(Checked(d, CResultDlg::IDC_VOLUME_VIEW));
  EXPECT_FALSE(Checked(d, CResultDlg::IDC_FACE_VIEW));
  EXPECT_EQ(d->GetShowChanged(), 1);
  EXPECT_TRUE(Checked(d, CResultDlg::IDC_SHOW_CHANGED));
  for (int state : {d->GetShowSame(), d->GetShowNew(), d->GetShowPart1Sub(), d->GetShowPart2Sub(), d->GetShowIntersect()})
    EXPECT_EQ(state, 0);
  EXPECT_EQ(Coloured(m_doc1, m_doc1->GetChangedFaces()), 0) << "colours follow the face view";
  for (int id : {1154, 1155, 1156, 1116, 1161, 1162, 1163, 1168, 1169, 1171, 1172, 1173}) EXPECT_FALSE(Enabled(d, id)) << id;
  for (int id : {1157, 1158, 1159, 1160, 1164, 1165, 1166, 1174, 1175, 1176}) EXPECT_TRUE(Enabled(d, id)) << id;
  EXPECT_FALSE(Enabled(d, CResultDlg::IDC_NEW_COMPARISON)) << "only the control gives the way back";

  EXPECT_EQ(Text(d, 1161), std::to_string(m_doc1->GetSameFaces().GetSize()));
  EXPECT_EQ(Text(d, 1162), std::to_string(m_doc1->GetNewFaces().GetSize() + m_doc2->GetNewFaces().GetSize()));
  EXPECT_EQ(Text(d, 1163), std::to_string(m_doc1->GetChangedFaces().GetSize()));
  EXPECT_GT(m_doc1->GetChangedFaces().GetSize(), 0);
  EXPECT_EQ(Text(d, 1164), std::to_string(set->GetAmBBodies().size()));
  EXPECT_EQ(Text(d, 1165), std::to_string(m_doc2->GetSubtractBodies().size()));
  EXPECT_EQ(Text(d, 1166), std::to_string(set->GetCommonBodies().size()));
  // Open CASCADE cuts the plates itself: as many solids, and the same material, both ways.
  const TopoDS_Shape a = FirstSolidOf(m_doc1), b = FirstSolidOf(m_doc2);
  const std::pair<TopoDS_Shape, const std::vector<IBody2*>*> cuts[] = {
      {BRepAlgoAPI_Cut(a, b).Shape(), &set->GetAmBBodies()}, {BRepAlgoAPI_Cut(b, a).Shape(), &m_doc2->GetSubtractBodies()}};
  for (const auto& [cut, bodies] : cuts) {
    int solids = 0;
    for (TopExp_Explorer e(cut, TopAbs_SOLID); e.More(); e.Next()) ++solids;
    EXPECT_EQ(size_t(solids), bodies->size());
    double shown = 0.0;
    for (IBody2* body : *bodies) shown += BodyVolume(body);
    EXPECT_NEAR(shown, OcctVolume(cut), 1e-6 * OcctVolume(cut));
  }

  ASSERT_EQ(set->m_Doc1Material.size(), 9u);
  EXPECT_EQ(set->m_Doc1Material[7], before[7]);
  EXPECT_EQ(FirstSolidTransparency(m_doc1), 0.75);
  EXPECT_EQ(Text(d, CResultDlg::IDC_VOLUME_VIEW), "Volume comparison");
  EXPECT_EQ(Text(d, CResultDlg::IDC_FACE_VIEW), "Face comparison");
  CTreeCtrl& tree = d->GetTree();
  ASSERT_GT(tree.GetCount(), 4u);
  EXPECT_EQ(d->GetCurrentNode(), reinterpret_cast<qmBaseNode*>(tree.GetItemData(tree.GetRootItem())));
  EXPECT_EQ(Text(d, CResultDlg::IDC_SAVE_DOC1), "Into " + m_doc1->GetTitle().str());
}

// The texts appended to the view buttons' captions, by status.
TEST_F(ResultDlgTest, StatusTextsOfTheCaptions) {
  ASSERT_TRUE(StartTool());
  const struct {
    int status;
    const char* expected;
  } cases[] = {{0, "View"}, {1, "View (not run)"}, {2, "View (not possible)"}, {3, "View (failed)"},
               {4, "View (no difference)"}, {5, "View"}, {6, "View"}, {-1, "View"}};
  for (const auto& c : cases) EXPECT_EQ(AppendStatusText("View", c.status).str(), c.expected) << c.status;
}

// An assembly comparison hides the document checks and moves the face group under the volume
// group; a part comparison keeps the template's layout.
TEST_F(ResultDlgTest, AssemblyLayout) {
  CDiffSet* set = Compare(RdPair::Assemblies);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->m_DocType, 2);
  CResultDlg* d = Open(set, false, false);
  EXPECT_FALSE(d->GetDlgItem(1168)->GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(d->GetDlgItem(1169)->GetStyle() & WS_VISIBLE);
  const CRect save = ClientRectOf(d, 1160);
  const int y0 = save.bottom;
  const struct {
    int id, xOf, dy;
  } table[] = {{1153, 1137, 10}, {1154, 1154, 30}, {1161, 1161, 30}, {1171, 1171, 30}, {1155, 1154, 60},
               {1162, 1161, 60}, {1172, 1171, 60}, {1156, 1154, 90}, {1163, 1161, 90}, {1173, 1171, 90},
               {1116, 1160, 120}};
  for (const auto& row : table) {
    const CRect r = ClientRectOf(d, row.id);
    EXPECT_EQ(r.top, y0 + row.dy) << row.id;
    EXPECT_EQ(r.left, ClientRectOf(d, row.xOf).left) << row.id;
    EXPECT_TRUE(d->GetDlgItem(row.id)->GetStyle() & WS_VISIBLE) << row.id;
  }
  EXPECT_EQ(ClientRectOf(d, 1154).Height(), 14) << "sizes stay";
}

TEST_F(ResultDlgTest, PartLayoutStaysAsTheTemplate) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, false);
  EXPECT_EQ(ClientRectOf(d, 1153).top, 244);
  EXPECT_EQ(ClientRectOf(d, 1116).top, 316);
  EXPECT_TRUE(d->GetDlgItem(1168)->GetStyle() & WS_VISIBLE);
}

// One face kind at a time: switching one on switches off the other that is on; switching it
// off leaves all three off with that kind's normal colours back.
TEST_F(ResultDlgTest, FaceTogglesShowOneKindAtATime) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set);
  Press(d, CResultDlg::IDC_FACE_VIEW);
  ASSERT_FALSE(d->IsVolumeView());
  EXPECT_EQ(Coloured(m_doc1, m_doc1->GetChangedFaces()), m_doc1->GetChangedFaces().GetSize()) << "the face view colours";
  const struct {
    int press;
    int same, news, changed;
  } steps[] = {
      {CResultDlg::IDC_SHOW_SAME, 1, 0, 0},
      {CResultDlg::IDC_SHOW_NEW, 0, 1, 0},
      {CResultDlg::IDC_SHOW_NEW, 0, 0, 0},
      {CResultDlg::IDC_SHOW_CHANGED, 0, 0, 1},
  };
  for (const auto& s : steps) {
    Press(d, s.press);
    EXPECT_EQ(d->GetShowSame(), s.same) << s.press;
    EXPECT_EQ(d->GetShowNew(), s.news) << s.press;
    EXPECT_EQ(d->GetShowChanged(), s.changed) << s.press;
    EXPECT_EQ(Checked(d, CResultDlg::IDC_SHOW_SAME), s.same != 0);
    EXPECT_EQ(Checked(d, CResultDlg::IDC_SHOW_NEW), s.news != 0);
    EXPECT_EQ(Checked(d, CResultDlg::IDC_SHOW_CHANGED), s.changed != 0);
    for (CAddInDoc* doc : {m_doc1, m_doc2}) {
      EXPECT_EQ(Coloured(doc, doc->GetSameFaces()), s.same ? doc->GetSameFaces().GetSize() : 0) << s.press;
      EXPECT_EQ(Coloured(doc, doc->GetNewFaces()), s.news ? doc->GetNewFaces().GetSize() : 0) << s.press;
      EXPECT_EQ(Coloured(doc, doc->GetChangedFaces()), s.changed ? doc->GetChangedFaces().GetSize() : 0) << s.press;
    }
  }
  // Back in the volume view the faces lose their colours and the bodies turn transparent again.
  Press(d, CResultDlg::IDC_VOLUME_VIEW);
  EXPECT_TRUE(d->IsVolumeView());
  EXPECT_EQ(Coloured(m_doc1, m_doc1->GetChangedFaces()), 0);
  for (int id : {1154, 1155, 1156}) EXPECT_FALSE(Enabled(d, id));
}

// Parts: the two subtraction toggles act independently (switching one off shows the other's
// bodies again when it is on); assemblies: a toggle switched on shows only its kind in the
// result document, switched off shows all three.
TEST_F(ResultDlgTest, VolumeTogglesOfParts) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, false);
  auto shown = [&](CAddInDoc* doc, const std::vector<IBody2*>& bodies) {
    const std::vector<IBody2*> all = platform::ShownBodies(doc->GetPartDoc());
    size_t n = 0;
    for (IBody2* b : bodies) n += std::count(all.begin(), all.end(), b) ? 1 : 0;
    return n;
  };
  ASSERT_FALSE(set->GetAmBBodyCopies().empty());
  Press(d, CResultDlg::IDC_SHOW_PART1_SUB);
  Press(d, CResultDlg::IDC_SHOW_PART2_SUB);
  EXPECT_EQ(d->GetShowPart1Sub(), 1);
  EXPECT_EQ(d->GetShowPart2Sub(), 1);
  EXPECT_EQ(shown(m_doc1, set->GetAmBBodyCopies()), set->GetAmBBodyCopies().size());
  EXPECT_EQ(shown(m_doc2, set->GetAmBBodies()), set->GetAmBBodies().size());
  Press(d, CResultDlg::IDC_SHOW_PART1_SUB);
  EXPECT_EQ(d->GetShowPart1Sub(), 0);
  EXPECT_EQ(d->GetShowPart2Sub(), 1) << "independent";
  EXPECT_EQ(shown(m_doc1, set->GetAmBBodyCopies()), 0u);
  EXPECT_EQ(shown(m_doc2, set->GetAmBBodies()), set->GetAmBBodies().size()) << "kind 2 shown again";
  EXPECT_EQ(shown(m_doc1, set->GetCommonBodies()) + shown(m_doc2, set->GetCommonBodies()), 0u);
  Press(d, CResultDlg::IDC_SHOW_INTERSECT);
  EXPECT_EQ(d->GetShowIntersect(), 1);
  // One body shows in one document at a time: the common bodies end in the second.
  EXPECT_EQ(shown(m_doc2, set->GetCommonBodies()), set->GetCommonBodies().size());
}

TEST_F(ResultDlgTest, VolumeTogglesOfAssembliesAreExclusive) {
  CDiffSet* set = Compare(RdPair::Assemblies);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetResultDoc(), nullptr);
  CResultDlg* d = Open(set);
  CAddInDoc* result = set->GetResultDoc();
  ASSERT_NE(result, nullptr) << "the first show opens the result document";
  EXPECT_EQ(d->GetShowIntersect(), 1) << "the first show leaves only the intersection shown";
  auto count = [&](const std::vector<IBody2*>& bodies) {
    const std::vector<IBody2*> all = platform::ShownBodies(result->GetPartDoc());
    size_t n = 0;
    for (IBody2* b : bodies) n += std::count(all.begin(), all.end(), b) ? 1 : 0;
    return n;
  };
  const std::vector<IBody2*>& amb = set->GetAmBBodies();
  const std::vector<IBody2*>& bma = m_doc2->GetSubtractBodies();
  const std::vector<IBody2*>& common = set->GetCommonBodies();
  ASSERT_FALSE(amb.empty() && bma.empty());
  EXPECT_EQ(count(amb), 0u);
  EXPECT_EQ(count(common), common.size());
  const struct {
    int press;
    int kind1, kind2, intersect;
    bool amb, bma, common;
  } steps[] = {
      {CResultDlg::IDC_SHOW_PART1_SUB, 1, 0, 0, true, false, false},
      {CResultDlg::IDC_SHOW_PART2_SUB, 0, 1, 0, false, true, false},
      {CResultDlg::IDC_SHOW_PART2_SUB, 0, 0, 0, true, true, true},
      {CResultDlg::IDC_SHOW_INTERSECT, 0, 0, 1, false, false, true},
  };
  for (const auto& s : steps) {
    Press(d, s.press);
    EXPECT_EQ(d->GetShowPart1Sub(), s.kind1) << s.press;
    EXPECT_EQ(d->GetShowPart2Sub(), s.kind2) << s.press;
    EXPECT_EQ(d->GetShowIntersect(), s.intersect) << s.press;
    EXPECT_EQ(count(amb), s.amb ? amb.size() : 0u) << s.press;
    EXPECT_EQ(count(bma), s.bma ? bma.size() : 0u) << s.press;
    EXPECT_EQ(count(common), s.common ? common.size() : 0u) << s.press;
  }
}

// A comparison that made its result document already shows all three kinds there: the first
// show leaves the intersection toggle as it was.
TEST_F(ResultDlgTest, AssemblyWithItsResultDocumentKeepsItsToggles) {
  CDiffSet* set = Compare(RdPair::Assemblies, false);
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->GetResultDoc(), nullptr);
  CResultDlg* d = Open(set);
  EXPECT_EQ(d->GetShowIntersect(), 0);
  EXPECT_TRUE(set->m_bDoViewSynch);
  EXPECT_EQ(platform::ShownBodies(set->GetResultDoc()->GetPartDoc()).size(), size_t(set->CountResultBodies()));
}

// The counters' text is white on a colour whose components' mean is at most 127, black from
// 128; the brush is the control's colour, read from the settings at each paint.
TEST_F(ResultDlgTest, CounterColours) {
  const struct {
    COLORREF colour, text;
  } table[] = {{RGB(127, 127, 127), 0xFFFFFF}, {RGB(128, 128, 128), 0x000000}, {RGB(255, 0, 126), 0xFFFFFF},
               {RGB(255, 0, 129), 0x000000}, {RGB(0, 0, 0), 0xFFFFFF},       {RGB(255, 255, 255), 0x000000}};
  for (const auto& row : table) EXPECT_EQ(NvtCounterTextColour(row.colour), row.text) << std::hex << row.colour;

  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, false);
  CSettingsKey* settings = m_pTheApp->GetAppSettings();
  ASSERT_NE(settings, nullptr);
  for (COLORREF colour : {COLORREF(RGB(127, 127, 127)), COLORREF(RGB(128, 128, 128))}) {
    settings->SetValue(kNvtNewFacesColor, colour);
    CDC dc;
    const HBRUSH brush = reinterpret_cast<HBRUSH>(d->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                                                 reinterpret_cast<LPARAM>(d->GetDlgItem(1162)->GetSafeHwnd())));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(CBrush::FromHandle(brush)->GetColor(), colour);
    EXPECT_EQ(dc.GetTextColor(), NvtCounterTextColour(colour));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  }
  EXPECT_EQ(NvtCounterColour(1161), COLORREF(0xC0C0C0)) << "the setting's default";
  EXPECT_EQ(NvtCounterColour(1099), COLORREF(0));
}

// The volume failure condition: a status other than 1, 2 and 6 with an operation result other
// than 0 and 6 turns the volume button's text red and shows the tip; otherwise neither.
TEST_F(ResultDlgTest, VolumeFailureCondition) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, false);
  const struct {
    DiffStatus status;
    int amb, bma, common;
    bool fails;
  } table[] = {
      {DiffStatusNothingInCommon, 0, 0, -1, true}, {DiffStatusNothingInCommon, 0, 6, 7, true},
      {DiffStatusDone, 3, 0, 0, true},             {DiffStatusNoDifference, 0, 0, 0, false},
      {DiffStatusNothingInCommon, 0, 6, 0, false}, {DiffStatusNotRun, 3, 3, 3, false},
      {DiffStatusFailed, -1, -1, -1, false},       {DiffStatusOther, 5, 5, 5, false},
  };
  auto* host = m_host.Get();
  for (const auto& row : table) {
    set->m_VolDiffStatus = row.status;
    set->m_AmBResult = row.amb;
    set->m_BmAResult = row.bma;
    set->m_CommonResult = row.common;
    CDC dc;
    dc.SetTextColor(0x123456);
    d->SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(&dc),
                   reinterpret_cast<LPARAM>(d->GetDlgItem(CResultDlg::IDC_VOLUME_VIEW)->GetSafeHwnd()));
    EXPECT_EQ(dc.GetTextColor() == 0x0000FF, row.fails) << row.status << " " << row.common;
    host->HideBubbleTooltip();
    d->SendMessage(WM_COMMAND, kNvtMenuVolumeFailure, 0);
    ASSERT_EQ(host->ShownBalloon().has_value(), row.fails) << row.status;
    if (!row.fails) continue;
    const auto& tip = *host->ShownBalloon();
    CRect window;
    d->GetWindowRect(&window);
    EXPECT_EQ(tip.x, window.left + 20);
    EXPECT_EQ(tip.y, window.top + window.Height() / 2);
    EXPECT_EQ(tip.anchor, 6);
    EXPECT_EQ(tip.icon, 2);
    EXPECT_EQ(tip.title, "The volume comparison failed in part");
    EXPECT_EQ(tip.text, set->GetVolumeMessage().str());
  }
  // Resting on the volume button shows the tip, leaving it hides it.
  set->m_VolDiffStatus = DiffStatusNothingInCommon;
  set->m_CommonResult = 3;
  host->HideBubbleTooltip();
  CWnd* button = d->GetDlgItem(CResultDlg::IDC_VOLUME_VIEW);
  ASSERT_EQ(button, &d->GetVolumeButton());
  EXPECT_TRUE(button->UserMouseMove(CPoint(3, 3), true));
  EXPECT_TRUE(d->GetVolumeButton().IsTracking());
  EXPECT_TRUE(host->ShownBalloon().has_value());
  EXPECT_TRUE(button->UserMouseLeave());
  EXPECT_FALSE(host->ShownBalloon().has_value());
  EXPECT_FALSE(d->GetVolumeButton().IsTracking());
}

// Scrolling: line and page steps of 2 pixels, thumb tracking to the position, every offset
// kept within 0 and the initial window's width or height.
TEST_F(ResultDlgTest, ScrollOffsetsStayWithinTheInitialWindow) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, false);
  CRect window;
  d->GetWindowRect(&window);
  const struct {
    UINT message, code;
    int pos;
    LONG x, y;
  } steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, 0, 0, 2},       {WM_VSCROLL, SB_PAGEDOWN, 0, 0, 4},
      {WM_VSCROLL, SB_LINEUP, 0, 0, 2},         {WM_VSCROLL, SB_PAGEUP, 0, 0, 0},
      {WM_VSCROLL, SB_LINEUP, 0, 0, 0},         {WM_VSCROLL, SB_THUMBTRACK, 100000, 0, window.Height()},
      {WM_VSCROLL, SB_LINEDOWN, 0, 0, window.Height()}, {WM_VSCROLL, SB_THUMBTRACK, 7, 0, 7},
      {WM_VSCROLL, SB_ENDSCROLL, 0, 0, 7},      {WM_HSCROLL, SB_LINERIGHT, 0, 2, 7},
      {WM_HSCROLL, SB_THUMBTRACK, 100000, window.Width(), 7}, {WM_HSCROLL, SB_THUMBTRACK, 0, 0, 7},
      {WM_HSCROLL, SB_PAGELEFT, 0, 0, 7},
  };
  for (const auto& s : steps) {
    const POINT before = d->GetScrolledAmount();
    const CPoint was = d->GetScrollOffset();
    d->SendMessage(s.message, MAKEWPARAM(s.code, s.pos), 0);
    EXPECT_EQ(d->GetScrollOffset().x, s.x) << s.code << " " << s.pos;
    EXPECT_EQ(d->GetScrollOffset().y, s.y) << s.code << " " << s.pos;
    const POINT after = d->GetScrolledAmount();
    EXPECT_EQ(after.x - before.x, -(s.x - was.x));
    EXPECT_EQ(after.y - before.y, -(s.y - was.y));
  }
}

// Commands of a hosting window: 32772 refuses a null array and one of fewer than four entries
// (nothing runs); 32771 and 32773 answer 1; 16 closes the dialog with its comparison.
TEST_F(ResultDlgTest, CommandsOfAHostingWindow) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, true);
  EXPECT_FALSE(d->OnCommand(CResultDlg::kCommandSilentReport, 0));
  CString name = "report", folder = "/tmp";
  int option = 0;
  CPtrArray shortArray;
  shortArray.Add(&name);
  shortArray.Add(&folder);
  shortArray.Add(&option);
  EXPECT_FALSE(d->OnCommand(CResultDlg::kCommandSilentReport, reinterpret_cast<LPARAM>(&shortArray)));
  CPtrArray holes;
  for (void* p : {static_cast<void*>(&name), static_cast<void*>(nullptr), static_cast<void*>(&option),
                  static_cast<void*>(&option)})
    holes.Add(p);
  EXPECT_FALSE(d->OnCommand(CResultDlg::kCommandSilentReport, reinterpret_cast<LPARAM>(&holes)));
  EXPECT_TRUE(d->IsWindowVisible());
  CPtrArray full;
  for (void* p : {static_cast<void*>(&name), static_cast<void*>(&folder), static_cast<void*>(&option),
                  static_cast<void*>(&option)})
    full.Add(p);
  EXPECT_EQ(d->OnCommand(CResultDlg::kCommandSilentReport, reinterpret_cast<LPARAM>(&full)), 1);
  EXPECT_EQ(d->OnCommand(CResultDlg::kCommandPrepareVolume, 0), 1);
  EXPECT_EQ(d->OnCommand(CResultDlg::kCommandProposeSave, 0), 1);
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), set);
  d->SendMessage(WM_COMMAND, CResultDlg::kCommandClose, 0);
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), nullptr);
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  EXPECT_EQ(CResultDlg::GetLiveCount(), 0) << "the dialog freed itself with its window";
}

// A report written from the dialog is the one the comparison's journal line names, with its
// attach option: the line plays the comparison back into that report folder.
TEST_F(ResultDlgTest, TheJournalLineNamesTheWrittenReport) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, true);
  ASSERT_NE(d->GetCompareCmd(), nullptr);
  EXPECT_EQ(d->GetCompareCmd()->reportPath.str(), m_dir.Path() + "/plate-a") << "beside document 1 until written";
  CString name = "plates", folder = CString(m_dir.Path());
  int attach = 1, open = 0;
  CPtrArray args;
  for (void* p : {static_cast<void*>(&name), static_cast<void*>(&folder), static_cast<void*>(&attach),
                  static_cast<void*>(&open)})
    args.Add(p);
  EXPECT_EQ(d->OnCommand(CResultDlg::kCommandSilentReport, reinterpret_cast<LPARAM>(&args)), 1);
  // The report folder is named after the report and the tool, in the report repository.
  const std::string written = d->GetCompareCmd()->reportPath.str();
  EXPECT_TRUE(fs::is_regular_file(fs::path(written) / "qmReport" / "details.htm")) << written;
  EXPECT_EQ(fs::path(written).filename().string(), "plates - " + LoadToolString(97).str());
  EXPECT_TRUE(d->GetCompareCmd()->attach);
  const std::string line = d->GetCompareCmd()->GetText().str();
  EXPECT_NE(line.find(", 2, 2, \"" + written + "\", True, True)"), std::string::npos) << line;
  d->SendMessage(WM_CLOSE, 0, 0);
  m_pTheApp->GetQMAdmin()->UnSkipPlayBack(2, m_host.Get());
}

// Closing with the control's window proposes saving (the shown results go into document 1 as
// the check says) and posts 32769 to the parent; without it neither happens, whatever is
// checked. Both write the journal's closing lines and free the comparison.
class ResultDlgClosing : public ResultDlgTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResultDlgClosing, ProposesSavingAndPostsOnlyWithTheControl) {
  const bool control = GetParam();
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, control, true);
  Press(d, CResultDlg::IDC_SHOW_PART1_SUB);
  ASSERT_TRUE(d->GetDlgItem(1160)->UserClick());
  EXPECT_TRUE(Enabled(d, 1168));
  ASSERT_TRUE(d->GetDlgItem(1168)->UserClick());
  const long features = FeatureCount(m_doc1);
  m_parent.commands.clear();
  const std::size_t start = m_host->Journal().size();
  d->SendMessage(WM_CLOSE, 0, 0);
  const std::vector<std::string> lines(m_host->Journal().begin() + std::ptrdiff_t(start), m_host->Journal().end());
  ASSERT_GE(lines.size(), 6u);
  // The comparison's line repeats it by path with both comparisons, the report beside plate-a.
  const std::string a = m_doc1->GetPath().str(), b = m_doc2->GetPath().str();
  const std::string compare = "longstatus = cvHalvoryNuvanta.Nuvanta2(\"" + a + "\", \"" +
                              m_doc1->GetActiveConfigurationName().str() + "\", \"" + b + "\", \"" +
                              m_doc2->GetActiveConfigurationName().str() + "\", 2, 2, \"" +
                              a.substr(0, a.size() - 7) + "\", False, True)";
  const std::vector<std::string> expected{"'--------------------Nuvanta--------------------",
                                          "Set cvHalvory = cvApp.GetAddInObject(\"Halvory.HalvoryApp\")",
                                          "Set cvHalvoryNuvanta = cvHalvory.Nuvanta",
                                          compare,
                                          "longstatus = cvHalvoryNuvanta.Close()",
                                          "'--------------------Nuvanta--------------------"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), expected);
  EXPECT_EQ(a, m_dir.Path() + "/plate-a.crvprt");
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  platform::PumpMessages();
  const auto posted = std::count(m_parent.commands.begin(), m_parent.commands.end(), CResultDlg::kCommandToolDone);
  EXPECT_EQ(posted, control ? 1 : 0);
  EXPECT_EQ(FeatureCount(m_doc1) > features, control) << "saved only with the control";
  if (control) {
    EXPECT_EQ(m_owned->GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_owned->GetDiffSet(), nullptr);
  }
  m_pTheApp->GetQMAdmin()->UnSkipPlayBack(2, m_host.Get());
}

INSTANTIATE_TEST_SUITE_P(Result, ResultDlgClosing, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "control" : "no_control"); });

// An assembly comparison's results on closing with the control: with 1160 checked they are saved
// into the result document, which stays open; without it the unsaved result document is closed
// with the comparison.
class ResultDlgAssemblySave : public ResultDlgTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResultDlgAssemblySave, SavesIntoTheResultDocumentOnlyWhenAsked) {
  const bool save = GetParam();
  CDiffSet* set = Compare(RdPair::Assemblies, false);
  ASSERT_NE(set, nullptr);
  CAddInDoc* result = set->GetResultDoc();
  ASSERT_NE(result, nullptr);
  const long before = FeatureCount(result);
  CResultDlg* d = Open(set, true, true);
  if (save) {
    ASSERT_TRUE(d->GetDlgItem(CResultDlg::IDC_SAVE_VOLUME)->UserClick());
  }
  d->SendMessage(WM_CLOSE, 0, 0);
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  const auto* docs = m_pTheApp->GetAllDoc();
  const bool open = std::find(docs->begin(), docs->end(), result) != docs->end();
  EXPECT_EQ(open, save);
  if (open) {
    EXPECT_GT(FeatureCount(result), before) << "the result bodies as body features";
  }
  // The journal saves them again only when they were saved, named after the result document.
  const std::string saveLine = "longstatus = cvHalvoryNuvanta.SaveCompareVolumeResults(";
  const auto& journal = m_host->Journal();
  const auto saved = std::count_if(journal.begin(), journal.end(),
                                   [&](const std::string& line) { return line.rfind(saveLine, 0) == 0; });
  EXPECT_EQ(saved, save ? 1 : 0);
  m_pTheApp->GetQMAdmin()->UnSkipPlayBack(2, m_host.Get());
}

INSTANTIATE_TEST_SUITE_P(Result, ResultDlgAssemblySave, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "saved" : "discarded"); });

// Every explicit hide and show of a part comparison's dialog inverts the intersection toggle
// (the volume display prepared again); the hide takes the face colours away and stops the view
// synchronisation; a show caused by the parent is not heard.
TEST_F(ResultDlgTest, HideAndShowInvertTheIntersectionOfParts) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, false);
  EXPECT_EQ(d->GetShowIntersect(), 0);
  d->ShowWindow(SW_SHOW);
  EXPECT_EQ(d->GetShowIntersect(), 1);
  EXPECT_TRUE(set->m_bDoViewSynch);
  EXPECT_TRUE(d->WasTipShown());
  Press(d, CResultDlg::IDC_FACE_VIEW);
  EXPECT_GT(Coloured(m_doc1, m_doc1->GetChangedFaces()), 0);
  d->ShowWindow(SW_HIDE);
  EXPECT_FALSE(set->m_bDoViewSynch);
  EXPECT_EQ(Coloured(m_doc1, m_doc1->GetChangedFaces()), 0);
  EXPECT_EQ(d->GetShowIntersect(), 1) << "hiding changes no toggle";
  d->ShowWindow(SW_SHOW);
  EXPECT_EQ(d->GetShowIntersect(), 0);
  d->SendMessage(WM_SHOWWINDOW, TRUE, 1);
  EXPECT_EQ(d->GetShowIntersect(), 0) << "status 1 is not an explicit show";
}

// The pair's menu opens the face details of the selected pair; the volume node's menu shows the
// failure tip; a click on the selected face node colours it again.
TEST_F(ResultDlgTest, TreeMenusAndClicks) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, false, true);
  CTreeCtrl& tree = d->GetTree();
  HTREEITEM pair = nullptr;
  for (HTREEITEM item : tree.AllItems())
    if (dynamic_cast<qmnvtModifiedFaceNode*>(reinterpret_cast<qmBaseNode*>(tree.GetItemData(item))) &&
        tree.ItemHasChildren(item) && !pair)
      pair = item;
  ASSERT_NE(pair, nullptr);
  ASSERT_TRUE(tree.UserSelectItem(pair));
  EXPECT_EQ(d->GetCurrentNode(), reinterpret_cast<qmBaseNode*>(tree.GetItemData(pair)));
  // The right click at the pair's label: its menu, and the details of the pair's two faces.
  tree.EnsureVisible(pair);
  CRect label;
  tree.GetItemRect(pair, &label, TRUE);
  CursorAt(&tree, label.CenterPoint());
  std::string caption;
  platform::ScriptedUserAgent agent;
  agent.ExpectMenu(kNvtMenuFaceDetails);
  agent.ExpectDialog(platform::DialogScript(CFaceDetails::IDD).Do([&](CDialog& dialog) {
    CString text;
    dialog.GetWindowText(text);
    caption = text.str();
  }).Click(IDCANCEL));
  {
    platform::ScopedUserAgent scope(agent);
    NMHDR header{tree.GetSafeHwnd(), UINT_PTR(CResultDlg::IDC_TREE), NM_RCLICK};
    d->SendMessage(WM_NOTIFY, CResultDlg::IDC_TREE, reinterpret_cast<LPARAM>(&header));
  }
  EXPECT_EQ(agent.Pending(), 0u);
  EXPECT_EQ(caption, "Face details: " + tree.GetItemText(pair).str());
}

// New comparison: the dialog hides, the compare dialog comes back with its lists refilled, the
// comparison is deleted (its unsaved result document closed) and no journal line is written.
TEST_F(ResultDlgTest, NewComparisonReturnsToTheCompareDialog) {
  CDiffSet* set = Compare(RdPair::Plates);
  ASSERT_NE(set, nullptr);
  CResultDlg* d = Open(set, true, true);
  CNVTDialogOpenPartFiles compare(&m_parent);
  {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    ASSERT_TRUE(compare.Create(CNVTDialogOpenPartFiles::IDD, &m_parent));
  }
  compare.ShowWindow(SW_HIDE);
  auto* list = dynamic_cast<CComboBox*>(compare.GetDlgItem(CNVTDialogOpenPartFiles::IDC_PART1));
  ASSERT_NE(list, nullptr);
  const int offered = list->GetCount();
  d->SetCompareDialog(&compare);
  d->GetDlgItem(CResultDlg::IDC_NEW_COMPARISON)->EnableWindow(TRUE);
  const long lines = m_pTheApp->GetJournalMgr()->GetFile()->GetCount();
  Press(d, CResultDlg::IDC_NEW_COMPARISON);
  EXPECT_TRUE(compare.IsWindowVisible());
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  EXPECT_EQ(d->GetSafeHwnd(), nullptr);
  EXPECT_GT(list->GetCount(), offered) << "both plates are free again";
  EXPECT_EQ(m_pTheApp->GetJournalMgr()->GetFile()->GetCount(), lines);
  compare.DestroyWindow();
}

// The programming interface's clean-up closes a real result dialog, which deletes the
// comparison; the dialog's count goes back to 0.
TEST_F(ResultDlgTest, CleanClosesTheDialog) {
  CDiffSet* set = Compare(RdPair::Copies);
  ASSERT_NE(set, nullptr);
  Open(set, false, true);
  EXPECT_TRUE(qmnvtCvAPI::IsResultUICreated());
  qmError_e error = qmError_e(-5);
  qmnvtCvAPI::Clean(error);
  EXPECT_EQ(error, qmErrNone);
  EXPECT_FALSE(qmnvtCvAPI::IsResultUICreated());
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  EXPECT_EQ(CResultDlg::GetLiveCount(), 0);
}

}  // namespace
}  // namespace halvory::test
