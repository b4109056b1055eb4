/*
 * Builds the surroundings the paint tests run in: a host, a loader library in a temporary install
 * folder, the tool's application and small part models. A test describes a part as feature
 * records, OpenModel writes and opens it, and the application's paint set then wraps features of
 * the open documents. The calls depend on order: SetUp makes the host, StartApp needs that host,
 * and OpenSet needs the application. Once a set is open, the application is the way to reach and
 * delete it. Lengths are in metres throughout.
 */
#include "paint/control/tests/DabrinoFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "featuremodel/modFeature.h"
#include "paint/control/modCvdbrFeature.h"
#include "paint/control/moddbrParam.h"
#include "paint/control/qmdbrCvApp.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/geometry/PartRebuild.h"
#include "platform/win/Module.h"

namespace fs = std::filesystem;

namespace halvory::test {

namespace {

const nlohmann::json& DabrinoStrings() {
  // Parsed once, on first use, and kept for the rest of the process. A file that cannot be read or
  // parsed, or one without "strings", throws into the calling test instead of yielding an empty
  // table.
  static const nlohmann::json strings = [] {
    std::ifstream in(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "DabrinoCvResu.json");
    return nlohmann::json::parse(in).at("strings");
  }();
  return strings;
}

}  // namespace

std::string DabrinoString(int id) {
  // The table is keyed by the id's decimal text, so id 101 is looked up as "101".
  auto it = DabrinoStrings().find(std::to_string(id));
  return it == DabrinoStrings().end() ? std::string() : it->get<std::string>();
}

// All three row calls write to the same log, so a test can check their order relative to each
// other as well as their arguments. Row 2 is logged as "select 2", and the answer is true whatever
// the row.
bool RecordingView::SelectTargetRow(int row) {
  calls.push_back("select " + std::to_string(row));
  return true;
}

bool RecordingView::RefreshLists() {
  calls.push_back("refresh");
  return true;
}

bool RecordingView::RemoveTargetRow(int row) {
  calls.push_back("remove " + std::to_string(row));
  return true;
}

// ---- Parts ------------------------------------------------------------------------------------

namespace paint_parts {

using host::DocumentModel;
using host::FeatureRecord;
using host::ParameterValue;
using platform::EntityReference;
using platform::FeatureFaceTag;

// Each kind of value travels in the same double field, and the leading tag says how to read it.
// Bool(true) is therefore stored as 1.0 under kParamBool.
host::ParameterValue Num(double v) { return {host::kParamDouble, v, ""}; }
host::ParameterValue Long(long v) { return {host::kParamLong, double(v), ""}; }
host::ParameterValue Bool(bool v) { return {host::kParamBool, v ? 1.0 : 0.0, ""}; }

// The returned reference points into `list`, so the next Add to the same list may invalidate it.
// Callers that need the feature later copy its id instead.
FeatureRecord& Add(DocumentModel& model, std::vector<FeatureRecord>& list, const std::string& type,
                   const std::string& name, const std::map<std::string, ParameterValue>& values) {
  FeatureRecord f = DefaultRecord(model.NextFeatureId(), type.c_str(), name.c_str());
  // Walks the type's default parameters, not the given values, so a name the type does not have is
  // dropped without any error. Check the spelling here first when a value seems to have no effect.
  for (auto& [parameter, value] : f.parameters)
    if (auto it = values.find(parameter); it != values.end()) value = it->second;
  list.push_back(std::move(f));
  return list.back();
}

FeatureRecord& WithSketch(DocumentModel& model, const std::string& type, const std::string& name,
                          const platform::SketchData& sketch, const std::map<std::string, ParameterValue>& values) {
  Add(model, model.features, type, name, values);
  // The sketch goes into the feature's own subFeatures, not into model.features, so the feature
  // just added is still the last one when it is returned.
  Add(model, model.features.back().subFeatures, "ProfileFeature", "Sketch of " + name).sketch = sketch;
  return model.features.back();
}

FeatureRecord& Named(DocumentModel& model, const char* name) {
  for (FeatureRecord& f : model.features)
    if (f.name == name) return f;
  // ADD_FAILURE does not stop the test, so a record still has to be returned. The model must hold
  // at least one feature for front() to be valid.
  ADD_FAILURE() << name;
  return model.features.front();
}

namespace {

// Shared reader behind HostDouble, HostLong and HostBool. The definition is fetched on every call,
// so a change made since the last read is seen. The preset comes back when the feature is null,
// when it gives no definition, or when the getter leaves the value untouched.
template <class T, class Getter>
T DefinitionValue(IFeature* feature, const char* name, T preset, Getter get) {
  com::ComPtr<IFeatureData> data;
  if (feature) feature->GetDefinition(data.Put());
  T v = preset;
  BSTR n = CString(name).AllocSysString();
  if (data) get(data.Get(), n, &v);
  ::SysFreeString(n);
  return v;
}

}  // namespace

double HostDouble(IFeature* f, const char* name) {
  return DefinitionValue(f, name, -1.0, [](IFeatureData* d, BSTR n, double* v) { d->GetDouble(n, v); });
}

long HostLong(IFeature* f, const char* name) {
  return DefinitionValue(f, name, -1L, [](IFeatureData* d, BSTR n, long* v) { d->GetLong(n, v); });
}

bool HostBool(IFeature* f, const char* name) {
  // The preset is cast so that T becomes VARIANT_BOOL, the type GetBool writes to. Comparing with
  // VARIANT_FALSE accepts any nonzero value as true, since VARIANT_TRUE is -1 and not 1.
  return DefinitionValue(f, name, VARIANT_BOOL(VARIANT_FALSE), [](IFeatureData* d, BSTR n, VARIANT_BOOL* v) {
           d->GetBool(n, v);
         }) != VARIANT_FALSE;
}

platform::SketchSegmentData Line(long id, double x0, double y0, double x1, double y1) {
  return {id, platform::kSegmentLine, {x0, y0, x1, y1}, false, ""};
}

platform::SketchData Flat(double x0, double y0, double x1, double y1, double z) {
  platform::SketchData s;
  // The placement holds the sketch's x axis, y axis and normal, then its origin, then a scale of
  // 1. Here the axes are the model's own and only the origin's height z varies.
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  // The four lines run end to end, each starting where the previous one stops, and the last
  // returns to (x0, y0), which closes the profile. Their order matters because the side faces are
  // later named by segment number.
  s.segments = {Line(1, x0, y0, x1, y0), Line(2, x1, y0, x1, y1), Line(3, x1, y1, x0, y1), Line(4, x0, y1, x0, y0)};
  return s;
}

// An edge has no tag of its own; it is named by the tags of the two faces that meet in it.
platform::EntityReference SideEdge(long feature, int segmentA, int segmentB) {
  return {1,
          {FeatureFaceTag(feature, platform::kTagSegment + std::uint32_t(segmentA)),
           FeatureFaceTag(feature, platform::kTagSegment + std::uint32_t(segmentB))},
          0};
}

platform::SketchData PointsAt(double z, const std::vector<std::pair<double, double>>& points) {
  platform::SketchData s;
  s.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, 1};
  // Point ids count from 1 in the order given.
  long id = 1;
  for (const auto& [x, y] : points) s.points.push_back({id++, x, y});
  return s;
}

EntityReference EdgeRef(std::uint64_t a, std::uint64_t b) { return {1, {a, b}, 0}; }
EntityReference FaceRef(std::uint64_t a) { return {2, {a}, 0}; }

DocumentModel DomeModel(const std::vector<double>& heights) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  // The block grows with the number of domes: three heights give 0.012 + 3 * 0.018 = 0.066, with
  // posts centred at 0.012, 0.030 and 0.048.
  const double length = 0.012 + 0.018 * double(heights.size());
  WithSketch(model, "Boss", "Block", Flat(0, 0, length, 0.06, 0), {{"Depth", Num(0.01)}});
  // Ids are kept because each further feature may move the records in model.features and leave a
  // reference dangling.
  std::vector<long> posts;
  for (size_t i = 0; i < heights.size(); ++i) {
    platform::SketchData circle;
    circle.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.01, 1};
    const double x = 0.012 + 0.018 * double(i);
    // Centre, start and end of the arc. Start and end coincide 5 mm from the centre, which makes
    // it a full circle.
    circle.segments = {{1, platform::kSegmentArc, {x, 0.03, x + 0.005, 0.03, x + 0.005, 0.03}, false, ""}};
    posts.push_back(WithSketch(model, "Boss", "Post" + std::to_string(i + 1), circle, {{"Depth", Num(0.01)}}).id);
  }
  // The domes come in a second pass, so every post stands before the first dome in the feature
  // list. Each dome refers to its own post's end cap through the saved id.
  for (size_t i = 0; i < heights.size(); ++i)
    Add(model, model.features, "Dome", "Dome" + std::to_string(i + 1), {{"Height", Num(heights[i])}}).references = {
        FaceRef(FeatureFaceTag(posts[i], platform::kTagEndCap))};
  return model;
}

DocumentModel RibModel(const std::vector<RibSpec>& ribs) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  // Each rib gets a strip 20 mm wide and lies in the middle of it. Two ribs give a width of 0.04
  // with planes at y = 0.01 and 0.03.
  const double width = 0.02 * double(ribs.size());
  WithSketch(model, "Boss", "Floor", Flat(0, 0, 0.06, width, 0), {{"Depth", Num(0.005)}});
  WithSketch(model, "Boss", "Wall", Flat(0, 0, 0.005, width, 0.005), {{"Depth", Num(0.04)}});
  for (size_t i = 0; i < ribs.size(); ++i) {
    const RibSpec& r = ribs[i];
    // The line runs in the upright plane y from the wall down to the floor.
    const double y = 0.01 + 0.02 * double(i);
    platform::SketchData line;
    // Sketch x stays model x, while sketch y becomes model z. The line below thus starts on the
    // wall's inner face at height 0.035 and ends on the floor's top, z = 0.005, at x = 0.035.
    line.placement = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, y, 0, 1};
    line.segments = {Line(1, 0.005, 0.035, 0.035, 0.005)};
    WithSketch(model, "Rib", "Rib" + std::to_string(i + 1), line,
               {{"Thickness", Num(r.thickness)}, {"Draft", Bool(r.draft)}, {"DraftAngle", Num(r.draftAngle)},
                {"DraftOutward", Bool(r.draftOutward)}, {"BothSides", Bool(r.bothSides)},
                {"SecondSide", Bool(r.secondSide)}, {"ExtrusionDirection", Long(r.extrusionDirection)},
                {"ExtensionType", Long(r.extensionType)}});
  }
  return model;
}

DocumentModel DraftModel(const std::vector<DraftSpec>& drafts) {
  DocumentModel model = DocumentModel::MakeNew(host::kDocPart);
  size_t towers = 0;
  // Only drafts of type 0 get a tower. The others share the Lower and Upper blocks, so the plate's
  // length depends on the tower count and not on the number of drafts.
  for (const DraftSpec& d : drafts) towers += d.type == 0 ? 1 : 0;
  const double length = 0.02 + 0.03 * double(towers);
  const long lower = WithSketch(model, "Boss", "Lower", Flat(0, 0, length, 0.06, 0), {{"Depth", Num(0.02)}}).id;
  const long upper = WithSketch(model, "Boss", "Upper", Flat(0, 0, length, 0.06, 0.02), {{"Depth", Num(0.01)}}).id;
  std::vector<long> towerIds;
  for (size_t k = 0; k < towers; ++k) {
    // Towers are 20 mm wide at a pitch of 30 mm: the first spans x = 0.01 to 0.03, the second 0.04
    // to 0.06. They stand at z = 0.03, on top of Upper.
    const double x = 0.01 + 0.03 * double(k);
    towerIds.push_back(WithSketch(model, "Boss", "Tower" + std::to_string(k + 1), Flat(x, 0.02, x + 0.02, 0.04, 0.03),
                                  {{"Depth", Num(0.01)}})
                           .id);
  }
  auto side = [](long id, int k) { return FeatureFaceTag(id, platform::kTagSegment + std::uint32_t(k)); };
  size_t tower = 0;
  // Moves on with each parting-line draft so that no two use the same side. The blocks have four
  // sides, so a model can take no more than four such drafts.
  int partingSide = 1;
  for (size_t i = 0; i < drafts.size(); ++i) {
    const DraftSpec& d = drafts[i];
    FeatureRecord& f = Add(model, model.features, "Draft", "Draft" + std::to_string(i + 1),
                           {{"Angle", Num(d.angle)}, {"DraftType", Long(d.type)}, {"FaceCount", Long(1)},
                            {"Propagation", Long(d.propagation)}, {"OtherFaces", Bool(false)}});
    if (d.type == 0) {
      const long t = towerIds[tower++];
      // The order of the references counts: first the face that fixes the neutral plane, then the
      // one face to be turned, matching the FaceCount of 1.
      f.references = {FaceRef(FeatureFaceTag(t, platform::kTagEndCap)), FaceRef(side(t, 1))};
    } else {
      // The parting line between the two blocks on one side; the upper block's side turns.
      f.references = {FaceRef(FeatureFaceTag(upper, platform::kTagEndCap)),
                      EdgeRef(side(lower, partingSide), side(upper, partingSide))};
      ++partingSide;
    }
  }
  return model;
}

}  // namespace paint_parts

namespace paint_values {

moddbrParam* ParamOf(moddbrFeature* w, int id) { return w ? w->FindParam(id) : nullptr; }

int StateOf(moddbrFeature* w, int id) {
  moddbrParam* p = ParamOf(w, id);
  EXPECT_NE(p, nullptr) << "parameter " << id;
  return p ? p->state : -1;
}

std::vector<int> IdsOf(moddbrFeature* w) {
  std::vector<int> out;
  if (w)
    for (moddbrParam* p : w->params) out.push_back(p->id);
  return out;
}

std::vector<int> ListedIdsOf(moddbrFeature* w) {
  std::vector<int> out;
  if (w)
    for (moddbrParam* p : w->params)
      if (p->listed) out.push_back(p->id);
  return out;
}

std::vector<int> OwnIdsOf(moddbrFeature* w) {
  std::vector<int> ids = IdsOf(w);
  // The colour parameter marks the start of the common block. Without it, find gives the end and
  // all ids count as the wrapper's own.
  const auto common = std::find(ids.begin(), ids.end(), int(kDbrParamColour));
  return std::vector<int>(ids.begin(), common);
}

std::vector<int> ShownOwnIdsOf(moddbrFeature* w) {
  std::vector<int> out;
  for (int id : OwnIdsOf(w))
    if (moddbrParam* p = w->FindParam(id); p->listed && p->state == kDbrStateActive) out.push_back(id);
  return out;
}

}  // namespace paint_values

// ---- Fixture ----------------------------------------------------------------------------------

void DabrinoTest::SetUp() {
  // The library and its language file must be in place before LoadLibrary runs. Overwriting lets
  // the copy succeed if the files are already there.
  const fs::path install = InstallFolder();
  fs::create_directories(install / "lang" / "english");
  fs::copy_file(HALVORY_TEST_LOADER, install / "libOstrelo.so", fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(HALVORY_SOURCE_DIR) / "lang" / "english" / "DabrinoCvResu.json",
                install / "lang" / "english" / "DabrinoCvResu.json", fs::copy_options::overwrite_existing);
  m_loader = LoadLibrary((install / "libOstrelo.so").c_str());
  ASSERT_NE(m_loader, nullptr) << platform::ModuleLastError();
  m_agentScope = new platform::ScopedUserAgent(m_agent);
  m_host = host::CreateHostApplication();
}

// Undoes SetUp in reverse. The application goes first because it was started with the host, and
// the loader library is unloaded last.
void DabrinoTest::TearDown() {
  EndApp();
  m_host->Shutdown();
  m_host.Reset();
  delete m_agentScope;
  if (m_loader) FreeLibrary(static_cast<HMODULE>(m_loader));
}

bool DabrinoTest::StartApp() {
  // The local pointer is dropped after Init; from then on the application is reached through
  // GetDabrinoApp and ended by EndApp.
  auto* app = new qmdbrCvApp;
  return app->Init(m_host.Get());
}

void DabrinoTest::EndApp() {
  // Does nothing when a test has already ended the application, as ReleaseControl does. The two
  // checks still run and catch globals left set for the next test.
  if (qmdbrCvApp* app = GetDabrinoApp()) app->OnAppDestroyNotify();
  EXPECT_EQ(GetDabrinoApp(), nullptr);
  EXPECT_EQ(g_pSRVMsgMap, nullptr);
}

long DabrinoTest::ErrorOf(host::HostDocument* doc, const char* name) {
  long code = -1;
  Feature(doc, name)->GetErrorCode(&code);
  return code;
}

std::unique_ptr<moddbrFeature> DabrinoTest::MadeWrapper(host::HostDocument* doc, const char* name) {
  RecordingView view;
  moddbrFeature* w = nullptr;
  EXPECT_TRUE(OpenSet(view)->CreateWrapper(Feature(doc, name).Get(), doc->AsModelDoc2(), &w));
  // The set holds the address of the local view, so it is deleted before this function returns.
  // The wrapper was never handed over with TakeSource, so it is kept and passed to the caller, who
  // owns it.
  GetDabrinoApp()->DeletePaintSet();
  std::unique_ptr<moddbrFeature> out(w);
  if (w) PrepareWrapper(w);
  return out;
}

bool DabrinoTest::PaintOne(host::HostDocument* sourceDoc, const std::string& source, host::HostDocument* targetDoc,
                           const std::string& target) {
  RecordingView view;
  qmdbrCvSet* set = SetOf(view, sourceDoc, source, targetDoc, {target});
  moddbrFeature* painted = set->GetWrapper(qmCvDbrNewTarget, 0);
  const bool same = painted->GetKindCode() == set->GetWrapper(qmCvDbrSource, 0)->GetKindCode();
  // Differing kinds count as success with nothing written, so true alone does not prove that
  // values were painted. The answer is taken before the set is deleted because both wrappers come
  // from it.
  const bool ok = !same || painted->PaintTypeParameters();
  GetDabrinoApp()->DeletePaintSet();
  return ok;
}

// Needs a started application. The view has to outlive the set, which lasts until DeletePaintSet.
qmdbrCvSet* DabrinoTest::OpenSet(RecordingView& view) {
  qmdbrCvApp* app = GetDabrinoApp();
  app->SetSetOpen(true);
  auto* set = new qmdbrCvSet(&view);
  app->SetPaintSet(set);
  return set;
}

qmdbrCvSet* DabrinoTest::SetOf(RecordingView& view, host::HostDocument* sourceDoc, const std::string& source,
                               host::HostDocument* targetDoc, const std::vector<std::string>& targets) {
  qmdbrCvSet* set = OpenSet(view);
  moddbrFeature* made = nullptr;
  com::ComPtr<IFeature> feature = Feature(sourceDoc, source);
  EXPECT_TRUE(set->CreateWrapper(feature.Get(), sourceDoc->AsModelDoc2(), &made));
  EXPECT_NE(made, nullptr) << source;
  // The set takes the source wrapper over here, so unlike in MadeWrapper it must not be deleted by
  // the test. The source is in place before any target is paired with it.
  set->TakeSource(made);
  PrepareWrapper(made);
  for (const std::string& t : targets) {
    com::ComPtr<IFeature> f = Feature(targetDoc, t);
    EXPECT_NE(set->AddTargetPair(f.Get(), targetDoc->AsModelDoc2()), nullptr) << t;
  }
  return set;
}

host::HostDocument* DabrinoTest::OpenModel(const std::string& file, host::DocumentModel& model) {
  const std::string path = m_dir / file;
  host::FileResult written = host::WriteDocumentFile(path, model);
  // These checks record a failure without stopping, so the caller can still receive a null
  // document.
  EXPECT_TRUE(written.ok) << written.message;
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
  EXPECT_NE(doc, nullptr) << reason;
  return doc;
}

host::HostDocument* DabrinoTest::OpenPostPart(const std::string& file, int posts) {
  using namespace paint_parts;
  host::DocumentModel model = host::DocumentModel::MakeNew(host::kDocPart);
  // Posts stand 10 mm apart with the same margin at both ends: three posts give a block 0.04 long
  // with centres at 0.01, 0.02 and 0.03.
  const double w = 0.01 * (posts + 1), h = 0.01;
  WithSketch(model, "Boss", "Block", Flat(0, 0, w, h, 0), {{"Depth", Num(0.005)}});
  for (int k = 0; k < posts; ++k) {
    platform::SketchData circle;
    circle.placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.005, 1};
    const double x = 0.01 * (k + 1), y = 0.005;
    circle.segments = {{1, platform::kSegmentArc, {x, y, x + 0.002, y, x + 0.002, y}, false, ""}};
    WithSketch(model, "Boss", "Post" + std::to_string(k + 1), circle, {{"Depth", Num(0.004)}});
  }
  return OpenModel(file, model);
}

// Comes back empty when the document is not a part or has no feature of that name, so callers
// check it or pass only names they have created.
com::ComPtr<IFeature> DabrinoTest::Feature(host::HostDocument* doc, const std::string& name) {
  com::ComPtr<IPartDoc> part;
  doc->AsModelDoc()->QueryInterface(IID_OF(IPartDoc), reinterpret_cast<void**>(part.Put()));
  com::ComPtr<IFeature> feature;
  BSTR bname = CString(name.c_str()).AllocSysString();
  if (part) part->FeatureByName(bname, feature.Put());
  ::SysFreeString(bname);
  return feature;
}

// The ASSERT macros leave only this function, not the test that called it; the failure is still
// recorded.
void DabrinoTest::SelectFeature(host::HostDocument* doc, const std::string& name, bool append) {
  com::ComPtr<IFeature> feature = Feature(doc, name);
  ASSERT_TRUE(feature) << name;
  VARIANT_BOOL ok = VARIANT_FALSE;
  feature->Select2(append ? VARIANT_TRUE : VARIANT_FALSE, 0, &ok);
  ASSERT_TRUE(ok);
}

void DabrinoTest::SelectFaceOf(host::HostDocument* doc, const std::string& name, bool append) {
  com::ComPtr<IFeature> feature = Feature(doc, name);
  ASSERT_TRUE(feature) << name;
  long count = 0;
  feature->GetFaceCount(&count);
  ASSERT_GT(count, 0);
  std::vector<IFace2*> faces(size_t(count), nullptr);
  feature->GetFaces(count, faces.data());
  com::ComPtr<IEntity> entity;
  // The entity pointer is obtained before the faces are released and holds a reference of its own.
  // GetFaces hands out a reference per face, so all of them are released, not just the first.
  faces[0]->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
  for (IFace2* f : faces)
    if (f) f->Release();
  ASSERT_TRUE(entity);
  VARIANT_BOOL ok = VARIANT_FALSE;
  entity->Select(append ? VARIANT_TRUE : VARIANT_FALSE, &ok);
  ASSERT_TRUE(ok);
}

std::string DabrinoTest::NameOf(IFeature* feature) {
  if (!feature) return "";
  BSTR name = nullptr;
  feature->GetName(&name);
  // The text is copied out before the BSTR is freed.
  std::string out = CString(name).str();
  ::SysFreeString(name);
  return out;
}

std::vector<std::string> DabrinoTest::TargetNames(qmdbrCvSet* set) {
  std::vector<std::string> out;
  for (int i = 0; i < set->GetTargetCount(); ++i)
    out.push_back(set->GetWrapper(qmCvDbrCurrentTarget, i)->feature->GetName().str());
  return out;
}

std::string DabrinoTest::SourceName(qmdbrCvSet* set) {
  moddbrFeature* source = set->GetWrapper(qmCvDbrSource, 0);
  return source && source->feature ? source->feature->GetName().str() : "";
}

QMFpArray<IFeature*> DabrinoTest::Picks(host::HostDocument* doc, const std::vector<std::string>& names) {
  QMFpArray<IFeature*> out;
  for (const std::string& name : names) {
    com::ComPtr<IFeature> f = Feature(doc, name);
    EXPECT_TRUE(f) << name;
    // Detach passes the reference on to the array, so whoever takes the array has to release each
    // entry. A missing feature is reported and left out, which makes the array shorter than
    // `names`.
    if (f) out.Add(f.Detach());
  }
  return out;
}

}  // namespace halvory::test
