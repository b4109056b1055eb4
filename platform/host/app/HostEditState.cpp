// Edit states of a document that live only while the host runs: the sketch open for editing
// and the two switches of the feature tree.
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// The document keeps the open sketch as an id, not a pointer, so each call looks the record up
// again. The look-up may clear the id, which makes this more than a plain getter.
FeatureRecord* HostDocument::EditedSketch() {
  if (!m_editedSketch) return nullptr;
  FeatureRecord* record = FindFeature(m_editedSketch);
  // A sketch deleted while open ends its edit.
  if (!record) m_editedSketch = 0;
  return record;
}

// S_FALSE with a null pointer means that no sketch is open, or that the open one has no sketch
// object to give. A closed document is an error instead.
HRESULT HostDocument::GetActiveSketch(IUnknown** sketch) {
  HOST_REQUEST("IModelDoc::GetActiveSketch");
  if (!sketch) return E_POINTER;
  *sketch = nullptr;
  if (m_closed) return E_UNEXPECTED;
  FeatureRecord* record = EditedSketch();
  if (!record) return S_FALSE;
  HostFeature* feature = FeatureObject(record->id);
  if (!feature || FAILED(feature->GetSpecificFeature2(sketch)) || !*sketch) return S_FALSE;
  return S_OK;
}

HRESULT HostDocument::EditSketch(VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::EditSketch");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  if (m_closed) return E_UNEXPECTED;
  if (m_model.type == kDocDrawing) return S_OK;
  // The first selected sketch of this document decides. If it is suppressed in the active
  // configuration, the call ends with ok false and later entries are not tried.
  for (const SelectionEntry& entry : m_selection) {
    ComPtr<IFeature> feature;
    entry.object->QueryInterface(IID_OF(IFeature), reinterpret_cast<void**>(feature.Put()));
    if (!feature) continue;
    auto* host = static_cast<HostFeature*>(feature.Get());
    // Ids count within one document, so a feature of another document is not looked up here.
    FeatureRecord* record = host->Document() == this ? FindFeature(host->Id()) : nullptr;
    if (!record || record->typeName != "ProfileFeature") continue;
    if (record->IsSuppressedIn(m_model.activeConfiguration)) return S_OK;
    m_editedSketch = record->id;
    *ok = VARIANT_TRUE;
    return S_OK;
  }
  return S_OK;
}

// The answer is taken before the id is cleared, so ok tells whether a sketch was really open. One
// deleted in the meantime counts as not open.
HRESULT HostDocument::EndSketchEdit(VARIANT_BOOL* ok) {
  HOST_REQUEST("IModelDoc2::EndSketchEdit");
  if (!ok) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  *ok = EditedSketch() ? VARIANT_TRUE : VARIANT_FALSE;
  m_editedSketch = 0;
  return S_OK;
}

HRESULT HostFeatureManager::GetTreeUpdating(VARIANT_BOOL* on) {
  HOST_REQUEST("IFeatureManager::GetTreeUpdating");
  if (!on) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(on);
  *on = m_treeUpdating ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostFeatureManager::SetTreeUpdating(VARIANT_BOOL on) {
  HOST_REQUEST("IFeatureManager::SetTreeUpdating");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  // Any nonzero value switches it on, so both VARIANT_TRUE, which is -1, and a plain 1 work.
  m_treeUpdating = on != 0;
  return S_OK;
}

HRESULT HostFeatureManager::GetTreeWindowRefresh(VARIANT_BOOL* on) {
  HOST_REQUEST("IFeatureManager::GetTreeWindowRefresh");
  if (!on) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(on);
  *on = m_treeWindowRefresh ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostFeatureManager::SetTreeWindowRefresh(VARIANT_BOOL on) {
  HOST_REQUEST("IFeatureManager::SetTreeWindowRefresh");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  m_treeWindowRefresh = on != 0;
  return S_OK;
}

}  // namespace halvory::host
