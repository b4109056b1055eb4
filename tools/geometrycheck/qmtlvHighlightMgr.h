// What a click on a result does in the model, on behalf of the result tree: the highlight
// manager selects faces, edges and vertices (added to the selection), clears the selection,
// keeps the highlight colour and the vertex node whose two edges are drawn in it; the note
// manager shows a text note at an entity. One of each per document while its check objects
// exist.
#pragma once

#include "platform/mfc/CString.h"

struct IUnknown;
struct IVertex;
struct IEdge;
struct IFace2;
struct ICallout;
class qmtlvCvDoc;
class qmtlvVertexNode;

class qmtlvHighlightMgr {
 public:
  explicit qmtlvHighlightMgr(qmtlvCvDoc* document) : m_pDocument(document) {}
  virtual ~qmtlvHighlightMgr() = default;
  qmtlvHighlightMgr(const qmtlvHighlightMgr&) = delete;
  qmtlvHighlightMgr& operator=(const qmtlvHighlightMgr&) = delete;

  virtual void SelectVertex(IVertex*) {}
  virtual void SelectEdge(IEdge*) {}
  virtual void SelectFace(IFace2*) {}
  virtual void ClearHighlights() {}
  virtual void ClearSelection() {}
  virtual void ResetColor() { m_red = 1.0, m_green = 0.0, m_blue = 0.0; }

  void GetColor(double& red, double& green, double& blue) const {
    red = m_red;
    green = m_green;
    blue = m_blue;
  }
  qmtlvVertexNode* GetCurrentVertexNode() const { return m_pCurrentVertexNode; }
  void SetCurrentVertexNode(qmtlvVertexNode* node) { m_pCurrentVertexNode = node; }

 protected:
  qmtlvCvDoc* m_pDocument;  // not owned
  qmtlvVertexNode* m_pCurrentVertexNode = nullptr;
  double m_red = 1.0, m_green = 0.0, m_blue = 0.0;
};

class qmtlvCvHighlightMgr : public qmtlvHighlightMgr {
 public:
  explicit qmtlvCvHighlightMgr(qmtlvCvDoc* document);

  void SelectVertex(IVertex* vertex) override;
  void SelectEdge(IEdge* edge) override;
  void SelectFace(IFace2* face) override;
  // The document's selection cleared and redrawn; the current vertex node's edges drawn back.
  void ClearHighlights() override;
  void ClearSelection() override;
  // Red, unless the host's preference 105 (0x00BBGGRR) can be read.
  void ResetColor() override;

 private:
  // Adds the entity to the host's selection; the host's answer is not used.
  void SelectEntity(IUnknown* entity);
  void HideCurrentVertexEdges();
};

class qmtlvAnnotMgr {
 public:
  explicit qmtlvAnnotMgr(qmtlvCvDoc* document) : m_pDocument(document) {}
  virtual ~qmtlvAnnotMgr() = default;
  qmtlvAnnotMgr(const qmtlvAnnotMgr&) = delete;
  qmtlvAnnotMgr& operator=(const qmtlvAnnotMgr&) = delete;

  virtual int ShowNote(CString text, IUnknown* entity) = 0;

 protected:
  qmtlvCvDoc* m_pDocument;  // not owned
};

class qmtlvCvAnnotMgr : public qmtlvAnnotMgr {
 public:
  // Makes the note (a callout of the document's selection) the manager shows its texts in.
  explicit qmtlvCvAnnotMgr(qmtlvCvDoc* document);
  ~qmtlvCvAnnotMgr() override;

  // Selects the entity (added to the selection) with the note showing `text`: 1 when the
  // host selected it. Without a note the entity is selected plainly. 0 without an entity.
  int ShowNote(CString text, IUnknown* entity) override;
  ICallout* GetNote() const { return m_pNote; }

 private:
  ICallout* m_pNote = nullptr;  // one reference
};
