// The host entities highlighted for a comparison's results, each with the compared document
// that holds it. Clearing drops every highlight and the two documents' selections.
#pragma once

#include "framework/QMFpArray.h"

struct IUnknown;
class CAddInDoc;

class qmnvtEntitySelectionMgr {
 public:
  qmnvtEntitySelectionMgr() = default;
  ~qmnvtEntitySelectionMgr();
  qmnvtEntitySelectionMgr(const qmnvtEntitySelectionMgr&) = delete;
  qmnvtEntitySelectionMgr& operator=(const qmnvtEntitySelectionMgr&) = delete;

  // Keeps the entity (one reference taken) and its document.
  void Add(IUnknown* entity, CAddInDoc* doc);
  int GetCount() const { return m_entities.GetSize(); }
  // For each entry: activates its document, drops the entity's highlight and releases it;
  // then clears the selections of the current comparison's two documents.
  void Clear();

 private:
  QMFpArray<IUnknown*> m_entities;
  QMFpArray<CAddInDoc*> m_docs;
};
