// The freeze bar of a document's feature tree: the top-level items above it are frozen. The
// bar sits just above the feature the model names in freezeBefore (nowhere when empty).
#include <algorithm>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {

// How many top-level features lie above the bar: the index of the feature it names, 0 when it
// names none.
size_t FrozenCount(const DocumentModel& m) {
  if (m.freezeBefore.empty()) return 0;
  for (size_t i = 0; i < m.features.size(); ++i)
    if (m.features[i].name == m.freezeBefore) return i;
  return 0;
}

}  // namespace

HRESULT HostDocument::GetTreeItemCount(long* count) {
  HOST_REQUEST("IModelDoc2::GetTreeItemCount");
  if (!count) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  HOST_ANSWER(count);
  *count = long(m_model.features.size());
  return S_OK;
}

HRESULT HostDocument::IGetTreeItem(long index, IFeature** item) {
  HOST_REQUEST("IModelDoc2::IGetTreeItem");
  if (!item) return E_POINTER;
  if (m_closed) return E_UNEXPECTED;
  if (index < 0 || size_t(index) >= m_model.features.size()) return E_INVALIDARG;
  HostFeature* feature = FeatureObject(m_model.features[size_t(index)].id);
  if (!feature) return E_UNEXPECTED;
  feature->AddRef();
  *item = feature;
  return S_OK;
}

HRESULT HostFeature::IsFrozen(VARIANT_BOOL* frozen) {
  HOST_REQUEST("IFeature::IsFrozen");
  if (!frozen) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(frozen);
  // A sub-feature is frozen with the top-level feature that owns it.
  size_t index = 0;
  if (!TopLevelIndex(&index)) return E_UNEXPECTED;
  bool isFrozen = index < FrozenCount(m_doc->Model());
  *frozen = isFrozen ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

bool HostFeature::TopLevelIndex(size_t* index) const {
  FeatureRecord* parent = nullptr;
  FeatureRecord* rec = m_doc->FindFeature(m_id, nullptr, &parent);
  if (!rec) return false;
  while (parent) {
    rec = parent;
    parent = nullptr;
    m_doc->FindFeature(rec->id, nullptr, &parent);
  }
  const DocumentModel& m = m_doc->Model();
  *index = m.features.size();
  for (size_t i = 0; i < m.features.size(); ++i)
    if (m.features[i].id == rec->id) *index = i;
  return true;
}

HRESULT HostFeatureManager::EditFreeze(long location, BSTR featureName, VARIANT_BOOL* done) {
  HOST_REQUEST("IFeatureManager::EditFreeze");
  // The result is written only when the request is answered: a refused one leaves the preset.
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (location != 0 && location != 4) return E_INVALIDARG;
  HOST_ANSWER(done);
  DocumentModel& m = m_doc->Model();
  std::string name = com::ToString(featureName);
  if (location == 4) {
    // Only a top-level feature can take the bar; anything else leaves it where it is.
    bool known = std::any_of(m.features.begin(), m.features.end(),
                             [&](const FeatureRecord& f) { return f.name == name; });
    if (!known) {
      if (done) *done = VARIANT_FALSE;
      return S_OK;
    }
  }
  // A bar above the first feature freezes nothing: it is kept as no bar at all.
  const std::string bar = location == 4 && name != m.features.front().name ? name : std::string();
  if (m.freezeBefore != bar) {
    m.freezeBefore = bar;
    m_doc->OnChanged();
  }
  if (done) *done = VARIANT_TRUE;
  return S_OK;
}

}  // namespace halvory::host
