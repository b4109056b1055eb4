#include "platform/host/app/DocumentModel.h"

#include <algorithm>
#include <cctype>

#include "platform/host/app/FeatureTypes.h"

namespace halvory::host {

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
  });
}

bool EqualNoCase(const std::string& a, const std::string& b) {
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
  if (suppressed && it == suppressedIn.end()) suppressedIn.push_back(configuration);
  if (!suppressed && it != suppressedIn.end()) suppressedIn.erase(it);
}

long ComponentRecord::StateIn(const std::string& configuration) const {
  auto it = states.find(configuration);
  return it == states.end() ? kComponentResolved : it->second;
}

ConfigurationRecord* DocumentModel::FindConfiguration(const std::string& name) {
  for (auto& c : configurations)
    if (EqualNoCase(c.name, name)) return &c;
  return nullptr;
}

namespace {
long MaxId(const std::vector<FeatureRecord>& list) {
  long m = 0;
  for (const auto& f : list) m = std::max({m, f.id, MaxId(f.subFeatures)});
  return m;
}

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

long DocumentModel::NextFeatureId() const { return MaxId(features) + 1; }

DocumentModel DocumentModel::MakeNew(DocumentType type) {
  DocumentModel m;
  m.type = type;
  ConfigurationRecord c;
  c.name = type == kDocDrawing ? "Sheet1" : "Default";
  m.configurations.push_back(c);
  m.activeConfiguration = c.name;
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
  return m;
}

}  // namespace halvory::host
