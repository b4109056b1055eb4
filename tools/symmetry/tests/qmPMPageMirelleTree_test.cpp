// The symmetry page after a check of a real part: the result tree's rows and counts, every
// result face painted in its category's colour (also in the view's picture), a leaf click
// selecting its face with the callout, a group click painting its faces, the colour list, bar
// and reset, the report button keeping the chosen row, and every way of closing the page
// leaving the model as a page closed without a check does.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "framework/BstrArg.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelView.h"
#include "platform/host/app/HostCallout.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/mfc/Image.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlMirelle.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/qmmrlTreeNodes.h"
#include "tools/symmetry/tests/SymmetryFixture.h"
#include "treecontrol/KetrovaIds.h"

namespace halvory::test {

using com::ComPtr;

namespace {

using TreeAppearance = std::array<double, 9>;

TreeAppearance ColourAppearance(COLORREF colour) {
  TreeAppearance a{};
  ResultColourAppearance(colour, a.data());
  return a;
}

// The face's own appearance; all -1 when it has none.
TreeAppearance OwnOf(IFace2* face) {
  TreeAppearance a;
  a.fill(-1.0);
  face->IGetMaterialPropertyValues2(a.data());
  return a;
}

struct TreeRow {
  std::string text;
  qmmrlTreeNode* node;
  std::vector<TreeRow> children;
};

TreeRow ReadRow(CKetrovaCtrlDriver& tree, LONGLONG item) {
  TreeRow row{tree.GetItemText(item).str(), dynamic_cast<qmmrlTreeNode*>(tree.GetNode(item)), {}};
  if (tree.GetChildren(item) > 0)
    for (LONGLONG child = tree.GetChild(item); child; child = tree.GetNext(child)) row.children.push_back(ReadRow(tree, child));
  return row;
}

// The result rows below a row (an empty group is none).
void Leaves(const TreeRow& row, std::vector<const TreeRow*>& out) {
  if (row.children.empty() && row.node && row.node->GetRecord()) out.push_back(&row);
  for (const TreeRow& child : row.children) Leaves(child, out);
}

// The face of the body nearest to a point (on it within 1e-7).
ComPtr<IFace2> FaceAt(host::HostDocument* doc, double x, double y, double z) {
  ComPtr<IFace2> face;
  doc->Bodies().at(0)->IGetFirstFace(face.Put());
  while (face) {
    double near[5];
    if (SUCCEEDED(face->IGetClosestPointOn(x, y, z, near)) && std::hypot(near[0] - x, near[1] - y, near[2] - z) < 1e-7)
      return face;
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  return {};
}

std::vector<std::string> FeatureList(host::HostDocument* doc) {
  std::vector<std::string> names;
  for (const auto& f : doc->Model().features) names.push_back(f.name);
  return names;
}

}  // namespace

class SymmetryPageTest : public SymmetryTest {
 protected:
  void SetUp() override {
    SymmetryTest::SetUp();
    RegisterPageControls();
  }

  // The sample part with the page open.
  void OpenPage() {
    std::ifstream in(std::filesystem::path(HALVORY_BINARY_DIR) / "samples" / "symmetric-hole.kinds.json");
    ASSERT_TRUE(in.good());
    m_kinds = nlohmann::json::parse(in);
    if (!m_doc) m_doc = OpenSample("symmetric-hole.crvprt");
    ASSERT_NE(m_doc, nullptr);
    ASSERT_EQ(StartTool(), 0);
    MirelleCommand();
    m_tool = ActiveToolDoc();
    ASSERT_NE(m_tool, nullptr);
    m_page = m_tool->GetPage();
    ASSERT_NE(m_page, nullptr);
    m_host_page = m_host->PropertyPages().Find("Symmetry Check");
    ASSERT_NE(m_host_page, nullptr);
  }

  // Picks the reference in box 10 as a user does: the plane, or the two end faces.
  void PickReference(bool faces) {
    if (faces) {
      ASSERT_TRUE(m_host_page->UserSelectItem(kMrlComboDefinedBy, 1));
      for (double x : {-0.05, 0.05}) {
        ComPtr<IFace2> face = FaceAt(m_doc, x, 0.015, 0.005);
        ASSERT_TRUE(face);
        ASSERT_TRUE(m_host_page->UserSelectEntity(kMrlBoxReference, face.Get(), 2));
      }
      return;
    }
    ComPtr<IModelDoc2> doc2;
    m_doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put()));
    IFeature* plane = qmmrlDoc::FindFeatureByName(doc2.Get(), CString(m_kinds["plane"].get<std::string>().c_str()));
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(m_host_page->UserSelectEntity(kMrlBoxReference, plane, 4));
    plane->Release();
  }

  void Check(bool faces = false) {
    PickReference(faces);
    ASSERT_TRUE(m_host_page->FindControl(kMrlButtonCheck)->Visible()) << "the reference is in box 10";
    ASSERT_TRUE(m_host_page->UserPress(kMrlButtonCheck));
    ASSERT_NE(m_page->GetTreeDriver(), nullptr);
  }

  std::vector<TreeRow> Roots() {
    std::vector<TreeRow> roots;
    CKetrovaCtrlDriver* tree = m_page->GetTreeDriver();
    for (LONGLONG row : m_page->GetRootRows()) roots.push_back(ReadRow(*tree, row));
    return roots;
  }

  // Every record's face with the tree's kind of its category (0 unique, 1 symmetric, 2 not).
  std::vector<std::pair<IFace2*, int>> Records() {
    const qmmrlPartResults* r = m_page->GetPartResults();
    std::vector<std::pair<IFace2*, int>> out;
    for (auto [nodes, n, kind] : {std::tuple{r->uniqueUpper, r->nUniqueUpper, 0}, {r->uniqueLower, r->nUniqueLower, 0},
                                  {r->symmetric, r->nSymmetric, 1}, {r->symmetricPairsA, r->nSymmetricPairsA, 1},
                                  {r->symmetricPairsB, r->nSymmetricPairsB, 1}, {r->unsymmetric, r->nUnsymmetric, 2},
                                  {r->unsymmetricPairsA, r->nUnsymmetricPairsA, 2},
                                  {r->unsymmetricPairsB, r->nUnsymmetricPairsB, 2}})
      for (int i = 0; i < n; ++i)
        if (nodes[i].face) out.push_back({nodes[i].face, kind});
    return out;
  }

  COLORREF CategoryColour(int kind) {
    qmmrlOptions* o = g_pToolApp->GetSettings();
    return kind == 0 ? o->UniqueFaceColor : kind == 1 ? o->SymmetricFaceColor : o->UnSymmetricFaceColor;
  }

  nlohmann::json m_kinds;
  host::HostDocument* m_doc = nullptr;
  qmmrlDoc* m_tool = nullptr;
  qmPMPageMirelle* m_page = nullptr;
  host::HostPropertyPage* m_host_page = nullptr;
};

TEST_F(SymmetryPageTest, ACheckFillsTheTreeWithTheEnginesCountsAndPaintsEveryResult) {
  OpenPage();
  Check();
  const qmmrlPartResults* r = m_page->GetPartResults();
  ASSERT_NE(r, nullptr);
  const std::vector<TreeRow> roots = Roots();
  ASSERT_EQ(roots.size(), 3u);
  const int unique = r->nUniqueUpper + r->nUniqueLower;
  const int symmetric = r->nSymmetric + r->nSymmetricPairsA;
  const int unsymmetric = r->nUnsymmetric + r->nUnsymmetricPairsA;
  EXPECT_EQ(roots[0].text, "Unique faces (" + std::to_string(unique) + ")");
  EXPECT_EQ(roots[1].text, "Symmetric faces (" + std::to_string(symmetric) + ")");
  EXPECT_EQ(roots[2].text, "Unsymmetric faces (" + std::to_string(unsymmetric) + ")");
  EXPECT_EQ(m_tool->GetUniqueFaceCount(), unique);
  EXPECT_EQ(m_tool->GetSymmetricFaceCount(), symmetric);
  EXPECT_EQ(m_tool->GetUnsymmetricFaceCount(), unsymmetric);
  EXPECT_GT(unique, 0) << "the hole on one side";
  EXPECT_GT(symmetric, 0);
  EXPECT_GT(unsymmetric, 0);

  // Groups: sides of the unique faces, singles and pairs of the others.
  ASSERT_EQ(roots[0].children.size(), 2u);
  EXPECT_EQ(roots[0].children[0].text, "Side 1 (" + std::to_string(r->nUniqueUpper) + ")");
  EXPECT_EQ(roots[0].children[1].text, "Side 2 (" + std::to_string(r->nUniqueLower) + ")");
  ASSERT_EQ(roots[1].children.size(), 2u);
  EXPECT_EQ(roots[1].children[0].text, "Single faces (" + std::to_string(r->nSymmetric) + ")");
  EXPECT_EQ(roots[1].children[1].text, "Face pairs (" + std::to_string(r->nSymmetricPairsA) + ")");
  ASSERT_EQ(roots[1].children[1].children.size(), size_t(r->nSymmetricPairsA));
  for (int i = 0; i < r->nSymmetricPairsA; ++i) {
    const TreeRow& pair = roots[1].children[1].children[size_t(i)];
    EXPECT_EQ(pair.text, "Pair" + std::to_string(i + 1)) << "no space before a part's pair number";
    ASSERT_EQ(pair.children.size(), 2u);
    long a = 0, b = 0;
    r->symmetricPairsA[i].face->GetFaceId(&a);
    r->symmetricPairsB[i].face->GetFaceId(&b);
    EXPECT_EQ(pair.children[0].text, "Face" + std::to_string(a) + "@Side 1");
    EXPECT_EQ(pair.children[1].text, "Face" + std::to_string(b) + "@Side 2");
  }
  for (const TreeRow& single : roots[1].children[0].children) EXPECT_EQ(single.text.find('@'), std::string::npos);

  // One leaf per record, each with its face's number and the tree kind of its root.
  const std::vector<std::pair<IFace2*, int>> records = Records();
  std::vector<const TreeRow*> leaves;
  for (size_t k = 0; k < roots.size(); ++k) {
    std::vector<const TreeRow*> mine;
    Leaves(roots[k], mine);
    for (const TreeRow* leaf : mine) {
      auto* node = dynamic_cast<qmmrlFaceNode*>(leaf->node);
      ASSERT_NE(node, nullptr) << leaf->text;
      EXPECT_EQ(node->GetKind(), int(k)) << leaf->text;
      auto* record = static_cast<FACENODE*>(node->GetRecord());
      long id = 0;
      record->face->GetFaceId(&id);
      EXPECT_EQ(leaf->text.rfind("Face" + std::to_string(id), 0), 0u) << leaf->text;
      leaves.push_back(leaf);
    }
  }
  EXPECT_EQ(leaves.size(), records.size());

  // Every result face shows its category's colour, listed once with the page.
  for (const auto& [face, kind] : records) EXPECT_EQ(OwnOf(face), ColourAppearance(CategoryColour(kind)));
  EXPECT_EQ(m_page->HighlightedFaces().size(), records.size());

  // The results layout.
  EXPECT_TRUE(m_host_page->FindControl(kMrlTree)->Visible());
  EXPECT_TRUE(m_host_page->FindControl(kMrlButtonReport)->Visible());
  EXPECT_TRUE(m_host_page->FindControl(kMrlButtonReport)->Enabled());
  EXPECT_TRUE(m_host_page->FindControl(kMrlButtonNewCheck)->Visible());
  EXPECT_FALSE(m_host_page->FindControl(kMrlButtonCheck)->Visible());
  EXPECT_FALSE(m_host_page->FindControl(kMrlBoxReference)->Visible());

  // The view's picture: the top face crossing the plane (its halves differ) and the end face
  // of the mirror pair at their category colours.
  struct Shown {
    const char* view;
    double point[3];
    COLORREF colour;
  };
  const Shown shown[] = {{"*Front", {-0.01, 0.02, 0.01}, CategoryColour(2)}, {"*Right", {0.05, 0.015, 0.005}, CategoryColour(1)}};
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.view);
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_doc->ShowNamedView2(BstrArg(CString(s.view)), -1, &ok);
    ASSERT_TRUE(ok);
    const std::string file = m_dir / (std::string(s.view + 1) + ".png");
    ASSERT_EQ(m_doc->ActiveView()->SaveImage(BstrArg(CString(file.c_str())), 400, 300, &ok), S_OK);
    ASSERT_TRUE(ok);
    platform::Image image;
    std::string error;
    ASSERT_TRUE(image.Load(file, error)) << error;
    double x = 0, y = 0;
    ASSERT_TRUE(m_doc->ActiveView()->ProjectToPicture(s.point, x, y));
    const auto p = image.GetPixel(int(std::lround(x)), int(std::lround(y)));
    // Shaded, so compared by which channels are lit.
    const int want[3] = {int(s.colour & 0xFF), int((s.colour >> 8) & 0xFF), int((s.colour >> 16) & 0xFF)};
    const int got[3] = {p.r, p.g, p.b};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c] > 60, want[c] > 0) << "channel " << c << ": " << got[c];
  }
}

TEST_F(SymmetryPageTest, ALeafClickSelectsItsFaceWithTheCalloutAndAGroupClickPaintsItsFaces) {
  OpenPage();
  Check();
  const auto recordsBefore = m_tool->GetSelections().GetItems().size();
  std::vector<TreeRow> roots = Roots();
  std::vector<const TreeRow*> symmetricLeaves;
  Leaves(roots[1], symmetricLeaves);
  ASSERT_FALSE(symmetricLeaves.empty());
  auto* leaf = dynamic_cast<qmmrlFaceNode*>(symmetricLeaves[0]->node);
  ASSERT_NE(leaf, nullptr);
  auto* record = static_cast<FACENODE*>(leaf->GetRecord());

  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    leaf->Activate();
    // No result stays painted; the face alone is selected, with the callout naming its kind.
    for (const auto& [face, kind] : Records()) EXPECT_EQ(OwnOf(face)[0], -1.0);
    EXPECT_TRUE(m_page->HighlightedFaces().empty());
    ASSERT_EQ(m_doc->Selection().size(), 1u);
    EXPECT_EQ(m_doc->Selection()[0].object.Get(), static_cast<IUnknown*>(record->face));
    auto* callout = static_cast<host::HostCallout*>(m_doc->Selection()[0].callout.Get());
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->Label(), "Symmetric face");
  }
  EXPECT_EQ(m_tool->GetSelections().GetItems().size(), recordsBefore) << "the tool's own selections are not records";

  // A group click paints the faces below it, each listed once, and nothing else.
  roots[0].node->Activate();
  std::vector<const TreeRow*> uniqueLeaves;
  Leaves(roots[0], uniqueLeaves);
  std::set<IFace2*> unique;
  for (const TreeRow* row : uniqueLeaves)
    unique.insert(static_cast<FACENODE*>(row->node->GetRecord())->face);
  const TreeAppearance none{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (const auto& [face, kind] : Records())
    EXPECT_EQ(OwnOf(face), unique.count(face) ? ColourAppearance(CategoryColour(0)) : none);
  EXPECT_EQ(m_page->HighlightedFaces().size(), unique.size());
  EXPECT_TRUE(m_doc->Selection().empty());
}

TEST_F(SymmetryPageTest, TheColourListBarAndResetChangeTheOptions) {
  OpenPage();
  qmmrlOptions* options = g_pToolApp->GetSettings();
  // The list picks the category the bar shows and the dialog changes.
  ASSERT_TRUE(m_host_page->UserSelectItem(kMrlListColours, 1));
  EXPECT_EQ(m_page->GetColourBarColour(dynamic_cast<qmPMPageActiveXCtrl*>(m_page->GetControl(kMrlColourBar))),
            options->SymmetricFaceColor);
  EXPECT_EQ(m_host_page->FindControl(kMrlColourBar)->Tip(), "Faces that mirror a face of the other side");
  platform::ScriptedUserAgent agent;
  platform::ScopedUserAgent scope(agent);
  agent.ExpectColour(COLORREF(0x123456));
  ASSERT_TRUE(m_host_page->UserPress(kMrlButtonEditColour));
  EXPECT_EQ(options->SymmetricFaceColor, COLORREF(0x123456));
  EXPECT_EQ(options->UniqueFaceColor, COLORREF(0x0000FF)) << "only the chosen category";
  ASSERT_TRUE(m_host_page->UserSelectItem(kMrlListColours, 0));
  EXPECT_EQ(m_page->GetColourBarColour(dynamic_cast<qmPMPageActiveXCtrl*>(m_page->GetControl(kMrlColourBar))),
            COLORREF(0x0000FF));
  // A cancelled dialog changes nothing.
  agent.ExpectColour(std::nullopt);
  ASSERT_TRUE(m_host_page->UserPress(kMrlButtonEditColour));
  EXPECT_EQ(options->UniqueFaceColor, COLORREF(0x0000FF));
  // Reset: all five defaults, the bar showing the listed category's.
  ASSERT_TRUE(m_host_page->UserSelectItem(kMrlListColours, 1));
  ASSERT_TRUE(m_host_page->UserPress(kMrlButtonResetColours));
  EXPECT_EQ(options->SymmetricFaceColor, COLORREF(0x00FF00));
  EXPECT_EQ(m_page->GetColourBarColour(dynamic_cast<qmPMPageActiveXCtrl*>(m_page->GetControl(kMrlColourBar))),
            COLORREF(0x00FF00));
}

TEST_F(SymmetryPageTest, TheReportButtonKeepsTheChosenRowAndItsHighlight) {
  OpenPage();
  Check();
  CKetrovaCtrlDriver* tree = m_page->GetTreeDriver();
  const LONGLONG row = m_page->GetRootRows()[1];
  tree->SelectItem(row);
  auto* group = dynamic_cast<qmmrlTreeNode*>(tree->GetNode(row));
  group->Activate();
  const size_t painted = m_page->HighlightedFaces().size();
  ASSERT_GT(painted, 0u);
  ASSERT_TRUE(m_host_page->UserPress(kMrlButtonReport));
  EXPECT_EQ(tree->GetSelectedItem(), row);
  EXPECT_EQ(m_page->HighlightedFaces().size(), painted);
  std::vector<const TreeRow*> leaves;
  const TreeRow chosen = ReadRow(*tree, row);
  Leaves(chosen, leaves);
  std::set<IFace2*> mine;
  for (const TreeRow* leaf : leaves) mine.insert(static_cast<FACENODE*>(leaf->node->GetRecord())->face);
  for (const auto& [face, kind] : Records())
    EXPECT_EQ(OwnOf(face)[0] != -1.0, mine.count(face) == 1) << "only the chosen row's faces stay painted";
}

// What a check may change, read back after the page closed.
struct ModelState {
  std::vector<std::string> features;
  bool documentAppearance = false;
  bool state6 = false;
  bool decals = false;
  int paintedFaces = 0;
  size_t selected = 0;
  bool operator==(const ModelState&) const = default;
};

class SymmetryCloseTest : public SymmetryPageTest, public ::testing::WithParamInterface<std::tuple<long, bool, bool>> {
 protected:
  ModelState Run(bool check) {
    // View state 6 on before the tool starts (the tool switches it off and back when the page
    // closes), and the decals switched on again while the page is open (the check switches
    // them off and puts them back).
    m_doc = OpenSample("symmetric-hole.crvprt");
    ComPtr<IModelView> view;
    m_doc->GetActiveView(view.Put());
    VARIANT_BOOL ok = VARIANT_FALSE, on = VARIANT_FALSE;
    view->GetDisplayState(6, &on);
    if (!on) view->ToggleDisplayState(6, &ok);
    OpenPage();
    if (HasFatalFailure()) return {};
    ComPtr<IModelDocExtension> decals;
    m_doc->GetExtension(decals.Put());
    decals->SetDisplayDecals(VARIANT_TRUE);
    if (std::get<2>(GetParam())) {
      // The user shows state 6 again while the page is open.
      view->GetDisplayState(6, &on);
      if (!on) view->ToggleDisplayState(6, &ok);
    }
    if (check) {
      Check(std::get<1>(GetParam()));
      if (HasFatalFailure()) return {};
      // A group click sets the document's emission.
      m_page->GetRootNode(1)->Activate();
    } else {
      PickReference(std::get<1>(GetParam()));
    }
    EXPECT_TRUE(m_host_page->UserClose(std::get<0>(GetParam())));
    ModelState s;
    s.features = FeatureList(m_doc);
    s.documentAppearance = m_doc->Model().display.has_value();
    view->GetDisplayState(6, &on);
    s.state6 = on != 0;
    ComPtr<IModelDocExtension> extension;
    m_doc->GetExtension(extension.Put());
    extension->GetDisplayDecals(&on);
    s.decals = on != 0;
    ComPtr<IFace2> face;
    m_doc->Bodies().at(0)->IGetFirstFace(face.Put());
    while (face) {
      if (OwnOf(face.Get())[0] != -1.0) ++s.paintedFaces;
      ComPtr<IFace2> next;
      face->IGetNextFace(next.Put());
      face = next;
    }
    s.selected = 0;
    for (const auto& e : m_doc->Selection()) s.selected += e.type != 4;  // the picked plane may stay
    EndTool();
    m_host->CloseDocument(m_doc);
    m_doc = nullptr;
    return s;
  }
};

TEST_P(SymmetryCloseTest, ClosingAfterACheckLeavesTheModelAsClosingWithoutOne) {
  const ModelState without = Run(false);
  if (HasFatalFailure()) return;
  const ModelState with = Run(true);
  if (HasFatalFailure()) return;
  EXPECT_EQ(with.features, without.features) << "no plane, sketch or surface of the check stays";
  EXPECT_EQ(with.documentAppearance, without.documentAppearance);
  EXPECT_TRUE(with.state6) << "as before the tool started";
  EXPECT_TRUE(without.state6);
  EXPECT_TRUE(with.decals);
  EXPECT_TRUE(without.decals);
  EXPECT_EQ(with.paintedFaces, 0);
  EXPECT_EQ(without.paintedFaces, 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, SymmetryCloseTest,
                         ::testing::Combine(::testing::Values(1L, 2L, 4L, 5L), ::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return "Reason" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Faces" : "Plane") +
                                  (std::get<2>(info.param) ? "State6Shown" : "");
                         });

}  // namespace halvory::test
