// The thickness tool's wrapper of a host model view. qmwltgrView owns the view's renderer and
// adds the four mouse operations; qmwltCvgrView subclasses the host's view window so that
// the window's mouse messages reach those operations.
#pragma once

#include "framework/CCvGraphicsView.h"
#include "platform/mfc/UiTypes.h"

class qmwltCvDoc;
class qmwltRenderer;

class qmwltgrView : public CCvGraphicsView {
 public:
  explicit qmwltgrView(qmwltCvDoc* doc);
  ~qmwltgrView() override;

  // Key flags and client point of the mouse message.
  virtual void OnLButtonDown(UINT flags, CPoint point) {}
  virtual void OnLButtonUp(UINT flags, CPoint point) {}
  // Asks the view window for one hover notice (5 ms).
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnMouseHover(UINT flags, CPoint point) {}
  // The host draws the view: the renderer draws the coloured result and the picked value.
  void OnViewEvent5() override;

  qmwltCvDoc* GetThicknessDoc() { return m_pThicknessDoc; }
  qmwltRenderer* GetRenderer() { return m_pRenderer; }

 protected:
  qmwltCvDoc* m_pThicknessDoc;
  qmwltRenderer* m_pRenderer;
};

class qmwltCvgrView : public qmwltgrView {
 public:
  explicit qmwltCvgrView(qmwltCvDoc* doc) : qmwltgrView(doc) {}
  // Removes the window subclass.
  ~qmwltCvgrView() override;

  // The framework's attach, then the subclass procedure on the host's view window.
  void Attach(IModelView* view, CCvModelDoc* doc) override;
  // The point becomes the renderer's pick request.
  void OnLButtonDown(UINT flags, CPoint point) override;
  // With an analysis result: picks at the point, has the host redraw the view and the
  // document, and clears the pick request again.
  void OnMouseHover(UINT flags, CPoint point) override;

  // The subclass procedure of the view windows.
  static LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);

 private:
  HWND m_hSubclassed = nullptr;
};
