/*
 * Colours faces of a compared document and undoes it later. ColorFace finds or makes one record
 * per face in the document's store; the record saves the face's appearance before the first
 * highlight. Deleting the record is what puts the face back, so switching a colour off, or
 * destroying the store, comes down to unlinking and deleting records. The saving must come before
 * the applying, since the highlight would otherwise be saved as the original.
 */
#include "compare/geometry/CFaceColorInfo.h"

#include <algorithm>
#include <cstring>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "framework/BstrArg.h"
#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"

namespace {

// Exact comparison over all nine values: a single non-zero one makes the body's appearance count
// in SaveFaceAppearance.
bool AllZero(const double* values) {
  return std::all_of(values, values + 9, [](double v) { return v == 0.0; });
}

}  // namespace

CFaceColorInfo::CFaceColorInfo(qmnvtCvFace* face) : m_pFace(face) {}

// A face that had its own appearance gets it written back; one that inherited its look only loses
// the override, so it follows its body or document again.
CFaceColorInfo::~CFaceColorInfo() {
  IFace2* face = m_pFace ? m_pFace->GetFace() : nullptr;
  if (!face || m_bMadeToStay) return;
  if (m_bOwnAppearance) {
    // The face's own appearance comes back rather than the highlight staying on it.
    face->ISetMaterialPropertyValues2(m_saved);
  } else if (!m_bKeep) {
    face->IRemoveMaterialProperty2();
  }
}

void CFaceColorInfo::SaveFaceAppearance(const double* documentDefault) {
  std::fill(m_saved, m_saved + 9, 0.0);
  IFace2* face = m_pFace ? m_pFace->GetFace() : nullptr;
  if (face) {
    double values[9] = {};
    const HRESULT hr = face->IGetMaterialPropertyValues2(values);
    if (hr == S_OK) {
      std::copy(values, values + 9, m_saved);
      // Set only for the face's own appearance; inherited values leave both flags false, so the
      // destructor removes the override instead of writing them to the face.
      m_bKeep = true;
      m_bOwnAppearance = true;
    } else if (hr == S_FALSE) {
      // No appearance of its own: the body's, else the document's.
      halvory::com::ComPtr<IBody2> body;
      double bodyValues[9] = {};
      if (SUCCEEDED(face->IGetBody(body.Put())) && body && SUCCEEDED(body->IGetDisplayValues(bodyValues)) &&
          !AllZero(bodyValues))
        std::copy(bodyValues, bodyValues + 9, m_saved);
      else if (documentDefault)
        std::copy(documentDefault, documentDefault + 9, m_saved);
    }
  }
  // ApplyFaceColor overwrites only the first three values, so the other six of the highlight come
  // from this copy.
  std::copy(m_saved, m_saved + 9, m_applied);
}

void CFaceColorInfo::ApplyFaceColor(COLORREF colour) {
  // COLORREF holds red in the low byte: 0x000080FF gives red 255/255 = 1.0, green 128/255 = about
  // 0.5 and blue 0.
  m_applied[0] = double(colour & 0xFF) / 255.0;
  m_applied[1] = double((colour >> 8) & 0xFF) / 255.0;
  m_applied[2] = double((colour >> 16) & 0xFF) / 255.0;
  IFace2* face = m_pFace ? m_pFace->GetFace() : nullptr;
  if (!face) return;
  face->IRemoveMaterialProperty2();
  face->ISetMaterialPropertyValues2(m_applied);
}

// After this the destructor returns early and leaves the colour on the face.
void CFaceColorInfo::KeepCurrentColour() {
  std::copy(m_applied, m_applied + 9, m_saved);
  m_bKeep = true;
  m_bMadeToStay = true;
}

// ---- The store ----------------------------------------------------------------------------

CFaceColorStore::~CFaceColorStore() { RemoveAllFaceColorInfos(*this); }

void CFaceColorStore::SetDefaultAppearance(const double* values9) {
  if (values9) std::copy(values9, values9 + 9, m_default);
  else std::fill(m_default, m_default + 9, 0.0);
}

void CFaceColorStore::Append(CFaceColorInfo* record) {
  m_records.push_back(record);
  // The index stores the record's position in the list, so Unlink can erase without searching. It
  // expects a face without a record, which ColorFace ensures by calling Find first.
  if (record) m_index.emplace(record->GetFace(), std::prev(m_records.end()));
}

CFaceColorInfo* CFaceColorStore::Find(qmnvtCvFace* face) const {
  auto it = m_index.find(face);
  return it == m_index.end() ? nullptr : *it->second;
}

// Passes ownership to the caller; the record is not deleted, so the face keeps its highlight until
// then.
CFaceColorInfo* CFaceColorStore::Unlink(qmnvtCvFace* face) {
  auto found = m_index.find(face);
  if (found == m_index.end()) return nullptr;
  CFaceColorInfo* record = *found->second;
  m_records.erase(found->second);
  m_index.erase(found);
  return record;
}

// ---- Operations ---------------------------------------------------------------------------

void ColorFace(CAddInDoc* doc, qmnvtCvFace* face, COLORREF colour, bool on) {
  if (!doc || !face) return;
  CFaceColorStore& store = doc->GetFaceColorStore();
  if (!on) {
    RemoveFaceColorInfo(store, face);
    return;
  }
  // A face already highlighted is only recoloured; its saved appearance stays the one from before
  // the first highlight.
  if (CFaceColorInfo* record = store.Find(face)) {
    record->ApplyFaceColor(colour);
  } else {
    record = new CFaceColorInfo(face);
    record->SaveFaceAppearance(store.GetDefaultAppearance());
    record->ApplyFaceColor(colour);
    store.Append(record);
  }
  ICorvane* host = m_pTheApp ? m_pTheApp->GetCVptr() : nullptr;
  if (!host) return;
  const CString name = doc->GetTitle();
  halvory::com::ComPtr<IModelDoc> active;
  host->GetActiveDoc(active.Put());
  BSTR activeTitle = nullptr;
  if (active) active->GetTitle(&activeTitle);
  // Activates the document only when another title is in front.
  if (TakeBstr(activeTitle) != name) {
    long errors = 0;
    halvory::com::ComPtr<IModelDoc2> activated;
    host->ActivateDoc3(BstrArg(name), VARIANT_TRUE, &errors, activated.Put());
  }
}

void ColorBodies(CAddInDoc* doc, const std::vector<IBody2*>& bodies, COLORREF colour, bool on) {
  if (!doc) return;
  IPartDoc* part = doc->GetPartDoc();
  for (IBody2* body : bodies) {
    if (!body || !part) continue;
    if (on) body->IDisplay3(part, long(colour), 0);
    else body->IHide(part);
  }
  doc->Redraw();
}

bool RemoveFaceColorInfo(CFaceColorStore& store, qmnvtCvFace* face) {
  CFaceColorInfo* record = store.Unlink(face);
  // The record's destructor restores the face; with no record, deleting null does nothing.
  delete record;
  return record != nullptr;
}

void RemoveAllFaceColorInfos(CFaceColorStore& store) {
  while (!store.GetRecords().empty()) RemoveFaceColorInfo(store, store.GetRecords().front()->GetFace());
}
