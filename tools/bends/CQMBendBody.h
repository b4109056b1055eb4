// One sheet-metal body of a part with its bends in sequence order. The bends are read in
// feature-tree order from the body's flat pattern (or flatten-bends feature), then ordered by a
// walk over the sheet from its fixed face across tangent edges: the bend the walk reaches last
// comes first, the bend next to the fixed face last. A walk that misses a bend leaves the whole
// list in tree order.
#pragma once

#include <array>
#include <list>
#include <vector>

#include "platform/mfc/CString.h"
#include "tools/bends/CQMBendFeature.h"

struct IBody2;
struct IEdge;
struct IFace2;
struct ICoEdge;

class CQMBendBody {
 public:
  using BendList = std::list<CQMBendFeature>;

  // Keeps a reference on the body, wraps the four features (each may be null), reads the
  // body's name and collects and orders its bends.
  CQMBendBody(IBody2* body, IFeature* flatPattern, IFeature* processBends, IFeature* sheetMetal,
              IFeature* flattenBends);
  CQMBendBody(const CQMBendBody& other);
  CQMBendBody& operator=(const CQMBendBody& other);
  ~CQMBendBody();

  // Selects the body in the host; nothing without one.
  void Select() const;

  IBody2* GetBody() const { return m_pBody; }  // no reference added
  const BendList& GetBends() const { return m_bends; }
  void SetBends(const BendList& bends) { m_bends = bends; }
  const CQMBendFeature& GetFlatPattern() const { return m_flatPattern; }
  const CQMBendFeature& GetProcessBends() const { return m_processBends; }
  const CQMBendFeature& GetFlattenBends() const { return m_flattenBends; }
  const CQMBendFeature& GetSheetMetal() const { return m_sheetMetal; }
  // The four wrappers to bind again to a document opened anew.
  CQMBendFeature& FlatPatternWrapper() { return m_flatPattern; }
  CQMBendFeature& ProcessBendsWrapper() { return m_processBends; }
  CQMBendFeature& FlattenBendsWrapper() { return m_flattenBends; }
  CQMBendFeature& SheetMetalWrapper() { return m_sheetMetal; }
  const CString& GetName() const { return m_strName; }
  const CString& GetDrawingFile() const { return m_strDrawingFile; }
  void SetDrawingFile(const CString& path) { m_strDrawingFile = path; }
  const BendList& GetWalkOrder() const { return m_walkOrder; }

  // The ordering's steps, open to the tests.
  void CollectBends();
  // The fixed face of the flat pattern (or sheet-metal feature); the caller releases it.
  IFace2* FindFixedFace();
  // The larger of the edge's two faces (the first on equal areas); the caller releases it.
  static IFace2* GetLargerAdjacentFace(IEdge* edge);
  void WalkFrom(IFace2* face);
  // The faces across the tangent edges of the face, once per edge (a reference each).
  static std::vector<IFace2*> GetTangentFaces(IFace2* face);
  static std::array<double, 3> GetNormalAtCoEdge(ICoEdge* coedge);
  static int IsParallel(const std::array<double, 3>& u, const std::array<double, 3>& v);

 private:
  void CopyFrom(const CQMBendBody& other);

  IBody2* m_pBody = nullptr;
  BendList m_bends;
  CQMBendFeature m_flatPattern;
  CQMBendFeature m_processBends;
  CQMBendFeature m_flattenBends;
  CQMBendFeature m_sheetMetal;
  CString m_strName;
  CString m_strDrawingFile;
  BendList m_walkOrder;
};
