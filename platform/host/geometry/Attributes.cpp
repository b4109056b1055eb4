// Entity attributes, owners and selection, shared by bodies and topology objects.
#include <atomic>
#include <mutex>

#include "platform/host/geometry/HostGeometry.h"

namespace halvory::platform::geometry {
namespace {

// Ids count up from 1, which leaves 0 free to mean "no id" in DefineAttribute's answer and "empty"
// in an AttributeMap slot.
struct Definitions {
  std::mutex mutex;
  std::map<std::string, long> byName;
  // Written under the lock; read without it, since a definition once made stays.
  std::atomic<long> next{1};
};

Definitions& Defs() {
  static Definitions* defs = new Definitions;  // lives as long as the process
  return *defs;
}

// Holds its own copy of the text, so later changes to the body's owner do not show in an object
// already handed out.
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

// A name already defined gives 0, not its existing id, so the caller has to keep the id from the
// first call.
long DefineAttribute(const std::string& name) {
  Definitions& d = Defs();
  std::lock_guard lock(d.mutex);
  if (d.byName.count(name)) return 0;
  long id = d.next.load();
  d.byName.emplace(name, id);
  // Raised only after the name is in the map, because this store is what makes IsAttributeDefined
  // accept the id.
  d.next.store(id + 1);
  return id;
}

bool IsAttributeDefined(long id) {
  // After two definitions next is 3, so 1 and 2 pass while 0 and 3 do not.
  return id > 0 && id < Defs().next.load();
}

// The result points into the slot itself, so it must not be kept across a later Set or Remove.
const std::string* AttributeMap::Find(long id) const {
  for (const Slot& slot : slots_)
    if (slot.id == id) return &slot.text;
  return nullptr;
}

void AttributeMap::Set(long id, std::string_view text) {
  Slot* free = nullptr;
  // The scan runs to the end even after a free slot turns up, since the id may sit further on.
  // With slots 5, 0, 7, setting 7 overwrites the third, while setting 9 fills the second.
  for (Slot& slot : slots_) {
    if (slot.id == id) {
      slot.text.assign(text);
      return;
    }
    if (slot.id == 0 && !free) free = &slot;
  }
  if (!free) free = &slots_.emplace_back();
  free->id = id;
  free->text.assign(text);
  ++live_;
}

bool AttributeMap::Remove(long id) {
  // Freed slots carry id 0; without this check one would match and live_ would drop twice for one
  // attribute.
  if (id == 0) return false;
  for (Slot& slot : slots_) {
    if (slot.id != id) continue;
    slot.id = 0;
    slot.text.clear();
    --live_;
    return true;
  }
  return false;
}

HRESULT EntitySetAttribute(AttributeMap& attrs, long id, BSTR text) {
  HOST_REQUEST("IEntity::ISetStringAttribute");
  if (!IsAttributeDefined(id)) return E_INVALIDARG;
  attrs.Set(id, com::View(text));
  return S_OK;
}

HRESULT EntityGetAttribute(const AttributeMap& attrs, long id, BSTR* text) {
  HOST_REQUEST("IEntity::IGetStringAttribute");
  if (!text) return E_POINTER;
  const std::string* stored = attrs.Find(id);
  // S_FALSE passes SUCCEEDED, and *text is left unwritten, so callers must test for S_OK.
  if (!stored) return S_FALSE;
  *text = SysAllocStringFrom(*stored);
  return S_OK;
}

HRESULT EntityRemoveAttribute(AttributeMap& attrs, long id, VARIANT_BOOL* removed) {
  HOST_REQUEST("IEntity::IRemoveAttribute");
  // Removing an absent attribute still returns S_OK; only the optional flag tells the difference.
  const bool had = attrs.Remove(id);
  if (removed) *removed = had ? 1 : 0;
  return S_OK;
}

HRESULT EntityOwner(BodyObj* body, IEntityOwner** owner) {
  HOST_REQUEST("IEntity::IGetOwner");
  if (!owner) return E_POINTER;
  if (!body->owner) return S_FALSE;
  // The owner's own object where it has one (a document), else one holding its text.
  if (IEntityOwner* own = body->owner->EntityOwnerObject()) {
    // The caller receives a reference of its own to release.
    own->AddRef();
    *owner = own;
    return S_OK;
  }
  *owner = new OwnerObject(body->owner->OwnerText());
  return S_OK;
}

HRESULT EntitySelect(BodyObj* body, IUnknown* entity, bool append, IUnknown* note,
                     VARIANT_BOOL* done, long mark) {
  // The note takes precedence over the mark only in the recorded name; the owner is passed both.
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
