// The layout part of the resizable dialogs: registered child controls move and stretch by
// fixed fractions of the change in their parent's size; the reference size is the smallest
// the layout follows, and an optional size gripper sits in the bottom-right corner.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/Controls.h"

class CResize {
 public:
  // Flags (bits): 0x01 no size gripper; 0x02 / 0x04 the maximum size and tracking width /
  // height are the reference client width / height; 0x08 the reference size is not the
  // minimum and the layout follows the client below it; 0x10 the parent keeps its clipping
  // style; 0x20 registered buttons are never made transparent; 0x40 / 0x80 no horizontal /
  // vertical scrolling (the dialog part).
  CResize(CWnd* parent, int flags);
  virtual ~CResize();
  CResize(const CResize&) = delete;
  CResize& operator=(const CResize&) = delete;

  // Registers the parent's control `id` with its factors (left, top, right, bottom); a second
  // registration of an id adds its factors to the first one's.
  void Add(int controlId, float left, float top, float right, float bottom);
  void SetItemRect(int controlId, float left, float top, float right, float bottom);
  // The reference and minimum sizes from the parent's client area, and the gripper.
  void Init();
  // Places every item for the parent's client size, shifted by the scroll offset.
  void Layout(POINT scroll);
  void GetMinMaxInfo(MINMAXINFO* info);

  static constexpr int kGripperId = 32767;

 protected:
  struct Item {
    CWnd* wnd;
    int id;
    float factorLeft, factorTop, factorRight, factorBottom;
    float left, top, right, bottom;  // in the parent's client area, as last placed
    bool owned;                      // the CWnd was made only to wrap the control
  };
  Item* Find(int controlId);

  CPoint m_lastScroll;
  CWnd* m_pParent;
  int m_nFlags;
  std::vector<std::unique_ptr<Item>> m_items;
  CRect m_rcReference;
  bool m_bReferenceSet = false;
  CSize m_minSize;
  CSize m_maxTrackSize;  // 0: no limit
  CStatic m_gripper;
  CBitmap m_gripperBitmap;
};
