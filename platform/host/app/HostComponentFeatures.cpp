// A component's features as its assembly sees them, the mates of an assembly with the entities
// they hold together, and the features made from a feature (its children).
#include <algorithm>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IMate2.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
// Named (not anonymous): this file shares a unity batch with the rest of the application.
namespace componentfeatures {

// True for type names that begin with "Mate", such as "MateCoincident". "MateGroup" begins the
// same way but is excluded, so it gets no HostMate.
bool IsMateType(const std::string& type) { return type.rfind("Mate", 0) == 0 && type != "MateGroup"; }

// Collects parents before their sub-features, at any depth, and appends to what out already holds.
// The pointers point into the records' own vectors, so they must not be kept across a change to
// the feature lists.
void EveryFeature(std::vector<FeatureRecord>& list, std::vector<FeatureRecord*>& out) {
  for (auto& f : list) {
    out.push_back(&f);
    EveryFeature(f.subFeatures, out);
  }
}

// What a component's feature answers besides IFeature: its component and the model's feature.
struct IHostComponentFeature : IUnknown {
  // Asking an object for this id tells a component's feature from other objects that also answer
  // IFeature. DeSelect relies on that when it walks a mixed selection, and so does the destructor
  // of HostComponent.
  HALVORY_IID("{6A1F0B93-2C47-4D85-9E3A-71B5D8C20F64}")
  virtual HostComponent* Component() const = 0;
  virtual HostFeature* ModelFeature() const = 0;
  // The component went: every request fails from now on.
  virtual void Detach() = 0;
};

// One side of a mate, fixed when it is made. It holds references on what it names, so these
// outlive the HostMate that produced it. An entity that could not be resolved still exists, with
// type 0 and a null reference.
class HostMateEntity final : public com::ComObject<IMateEntity2> {
 public:
  HostMateEntity(long type, ComPtr<IUnknown> reference, ComPtr<IComponent2> component)
      : m_type(type), m_reference(std::move(reference)), m_component(std::move(component)) {}
  HRESULT GetReferenceType2(long* type) override {
    HOST_REQUEST("IMateEntity2::GetReferenceType2");
    if (!type) return E_POINTER;
    HOST_ANSWER(type);
    *type = m_type;
    return S_OK;
  }
  HRESULT GetReference(IUnknown** reference) override {
    HOST_REQUEST("IMateEntity2::GetReference");
    if (!reference) return E_POINTER;
    *reference = nullptr;
    return HandOut<IUnknown>(m_reference.Get(), reference);
  }
  HRESULT GetReferenceComponent(IComponent2** component) override {
    HOST_REQUEST("IMateEntity2::GetReferenceComponent");
    if (!component) return E_POINTER;
    *component = nullptr;
    return HandOut<IComponent2>(m_component.Get(), component);
  }

 private:
  long m_type;
  ComPtr<IUnknown> m_reference;
  ComPtr<IComponent2> m_component;
};

// The n-th (from 1) of a list; null past its end.
template <class T>
ComPtr<T> Nth(const std::vector<ComPtr<T>>& list, long n) {
  // The range is tested before n - 1 is converted to size_t, so 0 or a negative n gives null
  // instead of a huge index. For a list of four, 1 gives the first, 4 the last and 5 null.
  return n >= 1 && size_t(n) <= list.size() ? list[size_t(n - 1)] : ComPtr<T>();
}

// GetEdges fills raw pointers whose references now belong to this function, and Attach takes them
// over without adding another. The slots start as null and null ones are skipped, so a face that
// delivers fewer edges than it counted gives a shorter list.
std::vector<ComPtr<IEdge>> EdgesOfFace(IFace2* face) {
  std::vector<ComPtr<IEdge>> out;
  long count = 0;
  if (!face || FAILED(face->GetEdgeCount(&count)) || count <= 0) return out;
  std::vector<IEdge*> raw(size_t(count), nullptr);
  face->GetEdges(count, raw.data());
  for (IEdge* e : raw)
    if (e) out.push_back(ComPtr<IEdge>::Attach(e));
  return out;
}

// The vertices of a face in the order its edges reach them, each once.
std::vector<ComPtr<IVertex>> VerticesOfFace(IFace2* face) {
  std::vector<ComPtr<IVertex>> out;
  for (const auto& edge : EdgesOfFace(face)) {
    for (int end = 0; end < 2; ++end) {
      ComPtr<IVertex> v;
      if (end == 0)
        edge->IGetStartVertex(v.Put());
      else
        edge->IGetEndVertex(v.Put());
      // Edges that meet at a corner both reach its vertex, so a face with four edges in a ring
      // gives eight ends but four vertices. The test compares pointers, so it depends on the same
      // vertex coming back as the same object.
      if (v && std::none_of(out.begin(), out.end(), [&](const ComPtr<IVertex>& o) { return o.Get() == v.Get(); }))
        out.push_back(v);
    }
  }
  return out;
}

// Splits "text:n" into the text and n; false without a number at the end.
bool SplitLastNumber(const std::string& text, std::string& head, long& n) {
  // Only the last colon counts, so "Boss1:2:3" splits into "Boss1:2" and 3, and the head can then
  // be given to FaceByName as it is. "Boss1:" and "Boss1:x" are refused, and head and n stay
  // untouched.
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  const std::string digits = text.substr(colon + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  head = text.substr(0, colon);
  n = std::atol(digits.c_str());
  return true;
}

// An entity of a mate as the file names it: "<entity>@<component>", the component a path of
// names below the assembly that holds the mate. The entity is a face the way face selections
// name it ("Boss1" the first face Boss1 made, "Boss1:2" its second), or "edge:Boss1:2:3" the
// third edge of that face, "vertex:Boss1:2:1" the first vertex of that face, "feature:Axis1"
// a feature of the component's model.
ComPtr<IMateEntity2> ResolveMateEntity(HostDocument* assembly, const std::string& prefix, const std::string& text) {
  // The last '@' separates the component, so an entity name may contain one itself but the
  // component path may not. Without any '@' there is no component and no model, and the result is
  // an unresolved entity.
  auto at = text.rfind('@');
  ComPtr<IComponent2> component;
  HostDocument* model = nullptr;
  if (at != std::string::npos && assembly && !assembly->Closed()) {
    // The prefix makes a path inside a sub-assembly valid from the top one: with prefix "sub-1/",
    // the text "Boss1:2@Pin-1" looks up "sub-1/Pin-1" and then the face "Boss1:2" in its model.
    HostComponent* c = assembly->ComponentObject(prefix + text.substr(at + 1), assembly->ActiveConfigurationName());
    if (c) {
      component = ComPtr<IComponent2>(static_cast<IComponent2*>(c));
      model = c->ReferencedDocument();
    }
  }
  std::string entity = at == std::string::npos ? text : text.substr(0, at);
  long type = 0;
  ComPtr<IUnknown> reference;
  // A match also cuts the kind off entity, so a later test sees the shortened text. The tests must
  // therefore stay in an else-if chain, where the first match ends the search.
  auto startsWith = [&](const char* kind) {
    const std::string k(kind);
    if (entity.rfind(k, 0) != 0) return false;
    entity = entity.substr(k.size());
    return true;
  };
  if (model) {
    if (startsWith("feature:")) {
      if (FeatureRecord* f = model->FindFeatureByName(entity)) {
        reference = ComPtr<IUnknown>(static_cast<IFeature*>(model->FeatureObject(f->id)));
        type = HostDocument::FeatureSelectType(*f);
        // The type name decides for an axis, overriding what FeatureSelectType gave.
        if (f->typeName == "RefAxis") type = kSelRefAxis;
      }
    } else if (startsWith("edge:") || startsWith("vertex:")) {
      // The kind has already been cut off entity by the condition above, so it is read again from
      // the untouched text.
      const bool edge = text.rfind("edge:", 0) == 0;
      std::string face;
      long n = 0;
      if (SplitLastNumber(entity, face, n)) {
        ComPtr<IFace2> f = model->FaceByName(face);
        if (edge) {
          if (ComPtr<IEdge> e = Nth(EdgesOfFace(f.Get()), n)) {
            reference = ComPtr<IUnknown>(static_cast<IUnknown*>(e.Get()));
            type = kSelEdge;
          }
        } else if (ComPtr<IVertex> v = Nth(VerticesOfFace(f.Get()), n)) {
          reference = ComPtr<IUnknown>(static_cast<IUnknown*>(v.Get()));
          type = kSelVertex;
        }
      }
    } else {
      // The result is ignored on purpose: "face:" is optional, and the call only strips it when
      // present.
      startsWith("face:");
      if (ComPtr<IFace2> f = model->FaceByName(entity)) {
        reference = ComPtr<IUnknown>(static_cast<IUnknown*>(f.Get()));
        type = kSelFace;
      }
    }
  }
  // An entity is returned even when nothing was found. The component is kept if it was found but
  // its model or the named geometry was not, so the caller can still learn which component the
  // mate names.
  return ComPtr<IMateEntity2>::Attach(new HostMateEntity(type, reference, component));
}

class HostMate final : public com::ComObject<IMate2> {
 public:
  // `assembly` is the assembly whose components the entities name, `prefix` the path of the
  // sub-assembly holding the mate inside it ("" for its own mates, else "sub-1/").
  HostMate(HostDocument* assembly, std::string prefix, const FeatureRecord& mate)
      : m_assembly(assembly), m_prefix(std::move(prefix)), m_type(mate.typeName) {
    // The two entity texts are copied here, so the mate does not depend on the record, which may
    // move or go while a caller holds the mate. A missing or non-text parameter leaves its text
    // empty, and MateEntity then gives an unresolved entity.
    for (const auto& [name, value] : mate.parameters) {
      if (value.kind != kParamText) continue;
      if (name == "Entity1") m_texts[0] = value.text;
      if (name == "Entity2") m_texts[1] = value.text;
    }
  }
  HRESULT GetTypeName(BSTR* typeName) override {
    HOST_REQUEST("IMate2::GetTypeName");
    if (!typeName) return E_POINTER;
    *typeName = SysAllocStringFrom(m_type);
    return S_OK;
  }
  HRESULT GetMateEntityCount(long* count) override {
    HOST_REQUEST("IMate2::GetMateEntityCount");
    if (!count) return E_POINTER;
    HOST_ANSWER(count);
    *count = 2;
    return S_OK;
  }
  HRESULT MateEntity(long index, IMateEntity2** entity) override {
    HOST_REQUEST("IMate2::MateEntity");
    if (!entity) return E_POINTER;
    if (index < 0 || index > 1) return E_INVALIDARG;
    // The mate keeps the document object alive but not open, so closing is checked on each
    // request. Entities are resolved anew each time and so follow the assembly's present state.
    if (!m_assembly || m_assembly->Closed()) return E_UNEXPECTED;
    *entity = ResolveMateEntity(m_assembly.Get(), m_prefix, m_texts[size_t(index)]).Detach();
    return S_OK;
  }

 private:
  ComPtr<HostDocument> m_assembly;
  std::string m_prefix;
  std::string m_type;
  std::array<std::string, 2> m_texts;
};

class HostComponentFeature;
// Declared ahead because Wrapped and WrapList call it inside the class, while its definition leads
// to ComponentFeature, which needs the complete class to create one.
HRESULT HandOutInComponent(HostComponent* component, IFeature* feature, IFeature** out);

class HostComponentFeature final : public com::ComObject<IFeature, IHostComponentFeature> {
 public:
  // The component keeps the object (and its one reference on it) for its life: the object
  // points back without one.
  HostComponentFeature(HostComponent* component, HostFeature* feature)
      : m_component(component), m_feature(feature) {}
  HostComponent* Component() const override { return m_component; }
  HostFeature* ModelFeature() const override { return m_feature.Get(); }
  // Clears the pointer back, since a caller's reference can keep this object alive after its
  // component. The requests that need the component test for null; those passed straight on use
  // only m_feature.
  void Detach() override { m_component = nullptr; }
  // Answers the host's own feature id with this object's IFeature, not with the model's feature
  // behind it, so whoever asks still holds the component's view.
  bool QueryExtraInterface(REFIID riid, void** ppv) override {
    if (riid != kHostFeatureId) return false;
    *ppv = static_cast<IFeature*>(this);
    return true;
  }

  HRESULT GetTypeName2(BSTR* typeName) override { return m_feature->GetTypeName2(typeName); }
  HRESULT GetName(BSTR* name) override { return m_feature->GetName(name); }
  HRESULT SetName(BSTR name, VARIANT_BOOL* ok) override { return m_feature->SetName(name, ok); }
  HRESULT GetID(long* id) override { return m_feature->GetID(id); }
  // The walk through the tree stays within the component: the model's feature finds the neighbour,
  // and Wrapped exchanges it for this component's object. Handing out the plain one would make
  // later selections and suppression requests lose the component.
  HRESULT GetNextFeature(IFeature** next) override { return Wrapped(m_feature->GetNextFeature(Raw(next)), next); }
  HRESULT GetFirstSubFeature(IFeature** sub) override { return Wrapped(m_feature->GetFirstSubFeature(Raw(sub)), sub); }
  HRESULT GetNextSubFeature(IFeature** next) override { return Wrapped(m_feature->GetNextSubFeature(Raw(next)), next); }
  HRESULT GetOwnerFeature(IFeature** owner) override { return Wrapped(m_feature->GetOwnerFeature(Raw(owner)), owner); }
  // Suppression without a configuration named is that of the configuration the component
  // references.
  HRESULT IsSuppressed(VARIANT_BOOL* suppressed) override {
    HOST_REQUEST("IFeature::IsSuppressed");
    if (!suppressed) return E_POINTER;
    if (!m_component) return E_UNEXPECTED;
    // Two components of one model may reference different configurations, so the same feature can
    // be suppressed in one and not in the other. The name is an owned BSTR and is freed after the
    // call.
    BSTR configuration = ReferencedConfiguration();
    HRESULT hr = m_feature->IsSuppressedIn(configuration, suppressed);
    SysFreeString(configuration);
    return hr;
  }
  HRESULT IsSuppressedIn(BSTR configuration, VARIANT_BOOL* suppressed) override {
    // A null or empty name means the referenced configuration, not the one active in the model.
    if (Str(configuration).empty()) return IsSuppressed(suppressed);
    return m_feature->IsSuppressedIn(configuration, suppressed);
  }
  HRESULT SetSuppression(long state, BSTR configuration, VARIANT_BOOL* ok) override {
    if (!Str(configuration).empty()) return m_feature->SetSuppression(state, configuration, ok);
    if (!m_component) return E_UNEXPECTED;
    BSTR referenced = ReferencedConfiguration();
    HRESULT hr = m_feature->SetSuppression(state, referenced, ok);
    SysFreeString(referenced);
    return hr;
  }
  HRESULT IsSuppressed2(long option, long count, BSTR* names, short* states) override {
    // Option 1 names no configuration, so it is passed on as option 3 with a list of one name, the
    // referenced configuration. The caller's count and names are not used in that case, and one
    // state is written. Other options go through unchanged.
    if (option != 1) return m_feature->IsSuppressed2(option, count, names, states);
    if (!m_component) return E_UNEXPECTED;
    BSTR referenced = ReferencedConfiguration();
    HRESULT hr = m_feature->IsSuppressed2(3, 1, &referenced, states);
    SysFreeString(referenced);
    return hr;
  }
  HRESULT SetSuppression2(long state, long option, long count, BSTR* names, VARIANT_BOOL* ok) override {
    return m_feature->SetSuppression2(state, option, count, names, ok);
  }
  HRESULT GetFaceCount(long* count) override { return m_feature->GetFaceCount(count); }
  HRESULT GetFaces(long count, IFace2** faces) override { return m_feature->GetFaces(count, faces); }
  HRESULT GetErrorCode(long* code) override { return m_feature->GetErrorCode(code); }
  HRESULT GetMaterialPropertyValues(double* values) override { return m_feature->GetMaterialPropertyValues(values); }
  HRESULT SetMaterialPropertyValues(const double* values) override { return m_feature->SetMaterialPropertyValues(values); }
  HRESULT RemoveMaterialProperty(VARIANT_BOOL* done) override { return m_feature->RemoveMaterialProperty(done); }
  HRESULT GetDefinition(IFeatureData** data) override { return m_feature->GetDefinition(data); }
  HRESULT ModifyDefinition(IFeatureData* data, VARIANT_BOOL* ok) override { return m_feature->ModifyDefinition(data, ok); }
  HRESULT IsFrozen(VARIANT_BOOL* frozen) override { return m_feature->IsFrozen(frozen); }
  HRESULT GetSpecificFeature2(IUnknown** specific) override {
    if (!specific) return E_POINTER;
    FeatureRecord* f = m_feature->Record();
    HostDocument* assembly = m_component ? m_component->Document() : nullptr;
    // Applies to mates held by a sub-assembly or by the assembly itself. Their entities must be
    // resolved from the assembly that owns this component, which the model's own feature knows
    // nothing of, so the mate is made here; everything else is left to the model's feature.
    if (f && assembly && IsMateType(f->typeName) && m_feature->Document()->Type() == kDocAssembly) {
      HOST_REQUEST("IFeature::GetSpecificFeature2");
      // A component with key "sub-1" gives the prefix "sub-1/", and an empty key gives an empty
      // prefix. The mate is new on each request, and its first reference goes to the caller.
      const std::string& key = m_component->Key();  // a document means a component
      *specific = static_cast<IMate2*>(new HostMate(assembly, key.empty() ? "" : key + "/", *f));
      return S_OK;
    }
    return m_feature->GetSpecificFeature2(specific);
  }
  HRESULT GetParentCount(long* count) override { return m_feature->GetParentCount(count); }
  HRESULT GetParents(long count, IFeature** parents) override { return WrapList(m_feature->GetParents(count, parents), count, parents); }
  HRESULT GetChildCount(long* count) override { return m_feature->GetChildCount(count); }
  HRESULT GetChildren(long count, IFeature** children) override { return WrapList(m_feature->GetChildren(count, children), count, children); }
  // Selecting a component's feature selects it in the assembly.
  HRESULT Select2(VARIANT_BOOL append, long mark, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IFeature::Select2");
    if (!ok) return E_POINTER;
    *ok = VARIANT_FALSE;
    HostDocument* assembly = m_component ? m_component->Document() : nullptr;
    FeatureRecord* f = m_feature->Record();
    if (!assembly || assembly->Closed() || !f) return E_UNEXPECTED;
    // The selection gets this object and not the model's feature, so the entry still knows its
    // component. If it is not added, the request succeeds with ok false.
    if (assembly->AddToSelection(static_cast<IFeature*>(this), HostDocument::FeatureSelectType(*f), mark, append != 0))
      *ok = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT DeSelect(VARIANT_BOOL* ok) override {
    HOST_REQUEST("IFeature::DeSelect");
    if (!ok) return E_POINTER;
    *ok = VARIANT_FALSE;
    HostDocument* assembly = m_component ? m_component->Document() : nullptr;
    if (!assembly || assembly->Closed()) return E_UNEXPECTED;
    // Entries are matched by component and model feature together: the same feature selected
    // through another component of the same model must stay selected. Entries of other kinds fail
    // the QueryInterface and are passed over.
    auto& selection = assembly->Selection();
    for (auto it = selection.begin(); it != selection.end(); ++it) {
      ComPtr<IHostComponentFeature> other;
      if (FAILED(it->object->QueryInterface(IID_OF(IHostComponentFeature), reinterpret_cast<void**>(other.Put()))) ||
          !other || other->Component() != m_component || other->ModelFeature() != m_feature.Get())
        continue;
      // Erasing invalidates the iterator, so the loop ends here; at most one entry goes per call.
      selection.erase(it);
      *ok = VARIANT_TRUE;
      break;
    }
    return S_OK;
  }
  HRESULT GetTextureIn(BSTR configuration, ITexture** texture) override { return m_feature->GetTextureIn(configuration, texture); }
  HRESULT IsRolledBack(VARIANT_BOOL* rolledBack) override { return m_feature->IsRolledBack(rolledBack); }
  HRESULT SetTexture(long option, BSTR configuration, ITexture* texture, VARIANT_BOOL* ok) override {
    return m_feature->SetTexture(option, configuration, texture, ok);
  }

 private:
  // Callers must have checked m_component first, and must free the returned string.
  BSTR ReferencedConfiguration() {
    BSTR name = nullptr;
    m_component->GetReferencedConfiguration(&name);
    return name;
  }
  // Runs before the model's request, as its argument. With the slot set to null first, Wrapped can
  // tell a feature written by that request from whatever the caller had left there.
  static IFeature** Raw(IFeature** out) {
    if (out) *out = nullptr;
    return out;
  }
  // A model feature handed out by the model's feature, turned into the component's.
  HRESULT Wrapped(HRESULT hr, IFeature** out) {
    // Nothing was handed out, at the end of a list or on failure, so the model's result goes back
    // unchanged.
    if (!out || !*out) return hr;
    IFeature* plain = *out;
    *out = nullptr;
    HRESULT wrapped = HandOutInComponent(m_component, plain, out);
    // The model's request gave a reference on the plain feature; it is dropped once the
    // component's object has taken its place, whether or not the exchange worked.
    plain->Release();
    return FAILED(wrapped) ? wrapped : hr;
  }
  HRESULT WrapList(HRESULT hr, long count, IFeature** list) {
    if (!list) return hr;
    for (long i = 0; i < count; ++i) {
      if (!list[i]) continue;
      IFeature* plain = list[i];
      list[i] = nullptr;
      // Sets the slot to null first and fills it only if the feature belongs to the component's
      // model, so a plain model feature is not left in the list. The result returned stays that of
      // the model's request.
      HandOutInComponent(m_component, plain, &list[i]);
      plain->Release();
    }
    return hr;
  }

  // Held without a reference, because the component holds one on this object and a second in
  // return would keep both alive for good. Detach clears it when the component goes.
  HostComponent* m_component;
  ComPtr<HostFeature> m_feature;
};

}  // namespace componentfeatures

using namespace componentfeatures;

// The model's feature `feature` as `component`'s; S_FALSE and null for one of no open model.
HRESULT componentfeatures::HandOutInComponent(HostComponent* component, IFeature* feature, IFeature** out) {
  *out = nullptr;
  // A suppressed component or one whose model is not open has no referenced document, and a
  // detached feature passes a null component; both end in S_FALSE with a null feature, which is
  // not a failure.
  HostDocument* model = component ? component->ReferencedDocument() : nullptr;
  long id = 0;
  if (!model || !feature || FAILED(feature->GetID(&id))) return S_FALSE;
  return component->ComponentFeature(model, id, out);
}

HRESULT HostComponent::ComponentFeature(HostDocument* model, long id, IFeature** out) {
  HostFeature* own = model->FeatureObject(id);
  if (!own) return S_FALSE;
  // One object is kept per model and feature id, so asking twice gives the same pointer. The model
  // is part of the key because ids are only told apart within one model. The check above comes
  // first so that an unknown id leaves no empty slot behind.
  auto& slot = m_features[{model, id}];
  if (!slot) slot = ComPtr<IFeature>::Attach(static_cast<IFeature*>(new HostComponentFeature(this, own)));
  return HandOut<IFeature>(slot.Get(), out);
}

// Callers and selections may still hold these features, and each has a plain pointer back to this
// component. Detaching them all here keeps that pointer from dangling.
HostComponent::~HostComponent() {
  for (auto& [key, feature] : m_features) {
    ComPtr<IHostComponentFeature> own;
    if (SUCCEEDED(feature->QueryInterface(IID_OF(IHostComponentFeature), reinterpret_cast<void**>(own.Put()))) && own)
      own->Detach();
  }
}

HostDocument* HostComponent::ReferencedDocument() const {
  if (!m_doc || m_doc->Closed()) return nullptr;
  // An empty key stands for the assembly itself, so its own document is the model.
  if (m_key.empty()) return m_doc;
  ComponentRecord* rec = Record();
  // Suppression is judged in the assembly's active configuration, so the same component can have a
  // model in one configuration and none in another.
  if (!rec || rec->StateIn(m_doc->ActiveConfigurationName()) == kComponentSuppressed) return nullptr;
  return m_doc->ReferencedModel(rec->path);
}

HRESULT HostComponent::FirstFeature(IFeature** feature) {
  HOST_REQUEST("IComponent2::FirstFeature");
  if (!feature) return E_POINTER;
  *feature = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  // Separates a component that no longer exists, which is an error, from one that exists without
  // an available model or features, which gives S_FALSE below.
  if (!m_key.empty() && !Record()) return E_UNEXPECTED;
  HostDocument* model = ReferencedDocument();
  if (!model || model->Model().features.empty()) return S_FALSE;
  HostFeature* first = model->FeatureObject(model->Model().features.front().id);
  return HandOutInComponent(this, static_cast<IFeature*>(first), feature);
}

HRESULT HostComponent::FeatureByName(BSTR name, IFeature** feature) {
  HOST_REQUEST("IComponent2::FeatureByName");
  if (!feature) return E_POINTER;
  *feature = nullptr;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (!m_key.empty() && !Record()) return E_UNEXPECTED;
  HostDocument* model = ReferencedDocument();
  FeatureRecord* f = model ? model->FindFeatureByName(Str(name)) : nullptr;
  if (!f) return S_FALSE;
  return HandOutInComponent(this, static_cast<IFeature*>(model->FeatureObject(f->id)), feature);
}

// An assembly's own mate features hand out their mates (HostSketch.cpp asks here first).
bool AssemblyMateObject(HostDocument* doc, const FeatureRecord& f, IUnknown** specific) {
  // False leaves specific untouched, so the caller can go on with its other cases. The prefix is
  // empty because the mate's component paths already start at this document.
  if (!doc || doc->Type() != kDocAssembly || !IsMateType(f.typeName)) return false;
  *specific = static_cast<IMate2*>(new HostMate(doc, "", f));
  return true;
}

// ---- Children ---------------------------------------------------------------------------------

std::vector<long> HostFeature::ChildIds() const {
  // Children are not stored: each request walks the whole tree, sub-features included, and keeps
  // the features that list this one among their parents. The result holds direct children only, in
  // tree order.
  std::vector<long> ids;
  std::vector<FeatureRecord*> all;
  EveryFeature(m_doc->Model().features, all);
  for (FeatureRecord* g : all) {
    if (g->id == m_id) continue;
    const std::vector<long> parents = ParentIds(*g);
    if (std::find(parents.begin(), parents.end(), m_id) != parents.end()) ids.push_back(g->id);
  }
  return ids;
}

HRESULT HostFeature::GetChildCount(long* count) {
  HOST_REQUEST("IFeature::GetChildCount");
  if (!count) return E_POINTER;
  if (!Record()) return E_UNEXPECTED;
  HOST_ANSWER(count);
  *count = long(ChildIds().size());
  return S_OK;
}

HRESULT HostFeature::GetChildren(long count, IFeature** children) {
  HOST_REQUEST("IFeature::GetChildren");
  if (!children) return E_POINTER;
  if (!Record()) return E_UNEXPECTED;
  if (count < 0) return E_INVALIDARG;
  std::vector<long> ids = ChildIds();
  // Fills at most count slots and leaves the rest alone. With three children, a count of 5 fills
  // three and gives S_FALSE, while a count of 2 fills two and gives S_OK, so S_OK does not mean
  // the list was complete; GetChildCount tells the full number.
  for (long i = 0; i < count && size_t(i) < ids.size(); ++i)
    HandOut<IFeature>(m_doc->FeatureObject(ids[size_t(i)]), &children[i]);
  return size_t(count) > ids.size() ? S_FALSE : S_OK;
}

}  // namespace halvory::host
