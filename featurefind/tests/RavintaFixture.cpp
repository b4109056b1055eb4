/*
 * Builds and takes down the surroundings each test runs in, and generates the dome parts the tests
 * search. SetUp fills an install folder, loads the loader library and creates the host; StartApp
 * then puts the application on that host, and TearDown undoes it all in reverse. Parts are
 * assembled as plain feature records, written to a file and opened by the host, so they pass
 * through its normal open path. The sheet and the cancel flags are globals, so they are reset
 * around each test.
 */
#include "featurefind/tests/RavintaFixture.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "controls/MyTreeCtrl.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnPartDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featuremodel/modCvDome.h"
#include "featuremodel/modFeatureKinds.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/BstrArg.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/win/Module.h"
#include "platform/win/RequestLog.h"

namespace fs = std::filesystem;

namespace halvory::test {

// ---- Dome list ---------------------------------------------------------------------------------

DomeTestList::DomeTestList() {
  // Both models must exist before ResetFindValues runs, because it reaches into findModel's
  // reader. The destructor deletes the two.
  findModel = CreateModel(nullptr, nullptr, "Dome");
  replaceModel = CreateModel(nullptr, nullptr, "Dome");
  ResetFindValues();
}

DomeTestList::~DomeTestList() {
  delete findModel;
  delete replaceModel;
}

void DomeTestList::ResetFindValues() {
  // The cast is used unchecked: it relies on CreateModel giving findModel a modCvDome reader.
  auto* reader = dynamic_cast<modCvDome*>(findModel->reader);
  reader->flag1 = modParam<bool>(false, 0);
  reader->flag2 = modParam<bool>(false, 0);
  reader->distance = modParam<double>(0.0, 0);
}

// State 0 logs the feature's own name, as in "0:Dome3"; another state logs that state with string
// 2739 in place of the name.
void DomeTestList::AddResultRow(modFeature* feature, int index, int state) {
  CString text = feature->GetName();
  if (state != 0) text = CString(RavintaString(2739));
  InsertResultItem(text, index, state);
  rows.push_back(std::to_string(state) + ":" + text.str());
}

modFeature* DomeTestList::CreateModel(IFeature* feature, IModelDoc* document, const CString&) {
  return new modDome(feature, document);
}

void SetDomeHeight(modFeature* model, double height, int op) {
  dynamic_cast<modCvDome*>(model->reader)->distance = modParam<double>(height, op);
}

double DomeHeight(modFeature* model) { return dynamic_cast<modCvDome*>(model->reader)->distance.value; }

// ---- Fixture -----------------------------------------------------------------------------------

std::string RavintaString(int id) {
  // Parsed once per process, on the first call, and from the source tree rather than the install
  // folder, so it works whether or not SetUp has run.
  static const nlohmann::json strings = [] {
    std::ifstream in(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "RavintaCvResu.json");
    return nlohmann::json::parse(in).at("strings");
  }();
  auto it = strings.find(std::to_string(id));
  return it == strings.end() ? std::string() : it->get<std::string>();
}

// The heights repeat every ten domes: k = 1 gives 0.001, k = 10 gives 0.0028, and k = 11 is back
// at 0.001. A search for one height in a larger part therefore matches several domes.
double DomePartHeight(int k) { return 0.001 + 0.0002 * ((k - 1) % 10); }

double VolumeOf(host::HostDocument* doc) {
  com::ComPtr<IModelDocExtension> ext;
  doc->GetExtension(ext.Put());
  double v[12] = {};
  long status = -1;
  ext->GetMassProperties(1, &status, v);
  // A failed query reads as volume 0.0, so a caller can't tell it from an empty part.
  return status == 0 ? v[3] : 0.0;
}

IFeature* FeatureOf(host::HostDocument* doc, const char* name) {
  com::ComPtr<IFeature> f;
  doc->FeatureByName(BstrArg(CString(name)), f.Put());
  // The local smart pointer drops its reference on return, so the result is good only while the
  // document keeps the feature. Callers must not release it.
  return f.Get();
}

// A name that isn't in the document reads as not suppressed.
bool IsFeatureSuppressed(host::HostDocument* doc, const char* name) {
  VARIANT_BOOL s = VARIANT_FALSE;
  if (IFeature* f = FeatureOf(doc, name)) f->IsSuppressed(&s);
  return s != VARIANT_FALSE;
}

void RavintaTest::SetUp() {
  const fs::path install = InstallFolder();
  fs::create_directories(install / "lang" / "english");
  fs::copy_file(HALVORY_TEST_LOADER, install / "libOstrelo.so", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "RavintaCvResu.json",
                install / "lang" / "english" / "RavintaCvResu.json");
  // The window's bitmaps, toolbar and icon.
  fs::create_directories(install / "lang" / "english" / "images" / "ravinta");
  fs::copy(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "images" / "ravinta",
           install / "lang" / "english" / "images" / "ravinta", fs::copy_options::recursive);
  // The folder has to be filled first, since the library is loaded from the copy inside it.
  m_loader = LoadLibrary((install / "libOstrelo.so").c_str());
  ASSERT_NE(m_loader, nullptr) << platform::ModuleLastError();
  m_agentScope = new platform::ScopedUserAgent(m_agent);
  m_host = host::CreateHostApplication();
  g_nRVNCancelRequested = 0;
  g_nRVNCancelled = 0;
}

void RavintaTest::TearDown() {
  // The observer and injections go first, so that closing the sheet and the application below
  // can't reach them.
  platform::requestlog::SetObserver(nullptr, nullptr);
  platform::requestlog::ClearInjections();
  // Users go before what they use: sheet, application, host, and the loader library last.
  CloseSheet();
  EndApp();
  m_host->Shutdown();
  m_host.Reset();
  delete m_agentScope;
  if (m_loader) FreeLibrary(static_cast<HMODULE>(m_loader));
  g_nRVNCancelRequested = 0;
  g_nRVNCancelled = 0;
}

bool RavintaTest::StartApp() {
  auto* app = new qmrvnApp;
  return app->Init(m_host.Get());
}

void RavintaTest::EndApp() {
  if (qmrvnApp* app = GetRVNApp()) app->OnAppDestroyNotify();
  // Checked even when no application was started, so globals left behind by a test show up here.
  EXPECT_EQ(g_pSRVApp, nullptr);
  EXPECT_EQ(g_pSRVMsgMap, nullptr);
}

host::HostDocument* RavintaTest::OpenDomePart(int posts, const std::string& file) {
  using host::ParameterValue;
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  // The returned reference points into the list, so it holds only until the next record is added
  // to that same list.
  auto add = [&](std::vector<host::FeatureRecord>& list, const std::string& type, const std::string& name,
                 const std::map<std::string, ParameterValue>& values) -> host::FeatureRecord& {
    host::FeatureRecord f;
    f.id = model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    // Parameters come from the type's specification: those not in `values` get their defaults, and
    // a name the specification lacks is silently dropped.
    if (const host::FeatureTypeSpec* spec = host::FindFeatureType(type))
      for (const host::ParameterSpec& p : *spec->parameters) {
        auto it = values.find(p.name);
        f.parameters.emplace_back(p.name, it != values.end() ? it->second : ParameterValue{p.kind, p.defaultNumber, p.defaultText});
      }
    list.push_back(std::move(f));
    return list.back();
  };
  auto num = [](double v) { return ParameterValue{host::kParamDouble, v, ""}; };
  auto withSketch = [&](const std::string& type, const std::string& name, const platform::SketchData& sketch,
                        double depth) -> long {
    host::FeatureRecord& f = add(model.features, type, name, {{"Depth", num(depth)}});
    // The id is copied out because the record itself may move when the next feature is added.
    const long id = f.id;
    host::FeatureRecord& s = add(model.features.back().subFeatures, "ProfileFeature", "Sketch of " + name, {});
    s.sketch = sketch;
    return id;
  };
  const int columns = 10;
  // Rounds up to whole rows: 23 posts give (23 + 9) / 10 = 3. With no posts it is 0, and the block
  // below still gets one row's height.
  const int rowsNeeded = (posts + columns - 1) / columns;
  const double pitch = 0.01;
  platform::SketchData block;
  block.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double w = pitch * columns, h = pitch * (rowsNeeded > 0 ? rowsNeeded : 1);
  block.segments = {{1, platform::kSegmentLine, {0, 0, w, 0}, false, ""},
                    {2, platform::kSegmentLine, {w, 0, w, h}, false, ""},
                    {3, platform::kSegmentLine, {w, h, 0, h}, false, ""},
                    {4, platform::kSegmentLine, {0, h, 0, 0}, false, ""}};
  withSketch("Boss", "Block", block, 0.005);
  for (int k = 0; k < posts; ++k) {
    platform::SketchData circle;
    // The 0.005 lifts the circle's sketch to the top of the block, matching the block's depth.
    circle.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.005, 1};
    // Centres each post in its cell: k = 12 is column 2, row 1, so x = 0.025 and y = 0.015. A
    // radius of 0.003 in a 0.01 pitch keeps neighbours 0.004 apart.
    const double x = pitch * (k % columns) + pitch / 2, y = pitch * (k / columns) + pitch / 2;
    circle.segments = {{1, platform::kSegmentArc, {x, y, x + 0.003, y, x + 0.003, y}, false, ""}};
    const long post = withSketch("Boss", "Post" + std::to_string(k + 1), circle, 0.004);
    host::FeatureRecord& dome = add(model.features, "Dome", "Dome" + std::to_string(k + 1),
                                    {{"Height", num(DomePartHeight(k + 1))}});
    // The dome finds its face by a tag made from the post's id, so the post must be added first.
    dome.references = {{2, {platform::FeatureFaceTag(post, platform::kTagEndCap)}, 0}};
  }
  const std::string path = m_dir / file;
  host::FileResult written = host::WriteDocumentFile(path, model);
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_TRUE(written.ok) << written.message;
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  // Only an application that is already running hears of the document, so StartApp comes before
  // this call when the test needs it followed.
  if (qmrvnApp* app = GetRVNApp()) app->OnDocOpenNotify(CString(path));
  return doc;
}

qmrvnCvPartDoc* RavintaTest::PartOf(host::HostDocument* doc) {
  qmrvnApp* app = GetRVNApp();
  if (!app || !doc) return nullptr;
  IModelDoc* model = doc->AsModelDoc();
  model->AddRef();
  // Null also when the wrapper isn't a part document.
  return dynamic_cast<qmrvnCvPartDoc*>(app->GetOrCreateDoc(model));
}

CMyPropertySheet* RavintaTest::OpenSheet(int mode) {
  // Any earlier sheet is destroyed here, so pointers to it or its pages are dead after this call.
  CloseSheet();
  g_pRVNSheet = new CMyPropertySheet(nullptr);
  g_pRVNSheet->SetMode(mode, false);
  return g_pRVNSheet;
}

void RavintaTest::CloseSheet() {
  if (!g_pRVNSheet) return;
  CMyPropertySheet* sheet = g_pRVNSheet;
  // Without a window nothing would trigger the self-deletion, so that sheet is deleted directly.
  // Doing both would free it twice.
  if (sheet->GetSafeHwnd())
    sheet->DestroyWindow();  // deletes itself
  else
    delete sheet;
  g_pRVNSheet = nullptr;
}

}  // namespace halvory::test
