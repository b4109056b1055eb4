// The tool's life on a part from the document's side: what it hides and shows, the display
// mode and toggles it switches and puts back when the page closes, its length texts and the
// viewer file of a result.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/BstrArg.h"
#include "framework/CCvGraphicsView.h"
#include "framework/QMFpArray.h"
#include "framework/tests/ModelDocFixture.h"
#include "platform/host/HostTypes.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/win/Module.h"
#include "platform/win/RequestLog.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/tool/WelthamExports.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltPageHolder.h"
#include "thickness/tool/tests/WelthamFixture.h"
#include "viewerconnector/tests/GlbReader.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

// Drives the tool on generated parts and checks what it leaves in the host's document, view and
// journal, and in the exported viewer file. The first fixture reads body visibility, display
// states and journal lines; the second builds on it, puts the viewer libraries beside the loader
// and counts facets. Tests that analyse start the tool on a shape or file, set the live
// parameters, run, and read the state again once the tool has ended or exported. Collected bodies
// stay in m_bodies, so they can still be queried after the tool document is gone. Tests that loop
// over cases destroy the document and release the bodies before the next start.
class WelthamToolTest : public WelthamRunTest {
 protected:
  // Every body of the tool's part in the host's order (one reference each, released at the
  // end of the test).
  std::vector<IBody2*> AllBodies(qmwltCvDoc* doc) {
    QMFpArray<IBody2*> list;
    doc->CollectBodies(list, host::kBodyAll, 0);
    std::vector<IBody2*> out;
    for (int i = 0; i < list.GetSize(); ++i) {
      out.push_back(list[i]);
      m_bodies.push_back(list[i]);
    }
    return out;
  }
  // The part pointer comes with a reference, so it is released before returning. If the host
  // writes no answer, the body reads as hidden.
  static bool Visible(qmwltCvDoc* doc, IBody2* body) {
    IPartDoc* part = doc->GetPartDoc();
    VARIANT_BOOL visible = VARIANT_FALSE;
    part->GetBodyVisible(body, &visible);
    part->Release();
    return visible != VARIANT_FALSE;
  }
  // Needs at least one view in the list, as front() on an empty list is undefined. Tests keep the
  // pointer after the tool has ended to read the restored mode.
  static IModelView* FirstView(qmwltCvDoc* doc) { return doc->GetViewList().front()->GetModelView(); }
  static bool State(IModelView* view, long state) {
    VARIANT_BOOL set = VARIANT_FALSE;
    view->GetDisplayState(state, &set);
    return set != VARIANT_FALSE;
  }
  // A display mode is read back as the state with the same number: after SetDisplayMode(4), state
  // 4 is set. The lowest set state from 2 to 5 wins, and 0 means none is set. State 6, the edges,
  // is a separate switch and is read on its own.
  static int Mode(IModelView* view) {
    for (long m = 2; m <= 5; ++m)
      if (State(view, m)) return int(m);
    return 0;
  }
  // Pass the journal's size from before an action as `from` to search only the lines that action
  // wrote. The clamp keeps the start iterator within the journal.
  bool JournalHas(const std::string& part, size_t from = 0) const {
    const auto& lines = m_host->Journal();
    return std::any_of(lines.begin() + long(std::min(from, lines.size())), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

// Lengths are in metres, so the base is 30 x 20 mm. Boxes placed at x = 0, 0.05 and 0.1 have 20 mm
// gaps between them and stay separate bodies.
TopoDS_Shape Box(double x, double height) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), 0.03, 0.02, height).Shape();
}

TEST_F(WelthamToolTest, ClosingThePagePutsBackEveryBodysVisibilityTheTogglesAndTheDisplayMode) {
  PartFile part;
  part.AddBodyFeature("Boss", "BossA", part.AddBody(Box(0, 0.002), "A"));
  part.AddBodyFeature("Boss", "BossB", part.AddBody(Box(0.05, 0.003), "B"));
  const int hidden = part.AddBody(Box(0.1, 0.004), "C");
  part.AddBodyFeature("Boss", "BossC", hidden);
  // Hidden in the file itself, so this is the state the tool finds at its start and has to bring
  // back.
  part.Model().bodies[size_t(hidden)].hidden = true;
  part.AddBodyFeature("Imported", "Sheet",
                      part.AddBody(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.05), gp::DZ()), 0, 0.04, 0, 0.03).Shape(),
                                   "S"));
  StartTool();
  // The user's display: hidden lines grey with edges over it, and toggles 32, 33, 197 on.
  const std::string path = m_dir / "four.crvprt";
  part.Write(path);
  host::HostDocument* hostDoc = nullptr;
  qmwltCvDoc* doc = StartOnFile(path, &hostDoc);
  ASSERT_NE(hostDoc, nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetPageHolder(), nullptr);
  IModelView* view = FirstView(doc);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Set after the tool has started but before the first run, because the mode at the first run is
  // the one that comes back. The run switches to mode 2 without edges; the close must give 4 with
  // edges again.
  view->SetDisplayMode(4, &ok);
  view->ToggleDisplayState(6, &ok);
  for (int toggle : {32, 33, 197}) doc->SetUserPreferenceToggle(toggle, 1);

  const std::vector<IBody2*> bodies = AllBodies(doc);
  ASSERT_EQ(bodies.size(), 4u);
  // The indexes follow the order in which the bodies were added to the part, with the sheet last.
  // The size check above must stay ahead of them.
  IBody2 *a = bodies[0], *b = bodies[1], *c = bodies[2], *sheet = bodies[3];
  EXPECT_TRUE(Visible(doc, a));
  EXPECT_TRUE(Visible(doc, b));
  EXPECT_FALSE(Visible(doc, c));
  EXPECT_FALSE(Visible(doc, sheet)) << "a sheet body is hidden while the tool runs";

  doc->HideOtherBodies(a);
  EXPECT_TRUE(Visible(doc, a));
  EXPECT_FALSE(Visible(doc, b));
  // The user shows the hidden body meanwhile.
  IPartDoc* hostPart = doc->GetPartDoc();
  // This change must not survive: the close goes back to the visibility from the tool's start, so
  // body c ends up hidden again.
  hostPart->ShowBody(c);
  hostPart->Release();

  Live(0.0025, 40);
  ASSERT_TRUE(doc->RunAnalysis({a}, {}));
  ASSERT_EQ(doc->GetStatus(), 1);
  EXPECT_EQ(Mode(view), 2);
  EXPECT_FALSE(State(view, 6));
  EXPECT_FALSE(doc->GetUserPreferenceToggle(32));

  // Taken after the run and before the close, so the searches below find only what the close
  // wrote. The run line appears there with target 0.0025 printed to 14 decimals and resolution 40
  // written as 1.
  const size_t mark = m_host->Journal().size();
  // This destroys the tool document, so `doc` must not be used from here on. The remaining checks
  // go through the host document, the view and the body pointers.
  doc->GetPageHolder()->OnPageClosed();
  EXPECT_EQ(ToolDocCount(), 0) << "the document went with the page";
  EXPECT_TRUE(JournalHas("RunThinAnalysis2(0.00250000000000,1, ", mark)) << "the run is journalled at the end";
  EXPECT_TRUE(JournalHas("cvHalvoryWeltham.Close()", mark));

  host::HostDocument* now = hostDoc;
  VARIANT_BOOL v = VARIANT_FALSE;
  // Bodies a and b are shown, c is hidden although it was shown in between, and the sheet is
  // visible again although the tool had hidden it.
  const bool expected[4] = {true, true, false, true};
  for (int i = 0; i < 4; ++i) {
    now->GetBodyVisible(bodies[size_t(i)], &v);
    EXPECT_EQ(v != VARIANT_FALSE, expected[i]) << "body " << i;
  }
  EXPECT_EQ(Mode(view), 4);
  EXPECT_TRUE(State(view, 6));
  for (int toggle : {32, 33, 197}) {
    VARIANT_BOOL on = VARIANT_FALSE;
    now->GetUserPreferenceToggle(toggle, &on);
    EXPECT_NE(on, VARIANT_FALSE) << toggle;
  }
}

TEST_F(WelthamToolTest, EndingTheToolWithoutARunLeavesTheUsersTogglesAndEndsOnlyOnce) {
  qmwltCvDoc* doc = StartOn(Box(0, 0.002), "plate");
  ASSERT_NE(doc, nullptr);
  for (int toggle : {32, 33, 197}) doc->SetUserPreferenceToggle(toggle, 1);
  // With automation on, EndTool refuses and returns false, leaving the document in place. It has
  // to be switched off again before the real end below.
  doc->SetAutomation(true);
  EXPECT_FALSE(doc->EndTool(false)) << "a macro ends the tool itself";
  ASSERT_EQ(ToolDocCount(), 1);
  doc->SetAutomation(false);
  const size_t mark = m_host->Journal().size();
  // Passing true ends the tool but keeps its document object; only the page holder goes. That is
  // why the test destroys the document itself at the end.
  EXPECT_TRUE(doc->EndTool(true));
  EXPECT_EQ(ToolDocCount(), 1) << "kept";
  EXPECT_EQ(doc->GetPageHolder(), nullptr);
  EXPECT_FALSE(JournalHas("Analysis2(", mark)) << "no run, no run line";
  for (int toggle : {32, 33, 197}) EXPECT_TRUE(doc->GetUserPreferenceToggle(toggle)) << toggle;
  EXPECT_FALSE(doc->EndTool(false)) << "nothing left to end";
  EXPECT_EQ(ToolDocCount(), 1);
  GetWltApp()->OnDocDestroyNotify(doc);
}

TEST_F(WelthamToolTest, TheDisplayModeAtTheFirstRunComesBackAlsoAfterAFailedFirstRun) {
  struct Case {
    long mode;
    bool edges;
    bool firstRunFails;
  };
  // The last row adds a failed run before the good one. Mode 5 with edges must still come back
  // after both, so the second run may not replace the saved display with the tool's own.
  const Case cases[] = {{5, false, false}, {3, true, false}, {2, true, false}, {2, false, false}, {5, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.edges ? " with edges" : "") + (c.firstRunFails ? ", failed first run" : ""));
    qmwltCvDoc* doc = StartOn(Box(0, 0.002), "plate");
    ASSERT_NE(doc, nullptr);
    IModelView* view = FirstView(doc);
    VARIANT_BOOL ok = VARIANT_FALSE;
    view->SetDisplayMode(c.mode, &ok);
    // ToggleDisplayState only flips the state, so it is read first and flipped just when it
    // differs from the case.
    if (State(view, 6) != c.edges) view->ToggleDisplayState(6, &ok);
    Live(0.003, 40);
    const std::vector<IBody2*> bodies = Bodies(doc);
    if (c.firstRunFails) {
      // The body cannot be tessellated: message 566, no result.
      platform::requestlog::InjectFailure("IBody2::IGetTessellation", E_FAIL, 1);
      // The expected box must be registered before the run that raises it. The failure is injected
      // for one call, so the second run below gets its tessellation and succeeds.
      m_agent.ExpectMessageBox(IDOK, "tessellated");
      // RunAnalysis returns true even when the analysis fails. The outcome is in the status, 566
      // here against 1 for a result, and a failed run leaves no runner.
      ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
      ASSERT_EQ(doc->GetStatus(), 566);
      ASSERT_EQ(doc->GetRunner(), nullptr);
    }
    ASSERT_TRUE(doc->RunAnalysis(bodies, {}));
    ASSERT_EQ(doc->GetStatus(), 1);
    EXPECT_EQ(Mode(view), 2);
    EXPECT_FALSE(State(view, 6));
    EXPECT_TRUE(doc->EndTool(true));
    EXPECT_EQ(Mode(view), c.mode);
    EXPECT_EQ(State(view, 6), c.edges);
    GetWltApp()->OnDocDestroyNotify(doc);
    ReleaseBodies();
  }
}

TEST_F(WelthamToolTest, LengthsReadInTheDocumentsUnitAndItsDecimalPlacesComeBack) {
  qmwltCvDoc* doc = StartOn(Box(0, 0.002), "plate");
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  IModelDoc* model = doc->GetModelDoc();
  VARIANT_BOOL ok = VARIANT_FALSE;
  struct Case {
    long kind;
    double value;
    const char* text;
  };
  // The first column is the value of preference 47, the length unit. Input is in metres: 0.4572 m
  // is 18 inches, so kind 5 gives 1 foot 6, and 0.0000125 m is 12.5 micrometres.
  const Case cases[] = {{0, 0.0025, "2.5000mm"},  {1, 0.0025, "0.2500cm"},    {2, 0.0025, "0.0025m"},
                        {3, 0.0254, "1.0000in"},  {5, 0.4572, "1'-6.00\""}, {8, 0.0000125, "12.50um"}};
  for (const Case& c : cases) {
    // The unit changes while the tool is running, so FormatLength has to follow the current
    // preference. A unit remembered from the start would fail from the second row on.
    model->SetUserPreferenceIntegerValue(47, c.kind, &ok);
    ASSERT_NE(ok, VARIANT_FALSE);
    EXPECT_EQ(std::string(doc->FormatLength(c.value).GetString()), c.text) << c.kind;
  }
  // The decimal places as they were when the tool started come back when it goes.
  long places = 0;
  model->GetUserPreferenceIntegerValue(49, &places);
  // Moves the setting away from its starting value, so that finding the old number afterwards
  // proves it was put back.
  model->SetUserPreferenceIntegerValue(49, places + 3, &ok);
  // Keeps the model alive past the tool document, which is destroyed next; the Release at the end
  // balances it.
  model->AddRef();
  GetWltApp()->OnDocDestroyNotify(doc);
  long after = -1;
  model->GetUserPreferenceIntegerValue(49, &after);
  EXPECT_EQ(after, places);
  model->Release();
}

// Four steps of 10 x 20 mm, 1 to 4 mm high, fused into one solid.
TopoDS_Shape Steps() {
  // Each pass adds a box beside the last one: i = 3 covers x from 30 to 40 mm and is 4 mm high.
  // Neighbours share a contact face, which lets the fuse join them.
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.01, 0.02, 0.001).Shape();
  for (int i = 1; i < 4; ++i)
    plate = BRepAlgoAPI_Fuse(plate, BRepPrimAPI_MakeBox(gp_Pnt(0.01 * i, 0, 0), 0.01, 0.02, 0.001 * (i + 1)).Shape())
                .Shape();
  // The fuse can return a compound around the solid, so the first solid is taken out; without one,
  // the shape is returned as it is.
  TopExp_Explorer solid(plate, TopAbs_SOLID);
  return solid.More() ? solid.Current() : plate;
}

using nlohmann::json;

// Returns the first match or null. The pointer refers into `glb`, which must outlive it, and the
// nodes visited must have a name, as operator[] on a const json does not add a missing key.
const json* FindNode(const GlbFile& glb, const std::string& name) {
  for (const json& node : glb.json["nodes"])
    if (node["name"] == name) return &node;
  return nullptr;
}

class WelthamViewerFileTest : public WelthamToolTest {
 protected:
  void SetUp() override {
    WelthamToolTest::SetUp();
    HMODULE loader = GetModuleHandle("Ostrelo.dll");
    // A loader already in the process from another folder would not have the libraries copied
    // below beside it. The skip leaves SetUp before the copies, and the test body does not run.
    if (loader && platform::ModuleFileName(loader) != InstallFolder() + "/libOstrelo.so") {
      GTEST_SKIP() << "another loader is loaded in this process: " << platform::ModuleFileName(loader);
    }
    // The built viewer library and connector beside the loader.
    fs::copy_file(WELTHAM_VEXLOR, fs::path(InstallFolder()) / "libVexlor.so", fs::copy_options::overwrite_existing);
    fs::copy_file(WELTHAM_BRIDLAN, fs::path(InstallFolder()) / "libBridlan.so", fs::copy_options::overwrite_existing);
  }
  // Needs a finished analysis, since without a result there is no runner to ask.
  static int FacetCount(qmwltCvDoc* doc) {
    int facets = 0;
    const qmtklLibBody* body = doc->GetRunner()->GetKernelBody();
    for (int i = 0; i < body->GetFaceCount(); ++i) facets += body->GetFace(i)->GetFacetCount();
    return facets;
  }
};

TEST_F(WelthamViewerFileTest, TheViewerFileHoldsTheColouredFacetsTheDetailsAndTheLegend) {
  struct Case {
    const char* what;
    bool thick;
    bool fullRange;
    std::vector<CString> labels;
    int selectedFaces;
    double resolution;
    std::vector<std::string> details;
    size_t legendItems;
  };
  // The legend sum of the first row counts the target text and swatch (2), the scale heading (1),
  // 750 bar lines, the frame (1), four labels, and the thinnest-region text and swatch (2), 760 in
  // all. A full colour range drops the last two; no labels, or an empty first one, drop the
  // heading, bar, frame and labels.
  const Case cases[] = {
      {"thin, two colours, four bands labelled", false, false, {"> 2.5mm", "2mm", "1.5mm", "1mm"}, 0, 80,
       {"Analysis type : Thin region analysis", "Target thickness : 2.5000mm", "Full colour range : No",
        "Faces analysed : All faces", "Resolution : Fine"},
       2 + 1 + 750 + 1 + 4 + 2},
      {"thick, full colour range, no labels", true, true, {}, 2, 60,
       {"Analysis type : Thick region analysis", "Target thickness : 2.5000mm", "Thick region limit : 3.5000mm",
        "Treat corners as zero thickness : Yes", "Full colour range : Yes", "Faces analysed : 2 faces",
        "Resolution : Medium"},
       2},
      {"thin, two colours, empty labels", false, false, {"", ""}, 0, 40,
       {"Analysis type : Thin region analysis", "Target thickness : 2.5000mm", "Full colour range : No",
        "Faces analysed : All faces", "Resolution : Coarse"},
       2 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmwltCvDoc* doc = StartOn(Steps(), "steps");
    ASSERT_NE(doc, nullptr);
    doc->SetAutomation(true);
    // Neither folder level exists yet: the refused export must not create them, and the successful
    // one below has to.
    const std::string folder = m_dir / "viewer/files";
    EXPECT_FALSE(doc->ExportViewerFile(folder.c_str())) << "nothing without a result";
    EXPECT_FALSE(fs::exists(folder));

    qmwltAnalysisParams& p = Live(0.0025, c.resolution);
    p.AnalysisType = c.thick ? 1 : 0;
    p.ThickRegionLimit = 0.0035;
    p.CornersZeroThickness = 1;
    p.FullColorRange = c.fullRange ? 1 : 0;
    p.DiscreteColorBand = 0;
    // Colours hold red in the low byte: the target is green, the minimum red and the thick region
    // blue.
    p.TargetThicknessColor = 0x00FF00;
    p.MinimumThicknessColor = 0x0000FF;
    p.ThickRegionThicknessColor = 0xFF0000;
    const std::vector<IBody2*> bodies = Bodies(doc);
    std::vector<IFace2*> faces;
    IFace2* face = nullptr;
    bodies.front()->IGetFirstFace(&face);
    // Each face fetched carries a reference. The chosen ones are released after the run, and the
    // one fetched beyond the count right after the loop; with a count of 0 that is the very first
    // face.
    while (face && int(faces.size()) < c.selectedFaces) {
      faces.push_back(face);
      IFace2* next = nullptr;
      face->IGetNextFace(&next);
      face = next;
    }
    if (face) face->Release();
    ASSERT_TRUE(doc->RunAnalysis(bodies, faces));
    for (IFace2* f : faces) f->Release();
    ASSERT_EQ(doc->GetStatus(), 1);
    doc->SetLegendLabels(c.labels);

    ASSERT_TRUE(doc->ExportViewerFile(folder.c_str()));
    const std::string file = folder + "/steps.zvprt";
    ASSERT_TRUE(fs::exists(file)) << "the title without its part extension names the file";
    const GlbFile glb = ReadGlb(file);
    ASSERT_EQ(glb.error, "");
    EXPECT_EQ(int(glb.TriangleCount()), FacetCount(doc));
    ASSERT_NE(FindNode(glb, "Part1"), nullptr);
    ASSERT_NE(FindNode(glb, "Solidbody1"), nullptr);

    const json* details = FindNode(glb, "Details");
    ASSERT_NE(details, nullptr);
    const json& texts = (*details)["extras"]["billboards"][0];
    ASSERT_EQ(texts.size(), c.details.size());
    for (size_t k = 0; k < texts.size(); ++k) {
      EXPECT_EQ(texts[k]["text"], c.details[k]);
      EXPECT_EQ(texts[k]["bold"], true);
      EXPECT_NEAR(texts[k]["points"][0][0].get<double>(), 0.99, 1e-9);
      EXPECT_NEAR(texts[k]["points"][0][1].get<double>(), 0.95 - 0.075 * double(k), 1e-9);
    }

    const json* band = FindNode(glb, "ColorBand");
    ASSERT_NE(band, nullptr);
    const json& items = (*band)["extras"]["billboards"][0];
    ASSERT_EQ(items.size(), c.legendItems);
    EXPECT_EQ(items[0]["text"], "Target thickness");
    EXPECT_EQ(items[1]["kind"], "polygon");
    EXPECT_EQ(items[1]["fillColour"], 0x00FF00);
    EXPECT_NEAR(items[1]["points"][2][1].get<double>(), 0.35, 1e-6);
    // Only the first case gets here, as the bar needs a first label that is not empty.
    if (!c.labels.empty() && !c.labels.front().IsEmpty()) {
      EXPECT_EQ(items[2]["text"], "Thickness scale");
      // Thin: the bar is drawn upwards from the thinnest value in the extreme colour to the
      // target colour at the top.
      const json& first = items[3];
      EXPECT_EQ(first["kind"], "line");
      EXPECT_NEAR(first["points"][0][1].get<double>(), -0.58, 1e-9);
      EXPECT_NEAR(first["points"][0][0].get<double>(), -0.7, 1e-9);
      EXPECT_NEAR(first["points"][1][0].get<double>(), -0.77, 1e-9);
      EXPECT_EQ(first["penColour"], 0x0000FF);
      // The 750 lines are 0.001 apart, so the last one lies 0.749 above the first, at 0.169.
      const json& last = items[3 + 749];
      EXPECT_NEAR(last["points"][0][1].get<double>(), -0.58 + 0.749, 1e-9);
      const unsigned top = last["penColour"].get<unsigned>();
      EXPECT_LT(top & 0xFF, 10u) << "close to the target colour at the top";
      EXPECT_GT((top >> 8) & 0xFF, 240u);
      const json& frame = items[3 + 750];
      EXPECT_EQ(frame["kind"], "polyline");
      EXPECT_EQ(frame["points"].size(), 5u);
      EXPECT_EQ(frame["penWidth"], 1.0);
      EXPECT_FALSE(frame.contains("penColour"));
      // Four bands share the bar's height of 0.75, 0.1875 each. Label 0 sits at 0.17 - 0.11375 =
      // 0.05625 and each next one 0.1875 lower.
      const double s = 0.75 / 4;
      for (int k = 0; k < 4; ++k) {
        const json& label = items[size_t(3 + 751 + k)];
        EXPECT_EQ(label["text"], std::string(c.labels[size_t(k)].GetString()));
        EXPECT_NEAR(label["points"][0][0].get<double>(), -0.78, 1e-9);
        EXPECT_NEAR(label["points"][0][1].get<double>(), 0.17 - (s / 2 + 0.02) - k * s, 1e-9);
      }
    }
    if (!c.fullRange) {
      // Counted from the end, because the number of items before this pair depends on the labels.
      // Without a bar the pair moves up to 0.22; with one it goes below the bar's lower end, at
      // -0.64.
      const json& text = items[items.size() - 2];
      const json& swatch = items[items.size() - 1];
      const double y = c.labels.empty() || c.labels.front().IsEmpty() ? 0.22 : -0.64;
      EXPECT_EQ(text["text"], "Thinnest region");
      EXPECT_NEAR(text["points"][0][1].get<double>(), y, 1e-9);
      EXPECT_EQ(swatch["fillColour"], 0x0000FF);
      EXPECT_NEAR(swatch["points"][0][1].get<double>(), y - 0.02, 1e-6);
      EXPECT_NEAR(swatch["points"][2][1].get<double>(), y - 0.1, 1e-6);
    }
    GetWltApp()->OnDocDestroyNotify(doc);
    ReleaseBodies();
    // The next case again expects the folder to be missing before its export.
    fs::remove_all(m_dir / "viewer");
  }
}

// An unsaved document takes any title a macro gives it; the viewer file it names stays one file
// in the folder the export was given.
TEST_F(WelthamViewerFileTest, AnUnsavedDocumentsTitleNamesOneFileInTheFolder) {
  StartTool();
  const std::string brep = m_dir / "steps.brep";
  ASSERT_TRUE(BRepTools::Write(Steps(), brep.c_str()));
  host::HostDocument* hostDoc = nullptr;
  qmwltCvDoc* doc = StartOnFile(brep, &hostDoc);
  ASSERT_NE(hostDoc, nullptr);
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  Live(0.0025, 40);
  ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
  const std::string folder = m_dir / "viewer/files";
  const std::pair<const char*, const char*> cases[] = {
      {"Results_a_b.crvprt", "Results_a_b.zvprt"},
      {"../../outside", ".._.._outside.zvprt"},
      {"a/b\\c", "a_b_c.zvprt"},
      {"..", "___.zvprt"},
  };
  for (const auto& [title, file] : cases) {
    SCOPED_TRACE(title);
    VARIANT_BOOL taken = VARIANT_FALSE;
    // The title changes after the single analysis, so each export has to take its file name from
    // the title of that moment.
    ASSERT_EQ(hostDoc->SetTitle2(BstrArg(CString(title)), &taken), S_OK);
    ASSERT_EQ(taken, VARIANT_TRUE);
    EXPECT_TRUE(doc->ExportViewerFile(folder.c_str()));
    EXPECT_EQ(ReadGlb(folder + "/" + file).error, "");
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted before comparing. The full list also
  // catches a stray file or subfolder.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{".._.._outside.zvprt", "Results_a_b.zvprt", "___.zvprt", "a_b_c.zvprt"}));
  // From viewer/files, the title "../../outside" would lead to this path if its slashes were kept.
  EXPECT_FALSE(fs::exists(m_dir / "outside.zvprt"));
  EXPECT_FALSE(fs::exists(m_dir / "viewer/files/a"));
  GetWltApp()->OnDocDestroyNotify(doc);
}

TEST_F(WelthamViewerFileTest, AFileHeldByAnotherProgramIsReportedAndStillWritten) {
  qmwltCvDoc* doc = StartOn(Steps(), "steps");
  ASSERT_NE(doc, nullptr);
  doc->SetAutomation(true);
  Live(0.0025, 40);
  ASSERT_TRUE(doc->RunAnalysis(Bodies(doc), {}));
  const std::string folder = m_dir.Path();
  const std::string file = folder + "/steps.zvprt";
  // The temporary stream closes at the end of the statement, so the old file is complete on disk
  // before the export replaces it.
  std::ofstream(file) << "old";
  platform::requestlog::InjectFailure("CreateFile", HRESULT(0x80070000u | DWORD(ERROR_SHARING_VIOLATION)), 1);
  m_agent.ExpectMessageBox(IDOK, "open in another program");
  EXPECT_TRUE(doc->ExportViewerFile(folder.c_str()));
  EXPECT_EQ(m_agent.Pending(), 0u) << "message 618 was shown, also while a macro drives the tool";
  EXPECT_EQ(ReadGlb(file).error, "");
  GetWltApp()->OnDocDestroyNotify(doc);
}

}  // namespace
}  // namespace halvory::test
