/*
 * Serves requests about a document's external references, scene lights, dependencies and summary
 * fields, and one on/off option. QueryDocumentServices hands out a single live services object per
 * document, and that object hands out a single live options object in the same way. Both are found
 * through plain pointers in the DocumentServicesState kept by the document, set in their
 * constructors and cleared in their destructors. The data itself lives in the document's model or
 * in that state, so it outlasts these objects. The request methods refuse a closed document before
 * they touch its model.
 */
#include "platform/host/app/HostDocumentServices.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

namespace {

// Creates the state on first use, so callers need no null check. The document owns it; the
// reference returned here adds no ownership.
DocumentServicesState& StateOf(HostDocument* doc) {
  auto& state = doc->ServicesState();
  if (!state) state = std::make_shared<DocumentServicesState>();
  return *state;
}

// Resolved paths of the documents `doc` refers to (components, drawing views), each once.
void CollectDependencies(HostDocument* doc, bool traverse, std::set<std::string>& seen,
                         std::vector<std::string>& out) {
  // A path is marked as seen before the search descends into it, which is what ends cycles: if A
  // uses B and B uses A, B is listed once and A is stopped by the path the caller seeded. Keys are
  // lower-cased, so spellings that differ only in case count as one, while the list keeps the
  // first resolved spelling.
  auto add = [&](const std::string& stored) {
    std::string resolved = doc->ResolveStoredPath(stored);
    if (resolved.empty() || !seen.insert(Lower(resolved)).second) return;
    out.push_back(resolved);
    if (!traverse) return;
    // Only a document that FindDocumentByPath returns can be searched further. Otherwise the path
    // is listed and the search ends there.
    if (HostDocument* referenced = doc->App()->FindDocumentByPath(resolved))
      if (referenced != doc) CollectDependencies(referenced, traverse, seen, out);
  };
  // This is a std::function because the lambda has to call itself by name. Child components are
  // followed only when traversing; without it just the top level is listed.
  std::function<void(const std::vector<ComponentRecord>&)> walk = [&](const std::vector<ComponentRecord>& list) {
    for (const auto& c : list) {
      add(c.path);
      if (traverse) walk(c.children);
    }
  };
  walk(doc->Model().components);
  for (const auto& sheet : doc->Model().sheets)
    for (const auto& view : sheet.views)
      if (!view.modelPath.empty()) add(view.modelPath);
}

class HostDocumentOptions final : public com::ComObject<IDocumentOptions> {
 public:
  // The state holds this pointer without a reference, so it does not keep the object alive. The
  // destructor must clear it, or the next GetDocumentOptions would call AddRef on freed memory.
  explicit HostDocumentOptions(HostDocument* doc) : m_doc(doc) { StateOf(doc).options = this; }
  // The document is still held at this point, because members are released only after the
  // destructor body has run.
  ~HostDocumentOptions() override { StateOf(m_doc.Get()).options = nullptr; }
  HRESULT GetOption(VARIANT_BOOL* on) override {
    HOST_REQUEST("IDocumentOptions::GetOption");
    if (!on) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    HOST_ANSWER(on);
    *on = StateOf(m_doc.Get()).option ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT SetOption(VARIANT_BOOL on, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IDocumentOptions::SetOption");
    if (m_doc->Closed()) return E_UNEXPECTED;
    // Any nonzero value turns the option on, not just VARIANT_TRUE. It is stored in the document's
    // state, so an options object created later still reads it.
    StateOf(m_doc.Get()).option = on != VARIANT_FALSE;
    if (ok) *ok = VARIANT_TRUE;
    return S_OK;
  }

 private:
  ComPtr<HostDocument> m_doc;
};

class HostDocumentServicesObject final : public com::ComObject<IModelDocServices> {
 public:
  // The document whose records hold a source's external references and the name they are
  // kept under there ("" for a document's own): null or this document, a feature of it, or
  // (for an assembly) the model document of one of its components, whose own references are
  // answered. False for any other source.
  bool ExternalSource(IUnknown* source, HostDocument*& holder, std::string& name) {
    // These defaults are the complete answer for a null source: this document, under the empty
    // name.
    holder = m_doc.Get();
    name.clear();
    if (!source) return true;
    IModelDoc* doc = nullptr;
    if (SUCCEEDED(source->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc))) && doc) {
      // The interface pointers are only compared by address, so the reference taken by the query
      // can be dropped right after. The holder is a plain pointer that the caller must not
      // release; it is null when no component matches.
      holder = doc == m_doc->AsModelDoc() ? m_doc.Get() : ComponentModel(m_doc->Model().components, doc);
      doc->Release();
      return holder != nullptr;
    }
    IFeature* feature = nullptr;
    if (FAILED(source->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(&feature))) || !feature)
      return false;
    BSTR text = nullptr;
    feature->GetName(&text);
    feature->Release();
    // The text is copied before the BSTR is freed. The name is the key under which a feature's
    // references are stored, so a feature without one is refused.
    name = text ? Str(text) : std::string();
    SysFreeString(text);
    return !name.empty() && m_doc->FindFeatureByName(name) != nullptr;
  }

  // The open model of a component at any level whose document is `doc`; null when none is.
  HostDocument* ComponentModel(const std::vector<ComponentRecord>& components, IModelDoc* doc) {
    // The search goes depth first: a component's own model is tried before its children, and the
    // children are searched even when the parent has no model to compare.
    for (const ComponentRecord& c : components) {
      HostDocument* model = m_doc->ReferencedModel(c.path);
      if (model && model->AsModelDoc() == doc) return model;
      if (HostDocument* below = ComponentModel(c.children, doc)) return below;
    }
    return nullptr;
  }

  // The pointers lead into the holder's model and are good only until externalReferences changes,
  // so use them at once. The source must match exactly: the empty name leaves out references
  // recorded under a feature.
  static std::vector<const ExternalReferenceRecord*> ExternalReferencesOf(HostDocument* holder,
                                                                        const std::string& source) {
    std::vector<const ExternalReferenceRecord*> found;
    for (const ExternalReferenceRecord& r : holder->Model().externalReferences)
      if (r.source == source) found.push_back(&r);
    return found;
  }

  HRESULT GetExternalReferenceCount(IUnknown* source, long* count) override {
    HOST_REQUEST("IModelDocServices::GetExternalReferenceCount");
    if (!count) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    HOST_ANSWER(count);
    HostDocument* holder = nullptr;
    std::string name;
    if (!ExternalSource(source, holder, name)) return E_INVALIDARG;
    *count = long(ExternalReferencesOf(holder, name).size());
    return S_OK;
  }

  // The size counts references, not strings, so texts needs room for twice as many entries as
  // statuses. With size 2 and three matching references, texts[0] to texts[3] receive name, path,
  // name, path, two statuses are filled and *written is 2. A size of zero or less yields a count
  // of 0. The caller frees the strings.
  HRESULT ListExternalReferences(IUnknown* source, long size, BSTR* texts, long* statuses, long* written) override {
    HOST_REQUEST("IModelDocServices::ListExternalReferences");
    if (!written || (size > 0 && (!texts || !statuses))) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    *written = 0;
    HOST_ANSWER(written);
    HostDocument* holder = nullptr;
    std::string name;
    if (!ExternalSource(source, holder, name)) return E_INVALIDARG;
    long n = 0;
    for (const ExternalReferenceRecord* r : ExternalReferencesOf(holder, name)) {
      if (n >= size) break;
      texts[2 * n] = SysAllocStringFrom(r->name);
      texts[2 * n + 1] = SysAllocStringFrom(r->path);
      statuses[n] = r->status;
      ++n;
    }
    *written = n;
    return S_OK;
  }

  HRESULT AddExternalReference(IUnknown* source, BSTR name, BSTR path, long status, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IModelDocServices::AddExternalReference");
    if (m_doc->Closed()) return E_UNEXPECTED;
    // A component's references are its own document's: they are added there.
    HostDocument* holder = nullptr;
    std::string sourceName;
    // An unknown source or an empty name is reported through ok with S_OK, unlike the count and
    // list requests, which return E_INVALIDARG.
    const bool can = ExternalSource(source, holder, sourceName) && !Str(name).empty();
    if (can) {
      // Duplicates are not merged: adding the same reference twice stores two records. The holder
      // is the document marked dirty, and for a component source that is not this document.
      holder->Model().externalReferences.push_back({sourceName, Str(name), Str(path), status});
      holder->MarkDirty();
    }
    if (ok) *ok = can ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // Construction overwrites the registered pointer, so a new object may be made only when none is
  // live, as QueryDocumentServices checks.
  explicit HostDocumentServicesObject(HostDocument* doc) : m_doc(doc) { StateOf(doc).services = this; }
  ~HostDocumentServicesObject() override { StateOf(m_doc.Get()).services = nullptr; }

  // The document's identity stays the document's: other ids are its own.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_OF(IModelDocServices)) {
      *ppv = static_cast<IModelDocServices*>(this);
      AddRef();
      return S_OK;
    }
    return m_doc->QueryInterface(riid, ppv);
  }

  // The outcome is in result, 1 or 0, while the HRESULT is S_OK even when no such light is found.
  // The other light property requests split it the same way.
  HRESULT GetDirectionLightProperties(long id, double* ambient, double* diffuse, double* specular,
                                      long* colour, VARIANT_BOOL* enabled, VARIANT_BOOL* fixed,
                                      double* direction3, long* result) override {
    HOST_REQUEST("IModelDocServices::GetDirectionLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    HOST_ANSWER(result);
    *result = ReadLight(DirectionLightAt(m_doc->Model(), id), true, ambient, diffuse, specular,
                        colour, enabled, fixed, direction3);
    return S_OK;
  }

  HRESULT SetDirectionLightProperties(long id, double ambient, double diffuse, double specular,
                                      long colour, VARIANT_BOOL enabled, VARIANT_BOOL fixed,
                                      const double* direction3, long* result) override {
    HOST_REQUEST("IModelDocServices::SetDirectionLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    *result = WriteLight(DirectionLightAt(m_doc->Model(), id), true, ambient, diffuse, specular,
                         colour, enabled, fixed, direction3);
    return S_OK;
  }

  HRESULT GetLightSourceName(long index, BSTR* name) override {
    HOST_REQUEST("IModelDocServices::GetLightSourceName");
    if (!name) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    // Without a light at this index the caller still receives an empty string to free, and S_FALSE
    // tells that apart from a light whose name is empty.
    const FeatureRecord* light = SceneLightAt(m_doc->Model(), index);
    *name = SysAllocStringFrom(light ? light->name : std::string());
    return light ? S_OK : S_FALSE;
  }

  HRESULT GetAmbientLightProperties(BSTR name, double* ambient, double* diffuse, double* specular,
                                    long* colour, VARIANT_BOOL* enabled, VARIANT_BOOL* fixed,
                                    long* result) override {
    HOST_REQUEST("IModelDocServices::GetAmbientLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    HOST_ANSWER(result);
    *result = ReadLight(LightOfType(name, "AmbientLight"), false, ambient, diffuse, specular, colour,
                        enabled, fixed, nullptr);
    return S_OK;
  }

  HRESULT SetAmbientLightProperties(BSTR name, double ambient, double diffuse, double specular,
                                    long colour, VARIANT_BOOL enabled, VARIANT_BOOL fixed,
                                    long* result) override {
    HOST_REQUEST("IModelDocServices::SetAmbientLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    *result = WriteLight(LightOfType(name, "AmbientLight"), false, ambient, diffuse, specular,
                         colour, enabled, fixed, nullptr);
    return S_OK;
  }

  HRESULT GetLightProperties(BSTR name, double* ambient, double* diffuse, double* specular,
                             long* colour, VARIANT_BOOL* enabled, VARIANT_BOOL* fixed,
                             double* direction3, long* result) override {
    HOST_REQUEST("IModelDocServices::GetLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    HOST_ANSWER(result);
    *result = ReadLight(LightOfType(name, "DirectionLight"), true, ambient, diffuse, specular, colour,
                        enabled, fixed, direction3);
    return S_OK;
  }

  HRESULT SetLightProperties(BSTR name, double ambient, double diffuse, double specular, long colour,
                             VARIANT_BOOL enabled, VARIANT_BOOL fixed, const double* direction3,
                             long* result) override {
    HOST_REQUEST("IModelDocServices::SetLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    *result = WriteLight(LightOfType(name, "DirectionLight"), true, ambient, diffuse, specular,
                         colour, enabled, fixed, direction3);
    return S_OK;
  }

  HRESULT GetDependencyCount(VARIANT_BOOL traverse, VARIANT_BOOL, long* count) override {
    HOST_REQUEST("IModelDocServices::GetDependencyCount");
    if (!count) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    HOST_ANSWER(count);
    // Seeding the set with this document's own path keeps a reference back to it out of the count.
    std::set<std::string> seen{Lower(m_doc->Path())};
    std::vector<std::string> paths;
    // The answer is two entries per distinct path, so three dependencies give 6.
    CollectDependencies(m_doc.Get(), traverse != VARIANT_FALSE, seen, paths);
    *count = long(paths.size() * 2);
    return S_OK;
  }

  HRESULT GetSummaryInfo(long field, BSTR* text) override {
    HOST_REQUEST("IModelDocServices::GetSummaryInfo");
    if (!text) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    static const char* const names[] = {"Title", "Subject", "Author", "Keywords", "Comments"};
    // This check also keeps the index into names in range: the branches below take 5 to 7, which
    // leaves 0 to 4 for the array.
    if (field < 0 || field > kSummarySaveDate) return E_INVALIDARG;
    // Fields 5 to 7 are what the host noted of the file when it was last saved.
    const FileInfoRecord& file = m_doc->Model().fileInfo;
    // Property names are compared without regard to case and the loop does not stop at a match, so
    // field 2 accepts both Author and AUTHOR and the last one wins. With no match the text is
    // empty and the request still succeeds.
    std::string value;
    if (field == kSummarySavedBy)
      value = file.savedBy;
    else if (field == kSummaryCreateDate)
      value = file.created;
    else if (field == kSummarySaveDate)
      value = file.saved;
    else
      for (const auto& [name, v] : m_doc->Model().properties)
        if (Lower(name) == Lower(names[field])) value = v;
    *text = SysAllocStringFrom(value);
    return S_OK;
  }

  HRESULT GetDocumentOptions(IDocumentOptions** options) override {
    HOST_REQUEST("IModelDocServices::GetDocumentOptions");
    if (!options) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    // Nothing is assigned through this reference here, because the HostDocumentOptions constructor
    // fills the entry. A new object's first reference goes to the caller, so only reuse needs
    // AddRef.
    IDocumentOptions*& live = StateOf(m_doc.Get()).options;
    if (live) {
      live->AddRef();
      *options = live;
    } else {
      *options = new HostDocumentOptions(m_doc.Get());
    }
    return S_OK;
  }

  HRESULT RefreshToggleDisplay(long* status) override {
    HOST_REQUEST("IModelDocServices::RefreshToggleDisplay");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (status) *status = 0;
    return S_OK;
  }

 private:
  // A light of another type counts as not found, so an ambient request cannot change a directional
  // light that bears the given name.
  FeatureRecord* LightOfType(BSTR name, const char* type) {
    FeatureRecord* light = SceneLightByName(m_doc->Model(), Str(name));
    return light && light->typeName == type ? light : nullptr;
  }

  // The light's values in the order of the requests; false when one is missing.
  static bool LightValues(FeatureRecord& light, bool directional, ParameterValue* (&out)[9]) {
    // ReadLight and WriteLight rely on this order by index alone: 0 to 2 are the intensities, 3
    // the colour, 4 and 5 the flags, 6 to 8 the direction. Reordering the names means changing
    // both. Non-directional lights use the first six.
    static const char* const kNames[] = {"Ambient", "Diffuse", "Specular", "Colour", "Enabled",
                                         "FixedToModel", "DirectionX", "DirectionY", "DirectionZ"};
    const size_t count = directional ? 9 : 6;
    for (size_t i = 0; i < count; ++i) {
      // Text and empty parameters count as missing, since the callers use only the number. The
      // pointers lead into the light's own parameters, so none may be added or removed before they
      // are used.
      out[i] = nullptr;
      for (auto& [n, v] : light.parameters)
        if (n == kNames[i] && v.kind != kParamText && v.kind != kParamNone) out[i] = &v;
      if (!out[i]) return false;
    }
    return true;
  }

  // 1 when the light holds every value asked for (all are then written), else 0 and nothing.
  static long ReadLight(FeatureRecord* light, bool directional, double* ambient, double* diffuse,
                        double* specular, long* colour, VARIANT_BOOL* enabled, VARIANT_BOOL* fixed,
                        double* direction3) {
    ParameterValue* v[9] = {};
    if (!light || !LightValues(*light, directional, v)) return 0;
    if (ambient) *ambient = v[0]->number;
    if (diffuse) *diffuse = v[1]->number;
    if (specular) *specular = v[2]->number;
    if (colour) *colour = long(v[3]->number);
    if (enabled) *enabled = v[4]->number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    if (fixed) *fixed = v[5]->number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    if (directional && direction3)
      for (int i = 0; i < 3; ++i) direction3[i] = v[6 + i]->number;
    return 1;
  }

  long WriteLight(FeatureRecord* light, bool directional, double ambient, double diffuse,
                  double specular, long colour, VARIANT_BOOL enabled, VARIANT_BOOL fixed,
                  const double* direction3) {
    if (!light || (directional && !direction3)) return 0;
    // Flags are normalised for storage: VARIANT_TRUE is -1 but is kept as 1.0. The direction is
    // read only for directional lights, as the pointer may be null for others.
    const double values[9] = {ambient, diffuse, specular, double(colour),
                              enabled != VARIANT_FALSE ? 1.0 : 0.0, fixed != VARIANT_FALSE ? 1.0 : 0.0,
                              directional ? direction3[0] : 0.0, directional ? direction3[1] : 0.0,
                              directional ? direction3[2] : 0.0};
    const size_t count = directional ? 9 : 6;
    ParameterValue* v[9] = {};
    if (!LightValues(*light, directional, v)) return 0;
    // Every value is checked before the first is stored, so a refused request changes nothing:
    // ambient 0.5 with diffuse -0.1 returns 0 and leaves the old ambient. The finite test is
    // needed as well, because NaN would pass the comparison with zero.
    for (size_t i = 0; i < count; ++i)
      if (!std::isfinite(values[i]) || (i < 3 && values[i] < 0.0)) return 0;
    for (size_t i = 0; i < count; ++i) v[i]->number = values[i];
    // The lights are kept with the model.
    m_doc->OnChanged();
    return 1;
  }

  ComPtr<HostDocument> m_doc;
};

}  // namespace

bool QueryDocumentServices(HostDocument* doc, REFIID riid, void** ppv) {
  if (riid != IID_OF(IModelDocServices)) return false;
  IModelDocServices*& live = StateOf(doc).services;
  // Callers that hold the services at the same time share one object. Once the last reference is
  // gone the entry is null again, and the next query creates a fresh object.
  if (live) {
    live->AddRef();
    *ppv = live;
  } else {
    *ppv = static_cast<IModelDocServices*>(new HostDocumentServicesObject(doc));
  }
  return true;
}

}  // namespace halvory::host
