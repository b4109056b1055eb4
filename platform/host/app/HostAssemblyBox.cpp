// The bodies of an assembly's shown components where it places them, and its box.
#include <algorithm>
#include <vector>

#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// Gets the component count first, sizes the array to it and lets GetComponents fill it with
// pointers that this method must release. A negative count is treated as none. Components that are
// hidden, or give no body enumerator, add nothing.
std::vector<HostDocument::PlacedBody> HostDocument::ShownComponentBodies(long kind) {
  std::vector<PlacedBody> out;
  long count = 0;
  GetComponentCount(VARIANT_FALSE, &count);
  std::vector<IComponent2*> components(size_t(std::max(0L, count)), nullptr);
  if (count > 0) GetComponents(VARIANT_FALSE, count, components.data());
  for (IComponent2* c : components) {
    if (!c) continue;
    VARIANT_BOOL hidden = VARIANT_FALSE;
    ComPtr<IComponentBodies> placed;
    ComPtr<IEnumBodies2> bodies;
    if (SUCCEEDED(c->IsHidden(VARIANT_TRUE, &hidden)) && !hidden &&
        SUCCEEDED(c->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(placed.Put()))) &&
        SUCCEEDED(placed->EnumBodies(kind, bodies.Put())) && bodies) {
      IBody2* body = nullptr;
      long got = 0;
      while (bodies->Next(1, &body, &got) == S_OK && got == 1 && body) {
        // The entry takes references of its own, so the one from Next is given back here and the
        // one from GetComponents after the loop.
        out.push_back({ComPtr<IComponent2>(c), ComPtr<IBody2>(body)});
        body->Release();
        body = nullptr;
      }
    }
    c->Release();
  }
  return out;
}

HRESULT HostDocument::GetBox(long options, double* box6) {
  HOST_REQUEST("IAssemblyDoc::GetBox");
  if (!box6) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  if (m_model.type != kDocAssembly || options != 0) return E_INVALIDARG;
  double box[6] = {0, 0, 0, 0, 0, 0};
  bool any = false;
  for (const PlacedBody& placed : ShownComponentBodies(kBodyAll)) {
    double b[6];
    if (SUCCEEDED(placed.body->IGetBodyBox(b))) {
      for (int i = 0; i < 3; ++i) {
        // The first box is taken as it is, since merging it with the zeros in box would pull in
        // the origin. Boxes spanning 2 to 3 and 5 to 6 in x give 2 to 6, not 0 to 6.
        box[i] = any ? std::min(box[i], b[i]) : b[i];
        box[i + 3] = any ? std::max(box[i + 3], b[i + 3]) : b[i + 3];
      }
      any = true;
    }
  }
  // Without a single measurable body the caller's box6 stays untouched.
  if (!any) return E_FAIL;
  std::copy(box, box + 6, box6);
  return S_OK;
}

HRESULT HostDocument::IsEditingSelf(VARIANT_BOOL* self) {
  HOST_REQUEST("IAssemblyDoc::IsEditingSelf");
  if (!self) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  if (m_model.type != kDocAssembly) return E_INVALIDARG;
  HOST_ANSWER(self);
  *self = VARIANT_TRUE;
  return S_OK;
}

}  // namespace halvory::host
