// The thickness display of one view. Here it holds what the view's mouse operations hand it:
// the pick request, a client point at which the next drawn frame picks the facet under the
// cursor and shows its thickness.
#pragma once

#include "platform/mfc/CRect.h"

class qmwltCvDoc;
class qmwltgrView;

class qmwltRenderer {
 public:
  qmwltRenderer(qmwltCvDoc* doc, qmwltgrView* view) : m_pDoc(doc), m_pView(view) {}

  void SetPickRequest(CPoint point) {
    m_ptPick = point;
    m_bPickRequested = true;
  }
  void ClearPickRequest() { m_bPickRequested = false; }
  bool HasPickRequest() const { return m_bPickRequested; }
  CPoint GetPickPoint() const { return m_ptPick; }

 private:
  qmwltCvDoc* m_pDoc;
  qmwltgrView* m_pView;
  CPoint m_ptPick;
  bool m_bPickRequested = false;
};
