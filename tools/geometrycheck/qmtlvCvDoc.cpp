/*
 * Wraps one open part for the tool. BeginSession creates the note manager, the highlight manager
 * and the check driver and starts the journal; EndSession takes them down again, and the
 * destructor does so too. OpenResultsPage turns an empty part away and otherwise leaves the page
 * to ShowResultsPage, which keeps at most one page per document. The counting methods share one
 * walk over faces and edges, while CollectBodies gathers the bodies with references that the
 * caller must release.
 */
#include "tools/geometrycheck/qmtlvCvDoc.h"

#include <unordered_set>

#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/IVertex.h"
#include "platform/mfc/UserAgent.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvJournalManager.h"
#include "tools/geometrycheck/qmtlvHighlightMgr.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "ui/ResourceStrings.h"

namespace {

// Calls `visit` with every edge of every face of the body (an edge once per face it bounds).
template <class Visit>
void ForEachFaceEdge(IBody2* body, Visit&& visit) {
  // Each face is held by one reference, and the next face is fetched before the current one is
  // released, because the walk continues from the current face.
  IFace2* face = nullptr;
  body->IGetFirstFace(&face);
  while (face) {
    long count = 0;
    face->GetEdgeCount(&count);
    if (count > 0) {
      // The array starts out null, so entries the host does not fill are skipped below.
      std::vector<IEdge*> edges(static_cast<std::size_t>(count), nullptr);
      face->GetEdges(count, edges.data());
      for (IEdge* edge : edges)
        if (edge) {
          // The visitor only borrows the edge: its reference is released right after the call.
          visit(edge);
          edge->Release();
        }
    }
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face->Release();
    face = next;
  }
}

}  // namespace

qmtlvCvDoc::qmtlvCvDoc(IModelDoc* doc) : qmtlvDoc(doc) {
  // GetModelDoc2 returns a reference that is released once both units are built. Without a model
  // the units are still created, on null, so the two pointers are set for the whole life of the
  // document.
  if (IModelDoc2* model = GetModelDoc2()) {
    m_pLengthUnit = new qmCvLengthUnit(model);
    m_pAngleUnit = new qmCvAngleUnit(model);
    model->Release();
  } else {
    m_pLengthUnit = new qmCvLengthUnit(nullptr);
    m_pAngleUnit = new qmCvAngleUnit(nullptr);
  }
  if (m_pModelDoc) {
    IModelView* view = nullptr;
    m_pModelDoc->GetActiveView(&view);
    AddView(view);  // wraps it unless it is wrapped already; takes the reference
  }
}

qmtlvCvDoc::~qmtlvCvDoc() {
  // The part goes before the page closed: the lines of this use of the tool are not written.
  if (m_pResultsPage)
    if (qmtlvCvApp* app = GetTlvApp())
      if (qmtlvCvJournalManager* journal = app->GetJournalManager()) journal->Clear();
  // The page first: its closing needs the session still in place; it ends the session itself
  // and forgets this document.
  if (qmPMPropPageTlvResults* page = m_pResultsPage) {
    // Cleared before the page closes, so nothing that runs during the closing can reach the page
    // through this document.
    m_pResultsPage = nullptr;
    page->AfterClose();
  }
  // Covers a document without a page. If the page has already ended the session, the pointers are
  // null and the journal is empty, so a second pass changes nothing.
  EndSession();
  delete m_pLengthUnit;
  m_pLengthUnit = nullptr;
  delete m_pAngleUnit;
  m_pAngleUnit = nullptr;
  m_reportViews.clear();
}

int qmtlvCvDoc::OnPartEvent5() {
  // The views are the host's windows: a redraw of the document repaints every one of them.
  RedrawGraphics();
  return CCvPartDoc::OnPartEvent5();
}

bool qmtlvCvDoc::BeginSession() {
  // A session that was not ended would otherwise leak its three objects when the pointers are
  // overwritten.
  DeleteCheckObjects();
  m_pAnnotMgr = new qmtlvCvAnnotMgr(this);
  m_pHighlightMgr = new qmtlvCvHighlightMgr(this);
  m_pLibInterface = new qmtlvLibInterface(this);
  // Without a working application the check objects still exist and the answer is still true; just
  // the journal and the running mark are left out.
  if (qmtlvCvApp* app = GetTlvApp()) {
    if (qmtlvCvJournalManager* journal = app->GetJournalManager()) journal->Initialise();
    if (qmcvAdminInterface* admin = GetTlvAdmin()) admin->SetToolRunning(kTlvToolId);
  }
  return true;
}

// Each pointer is nulled after its delete, so this can be called at any time, including before the
// first session.
void qmtlvCvDoc::DeleteCheckObjects() {
  delete m_pAnnotMgr;
  m_pAnnotMgr = nullptr;
  delete m_pLibInterface;
  m_pLibInterface = nullptr;
  delete m_pHighlightMgr;
  m_pHighlightMgr = nullptr;
}

bool qmtlvCvDoc::EndSession() {
  DeleteCheckObjects();
  if (qmtlvCvApp* app = GetTlvApp())
    if (qmtlvCvJournalManager* journal = app->GetJournalManager()) journal->Clear();
  return true;
}

bool qmtlvCvDoc::OpenResultsPage() {
  CResHandleScope scope;
  if (IsEmpty()) {
    AfxMessageBox(LoadResString(kTlvStrEmptyPart), MB_OK);
    if (qmcvAdminInterface* admin = GetTlvAdmin()) {
      // Takes back the running mark, since no page will open whose closing could do it.
      admin->ReSetToolRunning(kTlvToolId);
      // The command started skipping the journal for the page; no page will end it.
      qmtlvCvApp* app = GetTlvApp();
      admin->UnSkipPlayBack(kTlvToolId, app ? app->GetCorvaneApp() : nullptr);
    }
    return false;
  }
  // False also when an existing page was merely shown again, so false does not mean that no page
  // is visible. The redraw happens in both cases.
  const bool shown = ShowResultsPage();
  RedrawGraphics();
  return shown;
}

bool qmtlvCvDoc::ShowResultsPage() {
  ClearSelection();
  qmtlvCvApp* app = GetTlvApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (qmcvAdminInterface* admin = GetTlvAdmin()) admin->ModifyBlock(kTlvToolId, host);
  if (m_pResultsPage) {
    m_pResultsPage->Show();
    return false;
  }
  CResHandleScope scope;
  const CString title = LoadResString(kTlvStrPageTitle);
  m_pResultsPage = new qmPMPropPageTlvResults(host, this, title, kTlvPageOptions, 1);
  return true;
}

CCvGraphicsView* qmtlvCvDoc::GetFirstView() { return m_viewList.empty() ? nullptr : m_viewList.front(); }

void qmtlvCvDoc::RefreshView() {
  CResHandleScope scope;
  if (m_pModelDoc) m_pModelDoc->UpdateDisplay();
}

void qmtlvCvDoc::PrepareView() {
  CResHandleScope scope;
  ZoomToFit();
}

int qmtlvCvDoc::GetFaceCount(IBody2* body) {
  if (!body) return 0;
  long count = 0;
  body->GetFaceCount(&count);
  return int(count);
}

// Edges are told apart by pointer value. A box has 6 faces with 4 edges each, so the walk makes 24
// visits, and the set keeps 12 entries.
int qmtlvCvDoc::GetEdgeCount(IBody2* body) {
  if (!body) return 0;
  std::unordered_set<IEdge*> edges;
  ForEachFaceEdge(body, [&](IEdge* edge) { edges.insert(edge); });
  return int(edges.size());
}

int qmtlvCvDoc::GetVertexCount(IBody2* body) {
  // The set holds bare pointer values without references; they serve for comparison and must not
  // be dereferenced.
  if (!body) return 0;
  std::unordered_set<IVertex*> vertices;
  ForEachFaceEdge(body, [&](IEdge* edge) {
    for (int end = 0; end < 2; ++end) {
      IVertex* vertex = nullptr;
      if (end == 0) edge->IGetStartVertex(&vertex);
      else edge->IGetEndVertex(&vertex);
      // A closed edge has no end vertices and adds nothing. For a box, 24 edge visits with 2 ends
      // each give 48 lookups and 8 entries.
      if (!vertex) continue;
      vertices.insert(vertex);
      vertex->Release();
    }
  });
  return int(vertices.size());
}

CString qmtlvCvDoc::GetDocumentTitle() { return GetTitle(); }

bool qmtlvCvDoc::CollectBodies(QMFpArray<IBody2*>& bodies) {
  IPartDoc* part = GetPartDoc();
  if (!part) return false;
  // Solid bodies come first, then sheet bodies, so positions in the array follow that order.
  for (long kind : {0L, 1L}) {
    IEnumBodies2* list = nullptr;
    part->EnumBodies(kind, &list);
    if (!list) continue;
    while (true) {
      IBody2* body = nullptr;
      long fetched = 0;
      // Bodies are fetched one at a time; a failure ends the list just as its end does, and what
      // was collected until then stays.
      if (list->Next(1, &body, &fetched) != S_OK || fetched != 1 || !body) break;
      // The array takes over the reference from Next; only a body that could not be added is
      // released here.
      if (bodies.Add(body) < 0) body->Release();
    }
    list->Release();
  }
  part->Release();
  // Looks at the whole array, so bodies the caller had put in beforehand also make this true.
  return bodies.GetSize() > 0;
}

void qmtlvCvDoc::GetReportViews(std::vector<CString>& out) const {
  if (!m_reportViews.empty()) out = m_reportViews;
}
