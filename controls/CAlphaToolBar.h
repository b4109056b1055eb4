// A flat toolbar that loads its buttons and images from toolbar resource 458 into an alpha
// image list: the normal, hot and disabled lists become the bar's three image lists.
#pragma once

#include "controls/CAlphaImageList.h"
#include "platform/mfc/CToolBar.h"

class CAlphaToolBar : public CToolBar {
  DECLARE_DYNAMIC(CAlphaToolBar)

 public:
  // The toolbar resource and its bitmap.
  static constexpr UINT kToolBarResource = 458;

  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
  // Reads the toolbar resource (version 1, image width, image height, item count, item ids)
  // of the tool application's resource module, sets the buttons and sizes and fills the image
  // lists from the bitmap of the same id; false when any of it fails.
  bool LoadToolBar();
  // The same for toolbar resource `id` and the bitmap of that id, both found through the class
  // library's search of the loaded resource modules (the current resource source). The image
  // lists are emptied first: a missing toolbar or bitmap leaves the bar without images.
  bool LoadAlphaToolBar(UINT id);

  CAlphaImageList& GetAlphaImageList() { return m_imageList; }
  bool IsSystemMenuRemoved() const { return m_bSysMenuRemoved != 0; }

  void OnWindowPosChanged(WINDOWPOS* pos);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 protected:
  // Buttons and sizes from toolbar resource `id` of `toolbarModule`, images from the bitmap of
  // that id in `bitmapModule`.
  bool LoadFromModules(UINT id, HINSTANCE toolbarModule, HINSTANCE bitmapModule);

  CAlphaImageList m_imageList;
  int m_bSysMenuRemoved = 0;
};
