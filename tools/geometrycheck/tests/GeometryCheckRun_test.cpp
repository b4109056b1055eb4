// A check run from the results page as the host meets it (data/geometrycheck-run.cvs): the
// result tree printed, its items clicked through the tree window, what the clicks show in the
// model, back to the settings and a second run. On the bracket sample and on a part made of
// the check tests' defect bodies, each defect in a body of its own.
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/RequestLog.h"
#include "treecontrol/KetrovaIds.h"
#include "tools/geometrycheck/checks/tests/CheckBodies.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace tlvrun {

// The defect bodies, built in millimetres and moved apart: steps and strips 0.02 mm wide, a
// 0.05 mm block on a corner, a 10 degree wedge, a prism over a curve with a corner at a knot and
// a B-spline sheet bent along a knot line.
TopoDS_Shape DefectBodies() {
  const TopoDS_Shape bodies[] = {ShiftedBoxes(0.02), BoxWithCornerBlock(0.05), WedgePrism(10),
                                 CurvePrism(CubicWithKnot(3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0},
                                                              {5, 2, 0}, {6, 3, 0}})),
                                 KnotLineSheet(true, false)};
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  double x = 0;
  for (const TopoDS_Shape& body : bodies) {
    gp_Trsf place;
    place.SetScale(gp_Pnt(0, 0, 0), 0.001);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(x, 0, 0));
    builder.Add(all, BRepBuilderAPI_Transform(body, move * place, true).Shape());
    x += 0.03;
  }
  return all;
}

// One printed tree item: its number ("5" or "5.1"), text and marks.
struct Item {
  std::string number, text;
  bool bold = false, selected = false;
};

// The items of the tree block that follows `from` in the output.
std::vector<Item> TreeAfter(const std::string& out, size_t from) {
  std::vector<Item> items;
  size_t at = out.find("tree 2\n", from);
  if (at == std::string::npos) return items;
  std::istringstream lines(out.substr(at + 7));
  static const std::regex kLine(R"(^ {2,}(\d+(?:\.\d+)?) (.*?)( \[bold\])?( \[selected\])?$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) break;
    items.push_back({m[1], m[2], m[3].matched, m[4].matched});
  }
  return items;
}

std::string Between(const std::string& out, const std::string& from, const std::string& to) {
  const size_t a = out.find(from);
  if (a == std::string::npos) return {};
  const size_t b = out.find(to, a);
  return out.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class TlvRun : public GeometryCheckTest {
 protected:
  void SetUp() override {
    GeometryCheckTest::SetUp();
    m_runner = std::make_unique<cvhost::ScriptRunner>(*m_app, m_out, m_err);
    m_runner->SetVariable("halvory", HALVORY_INSTALL_DIR);
    m_runner->SetVariable("samples", HALVORY_BINARY_DIR "/samples");
    // The suite's libraries keep the registry layer of the first test that registered them:
    // the tree control is registered with this process's own layer, and the loader is loaded
    // by its path.
    ASSERT_EQ(com::RegisterInprocServer(CLSID_Ketrova, kKetrovaProgId, "Ketrova Control",
                                        HALVORY_INSTALL_DIR "/libKetrova.ocx.so"),
              S_OK);
    ASSERT_TRUE(m_runner->RunText("addin ${halvory}/libOstrelo.so\n", "load")) << m_err.str();
  }
  void TearDown() override {
    m_runner.reset();
    GeometryCheckTest::TearDown();
  }
  // The output of one run of the script on the part.
  std::string Run(const std::string& part) {
    const size_t from = m_out.str().size();
    m_runner->SetVariable("part", part);
    EXPECT_TRUE(m_runner->RunFile(HALVORY_SOURCE_DIR "/tools/geometrycheck/tests/data/geometrycheck-run.cvs"))
        << m_err.str() << m_out.str().substr(from);
    m_counts.clear();
    return m_out.str().substr(from);
  }

  // What every run shows, whatever the part.
  void CheckRun(const std::string& out, const std::string& reportPath, const std::string& lengthUnit) {
    ++m_runs;
    const std::vector<Item> tree = TreeAfter(out, out.find("--- run"));
    std::vector<Item> groups;
    for (const Item& item : tree)
      if (item.number.find('.') == std::string::npos) groups.push_back(item);
    const char* const names[] = {"Short edges", "Small faces", "Sliver faces", "Knife edges", "Knife vertices",
                                 "Faces whose surface is not smooth",
                                 "Edges with a break in the tangent"};
    const char* const prefixes[] = {"Edge ", "Face ", "Face ", "Edge ", "Vertex ", "Face ", "Edge "};
    ASSERT_EQ(groups.size(), 7u) << out;
    for (size_t g = 0; g < 7; ++g) {
      SCOPED_TRACE(names[g]);
      const std::string name = names[g];
      ASSERT_EQ(groups[g].text.rfind(name + "(", 0), 0u) << groups[g].text;
      const int count = std::stoi(groups[g].text.substr(name.size() + 1));
      EXPECT_EQ(groups[g].bold, count > 0) << "bold exactly with results";
      int children = 0;
      for (const Item& item : tree) {
        if (item.number.rfind(std::to_string(g + 1) + ".", 0) != 0) continue;
        ++children;
        // Numbered from 1 within the group, with the value in the part's units.
        EXPECT_EQ(item.number, std::to_string(g + 1) + "." + std::to_string(children));
        const std::string label = prefixes[g] + std::to_string(children);
        EXPECT_EQ(item.text.rfind(label, 0), 0u) << item.text;
        const std::string unit = g == 0 ? lengthUnit : lengthUnit + "^2";
        if (g <= 2) {
          EXPECT_EQ(item.text.substr(item.text.size() - unit.size()), unit) << item.text;
        }
        if (g == 3 || g == 4) {
          EXPECT_NE(item.text.find("°"), std::string::npos) << item.text;
        }
      }
      EXPECT_EQ(children, count);
      m_counts.push_back(count);
    }
    // The first group has been clicked: its results are the selection.
    const std::string afterRun = Between(out, "--- run", "--- knife vertex");
    EXPECT_NE(afterRun.find("selection: " + std::to_string(m_counts[0]) + "\n"), std::string::npos) << afterRun;
    EXPECT_EQ(CountOf(afterRun, "  edge, length "), m_counts[0]) << afterRun;

    // Back to the settings only on Yes: the question three times, the tree kept until then.
    EXPECT_EQ(CountOf(out, "message: Go back to the settings? The results of this check are removed. -> "), 3 * m_runs)
        << "every run so far asked three times";
    EXPECT_EQ(TreeAfter(out, out.find("--- back")).size(), tree.size());
    const std::string settings = Between(out, "--- back", "--- run again");
    EXPECT_NE(settings.find("  group 12001 \"Checks\""), std::string::npos);
    EXPECT_EQ(settings.find("  group 12001 \"Checks\" unchecked hidden"), std::string::npos) << settings;
    EXPECT_NE(settings.find("  group 1 \"Results\" unchecked disabled\n"), std::string::npos) << settings;
    // The second run shows the same tree; one report line with the part's path.
    const std::vector<Item> again = TreeAfter(out, out.find("--- run again"));
    ASSERT_EQ(again.size(), tree.size());
    for (size_t i = 0; i < tree.size(); ++i) EXPECT_EQ(again[i].text, tree[i].text);
    // The journal as the page's close wrote it: this run's lines follow the last Init.
    const std::string lines = out.substr(out.rfind(".Init()"));
    EXPECT_EQ(CountOf(lines, ".SaveReport2("), 1) << lines;
    EXPECT_NE(lines.find("SaveReport2(\"" + reportPath + "\", False, True)"), std::string::npos) << lines;
  }

  // Clicking a knife vertex selects it with its note, draws its two edges in red and keeps the
  // note on the part; the next vertex takes the colour over; the first group draws it back.
  void CheckKnifeVertexClicks(const std::string& out) {
    ASSERT_GE(m_counts.size(), 5u);
    ASSERT_GE(m_counts[4], 2) << "two knife vertices to click";
    const std::string clicked = Between(out, "--- knife vertex", "--- second knife vertex");
    const std::vector<Item> tree = TreeAfter(clicked, 0);
    std::string vertexText;
    for (const Item& item : tree)
      if (item.number == "5.1") {
        EXPECT_TRUE(item.selected);
        vertexText = item.text;
      }
    const std::string angle = vertexText.substr(vertexText.find(": ") + 2);
    EXPECT_NE(clicked.find("selection: 1\n  type 3 mark 0 callout \"Angle: " + angle + "\"\n"), std::string::npos)
        << clicked;
    EXPECT_NE(clicked.find("coloured edges: 2\n"), std::string::npos) << clicked;
    EXPECT_EQ(CountOf(clicked, ", colour (1, 0, 0)\n"), 2) << "the host's highlight colour is red";
    std::smatch note;
    ASSERT_TRUE(std::regex_search(clicked, note, std::regex("\n  (Note\\d+) \"Angle: " + angle + "\" at \\(")))
        << clicked;
    EXPECT_NE(Between(out, "--- second knife vertex", "--- first group").find("coloured edges: 2\n"),
              std::string::npos);
    const std::string first = Between(out, "--- first group", "--- back");
    EXPECT_NE(first.find("coloured edges: 0\n"), std::string::npos) << first;
    EXPECT_NE(first.find("selection: " + std::to_string(m_counts[0]) + "\n"), std::string::npos) << first;
  }

  std::ostringstream m_out, m_err;
  std::unique_ptr<cvhost::ScriptRunner> m_runner;
  std::vector<int> m_counts;
  int m_runs = 0;
};

TEST_F(TlvRun, TheBracketAndAPartOfDefectBodiesFromThePage) {
  {
    SCOPED_TRACE("bracket");
    const std::string out = Run(HALVORY_BINARY_DIR "/samples/bracket.crvprt");
    CheckRun(out, HALVORY_BINARY_DIR "/samples/bracket", "mm");
    CheckKnifeVertexClicks(out);
  }
  {
    SCOPED_TRACE("defects");
    // Imported and saved as a part, so that the report line has a path to name.
    const std::string brep = m_folder / "defects.brep";
    ASSERT_TRUE(BRepTools::Write(DefectBodies(), brep.c_str()));
    ASSERT_TRUE(m_runner->RunText("open " + brep, "import")) << m_err.str();
    // Shown in millimetres with four places, so that the small values read as more than 0.
    VARIANT_BOOL set = VARIANT_FALSE;
    static_cast<IModelDoc*>(m_app->Active())->SetUserPreferenceIntegerValue(47, 0, &set);
    static_cast<IModelDoc*>(m_app->Active())->SetUserPreferenceIntegerValue(49, 4, &set);
    ASSERT_TRUE(m_runner->RunText("save " + (m_folder / "defects.crvprt") + "\nclose\n", "import")) << m_err.str();
    const std::string out = Run(m_folder / "defects.crvprt");
    CheckRun(out, m_folder / "defects", "mm");
    // Every check finds its defect.
    ASSERT_EQ(m_counts.size(), 7u);
    for (size_t g = 0; g < 7; ++g) EXPECT_GT(m_counts[g], 0) << "group " << g + 1 << "\n" << out;
    CheckKnifeVertexClicks(out);
  }
  EXPECT_TRUE(m_agent.Problems().empty());
}

// The tree's sink runs a click on the current item again only for an item without children,
// or when the model's selection is no longer the item's entities.
TEST_F(TlvRun, AClickOnTheCurrentItemRepeatsOnlyAsTheTreeSinkRules) {
  // The bracket's two knife vertices are the fifth group.
  ASSERT_TRUE(m_runner->RunText("open ${samples}/bracket.crvprt\npress 4\npage check 13011 1\npage check 179 1\n"
                                "page number 12017 0.5235987755982988\npage press 12022\n",
                                "run"))
      << m_err.str();
  ASSERT_NE(m_out.str().find("pressed 12022"), std::string::npos);
  platform::requestlog::Scope log;
  struct Step {
    const char* line;
    long groupSelections, notes;  // the requests after the step
  } steps[] = {
      {"page tree-click 2 5", 1, 0},    // another item: clicked
      {"page tree-click 2 5", 1, 0},    // the current group, its vertices still selected: nothing
      {"clear-selection", 1, 0},
      {"page tree-click 2 5", 2, 0},    // the selection changed meanwhile: clicked again
      {"page tree-click 2 5.1", 2, 1},  // a result: its note
      {"page tree-click 2 5.1", 2, 2},  // no children: every click runs
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    ASSERT_TRUE(m_runner->RunText(step.line, "click")) << m_err.str();
    EXPECT_EQ(platform::requestlog::Count("IModelDocExtension::MultiSelect2"), step.groupSelections);
    EXPECT_EQ(platform::requestlog::Count("IEntity::SelectWithNote"), step.notes);
  }
  ASSERT_TRUE(m_runner->RunText("page close ok", "close")) << m_err.str();
}

}  // namespace tlvrun
}  // namespace halvory::test
