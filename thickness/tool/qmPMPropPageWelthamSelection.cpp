// The page's body and face selection: one body at a time in the body box, faces only with
// their body, other selected objects removed, and the selection put back after the tool
// disturbed it.
#include <vector>

#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/ISelectionMgr.h"
#include "thickness/tool/qmPMPropPageWeltham.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "framework/CResHandleScope.h"

namespace {

// The kSel values are compared with the object types the selection manager reports; the marks go
// on the bodies and faces the page selects or takes over.
constexpr long kSelBody = 76;
constexpr long kSelFace = 2;
constexpr long kBodyBoxMark = 32;
constexpr long kFaceBoxMark = 64;

// The body state the page asks of a face's body: non-zero for a body that is not a solid
// (the host gives no other meaning to it here).
long BodyState(IBody2* body) {
  long type = HOST_BODY_SOLID;
  // A null body or a failed query counts as not solid, so 0 is returned only for a body known to
  // be solid.
  if (!body || FAILED(body->GetType(&type))) return 1;
  return type == HOST_BODY_SOLID ? 0 : 1;
}

// Queries every entity for an interface: the list takes the references the query gives,
// the entities' own are released.
template <class T>
void QueryAll(QMFpArray<IUnknown*>& entities, QMFpArray<T*>& list) {
  // Entities without the interface are dropped, so list can gain fewer entries than there were
  // entities. It is added to, not emptied first, and a reference that cannot be stored is released
  // at once.
  for (IUnknown* e : entities) {
    T* typed = nullptr;
    if (e && SUCCEEDED(e->QueryInterface(IID_OF(T), reinterpret_cast<void**>(&typed))) && typed)
      if (list.Add(typed) < 0) typed->Release();
    if (e) e->Release();
  }
  entities.RemoveAll();
}

template <class T>
void ReleaseAll(QMFpArray<T*>& list) {
  for (T* item : list)
    if (item) item->Release();
  list.RemoveAll();
}

template <class T>
bool Holds(const QMFpArray<T*>& list, T* item) {
  // Pointers are compared, so the test relies on the host giving the same interface pointer for
  // the same object.
  for (T* i : list)
    if (i == item) return true;
  return false;
}

// Deselects the faces among the selected objects (the host keeps an entity selected when it
// is selected again, so faces of other bodies have to be taken out).
void DeselectFaces(ISelectionMgr* manager, const std::vector<IFace2*>& drop) {
  if (!manager || drop.empty()) return;
  long count = 0;
  manager->GetSelectedObjectCount2(-1, &count);
  // Indexes start at 1 and are gathered first, so the walk sees one unchanged numbering; a single
  // DeSelect2 call then removes them together.
  std::vector<long> indices;
  for (long i = 1; i <= count; ++i) {
    IUnknown* object = nullptr;
    if (FAILED(manager->GetSelectedObject6(i, -1, &object)) || !object) continue;
    IFace2* face = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(&face))) && face) {
      for (IFace2* d : drop)
        if (d == face) indices.push_back(i);
      face->Release();
    }
    object->Release();
  }
  long deselected = 0;
  if (!indices.empty()) manager->DeSelect2(long(indices.size()), indices.data(), &deselected);
}

}  // namespace

// Moves the focus to the body box for kind 1 and to the face box for any other kind, and remembers
// for the destructor which box had it.
CSelBoxStatus::CSelBoxStatus(qmPMPropPageWeltham* page, int kind) : m_pPage(page), m_nPrevious(2) {
  auto* body = static_cast<qmPMPageSelectionBoxCtrl*>(page ? page->GetControl(kWltCtlBodyBox) : nullptr);
  auto* face = static_cast<qmPMPageSelectionBoxCtrl*>(page ? page->GetControl(kWltCtlFaceBox) : nullptr);
  const bool both = page && page->HasSeveralBodies() && body && face && body->IsAdded() && face->IsAdded();
  // This has to be read before the focus moves below. Unless both boxes are in use, m_nPrevious
  // keeps its starting value 2, the face box.
  if (both) m_nPrevious = body->HasSelectionFocus() ? 1 : 2;
  if (kind == 1 && body) body->SetSelectionFocus();
  if (kind != 1 && face) face->SetSelectionFocus();
}

// Gives the focus back when the scope ends, which is why callers put a selection in its own
// braces. Without several bodies the focus stays where the constructor left it.
CSelBoxStatus::~CSelBoxStatus() {
  if (!m_pPage || !m_pPage->HasSeveralBodies()) return;
  auto* body = static_cast<qmPMPageSelectionBoxCtrl*>(m_pPage->GetControl(kWltCtlBodyBox));
  auto* face = static_cast<qmPMPageSelectionBoxCtrl*>(m_pPage->GetControl(kWltCtlFaceBox));
  if (!body || !face || !body->IsAdded() || !face->IsAdded()) return;
  if (m_nPrevious == 1) body->SetSelectionFocus();
  else face->SetSelectionFocus();
}

bool qmPMPropPageWeltham::SelectWithMark(IUnknown* entity, long mark) {
  IEntity* e = nullptr;
  if (!entity || FAILED(entity->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&e))) || !e) return false;
  VARIANT_BOOL done = VARIANT_FALSE;
  // The call can succeed and still select nothing, so the flag is tested too;
  // OnSelectionListChanged ends its face walk on this answer.
  const bool ok = SUCCEEDED(e->Select4(VARIANT_TRUE, mark, &done)) && done;
  e->Release();
  return ok;
}

bool qmPMPropPageWeltham::FaceLiesOn(IFace2* face, const QMFpArray<IBody2*>& bodies) {
  IBody2* body = nullptr;
  if (!face || FAILED(face->IGetBody(&body)) || !body) return false;
  const bool on = BodyState(body) == 0 && Holds(bodies, body);
  body->Release();
  return on;
}

// Without several bodies the document's bodies are taken and the body box is not read. Either way
// the caller releases the entries with ReleaseAll.
void qmPMPropPageWeltham::GetSelectedBodies(QMFpArray<IBody2*>& list) {
  qmwltCvDoc* doc = Document();
  if (!m_bSeveralBodies) {
    if (doc) doc->GetBodies(list);
    return;
  }
  QMFpArray<IUnknown*> entities;
  m_pBodyBox->GetSelections(entities);
  QueryAll(entities, list);
}

void qmPMPropPageWeltham::GetSelectedFaces(QMFpArray<IFace2*>& list) {
  QMFpArray<IUnknown*> entities;
  m_pFaceBox->GetSelections(entities);
  QueryAll(entities, list);
  // Reading the faces also refreshes the colour controls, so CacheSelection and RestoreSelection
  // have this side effect as well.
  UpdateColorControls(m_pParams->FullColorRange != 0);
}

bool qmPMPropPageWeltham::HasSelectedBody() {
  QMFpArray<IBody2*> bodies;
  GetSelectedBodies(bodies);
  const bool any = bodies.GetSize() > 0;
  ReleaseAll(bodies);
  return any;
}

// Faces are added behind those already cached, so ReleaseSelectionLists has to run before the
// selection is cached anew.
void qmPMPropPageWeltham::CacheSelection() {
  GetSelectedFaces(m_cachedFaces);
  GetSelectedBodies(m_cachedBodies);
}

void qmPMPropPageWeltham::ReleaseSelectionLists() {
  // Every cached body and face holds a reference of its own.
  ReleaseAll(m_cachedBodies);
  ReleaseAll(m_cachedFaces);
}

void qmPMPropPageWeltham::FilterInitialSelection(ISelectionMgr* manager) {
  if (!manager) return;
  long count = 0;
  manager->GetSelectedObjectCount2(-1, &count);
  std::vector<long> others;
  bool bodySeen = false;
  for (long i = 1; i <= count; ++i) {
    long type = 0;
    manager->GetSelectedObjectType3(i, -1, &type);
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (type == kSelFace) {
      manager->SetSelectedObjectMark(i, kFaceBoxMark, &ok);
    } else if (type == kSelBody) {
      manager->SetSelectedObjectMark(i, kBodyBoxMark, &ok);
      bodySeen = true;
    } else {
      others.push_back(i);
    }
  }
  qmwltCvDoc* doc = Document();
  if (!others.empty()) {
    // While this flag is set OnSelectionListChanged returns at once, so the page's own changes are
    // not handled as the user's.
    m_bInSelectionChange = 1;
    long deselected = 0;
    manager->DeSelect2(long(others.size()), others.data(), &deselected);
    m_bInSelectionChange = 0;
    if (doc) doc->RedrawGraphics();
  }
  if (!bodySeen && m_bSeveralBodies && doc) {
    QMFpArray<IBody2*> bodies;
    doc->GetBodies(bodies);
    // Only a lone body is selected unasked; with two or more the choice stays open.
    if (bodies.GetSize() == 1) {
      m_bInSelectionChange = 1;
      SelectWithMark(bodies[0], kBodyBoxMark);
      m_bInSelectionChange = 0;
    }
    ReleaseAll(bodies);
  }
}

void qmPMPropPageWeltham::OnSelectionListChanged(int id, int) {
  if (m_bInSelectionChange) return;
  m_bInSelectionChange = 1;
  // Both lists are read before anything changes, and their references let the objects be selected
  // again after ClearSelection.
  QMFpArray<IBody2*> bodies;
  QMFpArray<IFace2*> faces;
  GetSelectedBodies(bodies);
  GetSelectedFaces(faces);
  qmwltCvDoc* doc = Document();
  if (id == kWltCtlBodyBox) {
    if (bodies.GetSize() > 1) {
      if (doc) doc->ClearSelection();
      {
        CSelBoxStatus status(this, 1);
        SelectWithMark(bodies[0], kBodyBoxMark);
      }
      for (IFace2* face : faces)
        if (FaceLiesOn(face, bodies)) {
          CSelBoxStatus status(this, 2);
          SelectWithMark(face, kFaceBoxMark);
        }
    }
    // An emptied body box leads to the faces being selected again. The flag is set at the end of
    // this method, so the first change handled skips this.
    if (m_bFirstSelectionHandled && bodies.GetSize() == 0)
      for (IFace2* face : faces) SelectWithMark(face, kFaceBoxMark);
    if (bodies.GetSize() > 0) {
      std::vector<IFace2*> drop;
      for (IFace2* face : faces)
        if (!FaceLiesOn(face, bodies)) drop.push_back(face);
      DeselectFaces(m_pSelectionMgr, drop);
    }
    // The steps above may have changed the selection, so the bodies are read again before the
    // resolution is updated and the focus moves on to the faces.
    QMFpArray<IBody2*> now;
    GetSelectedBodies(now);
    if (now.GetSize() > 0) {
      UpdateResolution();
      m_pFaceBox->SetSelectionFocus();
    }
    ReleaseAll(now);
  } else if (id == kWltCtlFaceBox) {
    if (bodies.GetSize() > 0) {
      std::vector<IFace2*> drop;
      for (IFace2* face : faces)
        if (!FaceLiesOn(face, bodies)) drop.push_back(face);
      DeselectFaces(m_pSelectionMgr, drop);
    } else {
      // With no body chosen, a face brings in its own: the walk ends at the first solid body that
      // can be selected. A face on a body that is not solid only gets the face mark again.
      for (IFace2* face : faces) {
        if (!face) break;
        IBody2* body = nullptr;
        face->IGetBody(&body);
        if (!body) continue;
        bool stop = false;
        if (BodyState(body) != 0) {
          SelectWithMark(face, kFaceBoxMark);
        } else {
          CSelBoxStatus status(this, 1);
          stop = SelectWithMark(body, kBodyBoxMark);
        }
        body->Release();
        if (stop) break;
      }
    }
  }
  ReleaseAll(bodies);
  ReleaseAll(faces);
  UpdateRunButton();
  m_bInSelectionChange = 0;
  m_bFirstSelectionHandled = 1;
}

void qmPMPropPageWeltham::RestoreSelection() {
  QMFpArray<IBody2*> bodies;
  QMFpArray<IFace2*> faces;
  GetSelectedBodies(bodies);
  GetSelectedFaces(faces);
  // The earlier value is put back instead of 0, so a call from inside a guarded step leaves the
  // guard set.
  const int guard = m_bInSelectionChange;
  m_bInSelectionChange = 1;
  // The body is selected again only if the first selected one differs from the cached one; below,
  // only faces missing from the current selection are added.
  if (m_cachedBodies.GetSize() > 0 && m_bSeveralBodies &&
      (bodies.GetSize() == 0 || bodies[0] != m_cachedBodies[0])) {
    CSelBoxStatus status(this, 1);
    SelectWithMark(m_cachedBodies[0], kBodyBoxMark);
  }
  {
    CSelBoxStatus status(this, 2);
    for (IFace2* face : m_cachedFaces)
      if (!Holds(faces, face)) SelectWithMark(face, kFaceBoxMark);
  }
  m_bInSelectionChange = guard;
  CResHandleScope scope;
  ReleaseAll(bodies);
  ReleaseAll(faces);
}
