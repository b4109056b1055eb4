/*
 * Numbers the faces of compared documents and ties each number to a host entity. Both constructors
 * leave the record with one entity reference of its own and a face pointer borrowed from that
 * entity. Selecting goes back to the entity for fresh interfaces and then uses the document's
 * callout.
 */
#include "compare/geometry/qmnvtCvFace.h"

#include "compare/geometry/CAddInDoc.h"
#include "framework/BstrArg.h"
#include "platform/com/ComBase.h"
#include "platform/host/ICallout.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

using halvory::com::ComPtr;

namespace {

long g_nvtNextFaceNumber = 21;

// The face behind an entity: the host answers both with one object, so the entity's
// reference keeps the face alive.
IFace2* NvtFaceOfEntity(IEntity* entity) {
  IFace2* face = nullptr;
  if (entity && SUCCEEDED(entity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face))) && face)
    face->Release();
  return face;
}

}  // namespace

// The first call returns 21 and leaves 22 for the next.
long qmnvtCvFace::NextFaceNumber() { return g_nvtNextFaceNumber++; }

long qmnvtCvFace::PeekFaceNumber() { return g_nvtNextFaceNumber; }

// QueryInterface hands over the entity already counted, so no AddRef follows here as it does in
// the other constructor. A number is used up even when face is null.
qmnvtCvFace::qmnvtCvFace(IFace2* face, CAddInDoc* doc) : m_ID(NextFaceNumber()), m_pDoc(doc) {
  if (face && SUCCEEDED(face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&m_pEntity))))
    m_pFace = NvtFaceOfEntity(m_pEntity);
}

qmnvtCvFace::qmnvtCvFace(IEntity* entity, long number, CAddInDoc* doc) : m_ID(number), m_pEntity(entity), m_pDoc(doc) {
  if (m_pEntity) m_pEntity->AddRef();
  m_pFace = NvtFaceOfEntity(m_pEntity);
}

qmnvtCvFace::~qmnvtCvFace() {
  if (m_pEntity) m_pEntity->Release();
}

void qmnvtCvFace::SelectFaceWithLabel(CString label) {
  if (!m_pEntity) return;
  ComPtr<IFace2> face;
  if (FAILED(m_pEntity->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()))) || !face) return;
  ComPtr<IEntity> entity;
  if (FAILED(face->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()))) || !entity) return;
  ICallout* callout = m_pDoc ? m_pDoc->GetSelectionData() : nullptr;
  // A callout also proves that m_pDoc is not null, which the Redraw below relies on.
  if (!callout) return;
  callout->SetLabel(BstrArg(label));
  VARIANT_BOOL done = VARIANT_FALSE;
  entity->SelectWithNote(0, 0, callout, &done);
  m_pDoc->Redraw();
  if (CWnd* main = AfxGetMainWnd()) {
    main->Invalidate(TRUE);
    main->UpdateWindow();
  }
}
