// The nodes hung on the rows of the symmetry page's result tree. A group row carries a
// qmmrlTreeNode: a click paints every result below it in its colour. A leaf carries a
// qmmrlFaceNode or a qmmrlComponentNode: a click selects its face or component with a callout
// naming the kind of result. The nodes reach the page that filled the tree last.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"
#include "ui/CKetrovaCtrlDriver.h"

struct IComponent2;
struct IFace2;
struct IUnknown;
struct FACENODE;
struct COMPONENTNODE;
class qmPMPageMirelle;

// The page whose tree the nodes work on; null when none (or the page went).
qmPMPageMirelle* GetMirelleResultPage();
void SetMirelleResultPage(qmPMPageMirelle* page);

class qmmrlTreeNode : public CKetrovaResultNode {
 public:
  qmmrlTreeNode(LONGLONG item, const CString& caption);
  ~qmmrlTreeNode() override = default;

  // The click on the row.
  virtual void Select();
  // Paints the leaf's record once (until the page clears its highlights).
  virtual void Highlight(int) {}
  // The leaf's entity (a counted IUnknown), null for a group.
  virtual IUnknown* GetEntity() { return nullptr; }
  // The leaf's result record, null for a group.
  virtual void* GetRecord() { return nullptr; }

  // Paints the leaves below the row and lists their records with the page, each entity once
  // for this node.
  void HighlightSubtree(LONGLONG item);

  void Activate() override { Select(); }
  CKetrovaCtrlDriver* GetTreeDriver() override;

  LONGLONG GetItem() const { return m_hItem; }
  const CString& GetCaption() const { return m_caption; }
  int GetEntityCount() const { return int(m_entities.size()); }

 protected:
  void Walk(LONGLONG item);

  CString m_caption;
  // Canonical IUnknown pointers met by the walks since the last click (not counted).
  std::vector<IUnknown*> m_entities;
};

// Face kinds of the tree: 0 unique, 1 symmetric, 2 unsymmetric.
class qmmrlFaceNode : public qmmrlTreeNode {
 public:
  qmmrlFaceNode(LONGLONG item, const CString& caption, IFace2* face, int kind, FACENODE* record);
  void Select() override;
  void Highlight(int) override;
  IUnknown* GetEntity() override;
  void* GetRecord() override { return m_pRecord; }
  int GetKind() const { return m_nKind; }

 private:
  int m_nKind;
  IFace2* m_pFace;  // the record's, not counted
  FACENODE* m_pRecord;
};

// Component kinds: 0 member of a mirror pair, 1 without a partner.
class qmmrlComponentNode : public qmmrlTreeNode {
 public:
  qmmrlComponentNode(LONGLONG item, const CString& caption, IComponent2* component, int kind, COMPONENTNODE* record);
  void Select() override;
  void Highlight(int) override;
  IUnknown* GetEntity() override;
  void* GetRecord() override { return m_pRecord; }
  int GetKind() const { return m_nKind; }

  // Whether a component's origin lies outside its box by more than the tolerance on an axis
  // (box: minimum x, y, z, maximum x, y, z, in either order per axis).
  static bool IsOriginOutside(const double box[6], const double origin[3]);

 private:
  int m_nKind;
  IComponent2* m_pComponent;  // the record's, not counted
  COMPONENTNODE* m_pRecord;
};
