// The simplify page on the sample of small features: the features combo by search option and
// saved text, the stored factor and option as the page takes them, the configuration tree of
// derived configurations and its renames, the default names, and the apply in a chosen and in a
// new configuration, measured against Open CASCADE's volumes of the features.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/MyTreeCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/tests/SimplifyFixture.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/CSimplifyPage.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "platform/host/IConfiguration.h"

namespace halvory::test {
namespace simplify_page_test {

using Names = std::vector<std::string>;

std::string TextOf(CWnd* window) {
  CString text;
  if (window) window->GetWindowText(text);
  return text.str();
}

class SimplifyPageTest : public SimplifyTest {
 protected:
  void TearDown() override {
    if (m_part)
      for (int slot = 0; slot < kRvnListCount; ++slot)
        if (qmFeatureList* list = m_part->GetList(slot)) {
          list->ResetSelected();
          list->DeleteFound();
          list->DeleteCandidates();
        }
    SimplifyTest::TearDown();
  }
  // The main window in mode 3 on the part with these stored choices.
  CSimplifyPage* Open(int option, const char* saved, double factor = 0.1) {
    CloseSheet();
    qmrvnSettings* settings = GetRVNApp()->GetSettings();
    settings->SetValue(kRvnSearchOption, option);
    settings->SetValue(kRvnSimplifiedFeatures, CString(saved));
    settings->SetValue(kRvnSimplificationFactor, factor);
    m_sheet = OpenSheet(3);
    EXPECT_TRUE(m_sheet->CreateWindowFor(nullptr));
    CSimplifyPage* page = m_sheet->GetSimplifyPage();
    EXPECT_TRUE(m_sheet->HasSimplifyPageWindow());
    return page;
  }
  static std::vector<bool> Checks(CSimplifyPage* page) {
    std::vector<bool> out;
    for (int i = 0; i < page->GetFeaturesCombo().GetCount(); ++i) out.push_back(page->GetFeaturesCombo().GetCheck(i));
    return out;
  }
  // The configuration tree's items, depth first, each with its depth.
  static std::vector<std::string> TreeItems(CSimplifyPage* page) {
    CTreeCtrl& tree = page->GetConfigurationTree();
    std::vector<std::string> out;
    for (HTREEITEM item : tree.AllItems()) {
      int depth = 0;
      for (HTREEITEM p = tree.GetParentItem(item); p; p = tree.GetParentItem(p)) ++depth;
      out.push_back(std::string(std::size_t(depth), '>') + tree.GetItemText(item).str());
    }
    return out;
  }
  void AddConfiguration(const char* name, const char* parent) {
    IConfiguration* made = nullptr;
    ASSERT_EQ(m_part->AddConfiguration(name, "", "", 0, &made, parent, ""), 1) << name;
    made->Release();
  }
  HTREEITEM ItemNamed(CSimplifyPage* page, const char* name) {
    CTreeCtrl& tree = page->GetConfigurationTree();
    for (HTREEITEM item : tree.AllItems())
      if (tree.GetItemText(item) == CString(name)) return item;
    return nullptr;
  }
  std::vector<std::string> Configurations() {
    std::vector<std::string> out;
    for (const auto& c : m_doc->Model().configurations) out.push_back(c.name);
    return out;
  }
  // Run on the page as the user presses it.
  void Run(CSimplifyPage* page) {
    g_nRVNCancelRequested = 0;
    g_nRVNCancelled = 0;
    ASSERT_TRUE(page->GetDlgItem(CMyPropertySheet::kIdRun)->UserClick());
  }
  double VolumeIn(const char* configuration) {
    const std::string active = m_doc->ActiveConfigurationName();
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_doc->ShowConfiguration2(BstrArg(CString(configuration)), &ok);
    EXPECT_TRUE(ok) << configuration;
    const double v = VolumeOf(m_doc);
    m_doc->ShowConfiguration2(BstrArg(CString(active)), &ok);
    return v;
  }
};

TEST_F(SimplifyPageTest, TheFeaturesComboFollowsTheSearchOptionAndTheSavedText) {
  const std::string all = RavintaString(2812), fillets = RavintaString(2995), holes = RavintaString(2997),
                    revolves = RavintaString(3060);
  struct Case {
    int option;
    std::string saved;
    std::vector<bool> checks;
  };
  const Case cases[] = {
      {0, "", {true, false, false, false, false}},  // nothing saved: item 0
      {0, all, {true, true, true, true, true}},     // item 0 saved checks every item
      {1, all + ", " + fillets, {true, true, true, true, true, true}},
      {0, holes + ", " + fillets, {false, true, false, true, false}},
      {1, revolves, {false, false, false, false, false, true}},
      {0, revolves, {false, false, false, false, false}},  // option 0 has no revolves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved + " option " + std::to_string(c.option));
    CSimplifyPage* page = Open(c.option, c.saved.c_str());
    EXPECT_EQ(page->GetSearchOption(), c.option);
    EXPECT_EQ(Checks(page), c.checks);
    for (int item = 0; item < 6; ++item)
      EXPECT_EQ(m_sheet->GetSimplifyCategoryData(item), item < int(c.checks.size()) && c.checks[std::size_t(item)] ? 1 : 0);
  }
  // Option 1 adds the revolves, checked with item 0; option 0 takes them away again.
  CSimplifyPage* page = Open(0, all.c_str());
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdByVolume)->UserClick());
  EXPECT_EQ(page->GetSearchOption(), 1);
  EXPECT_EQ(Checks(page), std::vector<bool>(6, true));
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdBySize)->UserClick());
  EXPECT_EQ(Checks(page), std::vector<bool>(5, true));
  page = Open(0, holes.c_str());
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdByVolume)->UserClick());
  EXPECT_EQ(Checks(page), (std::vector<bool>{false, false, false, true, false, false}));
  // The choices are saved when the window goes, and read back.
  CloseSheet();
  CString saved;
  GetRVNApp()->GetSettings()->GetValue(kRvnSimplifiedFeatures, saved);
  EXPECT_EQ(saved.str(), holes);
  int option = -1;
  GetRVNApp()->GetSettings()->GetValue(kRvnSearchOption, option);
  EXPECT_EQ(option, 1);
}

TEST_F(SimplifyPageTest, AStoredFactorOrOptionOutOfRangeReadsItsDefault) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double factor;
    int option;
    double wantFactor;
    int wantOption;
  };
  const Case cases[] = {{0.5, 1, 0.5, 1}, {1.0, 0, 1.0, 0}, {0.0, 2, 0.1, 0}, {-1.0, -3, 0.1, 0},
                        {1.5, 7, 0.1, 0}, {nan, 1, 0.1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " " << c.option);
    CSimplifyPage* page = Open(c.option, "", c.factor);
    EXPECT_DOUBLE_EQ(page->GetFactor(), c.wantFactor);
    EXPECT_DOUBLE_EQ(m_sheet->GetSimplificationFactor(), c.wantFactor);
    EXPECT_EQ(page->GetSearchOption(), c.wantOption);
    EXPECT_EQ(m_sheet->GetSearchOption(), c.wantOption);
  }
  // The edit refuses a factor outside (0, 1] with 2852 and keeps the one before.
  CSimplifyPage* page = Open(0, "", 0.3);
  m_script.ExpectMessageBox(IDOK, RavintaString(2852).substr(0, 20));
  ASSERT_TRUE(page->GetFactorEdit().UserSetText("1.5"));
  page->GetDlgItem(CMyPropertySheet::kIdRun)->SetFocus();
  page->UpdateData(TRUE);
  EXPECT_DOUBLE_EQ(page->GetFactor(), 0.3);
  ExpectScriptDone();
}

TEST_F(SimplifyPageTest, TheConfigurationTreeShowsDerivedConfigurationsAndRenamesThem) {
  AddConfiguration("Light", "Default");
  AddConfiguration("Lighter", "Light");
  AddConfiguration("Other", "Default");
  AddConfiguration((RavintaString(3016) + "_1").c_str(), "");
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_doc->ShowConfiguration2(BstrArg(CString("Default")), &ok);
  CSimplifyPage* page = Open(0, "");
  EXPECT_EQ(TreeItems(page), (Names{"Default", ">Light", ">>Lighter", ">Other"}));
  EXPECT_EQ(page->GetConfigurationItem(), ItemNamed(page, "Default"));
  // The first free default name.
  EXPECT_EQ(page->GetNewConfigurationName().str(), RavintaString(3016) + "_2");

  CTreeCtrl& tree = page->GetConfigurationTree();
  struct Case {
    const char* typed;
    const char* shown;  // the item's text afterwards
    bool refused;       // 3065 and the edit again
  };
  const Case cases[] = {
      {"  Heavy  ", "Heavy", false},  // trimmed
      {"HEAVY", "Heavy", false},      // the same name in another case: nothing changes
      {"", "Heavy", true},            {"a/b", "Heavy", true}, {"x@y", "Heavy", true},
      {"other", "Heavy", true},       // taken (letter case ignored)
  };
  const std::string refusal = RavintaString(3065);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    HTREEITEM item = ItemNamed(page, "Heavy") ? ItemNamed(page, "Heavy") : ItemNamed(page, "Light");
    ASSERT_NE(item, nullptr);
    tree.SelectItem(item);
    ASSERT_TRUE(tree.UserPressKey(VK_F2));
    ASSERT_TRUE(page->IsEditing());
    CEdit* edit = tree.GetEditControl();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->UserSetText(c.typed));
    if (c.refused) m_script.ExpectMessageBox(IDOK, refusal);
    edit->UserPressKey(VK_RETURN);
    ExpectScriptDone();
    EXPECT_EQ(tree.GetItemText(item).str(), c.shown);
    EXPECT_EQ(page->IsEditing(), c.refused) << "a refused name is edited again";
    if (c.refused) {
      // Escape ends the edit too, with the name as it was.
      ASSERT_NE(tree.GetEditControl(), nullptr);
      tree.GetEditControl()->UserSetText(c.shown);
      tree.GetEditControl()->UserPressKey(VK_ESCAPE);
      EXPECT_FALSE(page->IsEditing());
    }
    platform::PumpMessages();
  }
  EXPECT_EQ(Configurations(), (Names{"Default", "Heavy", "Lighter", "Other", RavintaString(3016) + "_1"}));
  EXPECT_EQ(m_doc->Model().FindConfiguration("Lighter")->parent, "Heavy") << "the derived one follows";
}

TEST_F(SimplifyPageTest, NamesOfNewConfigurationsAndTheLargeChangeQuestion) {
  AddConfiguration("Lean", "");
  struct Case {
    const char* typed;
    const char* name;  // empty: refused
  };
  for (const Case& c : {Case{"  Slim ", "Slim"}, Case{"", ""}, Case{"   ", ""}, Case{"lean", ""}, Case{"a/b", ""},
                        Case{"@", ""}, Case{"Lean 2", "Lean 2"}})
    EXPECT_EQ(CSimplifyPage::UsableConfigurationName(m_part, c.typed).str(), c.name) << c.typed;
  EXPECT_FALSE(CSimplifyPage::AsksBeforeLargeChange(500));
  EXPECT_TRUE(CSimplifyPage::AsksBeforeLargeChange(501));
  EXPECT_FALSE(CSimplifyPage::AsksBeforeLargeChange(0));
}

TEST_F(SimplifyPageTest, ApplySuppressesTheCandidatesInANewOrTheChosenConfiguration) {
  const std::map<std::string, double> changes = OcctVolumeChanges();
  const double before = VolumeOf(m_doc);
  CSimplifyPage* page = Open(0, RavintaString(2812).c_str());
  Run(page);
  const Names want = [&] {
    Names out;
    for (const Expected& e : ExpectedFor(1.0, 1.0, 1.0, 1.0))
      if (e.criterion != 0) out.push_back(e.name);
    return out;
  }();
  qmFeatureList* list = m_sheet->GetCurrentList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(NamesOf(list->found), want);
  ASSERT_EQ(Rows(), want);
  // The small hole alone, selected in the tree, in a new configuration with the default name.
  const std::string hole = "SmallHole";
  ASSERT_NE(std::find(want.begin(), want.end(), hole), want.end());
  Select(list, {hole});
  page->UpdateApplyButton();
  EXPECT_TRUE(page->GetApplyState()) << "unsuppressed rows: the button suppresses";
  EXPECT_EQ(TextOf(page->GetDlgItem(CSimplifyPage::kIdApply)), RavintaString(3068));
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdNewConfiguration)->UserSetCheck(1));
  const std::string first = RavintaString(3016) + "_1";
  EXPECT_EQ(page->GetNewConfigurationName().str(), first);
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdApply)->UserClick());
  ExpectScriptDone();
  const host::ConfigurationRecord* made = m_doc->Model().FindConfiguration(first);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->parent, "Default");
  EXPECT_TRUE(m_doc->FindFeatureByName(hole)->IsSuppressedIn(first));
  EXPECT_FALSE(m_doc->FindFeatureByName(hole)->IsSuppressedIn("Default"));
  // Suppressing the hole gives back what Open CASCADE says it took off.
  EXPECT_NEAR(std::abs(VolumeIn(first.c_str()) - before), std::abs(changes.at(hole)), before * 1e-7);
  EXPECT_NEAR(VolumeIn("Default"), before, before * 1e-9);
  // The tree has the new configuration below the one the results belonged to, chosen; the next
  // default name is offered; the box is off again.
  EXPECT_EQ(TreeItems(page), (Names{"Default", ">" + first}));
  EXPECT_EQ(page->GetConfigurationItem(), ItemNamed(page, first.c_str()));
  EXPECT_EQ(page->GetNewConfigurationName().str(), RavintaString(3016) + "_2");
  EXPECT_EQ(page->GetNewConfiguration(), 0);

  // The new configuration renamed in the tree: the candidates follow its new name.
  CTreeCtrl& tree = page->GetConfigurationTree();
  ASSERT_TRUE(tree.UserPressKey(VK_F2));
  ASSERT_NE(tree.GetEditControl(), nullptr);
  ASSERT_TRUE(tree.GetEditControl()->UserSetText("Kept"));
  tree.GetEditControl()->UserPressKey(VK_RETURN);
  platform::PumpMessages();
  ASSERT_NE(m_doc->Model().FindConfiguration("Kept"), nullptr);
  ASSERT_EQ(m_doc->Model().FindConfiguration(first), nullptr);
  EXPECT_EQ(FoundNamed(list, hole)->configurationName.str(), "Kept");
  // In the chosen configuration the hole now shows suppressed: the button unsuppresses, and does
  // it in that configuration; the document option's question (3041) is asked while it is off.
  Select(list, {hole});
  page->UpdateApplyButton();
  EXPECT_FALSE(page->GetApplyState());
  EXPECT_EQ(TextOf(page->GetDlgItem(CSimplifyPage::kIdApply)), RavintaString(3069));
  m_script.ExpectMessageBox(IDNO, RavintaString(3041));
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdApply)->UserClick());
  ExpectScriptDone();
  EXPECT_FALSE(m_doc->FindFeatureByName(hole)->IsSuppressedIn("Kept"));
  EXPECT_NEAR(VolumeIn("Kept"), before, before * 1e-9);

  // A new configuration whose name is refused: 3065, nothing made, nothing changed.
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdNewConfiguration)->UserSetCheck(1));
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdConfigurationName)->UserSetText("a/b"));
  Select(list, {hole});
  page->UpdateApplyButton();
  m_script.ExpectMessageBox(IDOK, RavintaString(3065));
  const size_t configurations = m_doc->Model().configurations.size();
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdApply)->UserClick());
  ExpectScriptDone();
  EXPECT_EQ(m_doc->Model().configurations.size(), configurations);
  EXPECT_FALSE(m_doc->FindFeatureByName(hole)->IsSuppressedIn("Kept"));
}

}  // namespace simplify_page_test
}  // namespace halvory::test
