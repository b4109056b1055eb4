// The symmetry page as the host shows it when it first opens: its groups and controls, their
// captions and settings, for a part, a multi-body part and an assembly.
#include "tools/symmetry/qmPMPageMirelle.h"

#include "platform/host/app/HostPropertyManager.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

namespace {

// What the host shows of one control.
struct Shown {
  long id;
  long group;  // group box id, 0 for the page
  std::string caption;
  bool visible;
  bool enabled;
};

// Copies the values out in the order the page holds its controls, so a comparison by index checks
// that order too. The result is a snapshot: it doesn't follow the page, so take it again after
// anything that changes a control.
std::vector<Shown> Layout(const host::HostPropertyPage& page) {
  std::vector<Shown> out;
  for (const auto& c : page.Controls())
    out.push_back({c->Id(), c->Group() ? c->Group()->Id() : 0, c->Caption(), c->Visible(), c->Enabled()});
  return out;
}

// The pointer leads into `layout` and lasts only as long as that vector does, unchanged. Null
// means the page has no such control at all, which differs from a control that is there but
// hidden; the tests rely on that difference.
const Shown* Find(const std::vector<Shown>& layout, long id) {
  for (const Shown& s : layout)
    if (s.id == id) return &s;
  return nullptr;
}

struct GroupShown {
  long id;
  std::string caption;
  bool visible;
};

std::vector<GroupShown> Groups(const host::HostPropertyPage& page) {
  std::vector<GroupShown> out;
  for (const auto& g : page.Groups()) out.push_back({g->Id(), g->Caption(), g->Visible()});
  return out;
}

}  // namespace

TEST_F(SymmetryTest, ThePartPageLayout) {
  OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->Shown());

  // Groups in the order they are added: message, mode, options, colours, results, body.
  const auto groups = Groups(*page);
  // This has to stop the test on a wrong count, because the loop below runs to groups.size() and
  // indexes wantGroups with the same i; a seventh group would read past the table.
  ASSERT_EQ(groups.size(), 6u);
  // Id 1 stands here twice, for Options and for Colours, so the groups are compared by position. A
  // lookup by id could not tell these two apart.
  const std::vector<std::tuple<long, std::string, bool>> wantGroups = {
      {29, "Message", true}, {23, "Plane definition", true}, {1, "Options", true},
      {1, "Colours", true},  {5, "Results", false},          {26, "Symmetry plane found", false}};
  for (size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(groups[i].id, std::get<0>(wantGroups[i]));
    EXPECT_EQ(groups[i].caption, std::get<1>(wantGroups[i]));
    EXPECT_EQ(groups[i].visible, std::get<2>(wantGroups[i]));
  }

  // The visible flag is each control's own and doesn't take in its group's: box 27 is expected
  // visible although its group 26 is hidden.
  const auto layout = Layout(*page);
  // id, group, caption, visible, enabled
  const std::vector<Shown> want = {
      {30, 29, "Define the symmetry plane and press Check to test the part for symmetry.", true, true},
      {24, 23, "Define the plane of symmetry", false, true},
      {25, 23, "Find symmetry plane automatically", true, true},
      {2, 1, "Symmetry plane defined by:", true, true},
      {3, 1, "", true, true},
      {9, 1, "", true, true},
      {10, 1, "", true, true},
      {4, 1, "Check", false, true},  // nothing in box 10 yet
      {17, 1, "Face colours:", true, true},
      {12, 1, "", true, true},
      {15, 1, "", true, true},
      {14, 1, "Edit Colour...", true, true},
      {13, 1, "Reset Colours", true, true},
      {20, 1, "", true, false},
      {7, 5, "", false, true},
      {16, 5, "Report", false, false},
      {8, 5, "New Check", false, false},
      {27, 26, "", true, true},
      {28, 26, "Create plane", false, true},
  };
  ASSERT_EQ(layout.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Labels a failure with the expected id. When a control is missing or out of place, the first
    // trace that fails names where the order breaks.
    SCOPED_TRACE(want[i].id);
    EXPECT_EQ(layout[i].id, want[i].id);
    EXPECT_EQ(layout[i].group, want[i].group);
    EXPECT_EQ(layout[i].caption, want[i].caption);
    EXPECT_EQ(layout[i].visible, want[i].visible);
    EXPECT_EQ(layout[i].enabled, want[i].enabled);
  }
  EXPECT_EQ(Find(layout, 31), nullptr) << "no sub-assembly option on a part";
  EXPECT_EQ(Find(layout, 18), nullptr) << "one solid body: no body box";
  EXPECT_EQ(Find(layout, 19), nullptr);

  // Settings of single controls.
  host::HostPageControl* option24 = page->FindControl(24);
  // Option 24 is the chosen one of the pair even though the table above has it hidden, so its
  // state can't be judged from what the user sees.
  EXPECT_EQ(option24->State(), 1);
  EXPECT_EQ(page->FindControl(25)->State(), 0);
  host::HostPageControl* combo = page->FindControl(3);
  EXPECT_EQ(combo->Items(), (std::vector<std::string>{"Reference plane", "Two planar faces", "Two points"}));
  // Selections count from zero: 0 is "Reference plane" and 2 would be "Two points".
  EXPECT_EQ(combo->Selection(), 0);
  host::HostPageControl* list = page->FindControl(12);
  EXPECT_EQ(list->Items(), (std::vector<std::string>{"Unique faces", "Symmetric faces", "Unsymmetric faces"}));
  // The height goes with the number of rows: 40 for the three rows here, 30 for the two rows of
  // the assembly page.
  EXPECT_EQ(list->Height(), 40);
  EXPECT_EQ(list->Selection(), 0);
  host::HostPageControl* box10 = page->FindControl(10);
  EXPECT_EQ(box10->Height(), 20);
  EXPECT_EQ(box10->Left(), 18);
  host::HostPageControl* box20 = page->FindControl(20);
  EXPECT_EQ(box20->Filters(), (std::vector<long>{2, 4}));
  EXPECT_EQ(box20->Mark(), 256);
  host::HostPageControl* bar = page->FindControl(15);
  EXPECT_EQ(bar->Width(), 65);
  EXPECT_EQ(bar->Top(), 30);
  EXPECT_EQ(page->FindControl(7)->Height(), 150);
  // The same filter and mark as body box 19 has on a multi-body part, so a change to one of the
  // two boxes shows up against the other.
  EXPECT_EQ(page->FindControl(27)->Filters(), (std::vector<long>{76}));
  EXPECT_EQ(page->FindControl(27)->Mark(), 128);
}

TEST_F(SymmetryTest, TheDefinedByOptionChoosesTheFirstComboItem) {
  OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  // The order matters: the settings are reached through g_pToolApp, so the tool has to be started
  // first, and the value must be in place before MirelleCommand builds the page from it.
  g_pToolApp->GetSettings()->DefinedBy = 2;
  MirelleCommand();
  host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FindControl(3)->Selection(), 2);
  qmmrlDoc* doc = dynamic_cast<qmmrlDoc*>(g_pToolApp->GetActiveDoc());
  // Null covers both failures, no active wrapper and a wrapper of another type, since dynamic_cast
  // of a null pointer gives null.
  ASSERT_NE(doc, nullptr);
  // The document wrapper must hold the same value as the combo box. A page that only preselects
  // the row would leave the two in disagreement.
  EXPECT_EQ(doc->GetDefinedBy(), 2);
}

TEST_F(SymmetryTest, AMultiBodyPartStartsInTheBodyBox) {
  // Two solid bodies and no surface body; the second solid body is what brings label 18 and box 19
  // onto the page.
  Open(WritePart("two.crvprt", 2, 0));
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(page, nullptr);
  const auto layout = Layout(*page);
  const Shown* label = Find(layout, 18);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->caption, "Body to check:");
  host::HostPageControl* box = page->FindControl(19);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Tip(), "Select the solid body to check");
  EXPECT_EQ(box->Filters(), (std::vector<long>{76}));
  EXPECT_EQ(box->Mark(), 128);
  EXPECT_TRUE(box->HasSelectionFocus());
  // FindControl still returns controls that are hidden. Boxes 3 and 10 exist from the start and
  // are only switched to invisible here.
  EXPECT_FALSE(page->FindControl(3)->Visible()) << "hidden until a body is chosen";
  EXPECT_FALSE(page->FindControl(10)->Visible());
  // Label 18 and box 19 come first in the options group.
  std::vector<long> optionIds;
  // Colours shares id 1 with Options, so the group test matches controls of both. Stopping at
  // three keeps the list to the head of the first group, where 18, 19 and 2 must stand in that
  // order.
  for (const Shown& s : layout)
    if (s.group == 1 && optionIds.size() < 3) optionIds.push_back(s.id);
  EXPECT_EQ(optionIds, (std::vector<long>{18, 19, 2}));
}

TEST_F(SymmetryTest, TheAssemblyPageHasNoModeGroupAndShowsTheSubAssemblyOption) {
  OpenAssemblySample();
  ASSERT_EQ(StartTool(), 0);
  // The setting holds -1 for true, while a ticked check box reports 1. The State check below fails
  // if the value is passed on as it is.
  g_pToolApp->GetSettings()->TreatSubAsmAsComponent = -1;
  MirelleCommand();
  host::HostPropertyPage* page = m_host->PropertyPages().Find("Symmetry Check");
  ASSERT_NE(page, nullptr);
  for (const auto& g : page->Groups()) EXPECT_NE(g->Id(), 23);
  // The two options must be absent, not merely hidden; code that handles an assembly page can't
  // count on finding them.
  EXPECT_EQ(page->FindControl(24), nullptr);
  EXPECT_EQ(page->FindControl(25), nullptr);
  host::HostPageControl* check = page->FindControl(31);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Caption(), "Treat sub-assemblies as components");
  EXPECT_EQ(check->State(), 1);
  EXPECT_EQ(page->FindControl(30)->Caption(),
            "Define the symmetry plane and press Check to test the assembly for symmetry.");
  EXPECT_EQ(page->FindControl(17)->Caption(), "Component colours:");
  // There is no "Unique faces" row here, so the same index means different things: row 0 is the
  // symmetric colour on an assembly but the unique one on a part.
  EXPECT_EQ(page->FindControl(12)->Items(), (std::vector<std::string>{"Symmetric components", "Unsymmetric components"}));
  EXPECT_EQ(page->FindControl(12)->Height(), 30);
}

// The page goes with the wrapper: ClosePage deletes both, and the host page's handler then
// answers nothing.
TEST_F(SymmetryTest, ClosePageDropsThePageAndTheWrapper) {
  OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* doc = dynamic_cast<qmmrlDoc*>(g_pToolApp->GetActiveDoc());
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->GetPage(), nullptr);
  // The wrapper is gone once this returns, so `doc` dangles from here on and the checks that
  // follow go through g_pToolApp alone.
  EXPECT_EQ(doc->ClosePage(), 1);
  EXPECT_EQ(g_pToolApp->GetActiveDoc(), nullptr);
  // The list has to lose its entry as well as the active pointer being cleared; either one left
  // behind would point at the deleted wrapper.
  EXPECT_TRUE(g_pToolApp->GetDocList().empty());
}

}  // namespace halvory::test
