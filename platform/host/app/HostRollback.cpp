// The roll-back bar of a part's feature tree: the top-level features below it are rolled back.
// The bar sits just above the feature the model names in rollbackBefore (at the end when
// empty). The bar is kept with the open document only. A part made from its definitions is
// made up to the bar; other parts keep their bodies.
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {
namespace {

constexpr long kRollbackToEnd = 1;
constexpr long kRollbackToEndAlso = 2;
constexpr long kRollbackBeforeFeature = 3;
constexpr long kRollbackAfterFeature = 4;

}  // namespace

HRESULT HostFeatureManager::EditRollback(long action, BSTR featureName, VARIANT_BOOL* done) {
  HOST_REQUEST("IFeatureManager::EditRollback");
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  if (action != kRollbackBeforeFeature && action != kRollbackAfterFeature && action != kRollbackToEnd &&
      action != kRollbackToEndAlso)
    return E_INVALIDARG;
  HOST_ANSWER(done);
  DocumentModel& m = m_doc->Model();
  // Actions 1 and 2 take the bar to the end whatever name comes with them.
  const bool toEnd = action == kRollbackToEnd || action == kRollbackToEndAlso;
  const std::string name = toEnd ? std::string() : com::ToString(featureName);
  size_t index = m.features.size();
  for (size_t i = 0; i < m.features.size(); ++i)
    if (!name.empty() && m.features[i].name == name) index = i;
  const bool known = index < m.features.size();
  if (!known && (action == kRollbackBeforeFeature || !name.empty())) {
    // Only a top-level feature can take the bar; anything else leaves it where it is.
    if (done) *done = VARIANT_FALSE;
    return S_OK;
  }
  // The bar stands above the feature at `below`; past the last feature it is at the end.
  const size_t below = !known ? m.features.size() : action == kRollbackBeforeFeature ? index : index + 1;
  const std::string bar = below < m.features.size() ? m.features[below].name : std::string();
  // Not a change of the document: the bar is not written to the file. A part made from its
  // definitions shows the bodies of the features above the bar, which the last regenerations
  // kept: a move back rebuilds nothing, a move forward what was not made yet.
  if (m.rollbackBefore != bar) {
    m.rollbackBefore = bar;
    m_doc->RegenerateToBar();
  }
  if (done) *done = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostFeature::IsRolledBack(VARIANT_BOOL* rolledBack) {
  HOST_REQUEST("IFeature::IsRolledBack");
  if (!rolledBack) return E_POINTER;
  if (!m_doc || m_doc->Closed()) return E_UNEXPECTED;
  HOST_ANSWER(rolledBack);
  size_t index = 0;
  if (!TopLevelIndex(&index)) return E_UNEXPECTED;
  const DocumentModel& m = m_doc->Model();
  *rolledBack = index >= m.FirstRolledBack() && index < m.features.size() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace halvory::host
