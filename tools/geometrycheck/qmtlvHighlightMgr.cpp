/*
 * Turns a chosen result into a selection in the host's model. Objects arrive as COM interfaces and
 * are asked for IEntity, through which they are selected, plainly or with the document's callout.
 * Clearing acts on the selection and then has the current vertex node hide its edges. Interfaces
 * obtained through the two helpers are released by their callers, while the callout stays with the
 * note manager until its destructor.
 */
#include "tools/geometrycheck/qmtlvHighlightMgr.h"

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/ICallout.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/IVertex.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvTreeNode.h"

namespace {

// The host's highlight colour preference.
constexpr long kTlvHighlightColourPreference = 105;

IEntity* EntityOf(IUnknown* object) {
  IEntity* entity = nullptr;
  if (object) object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&entity));
  return entity;
}

// The model serves just to reach the selection manager and is released before returning. The
// caller gets a reference it must release, or null when there is no document or model.
ISelectionMgr* SelectionOf(qmtlvCvDoc* doc) {
  IModelDoc2* model = doc ? doc->GetModelDoc2() : nullptr;
  if (!model) return nullptr;
  ISelectionMgr* selection = nullptr;
  model->GetSelectionManager(&selection);
  model->Release();
  return selection;
}

}  // namespace

// ---- qmtlvCvHighlightMgr ---------------------------------------------------------------------

qmtlvCvHighlightMgr::qmtlvCvHighlightMgr(qmtlvCvDoc* document) : qmtlvHighlightMgr(document) { ResetColor(); }

void qmtlvCvHighlightMgr::SelectEntity(IUnknown* object) {
  CResHandleScope scope;
  IEntity* entity = EntityOf(object);
  if (!entity) return;
  VARIANT_BOOL done = 0;
  entity->Select(1, &done);
  entity->Release();
}

void qmtlvCvHighlightMgr::SelectVertex(IVertex* vertex) { SelectEntity(vertex); }
void qmtlvCvHighlightMgr::SelectEdge(IEdge* edge) { SelectEntity(edge); }
void qmtlvCvHighlightMgr::SelectFace(IFace2* face) { SelectEntity(face); }

void qmtlvCvHighlightMgr::HideCurrentVertexEdges() {
  if (m_pCurrentVertexNode) m_pCurrentVertexNode->HideEdges();
}

void qmtlvCvHighlightMgr::ClearHighlights() {
  if (m_pDocument) {
    m_pDocument->ClearSelection();
    m_pDocument->RedrawGraphics();
  }
  HideCurrentVertexEdges();
}

void qmtlvCvHighlightMgr::ClearSelection() {
  // This goes through the selection manager, not the document's own ClearSelection. The redraw
  // depends on getting that manager; the edges are hidden in either case.
  if (ISelectionMgr* selection = SelectionOf(m_pDocument)) {
    selection->ClearSelection();
    selection->Release();
    m_pDocument->RedrawGraphics();
  }
  HideCurrentVertexEdges();
}

void qmtlvCvHighlightMgr::ResetColor() {
  // The base sets red first, and that stays in force if the application, the host or the
  // preference cannot be had.
  qmtlvHighlightMgr::ResetColor();
  qmtlvCvApp* app = GetTlvApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (!host) return;
  long value = 255;
  if (FAILED(host->GetUserPreferenceIntegerValue(kTlvHighlightColourPreference, &value))) return;
  // The low byte is red: 0x00FF8000 gives red 0, green 128/255 (about 0.5) and blue 1.
  m_red = double(value & 0xFF) / 255.0;
  m_green = double((value >> 8) & 0xFF) / 255.0;
  m_blue = double((value >> 16) & 0xFF) / 255.0;
}

// ---- qmtlvCvAnnotMgr -------------------------------------------------------------------------

qmtlvCvAnnotMgr::qmtlvCvAnnotMgr(qmtlvCvDoc* document) : qmtlvAnnotMgr(document) {
  ISelectionMgr* selection = SelectionOf(document);
  if (!selection) return;
  ICallout* note = nullptr;
  if (SUCCEEDED(selection->CreateCallout(&note)) && note) {
    // The reference returned by CreateCallout is kept without a further AddRef, and the destructor
    // releases it.
    m_pNote = note;
    m_pNote->SetLabel(BstrArg(CString("Entity")));
    m_pNote->SetTextFrame(2);
    m_pNote->SetSkipColon(VARIANT_TRUE);
  }
  selection->Release();
}

qmtlvCvAnnotMgr::~qmtlvCvAnnotMgr() {
  if (m_pNote) m_pNote->Release();
  m_pNote = nullptr;
}

int qmtlvCvAnnotMgr::ShowNote(CString text, IUnknown* object) {
  CResHandleScope scope;
  if (!object) return 0;
  if (m_pNote) m_pNote->SetLabel(BstrArg(text));
  if (m_pDocument) m_pDocument->RedrawGraphics();
  IEntity* entity = EntityOf(object);
  HRESULT hr = E_FAIL;
  VARIANT_BOOL done = 0;
  if (entity) {
    // Without a note the entity is still selected, added to the selection as a plain select.
    hr = m_pNote ? entity->SelectWithNote(0, 0, m_pNote, &done) : entity->Select(1, &done);
    entity->Release();
  }
  if (m_pDocument) m_pDocument->RedrawGraphics();
  // hr starts as E_FAIL and done as 0, so an object without IEntity gives 0. The || binds tighter
  // than ?:, so either a success code or a set done gives 1.
  return SUCCEEDED(hr) || done ? 1 : 0;
}
