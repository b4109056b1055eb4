#include "platform/host/app/HostDocumentServices.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

namespace {

DocumentServicesState& StateOf(HostDocument* doc) {
  auto& state = doc->ServicesState();
  if (!state) state = std::make_shared<DocumentServicesState>();
  return *state;
}

// Resolved paths of the documents `doc` refers to (components, drawing views), each once.
void CollectDependencies(HostDocument* doc, bool traverse, std::set<std::string>& seen,
                         std::vector<std::string>& out) {
  auto add = [&](const std::string& stored) {
    std::string resolved = doc->ResolveStoredPath(stored);
    if (resolved.empty() || !seen.insert(Lower(resolved)).second) return;
    out.push_back(resolved);
    if (!traverse) return;
    if (HostDocument* referenced = doc->App()->FindDocumentByPath(resolved))
      if (referenced != doc) CollectDependencies(referenced, traverse, seen, out);
  };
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
  explicit HostDocumentOptions(HostDocument* doc) : m_doc(doc) { StateOf(doc).options = this; }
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
    StateOf(m_doc.Get()).option = on != VARIANT_FALSE;
    if (ok) *ok = VARIANT_TRUE;
    return S_OK;
  }

 private:
  ComPtr<HostDocument> m_doc;
};

class HostDocumentServicesObject final : public com::ComObject<IModelDocServices> {
 public:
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

  HRESULT GetDirectionLightProperties(long id, double* ambient, double* diffuse, double* specular,
                                      long* colour, VARIANT_BOOL* enabled, VARIANT_BOOL* fixed,
                                      double* direction3, long* result) override {
    HOST_REQUEST("IModelDocServices::GetDirectionLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    HOST_ANSWER(result);
    auto& lights = StateOf(m_doc.Get()).lights;
    auto it = lights.find(id);
    if (it == lights.end()) {
      *result = 0;
      return S_OK;
    }
    const DirectionLight& l = it->second;
    if (ambient) *ambient = l.ambient;
    if (diffuse) *diffuse = l.diffuse;
    if (specular) *specular = l.specular;
    if (colour) *colour = l.colour;
    if (enabled) *enabled = l.enabled ? VARIANT_TRUE : VARIANT_FALSE;
    if (fixed) *fixed = l.fixedToModel ? VARIANT_TRUE : VARIANT_FALSE;
    if (direction3) std::copy(l.direction.begin(), l.direction.end(), direction3);
    *result = 1;
    return S_OK;
  }

  HRESULT SetDirectionLightProperties(long id, double ambient, double diffuse, double specular,
                                      long colour, VARIANT_BOOL enabled, VARIANT_BOOL fixed,
                                      const double* direction3, long* result) override {
    HOST_REQUEST("IModelDocServices::SetDirectionLightProperties");
    if (m_doc->Closed()) return E_UNEXPECTED;
    if (!result) return E_POINTER;
    auto& lights = StateOf(m_doc.Get()).lights;
    auto it = lights.find(id);
    if (it == lights.end() || !direction3) {
      *result = 0;
      return S_OK;
    }
    DirectionLight& l = it->second;
    l.ambient = ambient;
    l.diffuse = diffuse;
    l.specular = specular;
    l.colour = colour;
    l.enabled = enabled != VARIANT_FALSE;
    l.fixedToModel = fixed != VARIANT_FALSE;
    std::copy(direction3, direction3 + 3, l.direction.begin());
    *result = 1;
    return S_OK;
  }

  HRESULT GetDependencyCount(VARIANT_BOOL traverse, VARIANT_BOOL, long* count) override {
    HOST_REQUEST("IModelDocServices::GetDependencyCount");
    if (!count) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    HOST_ANSWER(count);
    std::set<std::string> seen{Lower(m_doc->Path())};
    std::vector<std::string> paths;
    CollectDependencies(m_doc.Get(), traverse != VARIANT_FALSE, seen, paths);
    *count = long(paths.size() * 2);
    return S_OK;
  }

  HRESULT GetSummaryInfo(long field, BSTR* text) override {
    HOST_REQUEST("IModelDocServices::GetSummaryInfo");
    if (!text) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
    static const char* const names[] = {"Title", "Subject", "Author", "Keywords", "Comments"};
    if (field < 0 || field >= long(std::size(names))) return E_INVALIDARG;
    std::string value;
    for (const auto& [name, v] : m_doc->Model().properties)
      if (Lower(name) == Lower(names[field])) value = v;
    *text = SysAllocStringFrom(value);
    return S_OK;
  }

  HRESULT GetDocumentOptions(IDocumentOptions** options) override {
    HOST_REQUEST("IModelDocServices::GetDocumentOptions");
    if (!options) return E_POINTER;
    if (m_doc->Closed()) return E_UNEXPECTED;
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
  ComPtr<HostDocument> m_doc;
};

}  // namespace

DocumentServicesState::DocumentServicesState() {
  // The host's three default lights: key, fill and back.
  lights[0] = {0.0, 0.7, 0.4, 0x00FFFFFF, true, false, {0.4, 0.6, 0.7}};
  lights[1] = {0.0, 0.3, 0.1, 0x00FFFFFF, true, false, {-0.6, 0.2, 0.5}};
  lights[2] = {0.0, 0.2, 0.0, 0x00FFFFFF, false, true, {0.0, -0.5, -0.8}};
}

bool QueryDocumentServices(HostDocument* doc, REFIID riid, void** ppv) {
  if (riid != IID_OF(IModelDocServices)) return false;
  IModelDocServices*& live = StateOf(doc).services;
  if (live) {
    live->AddRef();
    *ppv = live;
  } else {
    *ppv = static_cast<IModelDocServices*>(new HostDocumentServicesObject(doc));
  }
  return true;
}

}  // namespace halvory::host
