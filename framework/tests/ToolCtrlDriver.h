// The tools' controls as the loader drives them in their tests: the control made in a window,
// its dispatch interface, a sink that counts its end events, the calls of its dispatch methods
// and its release as the loader's pane lets it go.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "framework/CCvToolCtrl.h"
#include "platform/mfc/CBitmap.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

namespace halvory::test {

template <class Ctrl>
class ToolCtrlDriver {
 protected:
  // A new control in `parent` (none: a window of its own), its end events (`events`) counted.
  void MakeControl(const IID& events, CWnd* parent = nullptr) {
    m_ends = 0;
    m_control = new Ctrl;
    ASSERT_TRUE(m_control->CWnd::Create("AfxOleControl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 600), parent, 0));
    m_dispatch = m_control->GetIDispatch(FALSE);
    m_sink = com::ComPtr<com::EventSink>::Attach(new com::EventSink(events, [this](com::DispatchCall& c) {
      if (c.Id() == CCvToolCtrl::kEventEnd) ++m_ends;
      return S_OK;
    }));
    ASSERT_EQ(com::ConnectSink(m_dispatch, events, m_sink.Get(), m_point, m_cookie), S_OK);
  }
  // The control let go as the loader's pane does (the sink disconnected first).
  void ReleaseControl() {
    if (!m_control) return;
    if (m_point) m_point->Unadvise(m_cookie);
    m_point.Reset();
    m_control->ExternalRelease();
    m_control = nullptr;
  }
  // A dispatch method called as the loader calls it: true when it answered TRUE.
  bool Call(DISPID id, std::initializer_list<com::Variant> args) {
    com::Variant result;
    EXPECT_EQ(com::InvokeMember(m_dispatch, id, DISPATCH_METHOD, args, &result), S_OK) << id;
    return result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE;
  }

  // The control drawn through its view object within `bounds`: where `child` then stands, in the
  // control's coordinates.
  CRect DrawnPlace(CWnd* child, const RECT& bounds) {
    com::ComPtr<IViewObject> view;
    EXPECT_EQ(m_dispatch->QueryInterface(IID_OF(IViewObject), reinterpret_cast<void**>(view.Put())), S_OK);
    if (!view || !child) return CRect();
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, 10, 10);
    CDC dc;
    dc.SelectObject(&bitmap);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, reinterpret_cast<HDC>(&dc), &bounds), S_OK);
    CRect placed;
    child->GetWindowRect(&placed);
    m_control->ScreenToClient(&placed);
    return placed;
  }

  Ctrl* m_control = nullptr;
  IDispatch* m_dispatch = nullptr;
  com::ComPtr<com::EventSink> m_sink;
  com::ComPtr<IConnectionPoint> m_point;
  DWORD m_cookie = 0;
  int m_ends = 0;
};

}  // namespace halvory::test
