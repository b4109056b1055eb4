// Toolbars: a bar of command buttons with image lists for the normal, hot and disabled looks.
// Headless, a bar floats or docks when a user drags it (UserFloat); a floating bar has no mini
// frame window here, so GetMiniFrame answers null.
#pragma once

#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"

// Toolbar control and bar styles.
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT ID_SEPARATOR = 0;

// Button styles and states.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_DISABLED = 0x0400;

// The toolbar's buttons and image lists (part of the bar here, not a window of its own).
class CToolBar;

// TB_GETMAXSIZE (lParam a SIZE): the bar's size with its shown buttons in one row.
constexpr UINT TB_GETMAXSIZE = WM_USER + 83;

class CToolBarCtrl {
 public:
  // Hides or shows the button of command `id`; FALSE for no such button.
  BOOL HideButton(UINT id, BOOL hide = TRUE);
  BOOL IsButtonHidden(UINT id) const;
  BOOL GetMaxSize(SIZE* size) const;

  CImageList* SetImageList(CImageList* list) { return std::exchange(m_normal, list); }
  CImageList* SetHotImageList(CImageList* list) { return std::exchange(m_hot, list); }
  CImageList* SetDisabledImageList(CImageList* list) { return std::exchange(m_disabled, list); }
  CImageList* GetImageList() const { return m_normal; }
  CImageList* GetHotImageList() const { return m_hot; }
  CImageList* GetDisabledImageList() const { return m_disabled; }

 private:
  friend class CToolBar;
  CToolBar* m_pBar = nullptr;
  CImageList* m_normal = nullptr;
  CImageList* m_hot = nullptr;
  CImageList* m_disabled = nullptr;
};

class CToolBar : public CWnd {
  DECLARE_DYNAMIC(CToolBar)

 public:
  const char* DefaultClassName() const override { return "ToolbarWindow32"; }
  CToolBar() { m_ctrl.m_pBar = this; }
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect borders = CRect(0, 0, 0, 0),
                UINT id = AFX_IDW_TOOLBAR);
  DWORD GetControlStyle() const { return m_ctrlStyle; }
  CRect GetBorders() const { return m_borders; }

  // Buttons from command ids, ID_SEPARATOR giving a separator; images are numbered in order
  // over the buttons that are no separators.
  BOOL SetButtons(const UINT* ids, int count);
  int GetCount() const { return int(m_buttons.size()); }
  UINT GetItemID(int index) const;
  UINT GetButtonStyle(int index) const;
  int GetButtonImage(int index) const;
  void SetSizes(SIZE button, SIZE image);
  CSize GetButtonSize() const { return m_buttonSize; }
  CSize GetImageSize() const { return m_imageSize; }
  CToolBarCtrl& GetToolBarCtrl() { return m_ctrl; }
  const CToolBarCtrl& GetToolBarCtrl() const { return m_ctrl; }

  // Command states: each button asks `target` (its enabled and checked state follow).
  virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler);

  // The bar's size with every shown button in one row (separators a third of a button wide).
  CSize GetMaxSize() const;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A user's click on the button of command `id`: an enabled button sends WM_COMMAND(id) to the
  // bar's parent. False for no such button or a disabled one.
  bool UserPressButton(UINT id);
  // The pointer resting on the button of command `id`: with CBRS_TOOLTIPS the bar asks its
  // parent for the tip (WM_NOTIFY TTN_NEEDTEXT, idFrom the command) and shows what it answers
  // (told to the user agent, as every tip). The text; empty when there is no tip.
  CString UserHoverButton(UINT id);

  // Floating and docking.
  BOOL IsFloating() const { return m_floating ? TRUE : FALSE; }
  CWnd* GetMiniFrame() const { return nullptr; }
  // The user floats (true) or docks the bar: the state changes and WM_WINDOWPOSCHANGED follows.
  bool UserFloat(bool floating);

 private:
  friend class CToolBarCtrl;
  struct Button {
    UINT id;
    UINT style;
    int image;
    bool hidden = false;
  };
  class ButtonCmdUI;
  std::vector<Button> m_buttons;
  CSize m_buttonSize{23, 22};
  CSize m_imageSize{16, 15};
  DWORD m_ctrlStyle = 0;
  CRect m_borders;
  bool m_floating = false;
  CToolBarCtrl m_ctrl;
};
