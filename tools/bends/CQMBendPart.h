// One part document of a bend sequence: its sheet-metal bodies, each with its bends.
#pragma once

#include <list>

#include "platform/mfc/CString.h"
#include "tools/bends/CQMBendBody.h"

struct IBody2;
struct IFeature;
struct IModelDoc2;

class CQMBendPart {
 public:
  using BodyList = std::list<CQMBendBody>;

  // Keeps a reference on the document and reads its title.
  explicit CQMBendPart(IModelDoc2* doc);
  CQMBendPart(const CQMBendPart& other);
  CQMBendPart& operator=(const CQMBendPart& other);
  ~CQMBendPart();

  // Collects every sheet-metal body that has a "SheetMetal" feature; 1 when one was collected.
  // otherBodies becomes 1 when the part has a solid body the host does not call sheet metal.
  long CollectBodies(long& otherBodies);
  // Nothing happens when the part's node is clicked.
  void Select() const {}
  // The body's sheet-metal features of the four kinds (the last of a kind wins; new
  // references); 1 when a "SheetMetal" feature was found.
  static long ClassifyFeatures(IBody2* body, IFeature** flatPattern, IFeature** processBends,
                               IFeature** sheetMetal, IFeature** flattenBends);

  const CString& GetName() const { return m_strName; }
  BodyList& GetBodies() { return m_bodies; }
  const BodyList& GetBodies() const { return m_bodies; }
  IModelDoc2* GetDocument() const { return m_pDoc; }  // no reference added

 private:
  CString m_strName;
  BodyList m_bodies;
  IModelDoc2* m_pDoc = nullptr;
};
