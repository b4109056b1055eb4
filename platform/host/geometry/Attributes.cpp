// Entity attributes, owners and selection, shared by bodies and topology objects.
#include <mutex>

#include "platform/host/geometry/HostGeometry.h"

namespace halvory::platform::geometry {
namespace {

struct Definitions {
  std::mutex mutex;
  std::map<std::string, long> byName;
  long next = 1;
};

Definitions& Defs() {
  static Definitions* defs = new Definitions;  // lives as long as the process
  return *defs;
}

class OwnerObject final : public com::ComObject<IEntityOwner> {
 public:
  explicit OwnerObject(std::string text) : text_(std::move(text)) {}
  HRESULT GetOwnerText(BSTR* text) override {
    HOST_REQUEST("IEntityOwner::GetOwnerText");
    if (!text) return E_POINTER;
    *text = SysAllocStringFrom(text_);
    return S_OK;
  }

 private:
  std::string text_;
};

}  // namespace

long DefineAttribute(const std::string& name) {
  Definitions& d = Defs();
  std::lock_guard lock(d.mutex);
  if (d.byName.count(name)) return 0;
  long id = d.next++;
  d.byName.emplace(name, id);
  return id;
}

bool IsAttributeDefined(long id) {
  Definitions& d = Defs();
  std::lock_guard lock(d.mutex);
  return id > 0 && id < d.next;
}

HRESULT EntitySetAttribute(AttributeMap& attrs, long id, BSTR text) {
  HOST_REQUEST("IEntity::ISetStringAttribute");
  if (!IsAttributeDefined(id)) return E_INVALIDARG;
  attrs[id] = com::ToString(text);
  return S_OK;
}

HRESULT EntityGetAttribute(const AttributeMap& attrs, long id, BSTR* text) {
  HOST_REQUEST("IEntity::IGetStringAttribute");
  if (!text) return E_POINTER;
  auto it = attrs.find(id);
  if (it == attrs.end()) return S_FALSE;
  *text = SysAllocStringFrom(it->second);
  return S_OK;
}

HRESULT EntityRemoveAttribute(AttributeMap& attrs, long id, VARIANT_BOOL* removed) {
  HOST_REQUEST("IEntity::IRemoveAttribute");
  bool had = attrs.erase(id) > 0;
  if (removed) *removed = had ? 1 : 0;
  return S_OK;
}

HRESULT EntityOwner(BodyObj* body, IEntityOwner** owner) {
  HOST_REQUEST("IEntity::IGetOwner");
  if (!owner) return E_POINTER;
  if (!body->owner) return S_FALSE;
  *owner = new OwnerObject(body->owner->OwnerText());
  return S_OK;
}

HRESULT EntitySelect(BodyObj* body, IUnknown* entity, bool append, IUnknown* note,
                     VARIANT_BOOL* done, long mark) {
  HOST_REQUEST(note ? "IEntity::SelectWithNote" : mark ? "IEntity::Select4" : "IEntity::Select");
  if (!body->owner) {
    if (done) *done = 0;
    return E_FAIL;
  }
  HRESULT hr = body->owner->SelectEntity(entity, append, note, mark);
  if (done) *done = SUCCEEDED(hr) ? 1 : 0;
  return hr;
}

}  // namespace halvory::platform::geometry
