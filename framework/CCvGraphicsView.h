// The suite's wrapper of one host model view. A document wrapper creates it
// (CCvModelDoc::CreateNewView) and attaches it (CCvModelDoc::AddView); it hears the view's
// events, registers its window in a process-wide map so window procedures can find it, and
// reads, writes and copies the view's orientation, scale and translation.
#pragma once

#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CRect.h"

struct IModelView;
struct IUnknown;
class CCvModelDoc;
class cvxViewEvents;

class CCvGraphicsView : public CObject {
 public:
  CCvGraphicsView();
  ~CCvGraphicsView() override;

  // Keeps the host view (taking over the caller's reference), connects the view sink,
  // registers the view window and reads the view once.
  virtual void Attach(IModelView* view, CCvModelDoc* doc);
  // Copies the other view's orientation, scale and translation where they differ.
  virtual void SyncViewWith(CCvGraphicsView* other);
  // Called with the 13 values of a view change, and once when attached.
  virtual void OnViewChange(double* values13);
  virtual void OnViewEvent5();

  void SetDocument(CCvModelDoc* doc) { m_pDocument = doc; }
  CCvModelDoc* GetDocument() { return m_pDocument; }
  IModelView* GetModelView() { return m_pModelView; }
  long GetViewWindow() { return m_lViewWindow; }

  // orientation: 16 values, translation: 3.
  void GetViewState(double* orientation, double* scale, double* translation);
  void SetViewState(const double* orientation, double scale, const double* translation);
  // 1 when one of the display states 2..5 is set (mode receives it); first receives state 1.
  int GetDisplayMode(long& mode, long& first);
  void SetViewModeA();
  void SetViewModeB();
  int SetViewMode(long value);
  int GetIntegerState();
  // Draws (or, drawn again, removes) an XOR rectangle; normalises the caller's rectangle.
  void DrawXorRectangle(CRect& rect);

  // The wrapper registered for a view window, or null.
  static CCvGraphicsView* FromViewWindow(long window);
  // The XOR outlines currently shown over a view window (there is no screen to draw on).
  static const std::vector<CRect>& GetXorOverlay(long window);

 protected:
  // The sink Attach connects to the view; tools answer a sink of their own view events.
  virtual cvxViewEvents* CreateViewEvents();

  IModelView* m_pModelView = nullptr;
  cvxViewEvents* m_pViewEvents = nullptr;
  CCvModelDoc* m_pDocument = nullptr;
  long m_lViewWindow = 0;
  IUnknown* m_pViewObject = nullptr;
  CPoint m_ptFirst;
  CPoint m_ptSecond;
  long m_lState = 0;
};
