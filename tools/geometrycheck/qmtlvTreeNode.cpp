/*
 * Builds the result tree's nodes and carries out clicks on them. A result node's constructor takes
 * its own references to the host object behind the result, adds the formatted value to its label
 * and writes that label to the tree item. Highlights and notes are reached through the document of
 * the current results page, so without a page those steps do nothing. The highlight manager
 * remembers one current vertex node, and a click on any node first hides the edges that node has
 * drawn.
 */
#include "tools/geometrycheck/qmtlvTreeNode.h"

#include "framework/CResHandleScope.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IVertex.h"
#include "tools/geometrycheck/TolvaneIds.h"
#include "tools/geometrycheck/checks/DrtResults.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvHighlightMgr.h"
#include "ui/ResourceStrings.h"

namespace {

// Opens a resource scope for each lookup, so callers need none of their own.
CString Text(int id) {
  CResHandleScope scope;
  return LoadResString(id);
}

// Goes through the results page, whereas ActiveModel goes through the application's active
// document.
qmtlvCvDoc* PageDocument() {
  qmPMPropPageTlvResults* page = GetTlvCurrentResultsPage();
  return page ? page->GetDocument() : nullptr;
}

qmtlvCvHighlightMgr* Highlights() {
  qmtlvCvDoc* doc = PageDocument();
  return doc ? doc->GetHighlightMgr() : nullptr;
}

qmtlvCvAnnotMgr* Notes() {
  qmtlvCvDoc* doc = PageDocument();
  return doc ? doc->GetAnnotMgr() : nullptr;
}

// Every click first draws the current knife vertex's edges back.
void HideCurrentVertexEdges() {
  if (qmtlvCvHighlightMgr* highlights = Highlights())
    if (qmtlvVertexNode* current = highlights->GetCurrentVertexNode()) current->HideEdges();
}

// The caller releases the returned model, as the node constructor and SelectChildren do.
IModelDoc2* ActiveModel() {
  qmtlvCvApp* app = GetTlvApp();
  CCvModelDoc* doc = app ? app->GetActiveDoc() : nullptr;
  return doc ? doc->GetModelDoc2() : nullptr;
}

// QueryInterface adds a reference, so the caller must release a non-null result. A null object or
// a failed query gives null.
IUnknown* UnknownOf(IUnknown* object) {
  IUnknown* unknown = nullptr;
  if (object) object->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&unknown));
  return unknown;
}

void ShowEntityNote(IEntity* entity, const CString& text) {
  qmtlvCvAnnotMgr* notes = Notes();
  if (notes && entity) notes->ShowNote(text, entity);
}

// A result item's text: its label and its value, as string 532 puts them.
CString ResultText(const CString& label, const CString& value) {
  CString text;
  text.Format(Text(kTlvStrResultItem), label.GetString(), value.GetString());
  return text;
}

void DrawEdge(IEdge* edge, double red, double green, double blue, bool show) {
  if (edge) edge->SetDisplayColour(1, red, green, blue, show ? VARIANT_TRUE : VARIANT_FALSE);
}

}  // namespace

// ---- qmtlvTreeNode ---------------------------------------------------------------------------

qmtlvTreeNode::qmtlvTreeNode(LONGLONG item, CString label) : m_label(std::move(label)) {
  m_hItem = item;
  // The two formatters need the model to show values in the document's units. This happens in the
  // base constructor, so they are ready when a derived constructor builds its label.
  if (IModelDoc2* model = ActiveModel()) {
    m_length.AttachDocument(model);
    m_angle.AttachDocument(model);
    model->Release();
  }
}

qmtlvTreeNode::~qmtlvTreeNode() {
  if (m_pEntity) m_pEntity->Release();
  m_pEntity = nullptr;
}

void qmtlvTreeNode::HoldEntity(IUnknown* hostEntity) {
  // The query's reference stays with the node until the base destructor releases it. Each derived
  // constructor calls this at most once, and it must stay so because the pointer is overwritten
  // without a release.
  if (hostEntity) hostEntity->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(&m_pEntity));
}

CKetrovaCtrlDriver* qmtlvTreeNode::GetTreeDriver() {
  qmPMPropPageTlvResults* page = GetTlvCurrentResultsPage();
  return page ? page->GetTreeDriver() : nullptr;
}

CString qmtlvTreeNode::AngleText(double degrees) {
  // The results hold the supplement of the angle shown: 175 degrees becomes 5, passed on as about
  // 0.0873 radians. A value slightly above 180 would come out negative and is shown as 0.
  double x = 180.0 - degrees;
  if (x < 0) x = 0;
  return m_angle.FormatValue(x * kTlvPi / 180.0, true, false);
}

CString qmtlvTreeNode::LengthText(double metres) { return m_length.FormatValue(metres, true, false); }

CString qmtlvTreeNode::AreaText(double squareMetres) { return m_length.FormatArea(squareMetres); }

CString qmtlvTreeNode::GetDescription() {
  const std::string& label = m_label.str();
  // Splits a group label at its last parentheses: "Name(3)" gives the name "Name" and the count
  // "3". Parentheses earlier in the name stay part of it. An opening one with no closing one after
  // it leaves the count empty.
  const std::size_t open = label.rfind('(');
  const std::size_t close = label.rfind(')');
  CString count;
  std::string name = label;
  if (open == std::string::npos) {
    count = Text(kTlvStrGroupNoCount);
  } else {
    if (close != std::string::npos && close > open) count = CString(label.substr(open + 1, close - open - 1));
    name = label.substr(0, open);
  }
  struct Group {
    int name;
    int description;
  };
  // Pairs of string ids: the group's name and the description that belongs to it.
  static constexpr Group kGroups[] = {{382, 454}, {383, 456}, {384, 458}, {385, 460},
                                      {386, 462}, {387, 464}, {389, 466}, {388, 465}};
  // The name is compared exactly, including a space before the parenthesis, so the label must have
  // been built from these same language strings. A label that matches none gets an empty
  // description.
  for (const Group& g : kGroups)
    if (Text(g.name).str() == name) return Text(g.description) + count;
  return CString();
}

void qmtlvTreeNode::OnClick() {
  HideCurrentVertexEdges();
  // The old selection goes first, because Select adds to whatever is selected.
  if (qmtlvCvHighlightMgr* highlights = Highlights()) highlights->ClearSelection();
  ShowNote();
  Select();
}

void qmtlvTreeNode::SetText(CString text) {
  if (!m_hItem) return;
  if (CKetrovaCtrlDriver* tree = GetTreeDriver()) tree->SetItemText(m_hItem, text);
}

void qmtlvTreeNode::SelectChildren() {
  CKetrovaCtrlDriver* tree = GetTreeDriver();
  // A leaf item has nothing to select here, so result nodes without children rely on their own
  // Select for the highlight.
  if (!tree || !m_hItem || tree->GetChildren(m_hItem) <= 0) return;
  std::vector<IUnknown*> entities;
  entities.reserve(10);
  for (LONGLONG child = tree->GetChild(m_hItem); child; child = tree->GetNext(child)) {
    // Items whose node is of another class are passed over.
    auto* node = dynamic_cast<qmtlvTreeNode*>(tree->GetNode(child));
    if (!node) continue;
    // Each pointer collected here carries a reference, dropped by the loop at the end of the
    // method. No return may be added between the two without releasing them.
    if (IUnknown* entity = node->GetEntityUnknown()) entities.push_back(entity);
  }
  if (entities.empty()) return;
  if (IModelDoc2* model = ActiveModel()) {
    IModelDocExtension* extension = nullptr;
    model->GetExtension(&extension);
    if (extension) {
      long selected = 0;
      // Handing the entities over in one call avoids a host selection request per child.
      extension->MultiSelect2(long(entities.size()), entities.data(), 1, nullptr, &selected);
      extension->Release();
    }
    model->Release();
  }
  // Runs whether or not a model or extension was found.
  for (IUnknown* entity : entities) entity->Release();
}

void qmtlvTreeNode::CollectEntities(std::vector<IEntity*>& list) {
  CKetrovaCtrlDriver* tree = GetTreeDriver();
  if (tree && m_hItem && tree->GetChildren(m_hItem) > 0) {
    // Recurses down to the leaves. A node with children adds only what its children add, not its
    // own entity.
    for (LONGLONG child = tree->GetChild(m_hItem); child; child = tree->GetNext(child))
      if (auto* node = dynamic_cast<qmtlvTreeNode*>(tree->GetNode(child))) node->CollectEntities(list);
  } else if (m_pEntity) {
    // No reference is added, so the list is usable only while the nodes live.
    list.push_back(m_pEntity);
  }
}

// ---- qmtlvEdgeNode ---------------------------------------------------------------------------

qmtlvEdgeNode::qmtlvEdgeNode(LONGLONG item, CString label, DrtShortEdge* shortEdge, DrtSkewEdgeAngle* knifeEdge,
                             DrtDiscontinuousEdge* discontinuousEdge, int kind)
    : qmtlvTreeNode(item, std::move(label)),
      m_pShortEdge(shortEdge),
      m_pKnifeEdge(knifeEdge),
      m_pDiscontinuousEdge(discontinuousEdge),
      m_nKind(kind) {
  IEdge* edge = nullptr;
  // The kind decides which result is read; the other two pointers may be null. A kind whose result
  // is missing leaves the node without an edge or entity.
  if (kind == 0 && knifeEdge) knifeEdge->GetEdge(edge);
  else if (kind == 1 && shortEdge) shortEdge->GetEdge(edge);
  else if (kind == 2 && discontinuousEdge) discontinuousEdge->GetEdge(edge);
  if (edge) {
    m_pEdge = edge;
    // The node's own reference, released in the destructor; HoldEntity takes a separate one for
    // the entity interface.
    m_pEdge->AddRef();
    HoldEntity(edge);
  }
  // A discontinuous edge has no measured value, so its label stays as given.
  if (kind != 2) m_label = ResultText(m_label, ValueText());
  SetText(m_label);
}

qmtlvEdgeNode::~qmtlvEdgeNode() {
  if (m_pEdge) m_pEdge->Release();
  m_pEdge = nullptr;
}

CString qmtlvEdgeNode::ValueText() {
  double value = 0;
  if (m_nKind == 0 && m_pKnifeEdge) {
    m_pKnifeEdge->GetAngle(value);
    return AngleText(value);
  }
  if (m_nKind == 1 && m_pShortEdge) {
    // The length is in metres; LengthText turns it into the document's unit.
    m_pShortEdge->GetLength(value);
    return LengthText(value);
  }
  return CString();
}

CString qmtlvEdgeNode::GetNoteText() {
  switch (m_nKind) {
    case 0: return Text(503) + ValueText();
    case 1: return Text(502) + ValueText();
    default: return Text(471);
  }
}

CString qmtlvEdgeNode::GetDescription() {
  switch (m_nKind) {
    case 0: return Text(386) + m_label + Text(467) + ValueText();
    case 1: return Text(385) + m_label + Text(472) + ValueText();
    default: return Text(471);
  }
}

void qmtlvEdgeNode::OnClick() {
  // This click makes no selection itself; it hides the vertex edges and shows the note, while
  // Select does the highlighting.
  HideCurrentVertexEdges();
  ShowNote();
}

void qmtlvEdgeNode::Select() {
  if (qmtlvCvHighlightMgr* highlights = Highlights()) highlights->SelectEdge(m_pEdge);
  SelectChildren();
}

void qmtlvEdgeNode::ShowNote() { ShowEntityNote(m_pEntity, GetNoteText()); }

IUnknown* qmtlvEdgeNode::GetEntityUnknown() { return UnknownOf(m_pEdge); }

// ---- qmtlvFaceNode ---------------------------------------------------------------------------

qmtlvFaceNode::qmtlvFaceNode(LONGLONG item, CString label, DrtSliverFace* sliverFace, DrtSmallFace* smallFace,
                             DrtDiscontinuousFace* discontinuousFace, int kind)
    : qmtlvTreeNode(item, std::move(label)),
      m_pSliverFace(sliverFace),
      m_pSmallFace(smallFace),
      m_pDiscontinuousFace(discontinuousFace),
      m_nKind(kind) {
  IFace2* face = nullptr;
  // Works as in the edge node: the kind picks the one result that supplies the face.
  if (kind == 0 && sliverFace) sliverFace->GetFace(face);
  else if (kind == 1 && smallFace) smallFace->GetFace(face);
  else if (kind == 2 && discontinuousFace) discontinuousFace->GetFace(face);
  if (face) {
    m_pFace = face;
    m_pFace->AddRef();
    HoldEntity(face);
  }
  // Both measured kinds show their area, a sliver face too; a discontinuous face keeps the bare
  // label.
  if (kind != 2) m_label = ResultText(m_label, AreaText(Area()));
  SetText(m_label);
}

qmtlvFaceNode::~qmtlvFaceNode() {
  if (m_pFace) m_pFace->Release();
  m_pFace = nullptr;
}

// Gives 0 for a discontinuous face or a missing result.
double qmtlvFaceNode::Area() {
  double area = 0;
  if (m_nKind == 0 && m_pSliverFace) m_pSliverFace->GetArea(area);
  else if (m_nKind == 1 && m_pSmallFace) m_pSmallFace->GetArea(area);
  return area;
}

CString qmtlvFaceNode::GetNoteText() { return m_nKind == 2 ? Text(476) : Text(504) + AreaText(Area()); }

CString qmtlvFaceNode::GetDescription() { return GetNoteText(); }

void qmtlvFaceNode::OnClick() {
  HideCurrentVertexEdges();
  ShowNote();
}

void qmtlvFaceNode::Select() {
  if (qmtlvCvHighlightMgr* highlights = Highlights()) highlights->SelectFace(m_pFace);
  SelectChildren();
}

void qmtlvFaceNode::ShowNote() { ShowEntityNote(m_pEntity, GetNoteText()); }

IUnknown* qmtlvFaceNode::GetEntityUnknown() { return UnknownOf(m_pFace); }

// ---- qmtlvVertexNode -------------------------------------------------------------------------

qmtlvVertexNode::qmtlvVertexNode(LONGLONG item, CString label, DrtSkewVertexAngle* knifeVertex)
    : qmtlvTreeNode(item, std::move(label)), m_pResult(knifeVertex) {
  IVertex* vertex = nullptr;
  if (knifeVertex) knifeVertex->GetVertex(vertex);
  if (vertex) {
    m_pVertex = vertex;
    m_pVertex->AddRef();
    HoldEntity(vertex);
  }
  // Must follow the vertex assignment above, since the edges are found by comparing their ends
  // with m_pVertex.
  FindEdges();
  double angle = 0;
  if (m_pResult) m_pResult->GetAngle(angle);
  m_label = ResultText(m_label, AngleText(angle));
  SetText(m_label);
}

qmtlvVertexNode::~qmtlvVertexNode() {
  // Has to come before the edges are released, because it draws on them.
  HideEdges();
  // The highlight manager must not keep a node that is gone.
  if (qmtlvCvHighlightMgr* highlights = Highlights())
    if (highlights->GetCurrentVertexNode() == this) highlights->SetCurrentVertexNode(nullptr);
  for (IEdge** edge : {&m_pEdge1, &m_pEdge2})
    if (*edge) {
      (*edge)->Release();
      *edge = nullptr;
    }
  if (m_pVertex) m_pVertex->Release();
  m_pVertex = nullptr;
}

void qmtlvVertexNode::FindEdges() {
  m_pEdge1 = m_pEdge2 = nullptr;
  IFace2* face = nullptr;
  if (m_pResult) m_pResult->GetFace(face);
  if (!face) return;
  long count = 0;
  face->GetEdgeCount(&count);
  if (count <= 0) return;
  IEnumEdges* edges = nullptr;
  face->EnumEdges(&edges);
  if (!edges) return;
  // Stops as soon as both edges are found. A failed Next still uses up one of the count passes, so
  // the loop ends even if the enumerator yields nothing.
  for (long i = 0; i < count && (!m_pEdge1 || !m_pEdge2); ++i) {
    IEdge* edge = nullptr;
    if (FAILED(edges->Next(1, &edge, nullptr)) || !edge) continue;
    IVertex* start = nullptr;
    IVertex* end = nullptr;
    edge->IGetStartVertex(&start);
    edge->IGetEndVertex(&end);
    // Ends are compared by interface pointer, which relies on the host giving the same pointer for
    // the same vertex. A closed edge may have null ends; these cannot match because m_pVertex is
    // tested first.
    if (m_pVertex && (start == m_pVertex || end == m_pVertex)) {
      // Keeps the edge beyond the Release at the end of the pass. The first match fills m_pEdge1
      // and the next m_pEdge2; an edge that starts and ends at the vertex still fills only one.
      edge->AddRef();
      (m_pEdge1 ? m_pEdge2 : m_pEdge1) = edge;
    }
    if (start) start->Release();
    if (end) end->Release();
    edge->Release();
  }
  edges->Release();
}

void qmtlvVertexNode::HideEdges() {
  // The flag makes repeated calls harmless: edges that are not shown are not drawn again.
  if (m_bEdgesShown) {
    DrawEdge(m_pEdge1, 0, 0, 0, false);
    DrawEdge(m_pEdge2, 0, 0, 0, false);
  }
  m_bEdgesShown = false;
}

CString qmtlvVertexNode::GetNoteText() {
  double angle = 0;
  if (m_pResult) m_pResult->GetAngle(angle);
  return Text(503) + AngleText(angle);
}

CString qmtlvVertexNode::GetDescription() {
  double angle = 0;
  if (m_pResult) m_pResult->GetAngle(angle);
  return Text(387) + m_label + Text(467) + AngleText(angle);
}

void qmtlvVertexNode::OnClick() {
  HideCurrentVertexEdges();
  ShowNote();
  Select();
  // The first call hid these edges if this node was the current one; this covers edges still shown
  // when the manager has another node, or none, as current.
  if (m_bEdgesShown) {
    DrawEdge(m_pEdge1, 0, 0, 0, false);
    DrawEdge(m_pEdge2, 0, 0, 0, false);
  }
  // Red is the colour used when there is no highlight manager.
  double red = 1, green = 0, blue = 0;
  qmtlvCvHighlightMgr* highlights = Highlights();
  if (highlights) highlights->GetColor(red, green, blue);
  DrawEdge(m_pEdge1, red, green, blue, true);
  DrawEdge(m_pEdge2, red, green, blue, true);
  m_bEdgesShown = true;
  // Registers this node so that the next click, on whichever node, can hide its edges. The
  // destructor takes the registration back.
  if (highlights) highlights->SetCurrentVertexNode(this);
}

void qmtlvVertexNode::Select() {
  if (qmtlvCvHighlightMgr* highlights = Highlights()) highlights->SelectVertex(m_pVertex);
  SelectChildren();
}

void qmtlvVertexNode::ShowNote() { ShowEntityNote(m_pEntity, GetNoteText()); }

IUnknown* qmtlvVertexNode::GetEntityUnknown() { return UnknownOf(m_pVertex); }
