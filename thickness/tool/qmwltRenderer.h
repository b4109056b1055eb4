// The thickness display of one view: the colour of every corner of every kernel facet by its
// wall thickness, drawn with OpenGL over the host's own picture when the host redraws the
// view, the facet under a picked point and its thickness written beside the pointer.
#pragma once

#include "platform/mfc/CRect.h"

class qmwltCvDoc;
class qmwltgrView;
class qmtklColorMap;
class qmtklLibFacet;
class qmtklLibVertex;

class qmRenderer {
 public:
  virtual ~qmRenderer() = default;
  virtual void Draw(long, long, long) {}
};

// The see-through switch of the page's check box, shared by every display.
extern int g_wltSeeThrough;

class qmwltRenderer : public qmRenderer {
 public:
  qmwltRenderer(qmwltCvDoc* doc, qmwltgrView* view);
  ~qmwltRenderer() override;
  qmwltRenderer(const qmwltRenderer&) = delete;
  qmwltRenderer& operator=(const qmwltRenderer&) = delete;

  // The host's redraw: the coloured facets (and, with a pick request, the pick first).
  void Draw(long, long, long) override;
  // After Draw: the picked facet's thickness at the pick point.
  void DrawPickedValue();
  // x in the low 32 bits, y in the high 32 bits (client coordinates).
  void RequestPick(long long point);
  void ClearPick();
  // The colour of every facet corner from the runner's result and the live parameters.
  void UpdateColors();

  bool HasPickRequest() const { return m_bPick; }
  CPoint GetPickPoint() const { return CPoint(m_nPickX, m_nPickY); }
  int GetPickedName() const { return m_nPickedName; }
  qmtklLibFacet* GetPickedFacet() const { return m_pPickedFacet; }
  const qmtklColorMap* GetColorMap() const { return m_pColorMap; }
  // The value range of the colours (millimetres).
  void ScaleRange(double& low, double& high) const;
  bool InRange(double value) const;
  double VertexValue(qmtklLibVertex* vertex) const;
  void ColorFacet(qmtklLibFacet* facet);
  // The text the pick writes: the facet's thickness in the document's unit, empty for none.
  static void PickedText(qmwltCvDoc* doc, const qmtklLibFacet* facet, wchar_t* text, int capacity);

 private:
  void SetUpColorMap();
  void Pick();
  void DrawFacets();

  qmwltCvDoc* m_pDoc;
  qmtklColorMap* m_pColorMap;
  bool m_bPick = false;
  int m_nPickX = 0, m_nPickY = 0;
  int m_nPickedName = -1;
  qmtklLibFacet* m_pPickedFacet = nullptr;
  qmwltgrView* m_pView;
  double m_dDefault[3] = {150.0, 150.0, 150.0};
};
