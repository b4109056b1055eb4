#include "framework/CCvGraphicsView.h"

#include <cmath>
#include <map>
#include <utility>

#include "framework/CCvModelDoc.h"
#include "framework/cvxEvents.h"
#include "platform/host/IModelView.h"

namespace {

// Window procedures find the wrapper of a view window here.
std::map<long, CCvGraphicsView*>& ViewMap() {
  static std::map<long, CCvGraphicsView*> map;
  return map;
}

// There is no screen to draw on: the XOR outlines over each view window are kept as the
// rectangles currently shown, so that drawing one again takes it away as XOR does.
std::map<long, std::vector<CRect>>& XorOverlay() {
  static std::map<long, std::vector<CRect>> overlay;
  return overlay;
}

bool Same(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

CCvGraphicsView::CCvGraphicsView() = default;

CCvGraphicsView::~CCvGraphicsView() {
  // Only this wrapper's own entry goes: a second wrapper of a window was never registered.
  auto it = ViewMap().find(m_lViewWindow);
  if (it != ViewMap().end() && it->second == this) ViewMap().erase(it);
  delete m_pViewEvents;
  m_pViewEvents = nullptr;
  if (m_pViewObject) m_pViewObject->Release();
  if (m_pModelView) m_pModelView->Release();
}

CCvGraphicsView* CCvGraphicsView::FromViewWindow(long window) {
  auto it = ViewMap().find(window);
  return it == ViewMap().end() ? nullptr : it->second;
}

void CCvGraphicsView::Attach(IModelView* view, CCvModelDoc* doc) {
  m_lState = 0;
  // Attached again: the window it leaves must not keep pointing at this wrapper, or the map
  // would hand out a deleted wrapper once this one goes.
  auto registered = ViewMap().find(m_lViewWindow);
  if (registered != ViewMap().end() && registered->second == this) ViewMap().erase(registered);
  // The caller hands over a reference; one on the same view is held already.
  if (m_pModelView) m_pModelView->Release();
  m_pModelView = view;
  if (doc) m_pDocument = doc;
  delete m_pViewEvents;
  m_pViewEvents = CreateViewEvents();
  m_pViewEvents->Connect(m_pModelView);
  m_lViewWindow = 0;
  if (m_pModelView) m_pModelView->GetViewHWnd(&m_lViewWindow);
  ViewMap().emplace(m_lViewWindow, this);
  double values[13] = {};
  OnViewChange(values);
}

cvxViewEvents* CCvGraphicsView::CreateViewEvents() { return new cvxViewEvents(this); }

void CCvGraphicsView::OnViewChange(double*) {
  if (!m_pModelView) return;
  double state[13] = {};
  m_pModelView->GetViewState(state);
  if (m_pViewObject) m_pViewObject->Release();
  m_pViewObject = nullptr;
  m_pModelView->GetViewObject(&m_pViewObject);
}

void CCvGraphicsView::OnViewEvent5() {}

void CCvGraphicsView::GetViewState(double* orientation, double* scale, double* translation) {
  if (!m_pModelView) return;
  if (orientation) m_pModelView->GetOrientation(orientation);
  if (scale) m_pModelView->GetScale(scale);
  if (translation) m_pModelView->GetTranslation(translation);
}

void CCvGraphicsView::SetViewState(const double* orientation, double scale, const double* translation) {
  if (!m_pModelView) return;
  m_pModelView->SetOrientation(orientation);
  m_pModelView->SetScale(scale);
  m_pModelView->SetTranslation(translation);
}

void CCvGraphicsView::SyncViewWith(CCvGraphicsView* other) {
  if (!other || !m_pModelView || !other->m_pModelView || other->m_pModelView == m_pModelView) return;
  IModelView* mine = m_pModelView;
  IModelView* theirs = other->m_pModelView;

  double a[16] = {}, b[16] = {};
  mine->GetOrientation(a);
  theirs->GetOrientation(b);
  for (int i = 0; i < 16; ++i)
    if (!Same(a[i], b[i])) {
      mine->SetOrientation(b);
      break;
    }

  double scaleA = 0.0, scaleB = 0.0;
  mine->GetScale(&scaleA);
  theirs->GetScale(&scaleB);
  if (!Same(scaleA, scaleB)) mine->SetScale(scaleB);

  double ta[3] = {}, tb[3] = {};
  mine->GetTranslation(ta);
  theirs->GetTranslation(tb);
  for (int i = 0; i < 3; ++i)
    if (!Same(ta[i], tb[i])) {
      mine->SetTranslation(tb);
      break;
    }
}

int CCvGraphicsView::GetDisplayMode(long& mode, long& first) {
  if (!m_pModelView) return 0;
  VARIANT_BOOL set = 0;
  m_pModelView->GetDisplayState(1, &set);
  first = set;
  for (long n = 2; n <= 5; ++n) {
    mode = n;
    set = 0;
    m_pModelView->GetDisplayState(n, &set);
    if (set != 0) return 1;
  }
  return 0;
}

void CCvGraphicsView::SetViewModeA() {
  VARIANT_BOOL ok = 0;
  if (m_pModelView) m_pModelView->SetFrameState(2, &ok);
}

void CCvGraphicsView::SetViewModeB() {
  VARIANT_BOOL ok = 0;
  if (m_pModelView) m_pModelView->SetFrameState(0, &ok);
}

int CCvGraphicsView::SetViewMode(long value) {
  if (!m_pModelView) return 0;
  VARIANT_BOOL ok = 0;
  return SUCCEEDED(m_pModelView->SetFrameState(value, &ok)) ? 1 : 0;
}

int CCvGraphicsView::GetIntegerState() {
  long state = 2;
  if (m_pModelView) m_pModelView->GetFrameState(&state);
  return int(state);
}

void CCvGraphicsView::DrawXorRectangle(CRect& rect) {
  if (rect.right < rect.left) std::swap(rect.left, rect.right);
  if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
  auto& shown = XorOverlay()[m_lViewWindow];
  for (auto it = shown.begin(); it != shown.end(); ++it)
    if (it->left == rect.left && it->top == rect.top && it->right == rect.right &&
        it->bottom == rect.bottom) {
      shown.erase(it);
      return;
    }
  shown.push_back(rect);
}

const std::vector<CRect>& CCvGraphicsView::GetXorOverlay(long window) { return XorOverlay()[window]; }
