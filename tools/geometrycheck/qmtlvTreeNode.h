// The nodes of the geometry check's result tree: a group node per check and a node per
// result. A node builds its item's text from the language strings and its result's value in
// the document's units, and carries out a click on its item: it selects its entities, shows a
// note at the clicked one and, for a knife vertex, draws the vertex's two edges in the
// highlight colour. The results page owns the nodes; the results belong to the check driver.
#pragma once

#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "ui/CKetrovaCtrlDriver.h"

// The value of π the tool converts degrees and radians with.
inline constexpr double kTlvPi = 3.14159265358979;

struct IUnknown;
struct IEdge;
struct IFace2;
struct IVertex;
class DrtShortEdge;
class DrtSmallFace;
class DrtSliverFace;
class DrtSkewEdgeAngle;
class DrtSkewVertexAngle;
class DrtDiscontinuousEdge;
class DrtDiscontinuousFace;

// The group node, and the base of the result nodes.
class qmtlvTreeNode : public CKetrovaResultNode {
 public:
  qmtlvTreeNode(LONGLONG item, CString label);
  ~qmtlvTreeNode() override;

  virtual CString GetDescription();
  virtual CString GetNoteText() { return CString(); }
  virtual void OnClick();
  virtual void Select() { SelectChildren(); }
  virtual void ShowNote() {}
  // Sets the item's text in the tree (the label stays as it is).
  virtual void SetText(CString text);
  // The node's entity as a counted IUnknown, or null.
  virtual IUnknown* GetEntityUnknown() { return nullptr; }

  // The entities of the node's children selected in the model in one request (appended).
  void SelectChildren();
  // The entities of the node's subtree (its own when it has no children), in tree order.
  void CollectEntities(std::vector<IEntity*>& list);

  void Activate() override { OnClick(); }
  void WalkTreeItems(std::vector<IEntity*>& list) override { CollectEntities(list); }
  CKetrovaCtrlDriver* GetTreeDriver() override;

  const CString& GetLabel() const { return m_label; }

 protected:
  // The host entity's entity interface becomes the node's (counted).
  void HoldEntity(IUnknown* hostEntity);
  CString AngleText(double degrees);
  CString LengthText(double metres);
  CString AreaText(double squareMetres);

  CString m_label;
  qmCvLengthUnit m_length;
  qmCvAngleUnit m_angle;
};

class qmtlvEdgeNode : public qmtlvTreeNode {
 public:
  // Kind 0 knife edge, 1 short edge, 2 discontinuous edge; the result of that kind is given.
  qmtlvEdgeNode(LONGLONG item, CString label, DrtShortEdge* shortEdge, DrtSkewEdgeAngle* knifeEdge,
                DrtDiscontinuousEdge* discontinuousEdge, int kind);
  ~qmtlvEdgeNode() override;

  CString GetDescription() override;
  CString GetNoteText() override;
  void OnClick() override;
  void Select() override;
  void ShowNote() override;
  IUnknown* GetEntityUnknown() override;

 private:
  CString ValueText();

  IEdge* m_pEdge = nullptr;
  DrtShortEdge* m_pShortEdge;
  DrtSkewEdgeAngle* m_pKnifeEdge;
  DrtDiscontinuousEdge* m_pDiscontinuousEdge;
  int m_nKind;
};

class qmtlvFaceNode : public qmtlvTreeNode {
 public:
  // Kind 0 sliver face, 1 small face, 2 discontinuous face.
  qmtlvFaceNode(LONGLONG item, CString label, DrtSliverFace* sliverFace, DrtSmallFace* smallFace,
                DrtDiscontinuousFace* discontinuousFace, int kind);
  ~qmtlvFaceNode() override;

  CString GetDescription() override;
  CString GetNoteText() override;
  void OnClick() override;
  void Select() override;
  void ShowNote() override;
  IUnknown* GetEntityUnknown() override;

 private:
  double Area();

  IFace2* m_pFace = nullptr;
  DrtSliverFace* m_pSliverFace;
  DrtSmallFace* m_pSmallFace;
  DrtDiscontinuousFace* m_pDiscontinuousFace;
  int m_nKind;
};

class qmtlvVertexNode : public qmtlvTreeNode {
 public:
  qmtlvVertexNode(LONGLONG item, CString label, DrtSkewVertexAngle* knifeVertex);
  ~qmtlvVertexNode() override;

  CString GetDescription() override;
  CString GetNoteText() override;
  void OnClick() override;
  void Select() override;
  void ShowNote() override;
  IUnknown* GetEntityUnknown() override;

  // The two edges of the result's face that end at the vertex.
  void FindEdges();
  // Draws the two edges back in their own colour when they are shown.
  void HideEdges();

  IEdge* GetEdge1() const { return m_pEdge1; }
  IEdge* GetEdge2() const { return m_pEdge2; }
  bool AreEdgesShown() const { return m_bEdgesShown; }

 private:
  DrtSkewVertexAngle* m_pResult;
  IVertex* m_pVertex = nullptr;
  IEdge* m_pEdge1 = nullptr;
  IEdge* m_pEdge2 = nullptr;
  bool m_bEdgesShown = false;
};
