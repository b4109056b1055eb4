// Configurations, the configuration manager, components and the assembly requests of the
// document.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {

namespace fs = std::filesystem;


// Placement of a child inside its parent composed with the parent's placement (the row-vector
// convention of the body store: p' = (p R) s + t).
std::array<double, 16> Compose(const std::array<double, 16>& child, const std::array<double, 16>& parent) {
  // For a point, the child's placement acts first and the parent's second, so the rotation is
  // child times parent. Elements 0-8 hold the rotation by rows, 9-11 the translation and 12 the
  // scale; 13-15 stay zero.
  std::array<double, 16> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += child[i * 3 + k] * parent[k * 3 + j];
      r[i * 3 + j] = s;
    }
  // A scale that is zero or negative counts as 1, so a placement without a set scale does not
  // collapse the geometry to a point.
  double sc = child[12] > 0 ? child[12] : 1.0, sp = parent[12] > 0 ? parent[12] : 1.0;
  for (int j = 0; j < 3; ++j) {
    double s = 0;
    for (int k = 0; k < 3; ++k) s += child[9 + k] * parent[k * 3 + j];
    // The child's offset is turned and scaled by the parent before the parent's own offset is
    // added. With no rotation, a child at x = 1 in a parent of scale 2 at x = 10 lands at 1 * 2 +
    // 10 = 12.
    r[9 + j] = s * sp + parent[9 + j];
  }
  r[12] = sc * sp;
  return r;
}

// The model a component references: the open document of that path, or the file opened
// invisibly; `full` receives the normalised path. Null with hr E_INVALIDARG for a path that
// names no part or assembly, E_FAIL (the reason in the status text) when it cannot be read.
HostDocument* OpenComponentModel(HostApplication* app, BSTR path, std::string& full, HRESULT& hr) {
  std::error_code ec;
  // Normalising first lets different spellings of one path, such as "a/../b/x" and "b/x", find the
  // same open document. It also fixes the spelling that callers store in the component record and
  // use as the key in m_referenced.
  full = fs::absolute(Str(path), ec).lexically_normal().string();
  DocumentType type = DocumentTypeOfExtension(full);
  hr = E_INVALIDARG;
  if (type != kDocPart && type != kDocAssembly) return nullptr;
  hr = S_OK;
  // A document that is already open is used as it stands in memory; the file is not read again and
  // its visibility is left alone.
  if (HostDocument* open = app->FindDocumentByPath(full)) return open;
  hr = E_FAIL;
  DocumentModel dm;
  FileResult r = ReadDocumentFile(full, dm);
  if (!r.ok) {
    app->SetStatusText(r.message);
    return nullptr;
  }
  auto doc = ComPtr<HostDocument>::Attach(new HostDocument(app, std::move(dm), full, fs::path(full).filename().string()));
  std::string error;
  // The document is added to the application only after its bodies have loaded, so a failed load
  // closes it and never reaches AddDocument.
  if (!doc->LoadBodies(error)) {
    doc->Close();
    app->SetStatusText(error);
    return nullptr;
  }
  doc->SetVisibleFlag(false);
  app->AddDocument(doc);
  hr = S_OK;
  // The raw pointer carries no reference for the caller. AddComponent5 and ReplaceComponent each
  // put a reference of their own into m_referenced.
  return doc.Get();
}

// The snapshot IComponent2::IGetPlacement hands out. The owner is kept only to recognise the
// assembly the snapshot came from; the snapshot holds a reference on it so that no other
// document can take its address while the snapshot lives.
struct IHostPlacement : IUnknown {
  // PlacementKey queries for this interface to tell the host's own snapshots from other
  // implementations of IComponentPlacement.
  HALVORY_IID("{0E6F3B52-94A1-4C0B-8D47-61A5F2C93E08}")
  virtual const void* Owner() const = 0;
  // The string belongs to the snapshot, so the reference is good only while the snapshot is held.
  virtual const std::string& Key() const = 0;
};

// The transform is copied when the snapshot is made and has no setter, so moving the component
// later does not alter it. That is what lets ApplyPlacement put back an earlier position.
class HostPlacement final : public com::ComObject<IComponentPlacement, IHostPlacement> {
 public:
  HostPlacement(HostDocument* owner, std::string key, const std::array<double, 16>& transform)
      : m_owner(owner), m_key(std::move(key)), m_transform(transform) {}
  // The caller must supply room for 16 doubles; only a null pointer is detected.
  HRESULT GetTransform(double* values16) override {
    if (!values16) return E_POINTER;
    std::copy(m_transform.begin(), m_transform.end(), values16);
    return S_OK;
  }
  const void* Owner() const override { return m_owner.Get(); }
  const std::string& Key() const override { return m_key; }

 private:
  ComPtr<HostDocument> m_owner;
  std::string m_key;
  std::array<double, 16> m_transform;
};

// The snapshot's component key when it came from `owner`, else null.
const std::string* PlacementKey(IComponentPlacement* placement, const void* owner) {
  if (!placement) return nullptr;
  ComPtr<IHostPlacement> own;
  // A placement object of another kind does not answer this interface and is treated like one from
  // another assembly: no key.
  if (FAILED(placement->QueryInterface(IID_OF(IHostPlacement), reinterpret_cast<void**>(own.Put()))) || !own)
    return nullptr;
  // The local reference ends on return, but the key lies inside the snapshot, so it stays valid as
  // long as the caller holds `placement`.
  return own->Owner() == owner ? &own->Key() : nullptr;
}

// Component records copied from another assembly, with their paths made absolute so that
// they resolve from any folder.
void AbsolutePaths(std::vector<ComponentRecord>& list, const HostDocument& from) {
  // Resolution is relative to `from`, the document the records were copied from, at every depth of
  // the tree. It has to happen before the records are stored in another document, where a relative
  // path would be resolved against that one.
  for (auto& c : list) {
    c.path = from.ResolveStoredPath(c.path);
    AbsolutePaths(c.children, from);
  }
}

}  // namespace

// ---- Configurations ---------------------------------------------------------------------------

ConfigurationRecord* HostConfiguration::Record() const {
  // The record is looked up by name on each call instead of being kept as a pointer, because
  // AddConfiguration2 appends to the configuration list and can move its records. Null means that
  // the document is closed or the name is no longer found.
  if (!m_doc || m_doc->Closed()) return nullptr;
  return m_doc->Model().FindConfiguration(m_name);
}

// Declares `rec` in the calling method and returns from that method when there is no record. It
// expands to more than one statement, so it must stand alone in a block and not as the body of an
// unbraced `if`.
#define CONFIG_RECORD(rec)               \
  ConfigurationRecord* rec = Record();   \
  if (!rec) return E_UNEXPECTED

HRESULT HostConfiguration::GetName(BSTR* name) {
  HOST_REQUEST("IConfiguration::GetName");
  if (!name) return E_POINTER;
  CONFIG_RECORD(c);
  *name = SysAllocStringFrom(c->name);
  return S_OK;
}

// The name is the key by which derived configurations, feature suppression and component states
// refer to a configuration, so a rename rewrites all of these in one pass before OnChanged is
// called. An empty name, or one held by another configuration, changes nothing and is reported
// through `ok`, with S_OK as the result.
HRESULT HostConfiguration::SetName(BSTR name, VARIANT_BOOL* ok) {
  HOST_REQUEST("IConfiguration::SetName");
  CONFIG_RECORD(c);
  std::string n = Str(name);
  ConfigurationRecord* other = n.empty() ? nullptr : m_doc->Model().FindConfiguration(n);
  // Finding the record itself under the new name is no conflict, so renaming a configuration to
  // the name it already has succeeds.
  bool can = !n.empty() && (!other || other == c);
  if (can) {
    std::string old = c->name;
    DocumentModel& m = m_doc->Model();
    // Derived configurations hold their parent by name. Left alone, they would still answer
    // IsDerived with true while GetParent looked for a name that is gone.
    for (auto& cfg : m.configurations)
      if (EqualNoCase(cfg.parent, old)) cfg.parent = n;
    // A std::function is used because the lambda has to call itself for the nested features.
    std::function<void(std::vector<FeatureRecord>&)> fix = [&](std::vector<FeatureRecord>& list) {
      for (auto& f : list) {
        for (auto& s : f.suppressedIn)
          if (EqualNoCase(s, old)) s = n;
        fix(f.subFeatures);
      }
    };
    fix(m.features);
    // Component states and referenced configurations are maps keyed by configuration name, so each
    // entry moves to the new key. The value is copied out first because erasing invalidates the
    // iterator, and the erase comes before the insert so that a rename to the same name does not
    // delete the entry just written.
    std::function<void(std::vector<ComponentRecord>&)> fixc = [&](std::vector<ComponentRecord>& list) {
      for (auto& comp : list) {
        auto it = comp.states.find(old);
        if (it != comp.states.end()) {
          long s = it->second;
          comp.states.erase(it);
          comp.states[n] = s;
        }
        auto referenced = comp.configurations.find(old);
        if (referenced != comp.configurations.end()) {
          std::string r = referenced->second;
          comp.configurations.erase(referenced);
          comp.configurations[n] = r;
        }
        fixc(comp.children);
      }
    };
    fixc(m.components);
    if (EqualNoCase(m.activeConfiguration, old)) m.activeConfiguration = n;
    c->name = n;
    // This object finds its record through m_name, so it has to change together with the record;
    // otherwise the next call would look for the old name and return E_UNEXPECTED.
    m_name = n;
    m_doc->OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostConfiguration::GetComment(BSTR* comment) {
  HOST_REQUEST("IConfiguration::GetComment");
  if (!comment) return E_POINTER;
  CONFIG_RECORD(c);
  *comment = SysAllocStringFrom(c->comment);
  return S_OK;
}

HRESULT HostConfiguration::GetAlternateName(BSTR* name) {
  HOST_REQUEST("IConfiguration::GetAlternateName");
  if (!name) return E_POINTER;
  CONFIG_RECORD(c);
  *name = SysAllocStringFrom(c->alternateName);
  return S_OK;
}

HRESULT HostConfiguration::GetDescription(BSTR* description) {
  HOST_REQUEST("IConfiguration::GetDescription");
  if (!description) return E_POINTER;
  CONFIG_RECORD(c);
  *description = SysAllocStringFrom(c->description);
  return S_OK;
}

HRESULT HostConfiguration::IsDerived(VARIANT_BOOL* derived) {
  HOST_REQUEST("IConfiguration::IsDerived");
  if (!derived) return E_POINTER;
  CONFIG_RECORD(c);
  HOST_ANSWER(derived);
  *derived = c->parent.empty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT HostConfiguration::GetParent(IConfiguration** parent) {
  HOST_REQUEST("IConfiguration::GetParent");
  if (!parent) return E_POINTER;
  CONFIG_RECORD(c);
  // A configuration without a parent is a normal answer, S_FALSE, and `parent` is not written.
  if (c->parent.empty()) return S_FALSE;
  return HandOut<IConfiguration>(m_doc->ConfigurationObject(c->parent), parent);
}

HRESULT HostConfiguration::GetRootComponent3(VARIANT_BOOL, IComponent2** root) {
  HOST_REQUEST("IConfiguration::GetRootComponent3");
  if (!root) return E_POINTER;
  CONFIG_RECORD(c);
  if (m_doc->Type() != kDocAssembly) return S_FALSE;
  // The empty key stands for the root. The component is tied to this configuration's name, so
  // states read through it are those of this configuration even while another one is active.
  return HandOut<IComponent2>(m_doc->ComponentObject("", c->name), root);
}

// Children are not stored; they are found by scanning for records that name this one as parent.
// Only direct children count: with B derived from A and C from B, A yields just B.
// GetChildrenCount and GetChildren both use this list, so the count and the positions agree.
std::vector<std::string> HostConfiguration::ChildNames() const {
  std::vector<std::string> names;
  const ConfigurationRecord* c = Record();
  if (!c) return names;
  for (const auto& other : m_doc->Model().configurations)
    if (&other != c && !other.parent.empty() && EqualNoCase(other.parent, c->name)) names.push_back(other.name);
  return names;
}

HRESULT HostConfiguration::GetChildrenCount(long* count) {
  HOST_REQUEST("IConfiguration::GetChildrenCount");
  if (!count) return E_POINTER;
  CONFIG_RECORD(c);
  (void)c;
  *count = long(ChildNames().size());
  return S_OK;
}

HRESULT HostConfiguration::GetChildren(long count, IConfiguration** children) {
  HOST_REQUEST("IConfiguration::GetChildren");
  if (!children) return E_POINTER;
  CONFIG_RECORD(c);
  (void)c;
  const std::vector<std::string> names = ChildNames();
  // Each of the `count` slots is written, and those past the last child become null: with count 5
  // and two children, the last three are null.
  for (long i = 0; i < count; ++i) {
    children[i] = nullptr;
    if (std::size_t(i) < names.size())
      HandOut<IConfiguration>(m_doc->ConfigurationObject(names[std::size_t(i)]), &children[i]);
  }
  return S_OK;
}

HRESULT HostConfigurationManager::GetActiveConfiguration(IConfiguration** configuration) {
  HOST_REQUEST("IConfigurationManager::GetActiveConfiguration");
  if (!configuration) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  return HandOut<IConfiguration>(m_doc->ConfigurationObject(m_doc->ActiveConfigurationName()), configuration);
}

// Name and parent are checked before anything is touched, so a refused call leaves the model as it
// was. Otherwise the new configuration gets its own entries in features and components, is
// appended, and becomes the active one.
HRESULT HostConfigurationManager::AddConfiguration2(BSTR name, BSTR comment, BSTR alternateName, long,
                                                    BSTR parentName, BSTR description,
                                                    IConfiguration** configuration) {
  HOST_REQUEST("IConfigurationManager::AddConfiguration2");
  if (!configuration) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  DocumentModel& m = m_doc->Model();
  std::string n = Str(name), parent = Str(parentName);
  if (n.empty() || m.FindConfiguration(n)) return E_INVALIDARG;
  // An empty parent name makes a top-level configuration, while a name that matches nothing is an
  // error and is not silently dropped.
  ConfigurationRecord* p = parent.empty() ? nullptr : m.FindConfiguration(parent);
  if (!parent.empty() && !p) return E_INVALIDARG;
  ConfigurationRecord rec;
  rec.name = n;
  rec.comment = Str(comment);
  rec.alternateName = Str(alternateName);
  rec.description = Str(description);
  // A new configuration starts as a copy of its parent, or of the active one.
  std::string from = p ? p->name : m.activeConfiguration;
  rec.parent = p ? p->name : "";
  if (p) rec.properties = p->properties;
  // Suppression is recorded on each feature as a list of configuration names, so the new name has
  // to be added wherever the source configuration suppresses the feature, subfeatures included.
  std::function<void(std::vector<FeatureRecord>&)> copyFeat = [&](std::vector<FeatureRecord>& list) {
    for (auto& f : list) {
      if (f.IsSuppressedIn(from)) f.SetSuppressedIn(n, true);
      copyFeat(f.subFeatures);
    }
  };
  copyFeat(m.features);
  std::function<void(std::vector<ComponentRecord>&)> copyComp = [&](std::vector<ComponentRecord>& list) {
    for (auto& c : list) {
      // The state is written out for the new name, so changing it later in the source
      // configuration does not affect this one.
      c.states[n] = c.StateIn(from);
      // The components reference in it what they reference in the configuration it copies.
      const std::string referenced = c.ConfigurationIn(from);
      // Only a reference that differs from the component's general one is stored. If the general
      // one is "Default" and the source uses "Long", "Long" is entered; if the source uses
      // "Default" too, any entry under the new name is removed.
      if (referenced != c.configuration)
        c.configurations[n] = referenced;
      else
        c.configurations.erase(n);
      copyComp(c.children);
    }
  };
  copyComp(m.components);
  m.configurations.push_back(rec);
  // The configuration is made active before the change is announced, so listeners that ask for the
  // active one get the new one.
  m.activeConfiguration = n;
  m_doc->OnChanged(kDocEventConfigurationChange);
  return HandOut<IConfiguration>(m_doc->ConfigurationObject(n), configuration);
}

// ---- Components -------------------------------------------------------------------------------

ComponentRecord* HostComponent::Record() const {
  // Null is also the answer for the root, whose key is empty. COMPONENT_OPEN separates that case
  // from a component that no longer exists.
  if (!m_doc || m_doc->Closed() || m_key.empty()) return nullptr;
  return m_doc->FindComponent(m_key);
}

// The root's children are the document's top-level components. The pointer leads into the live
// model, so it must not be kept across a change to the component tree.
const std::vector<ComponentRecord>* HostComponent::ChildRecords() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  if (m_key.empty()) return &m_doc->Model().components;
  ComponentRecord* r = m_doc->FindComponent(m_key);
  return r ? &r->children : nullptr;
}

void HostComponent::ForgetBodies() {
  m_bodies.clear();
  // The flag is separate from the list because an empty list is a valid cached result, as for a
  // part without bodies.
  m_bodiesMade = false;
}

// Once past this macro, a null `rec` can only mean the root, which is why the methods below test
// `rec` to choose the root's answer. A key whose component has gone ends the call with
// E_UNEXPECTED.
#define COMPONENT_OPEN()                              \
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED; \
  ComponentRecord* rec = Record();                    \
  if (!m_key.empty() && !rec) return E_UNEXPECTED

// A component object either is tied to the configuration it was obtained for or, with an empty
// name, follows the active one. An object tied to "Long" thus reads and writes the entries of
// "Long" while "Default" is active.
std::string HostComponent::AssemblyConfiguration() const {
  return m_configuration.empty() ? m_doc->ActiveConfigurationName() : m_configuration;
}

HRESULT HostComponent::GetName2(BSTR* name) {
  HOST_REQUEST("IComponent2::GetName2");
  if (!name) return E_POINTER;
  COMPONENT_OPEN();
  *name = SysAllocStringFrom(rec ? rec->name : fs::path(m_doc->Title()).stem().string());
  return S_OK;
}

HRESULT HostComponent::GetPathName(BSTR* path) {
  HOST_REQUEST("IComponent2::GetPathName");
  if (!path) return E_POINTER;
  COMPONENT_OPEN();
  *path = SysAllocStringFrom(rec ? m_doc->ResolveStoredPath(rec->path) : m_doc->Path());
  return S_OK;
}

HRESULT HostComponent::GetReferencedConfiguration(BSTR* configuration) {
  HOST_REQUEST("IComponent2::GetReferencedConfiguration");
  if (!configuration) return E_POINTER;
  COMPONENT_OPEN();
  *configuration = SysAllocStringFrom(rec ? rec->ConfigurationIn(AssemblyConfiguration()) : m_configuration);
  return S_OK;
}

HRESULT HostComponent::SetReferencedConfiguration(BSTR configuration, VARIANT_BOOL* ok) {
  HOST_REQUEST("IComponent2::SetReferencedConfiguration");
  COMPONENT_OPEN();
  std::string c = Str(configuration);
  HostDocument* model = rec ? m_doc->ReferencedModel(rec->path) : nullptr;
  // The root has no referenced model, and a model that cannot be obtained has no configurations to
  // check against; both are refused through `ok`, like an unknown name.
  bool can = rec && model && model->Model().FindConfiguration(c);
  if (can) {
    // The name is stored as the model spells it, not as the caller typed it.
    rec->configurations[AssemblyConfiguration()] = model->Model().FindConfiguration(c)->name;
    // PlacedBodies checks its cache against the model and its change stamp, not against the
    // referenced configuration, so without this the old configuration's bodies would still be
    // handed out.
    ForgetBodies();
    m_doc->OnChanged();
  }
  if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostComponent::GetSuppression(long* state) {
  HOST_REQUEST("IComponent2::GetSuppression");
  if (!state) return E_POINTER;
  COMPONENT_OPEN();
  HOST_ANSWER(state);
  *state = rec ? rec->StateIn(AssemblyConfiguration()) : kComponentResolved;
  return S_OK;
}

HRESULT HostComponent::SetSuppression2(long state, long* result) {
  HOST_REQUEST("IComponent2::SetSuppression2");
  COMPONENT_OPEN();
  if (!rec || state < 0 || state > 4) {
    if (result) *result = 0;
    return E_INVALIDARG;
  }
  rec->states[AssemblyConfiguration()] = state;
  // PlacedBodies looks at its cache before it looks at suppression, so a component just suppressed
  // would go on giving out its bodies if they were kept.
  m_doc->ForgetComponentBodies();
  m_doc->OnChanged();
  if (result) *result = 1;
  return S_OK;
}

HRESULT HostComponent::IsHidden(VARIANT_BOOL considerSuppressed, VARIANT_BOOL* hidden) {
  HOST_REQUEST("IComponent2::IsHidden");
  if (!hidden) return E_POINTER;
  COMPONENT_OPEN();
  HOST_ANSWER(hidden);
  // The root is never hidden. Suppression counts only when the caller asks for it, and is then
  // read in the assembly's active configuration.
  bool h = rec && (rec->hidden ||
                   (considerSuppressed && rec->StateIn(m_doc->ActiveConfigurationName()) == kComponentSuppressed));
  *hidden = h ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostComponent::SetVisibility(VARIANT_BOOL visible) {
  HOST_REQUEST("IComponent2::SetVisibility");
  COMPONENT_OPEN();
  if (!rec) return E_INVALIDARG;
  // Placed bodies are kept here, since neither their shape nor their position depends on
  // visibility.
  rec->hidden = visible == 0;
  m_doc->OnChanged();
  return S_OK;
}

HRESULT HostComponent::IsFixed(VARIANT_BOOL* fixed) {
  HOST_REQUEST("IComponent2::IsFixed");
  if (!fixed) return E_POINTER;
  COMPONENT_OPEN();
  HOST_ANSWER(fixed);
  *fixed = !rec || rec->fixed ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostComponent::GetTransform(double* values16) {
  HOST_REQUEST("IComponent2::GetTransform");
  if (!values16) return E_POINTER;
  COMPONENT_OPEN();
  // The root answers the identity: unit rotation in 0-8, no translation in 9-11 and scale 1 in
  // element 12.
  std::array<double, 16> t{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  if (rec) t = rec->transform;
  std::copy(t.begin(), t.end(), values16);
  return S_OK;
}

HRESULT HostComponent::SetTransform(const double* values16, VARIANT_BOOL* ok) {
  HOST_REQUEST("IComponent2::SetTransform");
  if (!values16) return E_POINTER;
  COMPONENT_OPEN();
  // Writing the test as !(x > 0) also turns away a NaN scale, which `x <= 0` would let through. A
  // refusal is reported through `ok`, not through the result code.
  if (!rec || rec->fixed || !(values16[12] > 0)) {
    if (ok) *ok = VARIANT_FALSE;
    return S_OK;
  }
  std::copy(values16, values16 + 16, rec->transform.begin());
  // Children move with their parent: every placed body below this one is stale.
  m_doc->ForgetComponentBodies();
  m_doc->OnChanged();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostComponent::GetChildrenCount(long* count) {
  HOST_REQUEST("IComponent2::GetChildrenCount");
  if (!count) return E_POINTER;
  COMPONENT_OPEN();
  HOST_ANSWER(count);
  const auto* children = ChildRecords();
  *count = children ? long(children->size()) : 0;
  return S_OK;
}

HRESULT HostComponent::GetChildren(long count, IComponent2** children) {
  HOST_REQUEST("IComponent2::GetChildren");
  if (!children) return E_POINTER;
  COMPONENT_OPEN();
  const auto* list = ChildRecords();
  if (!list) return S_FALSE;
  // Keys are the component names from the top level down, joined by slashes, as in "sub-1/bolt-2";
  // top-level components have no prefix.
  std::string prefix = m_key.empty() ? "" : m_key + "/";
  // Slots past the last child are left untouched, so the caller should take the count from
  // GetChildrenCount. Children inherit this object's configuration.
  for (long i = 0; i < count && size_t(i) < list->size(); ++i)
    HandOut<IComponent2>(m_doc->ComponentObject(prefix + (*list)[i].name, m_configuration), &children[i]);
  return S_OK;
}

HRESULT HostComponent::GetParent(IComponent2** parent) {
  HOST_REQUEST("IComponent2::GetParent");
  if (!parent) return E_POINTER;
  COMPONENT_OPEN();
  if (m_key.empty()) return S_FALSE;
  auto slash = m_key.rfind('/');
  if (slash == std::string::npos) return S_FALSE;  // top-level components answer no parent
  // Cutting the key at its last slash gives the parent: "a/b/c" leads to "a/b".
  return HandOut<IComponent2>(m_doc->ComponentObject(m_key.substr(0, slash), m_configuration), parent);
}

HRESULT HostComponent::IsRoot(VARIANT_BOOL* root) {
  HOST_REQUEST("IComponent2::IsRoot");
  if (!root) return E_POINTER;
  COMPONENT_OPEN();
  *root = m_key.empty() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostComponent::GetModelDoc2(IModelDoc2** document) {
  HOST_REQUEST("IComponent2::GetModelDoc2");
  if (!document) return E_POINTER;
  COMPONENT_OPEN();
  if (!rec) return HandOut<IModelDoc2>(m_doc->AsModelDoc2(), document);
  // A suppressed component gives no document, even if its model happens to be open.
  if (rec->StateIn(m_doc->ActiveConfigurationName()) == kComponentSuppressed) return S_FALSE;
  HostDocument* model = m_doc->ReferencedModel(rec->path);
  if (!model) return S_FALSE;
  return HandOut<IModelDoc2>(model->AsModelDoc2(), document);
}

HRESULT HostComponent::PlacedBodies(std::vector<ComPtr<IBody2>>& out) {
  ComponentRecord* rec = Record();
  HostDocument* model = rec ? m_doc->ReferencedModel(rec->path) : nullptr;
  // Bodies made from a model that changed since (a feature suppressed in it) are made again.
  if (m_bodiesMade && m_bodiesModel == model && (!model || m_bodiesStamp == model->ChangeStamp())) {
    out = m_bodies;
    return S_OK;
  }
  if (!rec) return S_OK;  // the root has no bodies of its own
  if (rec->StateIn(m_doc->ActiveConfigurationName()) == kComponentSuppressed) return S_OK;
  if (!model || model->Type() != kDocPart) return S_OK;
  // The placement in the assembly is the component's own composed with its parents'.
  std::array<double, 16> world = rec->transform;
  std::string key = m_key;
  // The walk goes from the innermost parent outwards, because Compose applies its first argument
  // first. For "A/B/C" the result is C placed in B, and that placed in A; the other order would
  // give a different position as soon as a rotation or scale is involved.
  for (auto slash = key.rfind('/'); slash != std::string::npos; slash = key.rfind('/')) {
    key = key.substr(0, slash);
    if (ComponentRecord* parent = m_doc->FindComponent(key)) world = Compose(world, parent->transform);
  }
  std::vector<ComPtr<IBody2>> placed;
  // The model's bodies in the configuration the component references: a regenerated part whose
  // active configuration is another is made in that one (the part itself stays as it is).
  std::vector<ComPtr<IBody2>> inConfiguration;
  const ConfigurationRecord* referenced =
      model->Model().FindConfiguration(rec->ConfigurationIn(m_doc->ActiveConfigurationName()));
  // Regeneration needs a parametric model. For any other, or when the referenced configuration is
  // unknown or already active, the bodies the model holds are used directly.
  const bool other = referenced && referenced->name != model->ActiveConfigurationName() && model->IsParametric();
  if (other) {
    // The configuration is switched on a copy, so the open part keeps its active configuration and
    // its own bodies.
    DocumentModel copy = model->Model();
    copy.activeConfiguration = referenced->name;
    ComPtr<IBody2> body;
    RegenerateModel(copy, &body);
    inConfiguration = PartBodies(copy, body.Get());
  }
  for (const auto& b : other ? inConfiguration : model->Bodies()) {
    ComPtr<IBody2> moved;
    HRESULT hr = platform::TransformedCopy(b.Get(), world.data(), 16, moved.Put());
    // Returning here leaves the cache members as they were, so a partly placed list is never
    // stored as complete.
    if (FAILED(hr)) return hr;
    placed.push_back(moved);
  }
  // The caller gets the same body objects that are cached, which is what lets PlacedBodyIndex
  // recognise a body by its pointer later.
  m_bodies = placed;
  m_bodiesMade = true;
  m_bodiesModel = model;
  m_bodiesStamp = model->ChangeStamp();
  out = std::move(placed);
  return S_OK;
}

// The index is the body's position in the last placed list, and it is also the number stored in
// hiddenBodies. A body from a list since forgotten is not found and gives -1.
long HostComponent::PlacedBodyIndex(IBody2* body) const {
  if (!m_bodiesMade || !body) return -1;
  for (size_t i = 0; i < m_bodies.size(); ++i)
    if (m_bodies[i].Get() == body) return long(i);
  return -1;
}

// Only components whose placed bodies are cached can match. `index` and the returned component
// belong together; `index` means nothing when the result is null.
HostComponent* HostDocument::ComponentOfBody(IBody2* body, long& index) {
  for (auto& [key, component] : m_components) {
    index = component->PlacedBodyIndex(body);
    if (index >= 0) return component.Get();
  }
  return nullptr;
}

// A body shows only if the component, the body in the part and the body in this component are all
// unhidden. False is returned for a body that belongs to no component, and `shown` is then not
// written.
bool HostDocument::ComponentBodyShown(IBody2* body, bool& shown) {
  long index = -1;
  HostComponent* component = ComponentOfBody(body, index);
  ComponentRecord* record = component ? FindComponent(component->Key()) : nullptr;
  if (!record) return false;
  HostDocument* model = ReferencedModel(record->path);
  // The index comes from the placed list, so it is checked against the part's body records; past
  // their end the part adds no hidden mark.
  const bool hiddenInPart = model && size_t(index) < model->Model().bodies.size() && model->Model().bodies[size_t(index)].hidden;
  const auto& marks = record->hiddenBodies;
  const bool hiddenHere = std::find(marks.begin(), marks.end(), index) != marks.end();
  shown = !record->hidden && !hiddenInPart && !hiddenHere;
  return true;
}

HRESULT HostDocument::SetComponentBodyHidden(IBody2* body, bool hidden) {
  long index = -1;
  HostComponent* component = ComponentOfBody(body, index);
  ComponentRecord* record = component ? FindComponent(component->Key()) : nullptr;
  if (!record) return E_INVALIDARG;
  auto& marks = record->hiddenBodies;
  auto at = std::find(marks.begin(), marks.end(), index);
  // Asking for the state the body already has gives S_FALSE, with no dirty mark and no event.
  if ((at != marks.end()) == hidden) return S_FALSE;
  if (hidden) {
    marks.push_back(index);
    // The marks stay in ascending order: hiding body 1 when 0 and 2 are hidden gives 0, 1, 2.
    std::sort(marks.begin(), marks.end());
  } else {
    marks.erase(at);
  }
  MarkDirty();
  // An event handler may release the last outside reference to the document, so one is held until
  // Fire has returned.
  ComPtr<HostDocument> keep(this);
  Fire(kDocEventSuppressionChange);
  return S_OK;
}

HRESULT HostComponent::EnumBodies(long kind, IEnumBodies2** bodies) {
  HOST_REQUEST("IComponentBodies::EnumBodies");
  if (!bodies) return E_POINTER;
  COMPONENT_OPEN();
  std::vector<ComPtr<IBody2>> all, list;
  HRESULT hr = PlacedBodies(all);
  if (FAILED(hr)) return hr;
  for (auto& b : all) {
    long type = HOST_BODY_EMPTY;
    b->GetType(&type);
    // GetBodyCount applies the same filter to the same placed list, so its count matches what this
    // enumerator yields.
    if (kind == kBodyAll || type == kind) list.push_back(b);
  }
  *bodies = MakeBodyEnum(std::move(list));
  return S_OK;
}

HRESULT HostComponent::GetBodyCount(long kind, long* count) {
  HOST_REQUEST("IComponentBodies::GetBodyCount");
  if (!count) return E_POINTER;
  COMPONENT_OPEN();
  HOST_ANSWER(count);
  std::vector<ComPtr<IBody2>> all;
  HRESULT hr = PlacedBodies(all);
  if (FAILED(hr)) return hr;
  long n = 0;
  for (auto& b : all) {
    long type = HOST_BODY_EMPTY;
    b->GetType(&type);
    if (kind == kBodyAll || type == kind) ++n;
  }
  *count = n;
  return S_OK;
}

// ---- IAssemblyDoc -----------------------------------------------------------------------------

void HostDocument::CollectComponentKeys(const std::vector<ComponentRecord>& list, const std::string& prefix,
                                        bool topOnly, std::vector<std::string>& keys) {
  // Parents come before their children, depth first: "sub-1", then "sub-1/bolt-1", then the next
  // top-level component. GetComponentCount and GetComponents both rely on this walk, so count and
  // positions agree.
  for (const auto& c : list) {
    keys.push_back(prefix + c.name);
    if (!topOnly) CollectComponentKeys(c.children, prefix + c.name + "/", false, keys);
  }
}

HRESULT HostDocument::HasComponents(VARIANT_BOOL* any) {
  HOST_REQUEST("IAssemblyDoc::HasComponents");
  if (!any) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  HOST_ANSWER(any);
  *any = m_model.components.empty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT HostDocument::GetComponentCount(VARIANT_BOOL topLevelOnly, long* count) {
  HOST_REQUEST("IAssemblyDoc::GetComponentCount");
  if (!count) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  HOST_ANSWER(count);
  std::vector<std::string> keys;
  CollectComponentKeys(m_model.components, "", topLevelOnly != 0, keys);
  *count = long(keys.size());
  return S_OK;
}

HRESULT HostDocument::GetComponents(VARIANT_BOOL topLevelOnly, long count, IComponent2** components) {
  HOST_REQUEST("IAssemblyDoc::GetComponents");
  if (!components) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  std::vector<std::string> keys;
  CollectComponentKeys(m_model.components, "", topLevelOnly != 0, keys);
  // Nothing is written past the last key; an array larger than the component count keeps its old
  // contents there.
  for (long i = 0; i < count && size_t(i) < keys.size(); ++i)
    HandOut<IComponent2>(ComponentObject(keys[i], m_model.activeConfiguration), &components[i]);
  return S_OK;
}

HRESULT HostDocument::AddComponent5(BSTR path, BSTR configuration, double x, double y, double z,
                                    IComponent2** component) {
  HOST_REQUEST("IAssemblyDoc::AddComponent5");
  if (!component) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  std::string full;
  HRESULT hr = S_OK;
  HostDocument* model = OpenComponentModel(m_app, path, full, hr);
  if (!model) return hr;
  ComponentRecord rec;
  std::string stem = fs::path(full).stem().string();
  // Takes the lowest free number among the top-level names: with "bolt-1" and "bolt-3" present,
  // the next is "bolt-2". Names have to be unique within a level because keys are built from them.
  for (int n = 1;; ++n) {
    rec.name = stem + "-" + std::to_string(n);
    if (std::none_of(m_model.components.begin(), m_model.components.end(),
                     [&](const ComponentRecord& c) { return c.name == rec.name; }))
      break;
  }
  rec.path = full;
  std::string cfg = Str(configuration);
  rec.configuration = cfg.empty() ? model->ActiveConfigurationName() : cfg;
  // Only the translation is set, so x, y and z place the origin of the component in the assembly.
  rec.transform[9] = x;
  rec.transform[10] = y;
  rec.transform[11] = z;
  // Appending can move the existing records, so no ComponentRecord pointer may be held across this
  // line; component objects find theirs again by key.
  m_model.components.push_back(rec);
  m_referenced[full] = ComPtr<HostDocument>(model);
  OnChanged();
  return HandOut<IComponent2>(ComponentObject(rec.name, m_model.activeConfiguration), component);
}

HRESULT HostDocument::GetComponentByName(BSTR name, IComponent2** component) {
  HOST_REQUEST("IAssemblyDoc::GetComponentByName");
  if (!component) return E_POINTER;
  *component = nullptr;
  if (m_closed) return E_UNEXPECTED;
  // The name is used as a key, so a nested component is asked for by its full path, such as
  // "sub-1/bolt-1".
  return HandOut<IComponent2>(ComponentObject(Str(name), m_model.activeConfiguration), component);
}

// ---- Replacing a component's model --------------------------------------------------------

HRESULT HostComponent::IGetPlacement(long, long, IComponentPlacement** placement) {
  HOST_REQUEST("IComponent2::IGetPlacement");
  if (!placement) return E_POINTER;
  COMPONENT_OPEN();
  // The snapshot takes the component's own transform, relative to its parent, not the composed
  // position in the assembly.
  if (!rec) return S_FALSE;  // the root has no placement of its own
  *placement = new HostPlacement(m_doc, m_key, rec->transform);
  return S_OK;
}

HRESULT HostComponent::ApplyPlacement(IComponentPlacement** placement) {
  HOST_REQUEST("IComponent2::ApplyPlacement");
  if (!placement) return E_POINTER;
  COMPONENT_OPEN();
  const std::string* key = PlacementKey(*placement, m_doc);
  // A snapshot fits only the component it was taken from: another key or another document is
  // refused, as is the root.
  if (!rec || !key || *key != m_key) return E_INVALIDARG;
  std::array<double, 16> t{};
  (*placement)->GetTransform(t.data());
  rec->transform = t;
  m_doc->ForgetComponentBodies();
  m_doc->OnChanged();
  return S_OK;
}

// The placement serves only to say which component is meant, through the key in the snapshot. All
// checks and the opening of the new model come before the first write, so a failure leaves the
// assembly as it was.
HRESULT HostDocument::ReplaceComponent(long state, long allInstances, VARIANT_BOOL, VARIANT_BOOL, BSTR path,
                                       VARIANT_BOOL fixed, IComponentPlacement** placement) {
  HOST_REQUEST("IAssemblyDoc::ReplaceComponent");
  if (!placement) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  const std::string* key = PlacementKey(*placement, this);
  ComponentRecord* target = key ? FindComponent(*key) : nullptr;
  if (!target || state < kComponentSuppressed || state > kComponentResolved) return E_INVALIDARG;
  std::string full;
  HRESULT hr = S_OK;
  HostDocument* model = OpenComponentModel(m_app, path, full, hr);
  if (!model) return hr;

  std::vector<ComponentRecord*> targets{target};
  if (allInstances) {
    // The parent's key is what precedes the last slash, "sub-1" for "sub-1/bolt-1", and empty for
    // a top-level component.
    std::string parentKey = key->substr(0, key->rfind('/') == std::string::npos ? 0 : key->rfind('/'));
    std::vector<ComponentRecord>& siblings = parentKey.empty() ? m_model.components : FindComponent(parentKey)->children;
    // Paths are compared after resolving, so instances stored with different spellings of one file
    // can match. Only components under the same parent are considered.
    std::string old = ResolveStoredPath(target->path);
    for (auto& c : siblings)
      if (&c != target && ResolveStoredPath(c.path) == old) targets.push_back(&c);
  }
  // The new children are copied and their paths made absolute before any target is written, and
  // each target then gets its own copy. A part leaves the list empty, which clears the children of
  // a replaced subassembly.
  std::vector<ComponentRecord> children;
  if (model->Type() == kDocAssembly) {
    children = model->Model().components;
    AbsolutePaths(children, *model);
  }
  // Name and transform are not touched, so the component's key stays valid and the new model sits
  // where the old one was.
  for (ComponentRecord* c : targets) {
    c->path = full;
    c->configuration = model->ActiveConfigurationName();
    c->states[m_model.activeConfiguration] = state;
    c->fixed = fixed != 0;
    c->children = children;
  }
  m_referenced[full] = ComPtr<HostDocument>(model);
  std::vector<std::string> missing;
  // The copied children refer to models this assembly may not hold yet, so they are opened as
  // well.
  if (model->Type() == kDocAssembly) OpenReferencedModels(missing);
  // Needed for the replaced components and for anything that was below them, whose cached bodies
  // still come from the old model.
  ForgetComponentBodies();
  OnChanged();
  return S_OK;
}

}  // namespace halvory::host
