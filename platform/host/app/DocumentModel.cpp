/*
 * Looks up and edits the in-memory records of a document and builds the starting content of a new
 * one. Records sit in plain vectors searched front to back, so the pointers handed out point into
 * those vectors and last only until the vector holding them changes. A new part or assembly is
 * built from the feature type table first and lit last, because light ids continue from the
 * highest id already in the tree. The light lookups all go through the first scene folder among
 * the top-level features and return null without one.
 */
#include "platform/host/app/DocumentModel.h"

#include <atomic>
#include <algorithm>
#include <cctype>

#include "platform/host/app/FeatureTypes.h"

namespace halvory::host {

// As a map ordering this makes "Default" and "DEFAULT" the same key, since neither sorts before
// the other.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
  });
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // Sizes are compared first because this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
         });
}

bool FeatureRecord::IsSuppressedIn(const std::string& configuration) const {
  for (const auto& c : suppressedIn)
    if (EqualNoCase(c, configuration)) return true;
  return false;
}

void FeatureRecord::SetSuppressedIn(const std::string& configuration, bool suppressed) {
  auto it = std::find_if(suppressedIn.begin(), suppressedIn.end(),
                         [&](const std::string& c) { return EqualNoCase(c, configuration); });
  // The case-blind search keeps a configuration from being listed again under another casing;
  // setting a state that already holds changes nothing.
  if (suppressed && it == suppressedIn.end()) suppressedIn.push_back(configuration);
  if (!suppressed && it != suppressedIn.end()) suppressedIn.erase(it);
}

long ComponentRecord::StateIn(const std::string& configuration) const {
  auto it = states.find(configuration);
  // Only departures need an entry: a configuration without one counts as resolved.
  return it == states.end() ? kComponentResolved : it->second;
}

// Falls back to the component's own configuration when the assembly configuration has no entry.
// The result refers into this record, so copy it before changing the record.
const std::string& ComponentRecord::ConfigurationIn(const std::string& assemblyConfiguration) const {
  auto it = configurations.find(assemblyConfiguration);
  return it == configurations.end() ? configuration : it->second;
}

ConfigurationRecord* DocumentModel::FindConfiguration(const std::string& name) {
  for (auto& c : configurations)
    if (EqualNoCase(c.name, name)) return &c;
  return nullptr;
}

namespace {
// Walks sub-features at every depth, because ids are unique across the whole tree and not per
// level. An empty list gives 0, which makes the first id 1.
long MaxId(const std::vector<FeatureRecord>& list) {
  long m = 0;
  for (const auto& f : list) m = std::max({m, f.id, MaxId(f.subFeatures)});
  return m;
}

// Copies each parameter from the type's spec in the spec's order, which callers that index by
// position depend on. An unknown type yields a feature with no parameters.
FeatureRecord DefaultFeature(long id, const char* type, const char* name) {
  FeatureRecord f;
  f.id = id;
  f.typeName = type;
  f.name = name;
  if (const FeatureTypeSpec* spec = FindFeatureType(type)) {
    for (const ParameterSpec& p : *spec->parameters) {
      ParameterValue v;
      v.kind = p.kind;
      v.number = p.defaultNumber;
      v.text = p.defaultText;
      f.parameters.emplace_back(p.name, v);
    }
  }
  return f;
}
}  // namespace

// Nothing is reserved: two calls without adding a feature in between return the same id.
long DocumentModel::NextFeatureId() const { return MaxId(features) + 1; }

void DocumentModel::RecordsChanged() {
  // One counter serves all models, so two models don't receive the same stamp, even when changed
  // from different threads.
  static std::atomic<std::uint64_t> last{0};
  recordsStamp = ++last;
}

// Returns the index of the first feature that is rolled back. The feature count means none is,
// which is also the answer when the stored name matches no top-level feature.
size_t DocumentModel::FirstRolledBack() const {
  if (rollbackBefore.empty()) return features.size();
  for (size_t i = 0; i < features.size(); ++i)
    if (features[i].name == rollbackBefore) return i;
  return features.size();
}

DocumentModel DocumentModel::MakeNew(DocumentType type) {
  DocumentModel m;
  m.type = type;
  ConfigurationRecord c;
  c.name = type == kDocDrawing ? "Sheet1" : "Default";
  m.configurations.push_back(c);
  m.activeConfiguration = c.name;
  // A drawing gets one sheet, named like its configuration, and leaves here without features or
  // lights.
  if (type == kDocDrawing) {
    SheetRecord s;
    s.name = "Sheet1";
    m.sheets.push_back(s);
    m.activeSheet = s.name;
    return m;
  }
  // The items every new part and assembly starts with.
  long id = 1;
  if (type == kDocPart) {
    m.features.push_back(DefaultFeature(id++, "DetailCabinet", "Annotations"));
    m.features.push_back(DefaultFeature(id++, "SolidBodyFolder", "Solid Bodies"));
    m.features.push_back(DefaultFeature(id++, "SurfaceBodyFolder", "Surface Bodies"));
  } else {
    m.features.push_back(DefaultFeature(id++, "DetailCabinet", "Annotations"));
  }
  m.features.push_back(DefaultFeature(id++, "EnvFolder", "Lights, Cameras and Scene"));
  FeatureRecord front = DefaultFeature(id++, "RefPlane", "Front Plane");
  // Index 1 is the second parameter in the RefPlane spec; reordering that spec would send these
  // direction texts to the wrong parameter.
  front.parameters[1].second.text = "0 0 1";
  FeatureRecord top = DefaultFeature(id++, "RefPlane", "Top Plane");
  top.parameters[1].second.text = "0 1 0";
  FeatureRecord right = DefaultFeature(id++, "RefPlane", "Right Plane");
  right.parameters[1].second.text = "1 0 0";
  m.features.push_back(front);
  m.features.push_back(top);
  m.features.push_back(right);
  m.features.push_back(DefaultFeature(id++, "OriginProfileFeature", "Origin"));
  if (type == kDocAssembly) m.features.push_back(DefaultFeature(id++, "MateGroup", "Mates"));
  // Must come after the last push_back above, as the lights take the next free ids. In a new part
  // the features use 1 to 8 and the lights 9 to 12; in an assembly, 1 to 7 and 8 to 11.
  AddDefaultLights(m);
  return m;
}

bool IsLightType(const std::string& typeName) {
  return typeName == "AmbientLight" || typeName == "DirectionLight" || typeName == "SpotLight" ||
         typeName == "PointLight";
}

FeatureRecord* FindSceneFolder(DocumentModel& model) {
  for (auto& f : model.features)
    if (f.typeName == "EnvFolder") return &f;
  return nullptr;
}

// The index counts every sub-feature of the folder, lights or not; one that lands on something
// else gives null.
FeatureRecord* SceneLightAt(DocumentModel& model, long index) {
  FeatureRecord* folder = FindSceneFolder(model);
  if (!folder || index < 0 || size_t(index) >= folder->subFeatures.size()) return nullptr;
  FeatureRecord& f = folder->subFeatures[size_t(index)];
  return IsLightType(f.typeName) ? &f : nullptr;
}

// An exact match anywhere in the folder wins over a case-blind one, so with "Key" and "key" both
// present each can still be reached.
FeatureRecord* SceneLightByName(DocumentModel& model, const std::string& name) {
  FeatureRecord* folder = FindSceneFolder(model);
  if (!folder) return nullptr;
  for (auto& f : folder->subFeatures)
    if (IsLightType(f.typeName) && f.name == name) return &f;
  for (auto& f : folder->subFeatures)
    if (IsLightType(f.typeName) && EqualNoCase(f.name, name)) return &f;
  return nullptr;
}

FeatureRecord* DirectionLightAt(DocumentModel& model, long number) {
  FeatureRecord* folder = FindSceneFolder(model);
  if (!folder || number < 0) return nullptr;
  for (auto& f : folder->subFeatures)
    if (f.typeName == "DirectionLight" && number-- == 0) return &f;
  return nullptr;
}

namespace {
// Names the feature doesn't have are ignored, so DefaultLight can set the same list for every
// light type.
void SetNumber(FeatureRecord& f, const char* name, double value) {
  for (auto& [n, v] : f.parameters)
    if (n == name) v.number = value;
}

FeatureRecord DefaultLight(long id, const char* type, const char* name, std::array<double, 4> values,
                           bool enabled, bool fixedToModel, std::array<double, 3> direction) {
  FeatureRecord f = DefaultFeature(id, type, name);
  SetNumber(f, "Ambient", values[0]);
  SetNumber(f, "Diffuse", values[1]);
  SetNumber(f, "Specular", values[2]);
  SetNumber(f, "Colour", values[3]);
  SetNumber(f, "Enabled", enabled ? 1 : 0);
  SetNumber(f, "FixedToModel", fixedToModel ? 1 : 0);
  SetNumber(f, "DirectionX", direction[0]);
  SetNumber(f, "DirectionY", direction[1]);
  SetNumber(f, "DirectionZ", direction[2]);
  return f;
}
}  // namespace

void AddDefaultLights(DocumentModel& model) {
  FeatureRecord* folder = FindSceneFolder(model);
  // A folder that already holds anything is left alone, so a repeated call adds no second set.
  if (!folder || !folder->subFeatures.empty()) return;
  // Taken once and counted up locally, which saves a walk of the tree for each light.
  long id = model.NextFeatureId();
  // A soft ambient light and three directional ones: key, fill and back.
  folder->subFeatures.push_back(
      DefaultLight(id++, "AmbientLight", "Ambient", {0.25, 0.0, 0.0, 0x00FFFFFF}, true, false, {}));
  folder->subFeatures.push_back(DefaultLight(id++, "DirectionLight", "Directional1",
                                             {0.0, 0.7, 0.4, 0x00FFFFFF}, true, false, {0.4, 0.6, 0.7}));
  folder->subFeatures.push_back(DefaultLight(id++, "DirectionLight", "Directional2",
                                             {0.0, 0.3, 0.1, 0x00FFFFFF}, true, false, {-0.6, 0.2, 0.5}));
  folder->subFeatures.push_back(DefaultLight(id++, "DirectionLight", "Directional3",
                                             {0.0, 0.2, 0.0, 0x00FFFFFF}, false, true, {0.0, -0.5, -0.8}));
}

}  // namespace halvory::host
