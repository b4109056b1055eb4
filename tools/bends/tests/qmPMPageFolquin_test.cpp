/*
 * Checks how the files of bend drawings are named, and then how the tool's property page behaves
 * in a scripted host. The naming tests call the free functions directly: a build fills the records
 * and an update rewrites their files from pattern, typed name and part. The page tests go through
 * a fixture whose Open runs the tool on a sample part and keeps the document and the host's page,
 * so it has to come before any use of a control. From there the tests act as the user would, and
 * compare the tree, the stored user order, the buttons and the messages.
 */
#include "tools/bends/qmPMPageFolquin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "framework/BstrArg.h"
#include "platform/com/ClassRegistry.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModelView.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/mfc/CWnd.h"
#include "treecontrol/CxTreeCtrl.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/Module.h"
#include "tools/bends/FolquinExports.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/tests/BendsFixture.h"
#include "ui/CKetrovaCtrlDriver.h"

namespace {

// Puts one space between names, so a whole list compares with one literal. The names used here
// hold no spaces, which keeps the joined text unambiguous.
std::string FolquinTestJoin(const std::vector<CString>& names) {
  std::string joined;
  for (const CString& n : names) joined += (joined.empty() ? "" : " ") + std::string(n.GetString());
  return joined;
}

// Two bodies of part "bracket"; each case updates the names and lists them per body, for one
// body and for all bodies in one drawing.
TEST(FolquinDrawingNames, UpdatesFollowPatternAndName) {
  struct Case {
    int pattern;
    const char* name;
    const char* perBody;  // the two bodies' files
    const char* single;
  };
  // Pattern 0 gives name_body_part, pattern 1 body_part_name and pattern 2 body_name. An empty
  // name drops out with its underscore, and pattern 2 then falls back to body_part. Only pattern 2
  // ends in the typed name, so there "plate.CRVDRW" gets no second extension; in the others the
  // typed extension is ordinary text and .crvdrw still follows.
  const Case cases[] = {
      {0, "Bends", "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "Bends_bracket.crvdrw"},
      {1, "Bends", "Left_bracket_Bends.crvdrw Right_bracket_Bends.crvdrw", "bracket_Bends.crvdrw"},
      {2, "Bends", "Left_Bends.crvdrw Right_Bends.crvdrw", "Bends.crvdrw"},
      {0, "", "Left_bracket.crvdrw Right_bracket.crvdrw", "bracket.crvdrw"},
      {1, "", "Left_bracket.crvdrw Right_bracket.crvdrw", "bracket.crvdrw"},
      {2, "", "Left_bracket.crvdrw Right_bracket.crvdrw", "bracket.crvdrw"},
      {0, "plate.CRVDRW", "plate.CRVDRW_Left_bracket.crvdrw plate.CRVDRW_Right_bracket.crvdrw",
       "plate.CRVDRW_bracket.crvdrw"},
      {1, "plate.CRVDRW", "Left_bracket_plate.CRVDRW.crvdrw Right_bracket_plate.CRVDRW.crvdrw",
       "bracket_plate.CRVDRW.crvdrw"},
      {2, "plate.CRVDRW", "Left_plate.CRVDRW Right_plate.CRVDRW", "plate.CRVDRW"},
      {2, "a\\b", "Left_a\\b.crvdrw Right_a\\b.crvdrw", "a\\b.crvdrw"},
      // A stored option outside the three patterns names the files as pattern 0.
      {7, "Bends", "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "Bends_bracket.crvdrw"},
      {-1, "Bends", "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "Bends_bracket.crvdrw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pattern) + " '" + c.name + "'");
    qmFolquinDrawingNames names;
    CString single("unchanged.crvdrw");
    // Builds with another name, "Start", so that a file the update failed to rewrite would show.
    // Building with pattern 0 leaves the single name at "unchanged.crvdrw", so its later value
    // comes from the update.
    FolquinBuildDrawingNames({"Left", "Right"}, 0, "Start", "bracket", names, single);
    FolquinUpdateDrawingNames(names, c.pattern, c.name, "bracket", single);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].body, "Left");
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 2, 0)), c.perBody);
    EXPECT_EQ(single, c.single);
    // The single name is listed alone in two cases: when there is one body, even with two records
    // present, and when the last argument asks for one drawing of all bodies.
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 1, 0)), c.single);
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 2, 1)), c.single);
  }
}

TEST(FolquinDrawingNames, BuildingUsesTheNameUnchanged) {
  struct Case {
    int pattern;
    const char* perBody;
    const char* single;  // pattern 2 replaces the single drawing, the others keep it
  };
  // The files per body follow the same patterns as an update, with 5 treated as 0. The difference
  // is the single name: an update rewrites it in every pattern, a build in pattern 2 only.
  const Case cases[] = {
      {0, "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "keep.crvdrw"},
      {1, "Left_bracket_Bends.crvdrw Right_bracket_Bends.crvdrw", "keep.crvdrw"},
      {2, "Left_Bends.crvdrw Right_Bends.crvdrw", "Bends.crvdrw"},
      {5, "Bends_Left_bracket.crvdrw Bends_Right_bracket.crvdrw", "keep.crvdrw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    qmFolquinDrawingNames names;
    // A marker that no pattern could produce, so the check below tells a kept name from a
    // rewritten one.
    CString single("keep.crvdrw");
    FolquinBuildDrawingNames({"Left", "Right"}, c.pattern, "Bends", "bracket", names, single);
    EXPECT_EQ(FolquinTestJoin(FolquinListedDrawingNames(names, single, 2, 0)), c.perBody);
    EXPECT_EQ(single, c.single);
  }
}

// A body's name comes from the model: in a drawing's file name it names no folder and cannot
// lead out of the output folder, while the record keeps the name as the model has it.
TEST(FolquinDrawingNames, BodyNamesStayOneFileName) {
  struct Case {
    const char* body;
    const char* part;  // the body's part of the file names
  };
  // Each forbidden character becomes one underscore and nothing is merged: the two characters \r\n
  // give two underscores, and "|?* after the z gives four. Dots stay, since without a separator
  // ".." is only part of a longer file name. A backslash is replaced here, although the typed name
  // may keep one.
  const Case cases[] = {
      {"Left", "Left"},           {"Boss-Extrude1.2", "Boss-Extrude1.2"},
      {"../../etc/x", ".._.._etc_x"}, {"..", ".."},
      {"a\\b", "a_b"},           {"x<y>:\"z\"|?*", "x_y___z____"},
      {"Body\r\n1", "Body__1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string part = c.part;
    qmFolquinDrawingNames names;
    CString single;
    FolquinBuildDrawingNames({c.body}, 0, "Bends", "bracket", names, single);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].body, c.body);
    EXPECT_EQ(names[0].file, "Bends_" + part + "_bracket.crvdrw");
    const std::pair<int, std::string> updates[] = {{0, "Bends_" + part + "_bracket.crvdrw"},
                                                   {1, part + "_bracket_Bends.crvdrw"},
                                                   {2, part + "_Bends.crvdrw"}};
    for (const auto& [pattern, file] : updates) {
      // The same records go through all the patterns in turn. Each update has to start from the
      // body's name and not from the previous file, or the parts would pile up.
      FolquinUpdateDrawingNames(names, pattern, "Bends", "bracket", single);
      EXPECT_EQ(names[0].body, c.body);
      EXPECT_EQ(names[0].file, file) << "pattern " << pattern;
    }
    // With no typed name the body's part comes first in the file name, and it has to be the
    // cleaned one here too.
    FolquinUpdateDrawingNames(names, 0, "", "bracket", single);
    EXPECT_EQ(names[0].file, part + "_bracket.crvdrw");
  }
}

// Bodies whose names differ only in characters a file name cannot hold get a drawing each: the
// first keeps its file name, the later ones are numbered before the extension, in every pattern.
TEST(FolquinDrawingNames, BodiesThatWouldShareAFileGetOneEach) {
  // "A/1", "A:1" and "A_1" all clean to A_1, while "B" collides with nothing and so must stay
  // without a number.
  const std::vector<CString> bodies = {"A/1", "B", "A:1", "A_1"};
  qmFolquinDrawingNames names;
  CString single;
  FolquinBuildDrawingNames(bodies, 0, "Bends", "bracket", names, single);
  // Captures the records by reference, so each call reads the files as the latest build or update
  // left them.
  auto files = [&] {
    std::vector<std::string> out;
    for (const qmFolquinDrawingName& record : names) out.push_back(record.file.str());
    return out;
  };
  // Numbers go by the order of the records: the first A_1 stays plain, the next two get _2 and _3.
  // "B" in between does not use up a number.
  EXPECT_EQ(files(), (std::vector<std::string>{"Bends_A_1_bracket.crvdrw", "Bends_B_bracket.crvdrw",
                                               "Bends_A_1_bracket_2.crvdrw", "Bends_A_1_bracket_3.crvdrw"}));
  const std::pair<int, std::vector<std::string>> updates[] = {
      {1, {"A_1_bracket_Bends.crvdrw", "B_bracket_Bends.crvdrw", "A_1_bracket_Bends_2.crvdrw",
           "A_1_bracket_Bends_3.crvdrw"}},
      {2, {"A_1_Bends.crvdrw", "B_Bends.crvdrw", "A_1_Bends_2.crvdrw", "A_1_Bends_3.crvdrw"}},
  };
  for (const auto& [pattern, expected] : updates) {
    FolquinUpdateDrawingNames(names, pattern, "Bends", "bracket", single);
    EXPECT_EQ(files(), expected) << "pattern " << pattern;
  }
  // The model's names must outlast the updates: once cleaned, the three A names could no longer be
  // told apart.
  for (size_t k = 0; k < bodies.size(); ++k) EXPECT_EQ(names[k].body, bodies[k]);

  // Bodies of one name (in two parts) keep one file between them, as the drawings are given to
  // the bodies by name; the numbers go to the other names.
  FolquinBuildDrawingNames({"A/1", "A_1", "A/1", "A:1", "A_1"}, 2, "Bends", "bracket", names, single);
  // "A/1" takes the plain file, "A_1" gets _2, the second "A/1" shares the first file, "A:1" gets
  // _3 and the second "A_1" shares _2. Five files, and not nine, also show that a build replaces
  // the records of an earlier one.
  EXPECT_EQ(files(), (std::vector<std::string>{"A_1_Bends.crvdrw", "A_1_Bends_2.crvdrw", "A_1_Bends.crvdrw",
                                               "A_1_Bends_3.crvdrw", "A_1_Bends_2.crvdrw"}));
}

// The check covers the typed name only. The result is a number, 1 for valid and 0 for not, hence
// the comparisons with 0 and 1.
TEST(FolquinDrawingNames, NameCheckRejectsTheEightCharactersOnly) {
  for (const char* bad : {"a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "/"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FolquinDrawingNameValid(bad), 0);
  }
  // An empty name is valid because the patterns can do without it. A backslash passes as well, and
  // the naming cases above show it kept in the file name.
  for (const char* good : {"", "plate", "a\\b", "plate.crvdrw", "x y_z-1"}) {
    SCOPED_TRACE(good);
    EXPECT_EQ(FolquinDrawingNameValid(good), 1);
  }
}

}  // namespace

// ---- The page on a part --------------------------------------------------------------------------

namespace halvory::test {
namespace {

// Fixture for the page tests: Open starts the tool on a sample, and the two text helpers write the
// tree and the stored user order in one notation so that they can be compared as strings.
class FlqPage : public BendsTest {
 protected:
  void SetUp() override {
    BendsTest::SetUp();
    // The static initialiser loads the library once for the whole test run and remembers whether
    // it worked, while the registration below is repeated for each test.
    static bool loaded = LoadLibrary(BENDS_KETROVA_LIBRARY) != nullptr;
    ASSERT_TRUE(loaded);
    ASSERT_EQ(com::RegisterServer(BENDS_KETROVA_LIBRARY), S_OK);
  }
  // Runs the tool on a sample as the command does; the page or null.
  qmPMPageFolquin* Open(const std::string& sample) {
    // The order matters: the tool has to run and a part has to be open before the command, and the
    // command creates the document and page that are looked up after it. A step that fails before
    // the lookup leaves m_host null, so Control also gives null.
    qmFolquinApp* app = StartTool();
    if (!app || !OpenSample(sample)) return nullptr;
    OnFolquin();
    m_doc = dynamic_cast<qmFolquinCvDoc*>(app->GetActiveDoc());
    if (!m_doc) return nullptr;
    m_host = m_app->PropertyPages().Find("Bend Sequence");
    return m_doc->GetPage();
  }
  host::HostPageControl* Control(long id) { return m_host ? m_host->FindControl(id) : nullptr; }
  // The tree as "part(body(bend bend ...))".
  std::string Tree(qmPMPageFolquin* page) {
    // The driver returns item handles, with 0 for "no such item", which ends each of the three
    // nested loops: parts, bodies, bends.
    CKetrovaCtrlDriver* tree = page->GetTreeDriver();
    std::string text;
    for (LONGLONG p = tree->GetRootItem(); p; p = tree->GetNext(p)) {
      text += tree->GetItemText(p).str() + "(";
      for (LONGLONG b = tree->GetChild(p); b; b = tree->GetNext(b)) {
        text += tree->GetItemText(b).str() + "(";
        for (LONGLONG k = tree->GetChild(b); k; k = tree->GetNext(k))
          text += tree->GetItemText(k).str() + (tree->GetNext(k) ? " " : "");
        text += ")";
      }
      text += ")";
    }
    return text;
  }
  // The user order as the same text.
  std::string UserOrder(const std::string& title) {
    // Must use the same brackets and spaces as Tree, as the tests compare the two strings
    // directly. The part's title is passed in and not read from the records, so a wrong part title
    // would not show here.
    std::string text;
    for (const CQMBendPart& part : m_doc->m_userOrderParts) {
      text += title + "(";
      for (const CQMBendBody& body : part.GetBodies()) {
        text += body.GetName().str() + "(";
        std::vector<std::string> names = BendNames(body.GetBends());
        for (size_t i = 0; i < names.size(); ++i) text += names[i] + (i + 1 < names.size() ? " " : "");
        text += ")";
      }
      text += ")";
    }
    return text;
  }
  // Both pointers are null until Open sets them. The fixture only borrows the objects and does not
  // delete them.
  qmFolquinCvDoc* m_doc = nullptr;
  host::HostPropertyPage* m_host = nullptr;
};

TEST_F(FlqPage, TheControlsOfAOneBodyPart) {
  qmPMPageFolquin* page = Open("sheetmetal.crvprt");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(m_host, nullptr);
  EXPECT_TRUE(m_host->Shown());
  EXPECT_EQ(m_doc->m_bPageOpen, 1);
  EXPECT_EQ(m_doc->m_bAccepted, 0);
  struct Row {
    long id;
    short type;
    short left, top, width;
    bool enabled;
    long colour;  // -1: none given
  };
  // A position or width of -1 means that the value is not checked, not that the control should
  // report -1. Box 5 starts disabled because its text comes from the chooser; button 16 starts
  // disabled because the output group is still unchecked.
  const Row rows[] = {
      {2, 1, -1, -1, -1, true, 0xFFFF},   {4, 1, -1, -1, -1, true, -1},      {5, 5, -1, -1, 75, false, -1},
      {6, 3, 80, 22, 15, true, -1},       {7, 1, -1, -1, -1, true, -1},      {8, 7, 0, -1, 95, true, -1},
      {9, 5, -1, -1, 95, true, -1},       {10, 1, -1, -1, -1, true, -1},     {11, 4, 5, -1, -1, false, -1},
      {12, 4, 5, -1, -1, false, -1},      {14, 1, -1, -1, -1, true, -1},     {15, 5, -1, -1, 75, false, -1},
      {16, 3, 80, 22, 15, false, -1},     {17, 1, -1, -1, -1, true, -1},     {23, 6, -1, -1, -1, true, 0xF0E8E8},
      {22, 10, -1, -1, -1, true, -1},     {20, 3, 1, -1, 45, true, -1},      {21, 3, 50, 190, 45, true, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    host::HostPageControl* c = Control(r.id);
    // Stops at a missing control, as the checks below would use a null pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Type(), r.type);
    if (r.left >= 0) { EXPECT_EQ(c->Left(), r.left); }
    if (r.top >= 0) { EXPECT_EQ(c->Top(), r.top); }
    if (r.width >= 0) { EXPECT_EQ(c->Width(), r.width); }
    EXPECT_EQ(c->Enabled(), r.enabled);
    if (r.colour >= 0) { EXPECT_EQ(c->BackgroundColor(), r.colour); }
  }
  for (long id : {1L, 3L, 13L, 19L}) EXPECT_NE(m_host->FindGroup(id), nullptr) << id;
  EXPECT_EQ(m_host->FindGroup(1)->BackgroundColor(), 0xFFFF);
  EXPECT_FALSE(m_host->FindGroup(13)->Checked()) << "save output starts off in every run";
  EXPECT_FALSE(m_host->FindGroup(13)->Expanded());
  EXPECT_NE(m_host->FindGroup(13)->Options() & 8, 0) << "the output group has a check box";
  EXPECT_EQ(Control(9)->Style() & 1, 0) << "the drawing name can be typed";
  EXPECT_EQ(Control(22)->ClassId(), "KETROVA.KetrovaCtrl.28");
  EXPECT_EQ(Control(22)->Height(), 170);
  EXPECT_EQ(Control(23)->Height(), 50);
  EXPECT_EQ(Control(8)->Items().size(), 3u);
  EXPECT_EQ(Control(8)->Selection(), 0);
  EXPECT_EQ(Control(9)->Text(), "BendSequence");
  // Pattern 0 with the name "BendSequence" and the part "sheetmetal" gives name_part; a list per
  // body would also have the body's name in it.
  EXPECT_EQ(Control(23)->Items(), (std::vector<std::string>{"BendSequence_sheetmetal.crvdrw"}))
      << "one body: the single name alone";
  EXPECT_FALSE(m_host->TitleBitmapFile().empty());
  EXPECT_TRUE(m_app->BalloonEvents().empty()) << "nothing was left out";
  // The tree in tree order, with the move of every bend reflected in the user order.
  const std::string tree = Tree(page);
  // rfind with position 0 can match only at the start, so this tests that the text begins with the
  // part's name.
  EXPECT_EQ(tree.rfind("sheetmetal(", 0), 0u) << tree;
  EXPECT_EQ(UserOrder("sheetmetal"), tree);
}

TEST_F(FlqPage, MovesKeepTheUserOrderEqualToTheTree) {
  qmPMPageFolquin* page = Open("sheetmetal.crvprt");
  ASSERT_NE(page, nullptr);
  CKetrovaCtrlDriver* tree = page->GetTreeDriver();
  ASSERT_NE(tree, nullptr);
  // The sample has one part with one body, so the first child of the root holds all the bends.
  const LONGLONG body = tree->GetChild(tree->GetRootItem());
  // Walks from the first bend to the one at the given position, and gives 0 if there are fewer
  // bends.
  auto bendAt = [&](int index) {
    LONGLONG k = tree->GetChild(body);
    while (index-- > 0 && k) k = tree->GetNext(k);
    return k;
  };
  auto names = [&] {
    std::vector<std::string> list;
    for (LONGLONG k = tree->GetChild(body); k; k = tree->GetNext(k)) list.push_back(tree->GetItemText(k).str());
    return list;
  };
  struct Move {
    int index;    // which bend is selected
    bool up;
    int expected; // where it stands afterwards
  };
  // The rows build on each other, as the order is not reset. From a b c d: up on a changes
  // nothing, down gives b a c d, up on the third gives b c a d, down gives b c d a, down on the
  // last changes nothing, and up gives b c a d. Adding or moving a row changes the starting order
  // of the later ones.
  const Move moves[] = {{0, true, 0}, {0, false, 1}, {2, true, 1}, {2, false, 3}, {3, false, 3}, {3, true, 2}};
  for (const Move& m : moves) {
    SCOPED_TRACE(std::to_string(m.index) + (m.up ? " up" : " down"));
    std::vector<std::string> before = names();
    ASSERT_EQ(before.size(), 4u);
    const std::string moving = before[m.index];
    // The handle is looked up again in each row, because after a move another bend stands at that
    // position.
    tree->SelectItem(bendAt(m.index));
    ASSERT_TRUE(m_host->UserPress(m.up ? 20 : 21));
    std::vector<std::string> after = names();
    EXPECT_EQ(after[m.expected], moving);
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()).str(), moving) << "the moved bend stays selected";
    // A button goes off when the bend stands at its end of the list, also after a press that could
    // not move it. The opposite button must be on, as there is room to go back.
    if (m.up && m.expected == 0) { EXPECT_FALSE(Control(20)->Enabled()); }
    if (!m.up && m.expected == 3) { EXPECT_FALSE(Control(21)->Enabled()); }
    if (m.expected > 0 && !m.up) { EXPECT_TRUE(Control(20)->Enabled()); }
    if (m.expected < 3 && m.up) { EXPECT_TRUE(Control(21)->Enabled()); }
    // Compared after every press, so that a move which changes only the tree or only the stored
    // order fails at its own row.
    EXPECT_EQ(UserOrder("sheetmetal"), Tree(page));
    // Re-enable both for the next row, as a click would.
    page->EnableMoveButton(0, 1);
    page->EnableMoveButton(1, 1);
  }
  // The moves belong to the user order; the separate list in tree order must still have its four
  // bends.
  EXPECT_EQ(m_doc->m_treeOrderParts.front().GetBodies().front().GetBends().size(), 4u);
}

TEST_F(FlqPage, HostSelectionSelectsTheBendItem) {
  qmPMPageFolquin* page = Open("sheetmetal.crvprt");
  ASSERT_NE(page, nullptr);
  CKetrovaCtrlDriver* tree = page->GetTreeDriver();
  const LONGLONG root = tree->GetRootItem();
  const LONGLONG body = tree->GetChild(root);
  // Finds the last bend by following siblings until there is no next one. It relies on the body
  // having at least one bend.
  const LONGLONG last = [&] {
    LONGLONG k = tree->GetChild(body);
    while (tree->GetNext(k)) k = tree->GetNext(k);
    return k;
  }();
  const std::string lastName = tree->GetItemText(last).str();
  std::string lower = lastName;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  page->SelectBendByName(lower.c_str());
  EXPECT_EQ(tree->GetSelectedItem(), last) << "names compare ignoring case";
  EXPECT_TRUE(Control(20)->Enabled());
  EXPECT_FALSE(Control(21)->Enabled()) << "the last bend cannot move down";
  // Clears the selection first, so that the 0 expected below means that the name selected nothing
  // and is not left from an earlier step.
  tree->SelectItem(0);
  page->SelectBendByName(tree->GetItemText(body));
  EXPECT_EQ(tree->GetSelectedItem(), 0) << "a body's name selects nothing";
  page->SelectBendByName("sheetmetal");
  EXPECT_EQ(tree->GetSelectedItem(), 0) << "the part's name selects nothing";

  // The user selects the first bend's feature in the host: the page follows.
  const LONGLONG firstBend = tree->GetChild(body);
  com::ComPtr<IModelDoc2> doc;
  m_app->GetActiveDoc2(doc.Put());
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Selects in the host only and never calls the page, so the tree can follow only through the
  // host's own selection notice. The call reports twice: the result code, and in ok whether
  // something was selected.
  ASSERT_EQ(doc->SelectByID2(BstrArg(tree->GetItemText(firstBend)), BstrArg(CString("BODYFEATURE")), 0, 0, 0,
                             VARIANT_FALSE, 0, &ok),
            S_OK);
  ASSERT_TRUE(ok);
  EXPECT_EQ(tree->GetSelectedItem(), firstBend);
  EXPECT_FALSE(Control(20)->Enabled()) << "the first bend cannot move up";
  EXPECT_TRUE(Control(21)->Enabled());
}

TEST_F(FlqPage, NameCheckSheetFormatAndOk) {
  qmPMPageFolquin* page = Open("sheetmetal.crvprt");
  ASSERT_NE(page, nullptr);
  // Kept to show that a rejected name leaves the list of files as it was.
  const std::vector<std::string> first = Control(23)->Items();
  ASSERT_TRUE(m_host->UserType(9, "bad|name"));
  EXPECT_EQ(page->GetNameValid(), 0);
  EXPECT_EQ(Control(23)->Items(), first) << "an invalid name changes nothing yet";
  // UserClose gives false when the page refuses to close; 1 stands for OK, and 2, in the last
  // test, for Cancel.
  EXPECT_FALSE(m_host->UserClose(1)) << "OK keeps the page open";
  ASSERT_TRUE(m_app->ShownBalloon().has_value());
  EXPECT_EQ(m_app->ShownBalloon()->text, "A drawing name cannot hold any of the characters / : * ? \" < > |");
  EXPECT_EQ(m_app->ShownBalloon()->title, "Bend Sequence");
  EXPECT_EQ(m_app->ShownBalloon()->icon, 2);
  // A valid name updates the list at once, without OK.
  ASSERT_TRUE(m_host->UserType(9, "plate"));
  EXPECT_EQ(Control(23)->Items(), (std::vector<std::string>{"plate_sheetmetal.crvdrw"}));

  // No sheet format yet: OK says so and the page stays.
  m_agent.ExpectMessageBox(IDOK, "existing sheet format");
  EXPECT_FALSE(m_host->UserClose(1));
  EXPECT_TRUE(m_doc->GetPage() != nullptr);

  // A cancelled chooser keeps what there was; a chosen file fills box 5.
  const std::string format = m_folder / "a3.crvdrt";
  // The file has to be there, as OK asks for an existing sheet format.
  std::ofstream(format) << "format";
  m_agent.ExpectFile(std::nullopt);
  ASSERT_TRUE(m_host->UserPress(6));
  EXPECT_TRUE(page->GetSheetFormatPath().IsEmpty());
  m_agent.ExpectFile(format);
  ASSERT_TRUE(m_host->UserPress(6));
  // The page keeps the full path, while the box shows only the title without folder and extension.
  EXPECT_EQ(page->GetSheetFormatPath(), format.c_str());
  EXPECT_EQ(Control(5)->Text(), "a3");

  // Saving over an existing drawing asks; No keeps the page.
  ASSERT_TRUE(m_host->UserCheck(13, true));
  EXPECT_TRUE(Control(16)->Enabled());
  const std::string folder = m_folder.Path();
  m_agent.ExpectFolder(folder);
  ASSERT_TRUE(m_host->UserPress(16));
  // The chosen folder gets a trailing slash, so that a file name can be appended to it directly.
  EXPECT_EQ(page->GetOutputFolder(), (folder + "/").c_str());
  // Writes a file with exactly the name that the list shows for this part, so that saving would
  // replace it.
  std::ofstream(folder + "/plate_sheetmetal.crvdrw") << "old";
  m_agent.ExpectMessageBox(IDNO, "Overwrite");
  EXPECT_FALSE(m_host->UserClose(1));
  EXPECT_EQ(m_doc->m_bAccepted, 0);
  // Both answers are scripted before OK is pressed, since the two messages come up inside that one
  // call, the overwrite question first.
  m_agent.ExpectMessageBox(IDYES, "Overwrite");
  // The accepted page hands over to the builder, which finds no template of new drawings here.
  m_agent.ExpectMessageBox(IDOK, "template");
  EXPECT_TRUE(m_host->UserClose(1)) << "Yes goes on and the page closes";
  EXPECT_TRUE(m_agent.Problems().empty());
}

TEST_F(FlqPage, LeftOutsShowABalloonAtTheViewsCorner) {
  struct Row {
    const char* sample;
    const char* text;
  };
  const Row rows[] = {
      {"bends-suppressed-bend.crvprt", "Bends suppressed in a configuration of the part are left out."},
      {"bends-two-sheets.crvprt", "Bodies that are not sheet metal are left out."},
  };
  // The tool is started once and both samples are opened in the same run, so the second row must
  // show its own text and not the balloon left by the first.
  ASSERT_NE(StartTool(), nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sample);
    ASSERT_NE(OpenSample(r.sample), nullptr);
    OnFolquin();
    ASSERT_TRUE(m_app->ShownBalloon().has_value());
    const auto& tip = *m_app->ShownBalloon();
    EXPECT_EQ(tip.text, r.text);
    EXPECT_EQ(tip.title, "Bend Sequence");
    EXPECT_EQ(tip.anchor, 0);
    EXPECT_EQ(tip.icon, 2);
    com::ComPtr<IModelDoc> doc;
    m_app->GetActiveDoc(doc.Put());
    com::ComPtr<IModelView> view;
    ASSERT_EQ(doc->GetActiveView(view.Put()), S_OK);
    long handle = 0;
    view->GetViewHWnd(&handle);
    // The host hands out the window handle as a long, which is widened to pointer size before it
    // becomes an HWND.
    CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle)));
    ASSERT_NE(window, nullptr);
    RECT client{};
    window->GetClientRect(&client);
    // Turns both corners of the rectangle into screen coordinates, the ones in which the balloon's
    // position is given.
    window->ClientToScreen(&client);
    // The balloon points 10 pixels to the right of the view's top right corner and 10 below it.
    EXPECT_EQ(tip.x, client.right + 10);
    EXPECT_EQ(tip.y, client.top + 10);
    // Without this check, an empty rectangle at the origin could satisfy the two comparisons
    // above.
    EXPECT_GT(client.right, 0) << "the view window has a size";
  }
}

TEST_F(FlqPage, ClicksSelectInTheHostAndSetTheMoveButtons) {
  qmPMPageFolquin* page = Open("sheetmetal.crvprt");
  ASSERT_NE(page, nullptr);
  CKetrovaCtrlDriver* tree = page->GetTreeDriver();
  CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<std::intptr_t>(tree->GetHWnd())));
  ASSERT_NE(control, nullptr);
  ASSERT_FALSE(control->GetChildren().empty());
  // The mouse messages have to go to the tree window inside the control, which is its first child,
  // and not to the control's own window.
  CWnd* window = control->GetChildren().front();
  // Everything open, so that rows are 0 part, 1 body, 2.. bends.
  auto click = [&](int row, int depth, UINT down = WM_LBUTTONDOWN) {
    // Aims just past the indent of the item's level and at the middle of its row: a bend at depth
    // 2 is hit at three indents plus 2 pixels.
    const int x = (depth + 1) * CxTreeCtrl::kIndent + 2;
    const int y = row * CxTreeCtrl::kRowHeight + CxTreeCtrl::kRowHeight / 2;
    window->SendMessage(down, 1, MAKELPARAM(WORD(x), WORD(y)));
    window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
  };
  // A double click opens an item: the part, then its body.
  click(0, 0, WM_LBUTTONDBLCLK);
  // The body is in row 1 only once the part is open, so the two double clicks cannot change
  // places.
  click(1, 1, WM_LBUTTONDBLCLK);
  com::ComPtr<IModelDoc2> doc;
  m_app->GetActiveDoc2(doc.Put());
  com::ComPtr<ISelectionMgr> selection;
  ASSERT_EQ(doc->GetSelectionManager(selection.Put()), S_OK);
  // Gives the type of the one selected object. With any other count it gives that count negated,
  // so 0 for none or -2 for two, which cannot be taken for a type such as 22 or 76.
  auto selected = [&] {
    long count = 0, type = 0;
    selection->GetSelectedObjectCount2(-1, &count);
    if (count != 1) return -count;
    selection->GetSelectedObjectType3(1, -1, &type);
    return type;
  };
  struct Row {
    int row, depth;
    long hostType;  // what the host has selected afterwards (22 feature, 76 body)
    bool up, down;
  };
  // The four bends fill rows 2 to 5. The order of the rows counts at the end: clicking the part
  // selects nothing new in the host, so its 76 is the body left selected by the row before.
  const Row rows[] = {
      {2, 2, 22, false, true},  // the first bend
      {3, 2, 22, true, true},   // a middle bend
      {5, 2, 22, true, false},  // the last bend
      {1, 1, 76, false, false}, // the body: selected, both buttons off
      {0, 0, 76, false, false}, // the part: nothing more in the host, no siblings
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    click(r.row, r.depth);
    ASSERT_NE(tree->GetSelectedItem(), 0);
    EXPECT_EQ(selected(), r.hostType);
    EXPECT_EQ(Control(20)->Enabled(), r.up);
    EXPECT_EQ(Control(21)->Enabled(), r.down);
  }
}

// Cancel too has to write the page's state to the options: the chosen name pattern and the check
// box of the output group.
TEST_F(FlqPage, CancelStoresTheControlStates) {
  qmPMPageFolquin* page = Open("sheetmetal.crvprt");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(m_host->UserSelectItem(8, 2));
  ASSERT_TRUE(m_host->UserCheck(13, true));
  // The options belong to the application and not to the page, so they can still be read after the
  // page has closed.
  qmFolquinOptions* options = GetFlqApp()->GetOptions();
  EXPECT_TRUE(m_host->UserClose(2));
  // The third entry of list 8 is stored by its index, the same number that the naming functions
  // take as the pattern.
  EXPECT_EQ(options->drwFileNameOption, 2);
  EXPECT_EQ(options->saveOutputFiles, 1);
}

}  // namespace
}  // namespace halvory::test
