// The bend drawings: the step bodies checked against OCCT (volumes of bent and flat bends, the
// last step the bent part), the views' outlines and scales against the bodies' boxes, the
// builder's cases (no bends, no flat pattern, all bodies in one drawing, saved or left open, no
// template, a cancel), the low-memory route and the progress window as the builder drives it.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "framework/BstrArg.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISheet.h"
#include "platform/host/IView.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/RequestLog.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/qmFolquinDrawingBuilder.h"
#include "tools/bends/tests/BendsFixture.h"
#include "ui/CProgressWnd.h"

namespace halvory::test {
namespace {

using com::ComPtr;
namespace fs = std::filesystem;

TopoDS_Shape OcctShape(IBody2* body) {
  std::string text, why;
  EXPECT_EQ(platform::BodyToBrepText(body, &text, &why), S_OK) << why;
  std::istringstream in(text);
  TopoDS_Shape shape;
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  return shape;
}

double Volume(const TopoDS_Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props);
  return props.Mass();
}

int CylinderFaces(const TopoDS_Shape& s) {
  int n = 0;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next())
    if (BRepAdaptor_Surface(TopoDS::Face(ex.Current())).GetType() == GeomAbs_Cylinder) ++n;
  return n;
}

class FlqBuilder : public BendsTest {
 protected:
  void SetUp() override {
    BendsTest::SetUp();
    SetTemplate(kSamples + "/drawing.crvdrwt");
  }
  void SetTemplate(const std::string& path) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_app->SetUserPreferenceStringValue(10, BstrArg(CString(path)), &ok);
  }
  static std::string Format(const char* name = "a3 - iso") { return kSamples + "/sheetformats/" + name + ".crvdrt"; }
  // The tool run silently on a copy of a sample (the low-memory route saves the part): its
  // document with the records kept.
  qmFolquinCvDoc* Run(const std::string& sample) {
    if (!GetFlqApp() && !StartTool()) return nullptr;
    const std::string copy = m_folder / sample;
    std::error_code error;
    fs::copy_file(kSamples + "/" + sample, copy, fs::copy_options::overwrite_existing, error);
    if (error || !(m_part = OpenFile(copy))) return nullptr;
    qmFolquinCvDoc* doc = WrapActive();
    if (!doc || doc->Run(true) != 0) return nullptr;
    return doc;
  }
  // The part's one body in a configuration of it, as OCCT reads it.
  TopoDS_Shape BodyIn(const std::string& configuration) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_part->ShowConfiguration2(BstrArg(CString(configuration)), &ok);
    EXPECT_TRUE(ok) << configuration;
    EXPECT_EQ(m_part->Bodies().size(), 1u);
    return m_part->Bodies().empty() ? TopoDS_Shape() : OcctShape(m_part->Bodies().front().Get());
  }
  host::HostDocument* DrawingOf(IModelDoc* doc) {
    for (const auto& d : m_app->Documents())
      if (d->AsModelDoc() == doc) return d.Get();
    return nullptr;
  }
  std::vector<std::string> SheetNames(host::HostDocument* drawing) {
    std::vector<std::string> names;
    for (const auto& s : drawing->Model().sheets) names.push_back(s.name);
    return names;
  }
  host::HostDocument* m_part = nullptr;
};

// The step bodies of both variants against OCCT: step n has the first n bends of the body's
// list bent and the others flat, its volume the flat plate's and, for each bent bend, the
// sector of its bend less the developed flat it replaces; the last step is the bent part.
struct FlqOracleCase {
  const char* sample;
  const char* bent;  // the same part as bent in the sample's own configuration, or "": the start
  std::map<std::string, double> angles;  // the bends of the list by name
};

TEST_F(FlqBuilder, StepBodiesFoldBendByBendAsOcctMeasuresThem) {
  const FlqOracleCase cases[] = {
      {"sheetmetal-flat.crvprt", "sheetmetal.crvprt",
       {{"FlatBend1", M_PI / 2}, {"FlatBend2", M_PI / 2}, {"FlatBend3", M_PI / 2}, {"FlatBend4", M_PI / 3}}},
      {"bends-flatten-process.crvprt", "",
       {{"FlattenBend1", M_PI / 2}, {"FlattenBend2", M_PI / 2}, {"FlattenBend3", M_PI / 2}}},
  };
  for (const FlqOracleCase& c : cases) {
    SCOPED_TRACE(c.sample);
    qmFolquinCvDoc* doc = Run(c.sample);
    ASSERT_NE(doc, nullptr);
    const double t = 0.002, r = 0.003, k = 0.4;
    const double w = std::string(c.sample) == "sheetmetal-flat.crvprt" ? 0.04 : 0.03;
    const CString start = m_part->ActiveConfigurationName().c_str();
    const CQMBendBody& record = doc->m_userOrderParts.front().GetBodies().front();
    std::vector<std::string> order = BendNames(record.GetBends());
    ASSERT_EQ(order.size(), c.angles.size());
    doc->AssignDrawingPaths(1, (m_folder / "").c_str(), "steps.crvdrw");
    qmFolquinDrawingBuilder builder(m_part->AsModelDoc2(), doc->m_userOrderParts, Format().c_str(), CString(), 1, 1, 1, true);
    ASSERT_EQ(builder.Build(), 0);
    std::vector<IModelDoc*> drawings = builder.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    host::HostDocument* drawing = DrawingOf(drawings.front());
    for (IModelDoc* d : drawings) d->Release();
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(fs::exists(m_folder / "steps.crvdrw"));
    // One overview, then a sheet per step named as its configuration.
    std::vector<std::string> expected = {std::string(start.str()) + "SM-FLAT-PATTERN"};
    for (size_t i = 0; i < order.size(); ++i) expected.push_back(std::to_string(i + 1) + "_Step_" + order[i] + "_1");
    EXPECT_EQ(SheetNames(drawing), expected);
    EXPECT_EQ(m_part->ActiveConfigurationName(), start.str()) << "the body ends in its start configuration";

    // The flat plate: every bend laid flat.
    const TopoDS_Shape flat = BodyIn(std::string(start.str()) + "SM-FLAT-PATTERN");
    EXPECT_EQ(CylinderFaces(flat), 0);
    double volume = Volume(flat);
    for (size_t n = 1; n <= order.size(); ++n) {
      SCOPED_TRACE("step " + std::to_string(n));
      const double a = c.angles.at(order[n - 1]);
      volume += (a * (r + t / 2) - a * (r + k * t)) * t * w;
      const TopoDS_Shape step = BodyIn(expected[n]);
      EXPECT_EQ(CylinderFaces(step), int(2 * n)) << "the first n bends bent, each by an inner and an outer face";
      EXPECT_NEAR(Volume(step), volume, 1e-12);
    }
    // The last step is the part as bent.
    TopoDS_Shape bent;
    if (*c.bent) {
      host::HostDocument* folded = OpenSample(c.bent);
      ASSERT_NE(folded, nullptr);
      bent = OcctShape(folded->Bodies().front().Get());
      m_app->CloseDocument(folded);
    } else {
      bent = BodyIn(start.str());
    }
    const TopoDS_Shape last = BodyIn(expected.back());
    EXPECT_NEAR(Volume(BRepAlgoAPI_Cut(last, bent).Shape()), 0, 1e-11);
    EXPECT_NEAR(Volume(BRepAlgoAPI_Cut(bent, last).Shape()), 0, 1e-11);

    // Every view's outline is its model's box seen in its direction, at the sheet's one scale.
    for (const host::SheetRecord& sheet : drawing->Model().sheets) {
      SCOPED_TRACE(sheet.name);
      ASSERT_EQ(sheet.views.size(), 4u);
      const double scale = sheet.views.front().scale;
      for (size_t q = 0; q < 4; ++q) {
        const host::DrawingViewRecord& v = sheet.views[q];
        EXPECT_EQ(v.scale, scale) << "one scale on a sheet";
        double rotation[9];
        ASSERT_TRUE(drawing->ViewRotation(v, *m_part, rotation));
        // The body in the view's configuration, turned into the view.
        const TopoDS_Shape body = BodyIn(v.configuration);
        gp_Trsf turn;
        turn.SetValues(rotation[0], rotation[3], rotation[6], 0, rotation[1], rotation[4], rotation[7], 0, rotation[2],
                       rotation[5], rotation[8], 0);
        Bnd_Box box;
        BRepBndLib::AddOptimal(BRepBuilderAPI_Transform(body, turn, true).Shape(), box, false, false);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        double outline[4];
        ASSERT_TRUE(drawing->ViewOutline(v, outline));
        EXPECT_NEAR(outline[2] - outline[0], (x1 - x0) * scale, 1e-9);
        EXPECT_NEAR(outline[3] - outline[1], (y1 - y0) * scale, 1e-9);
        // Each view fits its quadrant at that scale.
        const qmFolquinBox& quadrant = builder.GetQuadrant(int(q));
        EXPECT_LE(outline[2] - outline[0], quadrant.right - quadrant.left + 1e-12);
        EXPECT_LE(outline[3] - outline[1], quadrant.top - quadrant.bottom + 1e-12);
      }
      // The scale is the tightest fit cut to hundredths: a hundredth more would not fit.
      bool tight = false;
      for (size_t q = 0; q < 4; ++q) {
        double outline[4];
        drawing->ViewOutline(sheet.views[q], outline);
        const qmFolquinBox& quadrant = builder.GetQuadrant(int(q));
        const double grow = (scale + 0.01) / scale;
        tight = tight || (outline[2] - outline[0]) * grow > quadrant.right - quadrant.left ||
                (outline[3] - outline[1]) * grow > quadrant.top - quadrant.bottom;
      }
      EXPECT_TRUE(tight);
      VARIANT_BOOL ok = VARIANT_FALSE;
      m_part->ShowConfiguration2(BstrArg(start), &ok);
    }
    m_app->CloseDocument(drawing);
    m_app->CloseDocument(m_part);
    GetFlqApp()->OnDocDestroyNotify(doc);
  }
}

// The builder's cases on the flat bracket (four bends), each with a fresh document.
struct FlqBuildCase {
  const char* what;
  int bodies;           // copies of the bracket's body record in the part record
  bool noBends;         // the copies keep no bend
  bool noFlatPattern;   // the copies hold neither flat pattern nor process bends
  int allInOne;
  int save;
  size_t drawings;
  std::vector<size_t> sheets;  // per drawing
  std::vector<bool> saved;     // per body: its drawing file written
};

TEST_F(FlqBuilder, TheBuildersCases) {
  const FlqBuildCase cases[] = {
      {"a body", 1, false, false, 1, 1, 1, {5}, {true}},
      {"no bends: the overview only", 1, true, false, 1, 1, 1, {1}, {true}},
      {"no flat pattern: no sheet, the drawing still saved", 1, false, true, 0, 1, 1, {1}, {true}},
      // Copies of one body: their step configurations are the first copy's names, so the
      // later copies stop after their overview (a step that cannot be made ends its body).
      {"three bodies in one drawing, saved once under the last body's file", 3, false, false, 1, 1, 1, {7},
       {false, false, true}},
      {"a drawing per body", 3, false, false, 0, 1, 3, {5, 1, 1}, {true, true, true}},
      {"left open: only a title", 1, false, false, 1, 0, 1, {5}, {false}},
  };
  for (const FlqBuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    qmFolquinCvDoc* doc = Run("sheetmetal-flat.crvprt");
    ASSERT_NE(doc, nullptr);
    CQMBendPart part = doc->m_userOrderParts.front();
    const CQMBendBody first = part.GetBodies().front();
    part.GetBodies().clear();
    for (int i = 0; i < c.bodies; ++i) {
      CQMBendBody body = c.noFlatPattern ? CQMBendBody(first.GetBody(), nullptr, nullptr, nullptr, nullptr) : first;
      if (c.noBends) body.SetBends({});
      body.SetDrawingFile((m_folder / ("body" + std::to_string(i + 1) + ".crvdrw")).c_str());
      part.GetBodies().push_back(body);
    }
    const std::list<CQMBendPart> parts{part};
    const long configurationsBefore = long(m_part->Model().configurations.size());
    {
      qmFolquinDrawingBuilder builder(m_part->AsModelDoc2(), parts, Format().c_str(), CString(), 1, c.allInOne, c.save, true);
      ASSERT_EQ(builder.Build(), 0);
      std::vector<IModelDoc*> drawings = builder.Drawings();
      ASSERT_EQ(drawings.size(), c.drawings);
      for (size_t i = 0; i < drawings.size(); ++i) {
        host::HostDocument* d = DrawingOf(drawings[i]);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Model().sheets.size(), c.sheets[i]) << "drawing " << i;
        if (!c.save) {
          EXPECT_EQ(d->Title(), "body1") << "the drawing takes its file's title";
          EXPECT_TRUE(d->Path().empty());
        }
        drawings[i]->Release();
      }
    }
    for (int i = 0; i < c.bodies; ++i)
      EXPECT_EQ(fs::exists(m_folder / ("body" + std::to_string(i + 1) + ".crvdrw")), c.saved[size_t(i)]) << "body " << i + 1;
    // Every step made a configuration that stays in the part.
    const long steps = c.noBends || c.noFlatPattern ? 0 : 4;
    EXPECT_EQ(long(m_part->Model().configurations.size()) - configurationsBefore, steps + (steps || !c.noFlatPattern ? 1 : 0));
    for (int i = 0; i < c.bodies; ++i) fs::remove(m_folder / ("body" + std::to_string(i + 1) + ".crvdrw"));
    std::vector<host::HostDocument*> open;
    for (const auto& d : m_app->Documents()) open.push_back(d.Get());
    for (host::HostDocument* d : open) m_app->CloseDocument(d);
    GetFlqApp()->OnDocDestroyNotify(doc);
  }
}

TEST_F(FlqBuilder, AMissingTemplateStopsTheBuildWithItsMessage) {
  qmFolquinCvDoc* doc = Run("sheetmetal-flat.crvprt");
  ASSERT_NE(doc, nullptr);
  doc->AssignDrawingPaths(1, (m_folder / "").c_str(), "x.crvdrw");
  for (const std::string& missing : {std::string(), m_folder / "none.crvdrwt"}) {
    SCOPED_TRACE(missing);
    SetTemplate(missing);
    for (bool silent : {true, false}) {
      m_agent.ClearEvents();
      if (!silent) m_agent.ExpectMessageBox(IDOK, "template");
      qmFolquinDrawingBuilder builder(m_part->AsModelDoc2(), doc->m_userOrderParts, Format().c_str(), CString(), 1, 1, 1, silent);
      EXPECT_EQ(builder.Build(), kFlqBuildNoTemplate);
      EXPECT_TRUE(builder.Drawings().empty());
      EXPECT_EQ(Messages().size(), silent ? 0u : 1u);
    }
  }
  EXPECT_TRUE(m_agent.Problems().empty());
}

// The progress window as the builder drives it: a step per body and per bend, the text of each
// piece of work with names as text (a "%" in a name stays a "%"), Escape at a pump cancels and
// the work done so far stays.
TEST_F(FlqBuilder, ProgressAndCancel) {
  qmFolquinCvDoc* doc = Run("sheetmetal-flat.crvprt");
  ASSERT_NE(doc, nullptr);
  doc->AssignDrawingPaths(1, (m_folder / "").c_str(), "50%d.crvdrw");
  {
    qmFolquinDrawingBuilder builder(m_part->AsModelDoc2(), doc->m_userOrderParts, Format().c_str(), CString(), 1, 1, 1, false);
    CProgressWnd* progress = builder.GetProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->IsModal());
    ASSERT_EQ(builder.Build(), 0);
    EXPECT_EQ(progress->GetPosition(), 5) << "one body and four bends";
    EXPECT_EQ(progress->GetPercentage(), 100);
    CString text;
    progress->GetTextControl().GetWindowText(text);
    EXPECT_EQ(text.str(), "Saving " + (m_folder / "50%d.crvdrw"));
  }
  EXPECT_TRUE(fs::exists(m_folder / "50%d.crvdrw"));

  // Escape while the second sheet is added: the first steps stay, nothing is saved.
  static int sheets = 0;
  static CProgressWnd* window = nullptr;
  sheets = 0;
  doc->AssignDrawingPaths(1, (m_folder / "").c_str(), "cancelled.crvdrw");
  const long configurationsBefore = long(m_part->Model().configurations.size());
  {
    qmFolquinDrawingBuilder builder(m_part->AsModelDoc2(), doc->m_userOrderParts, Format().c_str(), CString(), 2, 1, 1, false);
    window = builder.GetProgress();
    platform::requestlog::SetObserver(
        [](std::string_view name, void*) {
          if (name == "IDrawingDoc::NewSheet4" && ++sheets == 2) window->PostMessage(WM_CHAR, 27, 0);
        },
        nullptr);
    EXPECT_EQ(builder.Build(), kFlqBuildCancelled);
    platform::requestlog::SetObserver(nullptr, nullptr);
    EXPECT_TRUE(builder.GetProgress()->IsCancelled());
    std::vector<IModelDoc*> drawings = builder.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(DrawingOf(drawings.front())->Model().sheets.size(), 3u) << "the overview and two steps";
    drawings.front()->Release();
  }
  EXPECT_EQ(long(m_part->Model().configurations.size()) - configurationsBefore, 2) << "the steps made stay";
  EXPECT_FALSE(fs::exists(m_folder / "cancelled.crvdrw"));
  EXPECT_EQ(m_part->ActiveConfigurationName(), "Default");
}

// Short of memory before a step: silent runs stop with 13009; otherwise the user is asked once
// (152), the part and the drawing are saved, closed and opened again, the body's features bound
// again by name, and the run goes on; still short after that: 153 and 13009.
struct FlqMemoryCase {
  const char* what;
  bool silent;
  std::vector<int> shortAt;  // memory requests that find too little free (1: the builder's start)
  std::vector<int> answers;  // the user's answers to the questions, in order
  long code;
  std::vector<const char*> messages;  // parts of the message texts, in order
  size_t sheets;
};

TEST_F(FlqBuilder, LowMemoryRoutes) {
  const FlqMemoryCase cases[] = {
      // Requests: 1 the start, 2 before step 1, then one per step and one more after a reopening.
      {"silent: no question", true, {2}, {}, kFlqBuildOutOfMemory, {}, 1},
      {"asked once, reopened, and on; a second shortage reopens without asking", false, {2, 5}, {IDOK}, 0,
       {"short of memory"}, 5},
      {"the user cancels", false, {3}, {IDCANCEL}, kFlqBuildOutOfMemory, {"short of memory"}, 2},
      {"still short after reopening", false, {3, 4}, {IDOK, IDOK}, kFlqBuildOutOfMemory,
       {"short of memory", "still short"}, 2},
  };
  for (const FlqMemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    qmFolquinCvDoc* doc = Run("sheetmetal-flat.crvprt");
    ASSERT_NE(doc, nullptr);
    doc->AssignDrawingPaths(1, (m_folder / "").c_str(), "memory.crvdrw");
    m_agent.ClearEvents();
    for (size_t i = 0; i < c.answers.size(); ++i) m_agent.ExpectMessageBox(c.answers[i], c.messages[i]);
    platform::requestlog::Scope log;
    static std::vector<int> shortAt;
    static int tests = 0;
    shortAt = c.shortAt;
    tests = 0;
    platform::requestlog::SetObserver(
        [](std::string_view name, void*) {
          if (name != "GlobalMemoryStatusEx") return;
          const bool isShort = std::find(shortAt.begin(), shortAt.end(), ++tests) != shortAt.end();
          platform::requestlog::InjectAnswer("GlobalMemoryStatusEx", isShort ? 0 : kAllMemory, 1);
        },
        nullptr);
    IModelDoc2* before = m_part->AsModelDoc2();
    long code = 0;
    size_t sheets = 0;
    bool reopened = false;
    {
      qmFolquinDrawingBuilder builder(before, doc->m_userOrderParts, Format().c_str(), CString(), 1, 1, 1, c.silent);
      code = builder.Build();
      reopened = builder.IsReopened() != 0;
      EXPECT_EQ(builder.IsAborted() != 0, code == kFlqBuildOutOfMemory);
      std::vector<IModelDoc*> drawings = builder.Drawings();
      ASSERT_EQ(drawings.size(), 1u);
      host::HostDocument* drawing = DrawingOf(drawings.front());
      ASSERT_NE(drawing, nullptr) << "the drawing in the list is the one open";
      sheets = drawing->Model().sheets.size();
      drawings.front()->Release();
      if (reopened) {
        EXPECT_NE(builder.GetPart(), before) << "the part was opened again";
        EXPECT_TRUE(fs::exists(m_folder / "memory.crvdrw")) << "the drawing was saved to be reopened";
      }
    }
    platform::requestlog::SetObserver(nullptr, nullptr);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(reopened, !c.silent && c.answers.front() == IDOK);
    EXPECT_EQ(sheets, c.sheets);
    const std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), c.messages.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_NE(shown[i].find(c.messages[i]), std::string::npos) << shown[i];
    EXPECT_TRUE(m_agent.Problems().empty());
    fs::remove(m_folder / "memory.crvdrw");
    std::vector<host::HostDocument*> open;
    for (const auto& d : m_app->Documents()) open.push_back(d.Get());
    for (host::HostDocument* d : open) m_app->CloseDocument(d);
    GetFlqApp()->OnDocDestroyNotify(doc);
  }
}

}  // namespace
}  // namespace halvory::test
