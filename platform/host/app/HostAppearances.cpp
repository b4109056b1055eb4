// Appearances of components and documents, a component's full name and box, and selection by
// name with a callout. A component's own appearance colours all its faces in the assembly's
// views; a document's own appearance is the part's display values (IPartDoc).
#include <algorithm>
#include <limits>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// Opens each component method below: it declares rec and returns E_UNEXPECTED from the enclosing
// method when the document is gone or closed, or when a keyed component has no record any more. An
// empty key is the root, which passes even with rec null, so code after it must check rec before
// using it.
#define APPEARANCE_COMPONENT_OPEN()                   \
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED; \
  ComponentRecord* rec = Record();                    \
  if (!m_key.empty() && !rec) return E_UNEXPECTED

HRESULT HostComponent::GetFullName(BSTR* name) {
  HOST_REQUEST("IComponent2::GetFullName");
  if (!name) return E_POINTER;
  APPEARANCE_COMPONENT_OPEN();
  (void)rec;
  // The root has no key to answer with, so its name comes from GetName2.
  if (m_key.empty()) return GetName2(name);
  *name = SysAllocStringFrom(m_key);
  return S_OK;
}

// Joins the boxes of the placed bodies, corner by corner: x ranges 0..2 and 1..5 give 0..5.
// Entries 0 to 2 are the minima, 3 to 5 the maxima.
HRESULT HostComponent::GetBox(VARIANT_BOOL includeHidden, VARIANT_BOOL, double* box6) {
  HOST_REQUEST("IComponent2::GetBox");
  if (!box6) return E_POINTER;
  APPEARANCE_COMPONENT_OPEN();
  std::vector<ComPtr<IBody2>> bodies;
  HRESULT hr = PlacedBodies(bodies);
  if (FAILED(hr)) return hr;
  const double inf = std::numeric_limits<double>::infinity();
  // Starting inside out lets the first body's box replace every value.
  double box[6] = {inf, inf, inf, -inf, -inf, -inf};
  bool any = false;
  for (size_t i = 0; i < bodies.size(); ++i) {
    // hiddenBodies holds positions in the list from PlacedBodies, so i has to count skipped bodies
    // too.
    if (!includeHidden && rec &&
        std::find(rec->hiddenBodies.begin(), rec->hiddenBodies.end(), long(i)) != rec->hiddenBodies.end())
      continue;
    double b[6];
    if (FAILED(bodies[i]->IGetBodyBox(b))) continue;
    for (int k = 0; k < 3; ++k) {
      box[k] = std::min(box[k], b[k]);
      box[k + 3] = std::max(box[k + 3], b[k + 3]);
    }
    any = true;
  }
  // With no body counted the infinities stay in the local array and box6 is left as it was.
  if (!any) return E_FAIL;
  std::copy(box, box + 6, box6);
  return S_OK;
}

HRESULT HostComponent::IGetMaterialPropertyValues2(double* values9) {
  HOST_REQUEST("IComponent2::IGetMaterialPropertyValues2");
  if (!values9) return E_POINTER;
  APPEARANCE_COMPONENT_OPEN();
  // S_FALSE means no appearance of its own, with values9 untouched. It passes SUCCEEDED, so a
  // caller has to compare with S_OK before reading the values.
  if (!rec || !rec->display) return S_FALSE;
  std::copy(rec->display->begin(), rec->display->end(), values9);
  return S_OK;
}

HRESULT HostComponent::ISetMaterialPropertyValues2(const double* values9) {
  HOST_REQUEST("IComponent2::ISetMaterialPropertyValues2");
  if (!values9) return E_POINTER;
  APPEARANCE_COMPONENT_OPEN();
  if (!rec) return E_FAIL;  // the root shows its components' appearances
  std::array<double, 9> v;
  std::copy(values9, values9 + 9, v.begin());
  rec->display = v;
  return S_OK;
}

HRESULT HostComponent::IRemoveMaterialProperty2() {
  HOST_REQUEST("IComponent2::IRemoveMaterialProperty2");
  APPEARANCE_COMPONENT_OPEN();
  if (rec) rec->display.reset();
  return S_OK;
}

#undef APPEARANCE_COMPONENT_OPEN

// Selects by name and type alone; the three coordinates are not used. A name that selects nothing
// is still S_OK, with ok false.
HRESULT HostExtension::SelectByID2(BSTR name, BSTR type, double, double, double, VARIANT_BOOL append, long mark,
                                   IUnknown* callout, long, VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDocExtension::SelectByID2");
  if (!ok) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(ok);
  ComPtr<ICallout> note;
  // An object that is no ICallout leaves note empty, and the selection goes on without a callout.
  if (callout) callout->QueryInterface(IID_OF(ICallout), reinterpret_cast<void**>(note.Put()));
  *ok = m_doc->SelectByName(Str(name), Str(type), append != 0, mark, note.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Parts keep one appearance for all configurations here, so every option reaches it.
HRESULT HostExtension::GetMaterialPropertyValues(long, BSTR, double* values9) {
  HOST_REQUEST("IModelDocExtension::GetMaterialPropertyValues");
  if (!values9) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  const auto& display = m_doc->Model().display;
  if (!display) return S_FALSE;
  std::copy(display->begin(), display->end(), values9);
  return S_OK;
}

HRESULT HostExtension::SetMaterialPropertyValues(const double* values9, long, BSTR) {
  HOST_REQUEST("IModelDocExtension::SetMaterialPropertyValues");
  if (!values9) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  std::array<double, 9> v;
  std::copy(values9, values9 + 9, v.begin());
  m_doc->Model().display = v;
  // Reported after the new values are stored, so whoever reacts reads them.
  m_doc->OnChanged(0, false);
  return S_OK;
}

HRESULT HostExtension::RemoveMaterialProperty(long, BSTR) {
  HOST_REQUEST("IModelDocExtension::RemoveMaterialProperty");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  // Removing an appearance that is not there changes nothing and so reports no change.
  if (m_doc->Model().display) {
    m_doc->Model().display.reset();
    m_doc->OnChanged(0, false);
  }
  return S_OK;
}

}  // namespace halvory::host
