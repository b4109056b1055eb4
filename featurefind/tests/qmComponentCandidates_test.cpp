// The small-feature search in one component of an assembly (the bracket of the bracket-pin
// assembly): the component shows the configuration it references, every candidate and its feature
// take the component's name, path and configuration, and the component's record and the assembly
// hear of each.
#include <filesystem>
#include <string>
#include <vector>

#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnComponentSearch.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/qmrvnSettings.h"
#include "featurefind/tests/RavintaFixture.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"

namespace halvory::test {
namespace component_candidates_test {

namespace fs = std::filesystem;

// Stands in for the assembly and keeps what it is told in order of arrival, so that the tests can
// match it with the candidates by index.
struct Heard : qmComponentSearchOwner {
  std::vector<std::pair<std::string, std::string>> found;
  void AddFoundComponent(const CString& name, const CString& configuration) override {
    found.emplace_back(name.str(), configuration.str());
  }
};

class ComponentCandidatesTest : public RavintaTest {
 protected:
  void SetUp() override {
    RavintaTest::SetUp();
    // The assembly is copied with both of its parts, so that it opens beside them in the test's
    // own folder and the samples stay unchanged.
    for (const char* file : {"bracket-pin.crvasm", "bracket.crvprt", "pin.crvprt"})
      fs::copy_file(fs::path(HALVORY_SAMPLES_DIR) / file, fs::path(m_dir.Path()) / file,
                    fs::copy_options::overwrite_existing);
    // The application has to run before its settings can be reached on the next lines.
    ASSERT_TRUE(StartApp());
    // Every category with the factor as it is (search mode 2).
    GetRVNApp()->GetSettings()->SetValue(kRvnSimplificationFactor, 5.0);
    long errors = 0, warnings = 0;
    std::string reason;
    m_assembly = m_host->Open((fs::path(m_dir.Path()) / "bracket-pin.crvasm").string(), 2, host::kOpenSilent, "", errors, warnings,
                              reason);
    ASSERT_TRUE(m_assembly) << reason;
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, possibly before there was an application.
    if (GetRVNApp()) {
      // The application would otherwise keep pointing at the part document of a record that was
      // local to the test.
      GetRVNApp()->SetComponentDoc(nullptr);
      GetRVNApp()->SetAssemblyMode(0);
    }
    RavintaTest::TearDown();
  }
  // The bracket's record: its component (referencing `configuration`), a part document for its
  // model made the work document, as the assembly simplification makes them.
  void Record(qmrvnComponentRecord& record, const char* configuration) {
    // The failed ASSERTs below leave this helper only, so callers must check HasFatalFailure
    // before they use the record.
    com::ComPtr<IAssemblyDoc> assembly;
    m_assembly->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(assembly.Put()));
    ASSERT_TRUE(assembly);
    assembly->GetComponentByName(BstrArg(CString("bracket-1")), &record.component);
    ASSERT_TRUE(record.component);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // This sets what the component refers to and not what the part shows; bringing the part to
    // that configuration is left to the search, and the test checks it afterwards.
    record.component->SetReferencedConfiguration(BstrArg(CString(configuration)), &ok);
    ASSERT_TRUE(ok);
    record.componentName = "bracket-1";
    com::ComPtr<IModelDoc2> model;
    record.component->GetModelDoc2(model.Put());
    ASSERT_TRUE(model);
    // A plain pointer, since the reference QueryInterface adds is not released here but goes on
    // with the pointer to the part document.
    IModelDoc* plain = nullptr;
    model->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&plain));
    record.partDoc = new qmrvnCvPartDoc(plain);
    record.assembly = &m_heard;
    // Puts the application in the state the component search works in: assembly mode, with this
    // part as the work document.
    GetRVNApp()->SetAssemblyMode(1);
    GetRVNApp()->SetComponentDoc(record.partDoc);
  }
  static std::vector<std::string> Names(const QMFpArray<modFeature*>& features) {
    std::vector<std::string> out;
    for (modFeature* f : features) out.push_back(f->GetName().str());
    return out;
  }

  host::HostDocument* m_assembly = nullptr;
  // Records hold a pointer to this, so it is a member and outlives the records local to the test
  // bodies.
  Heard m_heard;
};

// Runs the same search for two configurations of one part. The holes must turn up in both, the
// fillet and the chamfer only in Default, which shows that the search went by the component's
// configuration and not by whatever the part showed before.
TEST_F(ComponentCandidatesTest, TheCandidatesTakeTheComponentAndItsConfiguration) {
  struct Case {
    const char* configuration;
    bool filletAndChamfer;  // suppressed in "Plain"
  };
  for (const Case c : {Case{"Default", true}, Case{"Plain", false}}) {
    SCOPED_TRACE(c.configuration);
    // The listener belongs to the fixture and would still hold the pass before; the record and its
    // part document are new each time.
    m_heard.found.clear();
    qmrvnComponentRecord record;
    Record(record, c.configuration);
    if (HasFatalFailure()) return;
    qmFeatureList* list = record.partDoc->GetCurrentList();
    ASSERT_TRUE(list);
    list->FindCandidatesInComponent(record.partDoc, &record, 2);
    // Checked after the search, which has to have switched the part to the component's
    // configuration.
    EXPECT_EQ(record.partDoc->GetActiveConfigurationName().str(), c.configuration);
    const std::vector<std::string> names = Names(list->found);
    const auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    EXPECT_EQ(has("Fillet1"), c.filletAndChamfer);
    EXPECT_EQ(has("Chamfer1"), c.filletAndChamfer);
    EXPECT_TRUE(has("Holes"));
    // Found features and candidates are parallel arrays. The loop below indexes both by one
    // counter, so a difference in length has to stop the test here.
    ASSERT_EQ(list->candidates.GetSize(), list->found.GetSize());
    // The component's record must list the same features in the same order.
    EXPECT_EQ(Names(record.found), names);
    EXPECT_EQ(record.candidates.GetSize(), list->candidates.GetSize());
    // Asserted for the same reason: the loop reads one notice for each feature.
    ASSERT_EQ(m_heard.found.size(), names.size());
    BSTR path = nullptr;
    record.component->GetPathName(&path);
    const std::string modelPath = com::ToString(path);
    // The string belongs to the caller and is freed once its text is copied.
    SysFreeString(path);
    for (int i = 0; i < list->found.GetSize(); ++i) {
      // The pair at each index must point to each other and carry the same component. The
      // configuration is held twice in the feature, as its name and as the third tool text, and
      // both are compared.
      modFeature* feature = list->found[i];
      qmAPSFeature* candidate = list->candidates[i];
      EXPECT_EQ(candidate->feature, feature);
      EXPECT_EQ(candidate->component, record.component);
      EXPECT_EQ(candidate->componentText.str(), "bracket-1");
      EXPECT_EQ(feature->component, record.component);
      EXPECT_EQ(feature->toolText1.str(), "bracket-1");
      EXPECT_EQ(feature->toolText2.str(), modelPath);
      EXPECT_EQ(feature->configurationName.str(), c.configuration);
      EXPECT_EQ(feature->toolText3.str(), c.configuration);
      EXPECT_EQ(m_heard.found[size_t(i)], std::make_pair(std::string("bracket-1"), std::string(c.configuration)));
    }
    // Deleted only now, since the checks above read through these pointers.
    list->DeleteFound();
    list->DeleteCandidates();
    // The record ends with this pass, so the application must let go of its part document first.
    GetRVNApp()->SetComponentDoc(nullptr);
  }
}

// The record is complete and the part has candidates in Default, as the test above shows, so empty
// lists here come from the missing argument alone.
TEST_F(ComponentCandidatesTest, NothingWithoutARecordOrADocument) {
  qmrvnComponentRecord record;
  Record(record, "Default");
  if (HasFatalFailure()) return;
  qmFeatureList* list = record.partDoc->GetCurrentList();
  // Each call lacks a different argument, and the checks follow both, so neither may add anything.
  list->FindCandidatesInComponent(record.partDoc, nullptr, 2);
  list->FindCandidatesInComponent(nullptr, &record, 2);
  EXPECT_EQ(list->found.GetSize(), 0);
  EXPECT_EQ(list->candidates.GetSize(), 0);
  // The assembly must not hear of a search that did not take place.
  EXPECT_TRUE(m_heard.found.empty());
}

}  // namespace component_candidates_test
}  // namespace halvory::test
