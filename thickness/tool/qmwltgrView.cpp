/*
 * Turns the mouse messages of a host view window into pick requests and draws the thickness result
 * when the host draws the view. Attach hooks SubclassProc onto the window; for each message the
 * procedure looks up the view by window handle, calls the matching mouse operation and then passes
 * the message on. A move arms a hover notice, and the hover sets a pick, asks for redraws and
 * clears it.
 */
#include "thickness/tool/qmwltgrView.h"

#include <cstdint>

#include "platform/host/IModelDoc.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/WindowSubclass.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltRenderer.h"

namespace {

HWND AsWindow(long window) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)); }

// The client point of a mouse message: x in the low word, y in the high word (signed).
CPoint MessagePoint(LPARAM lParam) {
  // The short casts keep the sign: a low word of 0xFFFF gives x = -1, not 65535.
  return CPoint(short(LOWORD(UINT_PTR(lParam))), short(HIWORD(UINT_PTR(lParam))));
}

}  // namespace

qmwltgrView::qmwltgrView(qmwltCvDoc* doc) : m_pThicknessDoc(doc), m_pRenderer(nullptr) {
  m_pRenderer = new qmwltRenderer(doc, this);
}

qmwltgrView::~qmwltgrView() {
  delete m_pRenderer;
  m_pRenderer = nullptr;
}

void qmwltgrView::OnMouseMove(UINT, CPoint) {
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_HOVER;
  track.hwndTrack = AsWindow(m_lViewWindow);
  track.dwHoverTime = 5;
  // Windows cancels hover tracking once WM_MOUSEHOVER is posted, so every move has to arm it
  // again.
  TrackMouseEvent(&track);
}

qmwltCvgrView::~qmwltCvgrView() {
  if (m_hSubclassed) RemoveWindowSubclass(m_hSubclassed, &qmwltCvgrView::SubclassProc, 0);
}

void qmwltCvgrView::Attach(IModelView* view, CCvModelDoc* doc) {
  CCvGraphicsView::Attach(view, doc);
  // A repeated attach must first unhook the earlier window, because m_hSubclassed remembers only
  // one. It stays null if hooking fails, so the destructor then removes nothing.
  if (m_hSubclassed) RemoveWindowSubclass(m_hSubclassed, &qmwltCvgrView::SubclassProc, 0);
  m_hSubclassed = nullptr;
  const HWND window = AsWindow(m_lViewWindow);
  if (SetWindowSubclass(window, &qmwltCvgrView::SubclassProc, 0, 0)) m_hSubclassed = window;
}

namespace {
long long PackedPoint(CPoint point) {
  // Casting x to 32 unsigned bits stops a negative x from overwriting y: (-1, 2) packs to
  // 0x00000002FFFFFFFF.
  return (static_cast<long long>(static_cast<std::uint32_t>(point.y)) << 32) | static_cast<std::uint32_t>(point.x);
}
}  // namespace

void qmwltgrView::OnViewEvent5() {
  if (!m_pRenderer) return;
  m_pRenderer->Draw(0, 0, 0);
  m_pRenderer->DrawPickedValue();
}

void qmwltCvgrView::OnLButtonDown(UINT, CPoint point) {
  if (m_pRenderer) m_pRenderer->RequestPick(PackedPoint(point));
}

void qmwltCvgrView::OnMouseHover(UINT, CPoint point) {
  if (!m_pThicknessDoc || !m_pThicknessDoc->HasAnalysisResult() || !m_pRenderer) return;
  // The request must be set before the redraws and cleared only after them.
  m_pRenderer->RequestPick(PackedPoint(point));
  if (IModelDoc* model = m_pThicknessDoc->GetModelDoc()) model->GraphicsRedraw2();
  m_pThicknessDoc->RefreshDisplay();
  m_pRenderer->ClearPick();
}

LRESULT qmwltCvgrView::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR) {
  auto* view = dynamic_cast<qmwltgrView*>(
      CCvGraphicsView::FromViewWindow(long(reinterpret_cast<std::intptr_t>(window))));
  if (view) {
    const UINT flags = UINT(wParam);
    switch (message) {
      case WM_LBUTTONDOWN: view->OnLButtonDown(flags, MessagePoint(lParam)); break;
      case WM_LBUTTONUP: view->OnLButtonUp(flags, MessagePoint(lParam)); break;
      case WM_MOUSEMOVE: view->OnMouseMove(flags, MessagePoint(lParam)); break;
      case WM_MOUSEHOVER: view->OnMouseHover(flags, MessagePoint(lParam)); break;
      default: break;
    }
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &qmwltCvgrView::SubclassProc, id);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}
