// Sections of a resizable dialog opened and closed: which controls show, where the controls
// below go, and the stored layout of the moved ones.
#include "compare/documents/CCollapsibleSections.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "controls/CResizeDialog.h"
#include "platform/lang/ResourceLibrary.h"

namespace {

using halvory::platform::ControlKind;
using halvory::platform::ControlTemplate;
using halvory::platform::DialogTemplate;

class SectionsDialog : public CResizeDialog {
 public:
  SectionsDialog() : CResizeDialog(0, nullptr, 1) {}
  // The stored top of a registered control; -1 when it is not registered.
  float StoredTop(int id) {
    Item* item = Find(id);
    return item ? item->top : -1;
  }
};

// Window order: header 100 with its section 102, 103 (kept) and 104; 101 beside the header;
// header 200 with its section 201, 202; then 300 and, beside it, 301 a little lower.
const std::vector<std::pair<int, CRect>> kControls = {
    {100, CRect(0, 0, 100, 20)},    {102, CRect(10, 30, 100, 50)},   {103, CRect(10, 60, 100, 80)},
    {104, CRect(10, 90, 100, 110)}, {101, CRect(120, 0, 200, 20)},   {200, CRect(0, 130, 100, 150)},
    {201, CRect(10, 160, 100, 180)}, {202, CRect(10, 190, 100, 210)}, {300, CRect(0, 230, 100, 250)},
    {301, CRect(120, 235, 200, 255)},
};

class CollapsibleSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DialogTemplate t;
    t.id = 9102;
    t.rect = CRect(0, 0, 220, 300);
    for (const auto& [id, rect] : kControls) {
      ControlTemplate c;
      c.id = id;
      c.kind = id == 100 || id == 200 ? ControlKind::CheckBox : ControlKind::Static;
      c.rect = rect;
      t.controls.push_back(c);
    }
    ASSERT_TRUE(dialog.CreateFromTemplate(t, nullptr));
    dialog.ShowWindow(SW_SHOW);
    for (const auto& [id, rect] : kControls) dialog.Add(id, 0, 0, 1, 0);
    dialog.Init();
    sections.m_sectionEnds = {{100, 104}, {200, 202}};
    sections.m_openStates = {{100, true}, {200, true}};
    sections.m_keptControls = {{100, 103}};
  }

  CRect RectOf(int id) {
    CRect r;
    dialog.GetDlgItem(id)->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
  }
  std::map<int, int> Tops() {
    std::map<int, int> tops;
    for (const auto& [id, rect] : kControls) tops[id] = RectOf(id).top;
    return tops;
  }
  std::vector<int> Hidden() {
    std::vector<int> ids;
    for (const auto& [id, rect] : kControls)
      if (!dialog.GetDlgItem(id)->IsWindowVisible()) ids.push_back(id);
    return ids;
  }

  SectionsDialog dialog;
  CCollapsibleSections sections{&dialog};
};

TEST_F(CollapsibleSectionsTest, ClosingAndOpeningMovesTheControlsBelowAndBringsThemBack) {
  struct Step {
    int header;
    bool open;
    std::map<int, int> tops;
    std::vector<int> hidden;
  };
  const std::vector<Step> steps = {
      // The lower section closes: 300 keeps its gap of 20 below its header, 301 its offset.
      {200, false, {{100, 0}, {102, 30}, {103, 60}, {104, 90}, {101, 0}, {200, 130}, {201, 160}, {202, 190},
                    {300, 170}, {301, 175}}, {201, 202}},
      // The upper one closes above the closed one: its hidden controls move with it, and 300
      // keeps its distance to header 200, not to the hidden 202; 101 beside the header stays.
      {100, false, {{100, 0}, {102, 30}, {103, 60}, {104, 90}, {101, 0}, {200, 40}, {201, 70}, {202, 100},
                    {300, 80}, {301, 85}}, {102, 104, 201, 202}},
      // Opened again: every control is back where it was, the nested section stays closed.
      {100, true, {{100, 0}, {102, 30}, {103, 60}, {104, 90}, {101, 0}, {200, 130}, {201, 160}, {202, 190},
                   {300, 170}, {301, 175}}, {201, 202}},
      {200, true, {{100, 0}, {102, 30}, {103, 60}, {104, 90}, {101, 0}, {200, 130}, {201, 160}, {202, 190},
                   {300, 230}, {301, 235}}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "section " << step.header << (step.open ? " opened" : " closed"));
    ASSERT_TRUE(sections.ShowSection(step.header, step.open));
    EXPECT_EQ(sections.IsOpen(step.header), step.open);
    EXPECT_EQ(Tops(), step.tops);
    EXPECT_EQ(Hidden(), step.hidden);
    // The stored layout follows every moved control, so a resize keeps them there.
    for (int id : {200, 201, 202, 300, 301}) EXPECT_EQ(dialog.StoredTop(id), float(step.tops.at(id))) << id;
    // Heights and left edges never change.
    for (const auto& [id, rect] : kControls) {
      EXPECT_EQ(RectOf(id).Height(), rect.Height()) << id;
      EXPECT_EQ(RectOf(id).left, rect.left) << id;
    }
  }
}

TEST_F(CollapsibleSectionsTest, RefusalsAndRequestsForTheStateThereIs) {
  const std::map<int, int> first = Tops();
  EXPECT_FALSE(sections.ShowSection(555, false)) << "no section end";
  sections.m_sectionEnds[556] = 104;
  sections.m_openStates[556] = true;
  EXPECT_FALSE(sections.ShowSection(556, false)) << "no such control";
  sections.m_sectionEnds[300] = 301;
  EXPECT_FALSE(sections.ShowSection(300, false)) << "no open state";
  EXPECT_TRUE(sections.ShowSection(100, true)) << "already open";
  EXPECT_EQ(Tops(), first);
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(CollapsibleSectionsTest, ASectionWhoseEndIsMissingShowsOrHidesEverythingAfterItAndMovesNothing) {
  const std::map<int, int> first = Tops();
  sections.m_sectionEnds[200] = 999;
  ASSERT_TRUE(sections.ShowSection(200, false));
  EXPECT_EQ(Tops(), first);
  EXPECT_EQ(Hidden(), (std::vector<int>{201, 202, 300, 301}));
  ASSERT_TRUE(sections.ShowSection(200, true));
  EXPECT_TRUE(Hidden().empty());
}

}  // namespace
