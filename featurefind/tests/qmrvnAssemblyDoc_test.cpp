#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnAssemblyDoc.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/tests/RavintaFixture.h"
#include "controls/MyTreeCtrl.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/CSimplifyPage.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/RequestLog.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

CString AsmText(BSTR b) {
  CString out(b ? com::ToString(b) : std::string());
  SysFreeString(b);
  return out;
}

// The simplification sample (samples/: simplify.crvasm): plate-1 and plate-2 in "Default",
// plate-3 in "Light", plate-4 suppressed, sub-1 with a plate and inner-1 (the pin and a plate);
// a mate on plate-1's EdgeRound and plate-2's PadRound.
class AssemblyDocTest : public RavintaTest {
 protected:
  void SetUp() override {
    RavintaTest::SetUp();
    ASSERT_TRUE(StartApp());
    for (const char* file : {"simplify.crvasm", "simplify-sub.crvasm", "simplify-inner.crvasm", "simplify-plate.crvprt",
                             "pin.crvprt"})
      fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / file, fs::path(m_dir.Path()) / file,
                    fs::copy_options::overwrite_existing);
    const std::string path = m_dir / "simplify.crvasm";
    long errors = 0, warnings = 0;
    std::string reason;
    m_host_asm = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    ASSERT_NE(m_host_asm, nullptr) << reason;
    m_plate = m_host->FindDocument((m_dir / "simplify-plate.crvprt"));
    ASSERT_NE(m_plate, nullptr);
    qmrvnApp* app = GetRVNApp();
    app->OnDocOpenNotify(CString(path));
    m_host_asm->AsModelDoc()->AddRef();
    app->SetCurrentDoc(m_host_asm->AsModelDoc());
    app->SetAssemblyMode(1);
    m_host_asm->AsModelDoc()->AddRef();
    m_asm = dynamic_cast<qmrvnCvAssemblyDoc*>(app->GetOrCreateDoc(m_host_asm->AsModelDoc()));
    ASSERT_NE(m_asm, nullptr);
    m_asm->SetComponentSearch([this](qmFeatureList* list, qmrvnCvPartDoc* doc, qmrvnComponentRecord* record, int) {
      TakeKinds(list, doc, record);
    });
  }
  void TearDown() override {
    if (m_asm) m_asm->ClearSimplification();
    RavintaTest::TearDown();
  }

  // The search the walk runs on a part component, here: every feature of the kinds in `kinds`
  // (part list slots), filed as the search files its candidates.
  void TakeKinds(qmFeatureList* list, qmrvnCvPartDoc* doc, qmrvnComponentRecord* record) {
    const CString path = AsmText([&] { BSTR b = nullptr; record->component->GetPathName(&b); return b; }());
    const CString configuration = AsmText([&] { BSTR b = nullptr; record->component->GetReferencedConfiguration(&b); return b; }());
    ++m_searches[fs::path(path.str()).filename().string() + "|" + configuration.str()];
    for (int slot : m_kinds) {
      qmFeatureList* kind = doc->GetList(slot);
      modFeature* current = nullptr;
      modFeature* match = nullptr;
      for (bool first = true; kind->FindStep(first, true, true, &current, &match); first = false) {
        if (!current) continue;
        if (match != current) delete match;
        current->component = record->component;
        current->toolText1 = record->componentName;
        current->toolText2 = path;
        current->toolText3 = configuration;
        current->configurationName = configuration;
        auto* candidate = new qmAPSFeature(current);
        list->found.Add(current);
        list->candidates.Add(candidate);
        record->found.Add(current);
        record->candidates.Add(candidate);
        m_asm->ComponentNames().push_back(record->componentName);
        m_asm->ConfigurationNames().push_back(configuration);
      }
    }
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    qmFeatureList* list = m_asm->GetCurrentList();
    for (int i = 0; i < list->found.GetSize(); ++i)
      rows.push_back(list->found[i]->GetName().str() + "@" + m_asm->ComponentNames()[size_t(i)].str());
    return rows;
  }
  static std::vector<std::string> Each(const std::vector<std::string>& features, const std::vector<std::string>& components) {
    std::vector<std::string> out;
    for (const std::string& c : components)
      for (const std::string& f : features) out.push_back(f + "@" + c);
    return out;
  }
  double PlateVolumeIn(const char* configuration) {
    const std::string active = m_plate->ActiveConfigurationName();
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_plate->ShowConfiguration2(BstrArg(CString(configuration)), &ok);
    const double v = VolumeOf(m_plate);
    m_plate->ShowConfiguration2(BstrArg(CString(active)), &ok);
    return v;
  }

  host::HostDocument* m_host_asm = nullptr;
  host::HostDocument* m_plate = nullptr;
  qmrvnCvAssemblyDoc* m_asm = nullptr;
  std::vector<int> m_kinds = {2};  // the simple fillets
  std::map<std::string, int> m_searches;
};

const std::vector<std::string> kAsmPlates = {"plate-1", "plate-2", "plate-3", "sub-1/plate-1", "sub-1/inner-1/plate-1"};

TEST_F(AssemblyDocTest, EachPartAndConfigurationIsSearchedOnceAndInstancesReuseItUnderTheirNames) {
  m_asm->RunSimplification();
  // The plate in Default and in Light, the pin: three searches; plate-4 is suppressed.
  EXPECT_EQ(m_searches, (std::map<std::string, int>{{"pin.crvprt|Default", 1},
                                                    {"simplify-plate.crvprt|Default", 1},
                                                    {"simplify-plate.crvprt|Light", 1}}));
  EXPECT_EQ(m_asm->GetSearchCount(), 3);
  EXPECT_EQ(Rows(), Each({"EdgeRound", "PadRound"}, kAsmPlates));
  // The instances of one configuration share the features of its search; plate-3 has its own.
  qmFeatureList* list = m_asm->GetCurrentList();
  EXPECT_EQ(list->found[0], list->found[2]);
  EXPECT_EQ(list->found[0], list->found[6]);
  EXPECT_NE(list->found[0], list->found[4]);
  EXPECT_EQ(list->found.GetSize(), list->candidates.GetSize());
  for (size_t i = 0; i < m_asm->ConfigurationNames().size(); ++i)
    EXPECT_EQ(m_asm->ConfigurationNames()[i], i == 4 || i == 5 ? "Light" : "Default") << i;
  // The components whose search gave candidates, each with its assemblies above it.
  EXPECT_EQ(m_asm->CandidateComponents(),
            (std::vector<CString>{"plate-1", "simplify", "plate-2", "plate-3", "sub-1/plate-1", "sub-1",
                                  "sub-1/inner-1/plate-1", "sub-1/inner-1"}));
  // A second run starts afresh.
  m_asm->RunSimplification();
  EXPECT_EQ(Rows(), Each({"EdgeRound", "PadRound"}, kAsmPlates));
}

TEST_F(AssemblyDocTest, TheSmallFeatureSearchRunsOncePerPartAndConfigurationAndTheMateFilterFollows) {
  // The list's own search, at the window's factor (0.1 in tenths: 1) over every category.
  OpenSheet(3);
  m_asm->SetComponentSearch([this](qmFeatureList* list, qmrvnCvPartDoc* doc, qmrvnComponentRecord* record, int mode) {
    BSTR b = nullptr;
    record->component->GetReferencedConfiguration(&b);
    ++m_searches[AsmText(b).str()];
    list->FindCandidatesInComponent(doc, record, mode);
  });
  const double volume = VolumeOf(m_plate);
  m_asm->RunSimplification();
  EXPECT_EQ(m_searches, (std::map<std::string, int>{{"Default", 2}, {"Light", 1}}));
  // Small against 0.1 x cbrt(V): the rounds, the bevel, the small hole and the pad; in Light
  // the small hole is suppressed; the pin's chamfer.
  const std::vector<std::string> small = {"EdgeRound", "PadRound", "Bevel", "SmallHole", "Pad"};
  std::vector<std::string> rows = Each(small, {"plate-1", "plate-2"});
  for (const std::string& r : Each({"EdgeRound", "PadRound", "Bevel", "Pad"}, {"plate-3"})) rows.push_back(r);
  for (const std::string& r : Each(small, {"sub-1/plate-1"})) rows.push_back(r);
  rows.push_back("TipChamfer@sub-1/inner-1/pin-1");
  for (const std::string& r : Each(small, {"sub-1/inner-1/plate-1"})) rows.push_back(r);
  EXPECT_EQ(Rows(), rows);
  // The rounds' records: the radius against the limit of the plate's volume (OCCT's).
  qmFeatureList* list = m_asm->GetCurrentList();
  ASSERT_EQ(list->candidates.GetSize(), list->found.GetSize());
  qmAPSFeature* round = list->candidates[0];
  EXPECT_EQ(round->feature, list->found[0]);
  EXPECT_EQ(round->componentText, "plate-1");
  EXPECT_NEAR(round->value, 0.001, 1e-12);
  EXPECT_NEAR(round->limit, 0.1 * std::cbrt(volume), 1e-9);
  // With the mated features kept: the two mated rounds go and the pad, whose round is mated.
  m_searches.clear();
  g_pRVNSheet->SetKeepMatedFeatures(1);
  m_asm->RunSimplification();
  rows = Each({"Bevel", "SmallHole"}, {"plate-1", "plate-2"});
  rows.push_back("Bevel@plate-3");
  for (const std::string& r : Each({"Bevel", "SmallHole"}, {"sub-1/plate-1"})) rows.push_back(r);
  rows.push_back("TipChamfer@sub-1/inner-1/pin-1");
  for (const std::string& r : Each({"Bevel", "SmallHole"}, {"sub-1/inner-1/plate-1"})) rows.push_back(r);
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(list->candidates.GetSize(), int(rows.size()));
}

TEST_F(AssemblyDocTest, ASuppressedComponentIsSkippedWithEverythingBelowIt) {
  struct Case {
    const char* suppressed;
    std::vector<std::string> plates;
  };
  for (const Case& c : {Case{"sub-1", {"plate-1", "plate-2", "plate-3"}},
                        Case{"sub-1/inner-1", {"plate-1", "plate-2", "plate-3", "sub-1/plate-1"}},
                        Case{"plate-1", {"plate-2", "plate-3", "sub-1/plate-1", "sub-1/inner-1/plate-1"}}}) {
    com::ComPtr<IComponent2> component;
    m_host_asm->GetComponentByName(BstrArg(CString(c.suppressed)), component.Put());
    ASSERT_TRUE(component) << c.suppressed;
    long result = 0;
    component->SetSuppression2(0, &result);
    m_asm->RunSimplification();
    EXPECT_EQ(Rows(), Each({"EdgeRound", "PadRound"}, c.plates)) << c.suppressed;
    component->SetSuppression2(4, &result);
  }
}

TEST_F(AssemblyDocTest, TheMateFilterDropsMatedFeaturesAndThoseWhoseChildIsMated) {
  // Fillets, chamfers and bosses: the mate holds EdgeRound and PadRound; Pad is PadRound's
  // parent and Plate EdgeRound's; the bevel stays in every plate, the pin's features stay, all
  // in their order.
  m_kinds = {2, 4, 7};
  m_asm->RunSimplification();
  const std::vector<std::string> pin = {"TipChamfer@sub-1/inner-1/pin-1", "Shaft@sub-1/inner-1/pin-1"};
  std::vector<std::string> all = Each({"EdgeRound", "PadRound", "Bevel", "Plate", "Pad"}, {"plate-1", "plate-2", "plate-3", "sub-1/plate-1"});
  all.insert(all.end(), pin.begin(), pin.end());
  for (const std::string& row : Each({"EdgeRound", "PadRound", "Bevel", "Plate", "Pad"}, {"sub-1/inner-1/plate-1"})) all.push_back(row);
  EXPECT_EQ(Rows(), all);
  EXPECT_EQ(m_asm->GetMateCount(), 0);

  m_asm->SetKeepMatedFeatures(1);
  m_asm->RunSimplification();
  EXPECT_EQ(m_asm->GetMateCount(), 1);
  std::vector<std::string> kept = Each({"Bevel"}, {"plate-1", "plate-2", "plate-3", "sub-1/plate-1"});
  kept.insert(kept.end(), pin.begin(), pin.end());
  kept.push_back("Bevel@sub-1/inner-1/plate-1");
  EXPECT_EQ(Rows(), kept);
  EXPECT_EQ(m_asm->GetCurrentList()->candidates.GetSize(), int(kept.size()));
  EXPECT_EQ(m_asm->ConfigurationNames().size(), kept.size());
}

TEST_F(AssemblyDocTest, TheSimplifiedConfigurationNeedsAFreeNameWithoutAtOrSlash) {
  OpenSheet(3);
  struct Case {
    const char* name;
    bool made;
  };
  for (const Case& c : {Case{"", false}, Case{"   ", false}, Case{"default", false}, Case{"a@b", false},
                        Case{"a/b", false}, Case{"  Simple  ", true}, Case{"SIMPLE", false}}) {
    g_pRVNSheet->SetConfigurationName(c.name);
    const size_t before = m_agent.MessageBoxTexts().size();
    const size_t configurations = m_host_asm->Model().configurations.size();
    EXPECT_EQ(m_asm->AddSimplifiedConfiguration(), c.made) << c.name;
    const auto texts = m_agent.MessageBoxTexts();
    EXPECT_EQ(texts.size(), before + (c.made ? 0 : 1)) << c.name;
    if (!c.made) {
      EXPECT_EQ(texts.back(), RavintaString(3065)) << c.name;
    }
    EXPECT_EQ(m_host_asm->Model().configurations.size(), configurations + (c.made ? 1 : 0)) << c.name;
  }
  // Made from the active configuration, which it becomes.
  const host::ConfigurationRecord* made = m_host_asm->Model().FindConfiguration("Simple");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->parent, "Default");
}

// A suppression run on the found features: the simplified configuration, the component models'
// work configurations, then the suppression.
class WorkConfigurationTest : public AssemblyDocTest {
 protected:
  void Prepare(const char* name) {
    OpenSheet(3);
    g_pRVNSheet->SetConfigurationName(name);
    m_asm->RunSimplification();
    ASSERT_TRUE(m_asm->AddSimplifiedConfiguration());
    m_asm->ComponentInfo().clear();
    m_asm->GetCurrentList()->PrepareComponentConfigurations(true, true);
  }
  CString Referenced(const char* key) {
    com::ComPtr<IComponent2> c;
    m_host_asm->GetComponentByName(BstrArg(CString(key)), c.Put());
    BSTR b = nullptr;
    if (c) c->GetReferencedConfiguration(&b);
    return AsmText(b);
  }
  const host::ConfigurationRecord* ConfigurationOf(const char* file, const char* name) {
    host::HostDocument* doc = m_host->FindDocument(m_dir / file);
    return doc ? doc->Model().FindConfiguration(name) : nullptr;
  }
  // The main window in mode 3 made a window, as g_pRVNSheet; its simplify page, null when the
  // window or the page could not be made.
  CSimplifyPage* ShowSimplifyPage() {
    CMyPropertySheet* sheet = OpenSheet(3);
    sheet->SetMode(3, true);
    return sheet->CreateWindowFor(nullptr) ? sheet->GetSimplifyPage() : nullptr;
  }
};

TEST_F(WorkConfigurationTest, EachModelGetsOneWorkConfigurationPerParentAndLevel) {
  Prepare("Simple");
  // Rule 1 within plate-1, rule 2 for the other Default plates; plate-3's Light gets its own,
  // named from 3016 as "Simple" is taken in the model by then.
  const std::string base = RavintaString(3016);
  for (const char* key : {"plate-1", "plate-2", "sub-1/plate-1", "sub-1/inner-1/plate-1"})
    EXPECT_EQ(Referenced(key), "Simple") << key;
  EXPECT_EQ(Referenced("plate-3"), CString(base + "_1"));
  // The sub-assemblies each got one of their own (rule 3 keeps sub-1 from a second).
  EXPECT_EQ(Referenced("sub-1"), "Simple");
  EXPECT_EQ(Referenced("sub-1/inner-1"), "Simple");
  for (const char* file : {"simplify-sub.crvasm", "simplify-inner.crvasm"}) {
    const host::ConfigurationRecord* made = ConfigurationOf(file, "Simple");
    ASSERT_NE(made, nullptr) << file;
    EXPECT_EQ(made->parent, "Default") << file;
    EXPECT_EQ(ConfigurationOf(file, (base + "_1").c_str()), nullptr) << file;
  }
  const host::ConfigurationRecord* light = ConfigurationOf("simplify-plate.crvprt", (base + "_1").c_str());
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->parent, "Light");
  EXPECT_EQ(ConfigurationOf("simplify-plate.crvprt", "Simple")->parent, "Default");
  // One record per work configuration made: plate/Default, sub-1, inner-1, plate/Light.
  EXPECT_EQ(m_asm->ComponentInfo().size(), 4u);
  // Every row uses its component's work configuration.
  for (size_t i = 0; i < m_asm->ConfigurationNames().size(); ++i)
    EXPECT_EQ(m_asm->ConfigurationNames()[i], i == 4 || i == 5 ? CString(base + "_1") : CString("Simple")) << i;
}

TEST_F(WorkConfigurationTest, TakenNamesGiveTheFirstFreeSuffix) {
  const std::string base = RavintaString(3016);
  // The model has the user's name and the first suffix already.
  VARIANT_BOOL ok = VARIANT_FALSE;
  for (std::string name : {std::string("Simple"), base + "_1"}) {
    com::ComPtr<IConfiguration> made;
    m_plate->AddConfiguration3(BstrArg(CString(name)), nullptr, nullptr, 0, made.Put());
  }
  m_plate->ShowConfiguration2(BstrArg(CString("Default")), &ok);
  Prepare("Simple");
  EXPECT_EQ(Referenced("plate-1"), CString(base + "_2"));
  EXPECT_EQ(Referenced("plate-2"), CString(base + "_2"));
  EXPECT_EQ(Referenced("plate-3"), CString(base + "_3"));
  EXPECT_EQ(ConfigurationOf("simplify-plate.crvprt", (base + "_2").c_str())->parent, "Default");
  EXPECT_EQ(ConfigurationOf("simplify-plate.crvprt", (base + "_3").c_str())->parent, "Light");
}

TEST_F(WorkConfigurationTest, AfterSuppressionTheModelsKeepTheirConfigurationsAndTheAssemblyLosesTheFeatures) {
  const double defaultBefore = PlateVolumeIn("Default");
  const double lightBefore = PlateVolumeIn("Light");
  const double assemblyBefore = VolumeOf(m_host_asm);
  Prepare("Simple");
  qmFeatureList* list = m_asm->GetCurrentList();
  list->SelectFeatures(true, true);
  list->SetSuppression(true, true);
  // The models' own configurations keep their volumes.
  EXPECT_NEAR(PlateVolumeIn("Default"), defaultBefore, 1e-12);
  EXPECT_NEAR(PlateVolumeIn("Light"), lightBefore, 1e-12);
  for (const char* name : {"EdgeRound", "PadRound"}) {
    const host::FeatureRecord* f = m_plate->FindFeatureByName(name);
    EXPECT_FALSE(f->IsSuppressedIn("Default")) << name;
    EXPECT_FALSE(f->IsSuppressedIn("Light")) << name;
    EXPECT_TRUE(f->IsSuppressedIn("Simple")) << name;
    EXPECT_TRUE(f->IsSuppressedIn(RavintaString(3016) + "_1")) << name;
  }
  // The work configurations lack both rounds: the material each round took comes back. The
  // assembly, its five plates all in work configurations now, grows by five times as much.
  const double simple = PlateVolumeIn("Simple");
  const double simpleLight = PlateVolumeIn((RavintaString(3016) + "_1").c_str());
  EXPECT_GT(simple, defaultBefore + 1e-9);
  EXPECT_NEAR(simple - defaultBefore, simpleLight - lightBefore, 1e-12);
  EXPECT_NEAR(VolumeOf(m_host_asm) - assemblyBefore, 4 * (simple - defaultBefore) + (simpleLight - lightBefore), 1e-11);
  // The assembly's own configuration keeps the configurations its components referenced.
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_host_asm->ShowConfiguration2(BstrArg(CString("Default")), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Referenced("plate-1"), "Default");
  EXPECT_EQ(Referenced("plate-3"), "Light");
  EXPECT_NEAR(VolumeOf(m_host_asm), assemblyBefore, 1e-11);
}

// The simplify page's Apply with no new configuration: the candidates go in the configuration
// chosen in the tree (the active one), in the configurations the components reference; no
// configuration is made.
TEST_F(WorkConfigurationTest, ApplyWithoutANewConfigurationSuppressesInTheChosenOne) {
  const double defaultBefore = PlateVolumeIn("Default");
  const double lightBefore = PlateVolumeIn("Light");
  const double assemblyBefore = VolumeOf(m_host_asm);
  const size_t assemblyConfigurations = m_host_asm->Model().configurations.size();
  const size_t plateConfigurations = m_plate->Model().configurations.size();
  CSimplifyPage* page = ShowSimplifyPage();
  ASSERT_NE(page, nullptr);
  CMyPropertySheet* sheet = g_pRVNSheet;
  ASSERT_EQ(page->GetConfigurationTree().GetItemText(page->GetConfigurationTree().GetRootItem()).str(), "Default");
  sheet->RunFeatureCommand();
  qmFeatureList* list = m_asm->GetCurrentList();
  ASSERT_EQ(Rows(), Each({"EdgeRound", "PadRound"}, kAsmPlates));
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdAllFound)->UserSetCheck(1));
  ASSERT_EQ(page->GetNewConfiguration(), 0);
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdApply)->UserClick());
  EXPECT_EQ(m_host_asm->Model().configurations.size(), assemblyConfigurations);
  EXPECT_EQ(m_plate->Model().configurations.size(), plateConfigurations);
  for (const char* name : {"EdgeRound", "PadRound"}) {
    const host::FeatureRecord* f = m_plate->FindFeatureByName(name);
    EXPECT_TRUE(f->IsSuppressedIn("Default")) << name;
    EXPECT_TRUE(f->IsSuppressedIn("Light")) << name;
  }
  for (int n = 0; n < list->found.GetSize(); ++n) EXPECT_TRUE(sheet->GetResultTree()->IsCheckedAt(n)) << n;
  // Both rounds' material comes back in the plate's two configurations; the assembly holds four
  // plates in Default and one in Light.
  const double grown = PlateVolumeIn("Default") - defaultBefore, lightGrown = PlateVolumeIn("Light") - lightBefore;
  EXPECT_GT(grown, 1e-9);
  EXPECT_NEAR(grown, lightGrown, 1e-12);
  EXPECT_NEAR(VolumeOf(m_host_asm) - assemblyBefore, 4 * grown + lightGrown, 1e-11);
}

// The simplify page's Apply in a new configuration, then the assembly's configurations chosen in
// the page's tree: each row shows its feature's state in the configuration its component
// references in the chosen one; the assembly's first configuration is as it was.
TEST_F(WorkConfigurationTest, ChoosingAConfigurationShowsTheStatesInTheComponentsConfigurations) {
  const double assemblyBefore = VolumeOf(m_host_asm);
  CSimplifyPage* page = ShowSimplifyPage();
  ASSERT_NE(page, nullptr);
  CMyPropertySheet* sheet = g_pRVNSheet;
  sheet->RunFeatureCommand();
  qmFeatureList* list = m_asm->GetCurrentList();
  ASSERT_EQ(Rows(), Each({"EdgeRound", "PadRound"}, kAsmPlates));
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdAllFound)->UserSetCheck(1));
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdNewConfiguration)->UserSetCheck(1));
  const std::string made = page->GetNewConfigurationName().str();
  ASSERT_TRUE(page->GetDlgItem(CSimplifyPage::kIdApply)->UserClick());
  ASSERT_NE(m_host_asm->Model().FindConfiguration(made), nullptr);
  CTreeCtrl& tree = page->GetConfigurationTree();
  auto item = [&](const std::string& name) {
    for (HTREEITEM i : tree.AllItems())
      if (tree.GetItemText(i).str() == name) return i;
    return HTREEITEM(nullptr);
  };
  ASSERT_EQ(page->GetConfigurationItem(), item(made));
  const double simplified = VolumeOf(m_host_asm);
  EXPECT_GT(simplified, assemblyBefore + 1e-9) << "the rounds' material comes back";
  struct Choice {
    std::string configuration;
    bool suppressed;
  };
  for (const Choice& c : {Choice{"Default", false}, Choice{made, true}, Choice{"Default", false}}) {
    SCOPED_TRACE(c.configuration);
    ASSERT_TRUE(tree.UserSelectItem(item(c.configuration)));
    for (int n = 0; n < list->found.GetSize(); ++n)
      EXPECT_EQ(sheet->GetResultTree()->IsCheckedAt(n), c.suppressed) << n;
    for (size_t i = 0; i < m_asm->ConfigurationNames().size(); ++i)
      EXPECT_EQ(m_asm->ConfigurationNames()[i] == "Default" || m_asm->ConfigurationNames()[i] == "Light",
                !c.suppressed)
          << i << " " << m_asm->ConfigurationNames()[i].str();
  }
  EXPECT_NEAR(VolumeOf(m_host_asm), simplified, 1e-11) << "choosing shows nothing";
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_host_asm->ShowConfiguration2(BstrArg(CString("Default")), &ok);
  EXPECT_NEAR(VolumeOf(m_host_asm), assemblyBefore, 1e-11);
}

// Components are looked up by the path of names the walk keeps for them, at every level: the
// rows of nested components read the configuration those components reference in the chosen
// assembly configuration, not the assembly configuration's own name. A look-up walks no tree
// (the host's index of siblings finds it), and the rows of a chosen configuration walk its tree
// once (root, sub-1 and inner-1 have children), not once a row.
TEST_F(WorkConfigurationTest, NestedComponentsAreFoundByTheirPaths) {
  struct Lookup {
    const char* name;
    bool found;
  };
  for (const Lookup& l : {Lookup{"plate-2", true}, Lookup{"sub-1", true}, Lookup{"sub-1/plate-1", true},
                          Lookup{"sub-1/inner-1", true}, Lookup{"sub-1/inner-1/plate-1", true},
                          Lookup{"sub-1/inner-1/pin-1", true}, Lookup{"plate-4", true}, Lookup{"inner-1", false},
                          Lookup{"pin-1", false}, Lookup{"Sub-1/plate-1", false}, Lookup{"sub-1/plate-9", false},
                          Lookup{"sub-1/", false}, Lookup{"/plate-2", false}, Lookup{"", false}}) {
    SCOPED_TRACE(l.name);
    platform::requestlog::Scope log;
    IComponent2* component = m_asm->FindComponentByName(l.name);
    EXPECT_EQ(component != nullptr, l.found);
    EXPECT_EQ(platform::requestlog::Count("IComponent2::GetChildren"), 0);
    EXPECT_EQ(platform::requestlog::Count("IComponent2::GetChildrenCount"), 0);
    if (!component) continue;
    BSTR full = nullptr;
    component->GetFullName(&full);
    EXPECT_EQ(AsmText(full), l.name);
    component->Release();
  }
  // A second assembly configuration derived from Default; then, in Default only, the innermost
  // plate references Light.
  IConfiguration* other = nullptr;
  ASSERT_EQ(m_asm->AddConfiguration("Other", "", "", 0, &other, "Default", ""), 1);
  other->Release();
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_host_asm->ShowConfiguration2(BstrArg(CString("Default")), &ok);
  ASSERT_TRUE(ok);
  com::ComPtr<IComponent2> inner;
  m_host_asm->GetComponentByName(BstrArg(CString("sub-1/inner-1/plate-1")), inner.Put());
  ASSERT_TRUE(inner);
  inner->SetReferencedConfiguration(BstrArg(CString("Light")), &ok);
  ASSERT_TRUE(ok);
  CSimplifyPage* page = ShowSimplifyPage();
  ASSERT_NE(page, nullptr);
  CMyPropertySheet* sheet = g_pRVNSheet;
  sheet->RunFeatureCommand();
  ASSERT_EQ(Rows(), Each({"EdgeRound", "PadRound"}, kAsmPlates));
  CTreeCtrl& tree = page->GetConfigurationTree();
  auto item = [&](const std::string& name) {
    for (HTREEITEM i : tree.AllItems())
      if (tree.GetItemText(i).str() == name) return i;
    return HTREEITEM(nullptr);
  };
  struct Choice {
    const char* configuration;
    std::vector<const char*> rows;  // per component of kAsmPlates
  };
  for (const Choice& c : {Choice{"Other", {"Default", "Default", "Light", "Default", "Default"}},
                          Choice{"Default", {"Default", "Default", "Light", "Default", "Light"}}}) {
    SCOPED_TRACE(c.configuration);
    ASSERT_NE(item(c.configuration), nullptr);
    platform::requestlog::Scope log;
    ASSERT_TRUE(tree.UserSelectItem(item(c.configuration)));
    EXPECT_EQ(platform::requestlog::Count("IComponent2::GetChildren"), 3);
    ASSERT_EQ(m_asm->ConfigurationNames().size(), 2 * c.rows.size());
    for (size_t i = 0; i < m_asm->ConfigurationNames().size(); ++i)
      EXPECT_EQ(m_asm->ConfigurationNames()[i], c.rows[i / 2]) << kAsmPlates[i / 2];
  }
}

}  // namespace
}  // namespace halvory::test
