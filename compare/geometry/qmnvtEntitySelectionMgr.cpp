/*
 * Keeps entities and their documents in two parallel arrays, where entry i of one belongs to entry
 * i of the other. Add fills both in step and counts a reference, which Clear or the destructor
 * gives back.
 */
#include "compare/geometry/qmnvtEntitySelectionMgr.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "platform/com/ComBase.h"

qmnvtEntitySelectionMgr::~qmnvtEntitySelectionMgr() {
  for (IUnknown* entity : m_entities)
    if (entity) entity->Release();
}

void qmnvtEntitySelectionMgr::Add(IUnknown* entity, CAddInDoc* doc) {
  if (!entity) return;
  entity->AddRef();
  m_entities.Add(entity);
  m_docs.Add(doc);
}

// The highlights here are the entities' selections in their documents: clearing the
// documents' selections drops them.
void qmnvtEntitySelectionMgr::Clear() {
  for (int i = 0; i < m_entities.GetSize(); ++i) {
    if (m_pTheApp && m_docs[i]) m_pTheApp->ActivateDoc(m_docs[i]);
    if (m_entities[i]) m_entities[i]->Release();
  }
  if (CDiffSet* set = m_pTheApp ? m_pTheApp->GetCurrentDiffSet() : nullptr) {
    if (set->GetDoc1()) set->GetDoc1()->ClearSelection();
    if (set->GetDoc2()) set->GetDoc2()->ClearSelection();
  }
  // Emptied after the releases, so that the destructor does not release the same entities again.
  m_entities.RemoveAll();
  m_docs.RemoveAll();
}
