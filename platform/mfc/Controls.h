// The standard controls as state: buttons, edits, statics, combo and list boxes, sliders,
// spin buttons, progress bars and tab controls. Each keeps what a user would see and sends
// its parent the notifications a real control sends when a user acts on it (User* calls).
#pragma once

#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWnd.h"

class CImageList;
class CComboListBox;

// Owner drawing: a control of an owner-drawn style asks its parent to draw each item with
// WM_DRAWITEM; the parent hands the message back to the control's DrawItem.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_LISTVIEW = 102;
// What to draw.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
// The item's state.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

// Owner measuring: a control whose items its owner draws asks the parent, by its control id
// in wParam, how high they are (itemHeight comes in with the control's own proposal). The
// control hears it first (ON_WM_MEASUREITEM_REFLECT, or the virtual MeasureItem of combo
// boxes); otherwise the parent's ON_WM_MEASUREITEM answers.
constexpr UINT WM_MEASUREITEM = 0x002C;
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  DWORD_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
#define ON_WM_MEASUREITEM() \
  HALVORY_ON_WM(WM_MEASUREITEM, { t.OnMeasureItem(int(w), reinterpret_cast<LPMEASUREITEMSTRUCT>(l)); return TRUE; })
#define ON_WM_MEASUREITEM_REFLECT() \
  HALVORY_ON_WM(WM_REFLECT_BASE + WM_MEASUREITEM, { (void)w; t.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(l)); return TRUE; })
namespace halvory::platform {
// Sends WM_MEASUREITEM for `control` to its parent (a control without a parent measures
// itself); false when nobody answered.
bool SendMeasureItem(CWnd& control, MEASUREITEMSTRUCT& item);
// Sends WM_DRAWITEM for `control` to its parent, which hands it back to the control (a control
// without a parent draws itself).
bool SendDrawItem(CWnd& control, DRAWITEMSTRUCT& item);
}  // namespace halvory::platform

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
// Edit styles.
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
// Combo and list box styles.
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;
constexpr DWORD CBS_DISABLENOSCROLL = 0x800;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_MULTIPLESEL = 0x8;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_HASSTRINGS = 0x40;
constexpr DWORD LBS_USETABSTOPS = 0x80;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x400;
constexpr DWORD LBS_EXTENDEDSEL = 0x800;
// Static styles.
constexpr DWORD SS_BITMAP = 0x000E;
// Slider styles.
constexpr DWORD TBS_VERT = 0x2;

constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

// Messages the controls answer (dialog data exchange sends them).
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETHORIZONTALEXTENT = 0x015D;
constexpr UINT CB_SETHORIZONTALEXTENT = 0x015E;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_SETPOS = WM_USER + 5;

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  const char* DefaultClassName() const override { return "Button"; }
  BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const { return m_check; }
  void SetCheck(int check);
  UINT GetButtonStyle() const { return UINT(m_style & BS_TYPEMASK); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  UINT GetState() const;
  void SetState(BOOL highlight) { m_pushed = highlight != FALSE; }
  // The icon the button shows (not owned); answers the previous one.
  HICON SetIcon(HICON icon) { return std::exchange(m_icon, icon); }
  HICON GetIcon() const { return m_icon; }

  // Pressing: an automatic check box toggles (or cycles its three states), an automatic
  // radio button checks itself and clears its group; then BN_CLICKED goes to the parent.
  bool UserClick() override;
  bool UserSetCheck(int state) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Owner drawing (BS_OWNERDRAW): DrawItem draws the button; PaintItem has it drawn into `dc`
  // through the parent, as the system does when the button is painted (state: ODS_SELECTED
  // while pushed, ODS_FOCUS, ODS_DISABLED).
  virtual void DrawItem(LPDRAWITEMSTRUCT item) {}
  bool PaintItem(CDC* dc, UINT action = ODA_DRAWENTIRE);
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void ResetControlState() override {
    m_check = 0;
    m_pushed = false;
  }

 private:
  bool IsCheckBox() const;
  bool IsRadio() const;
  std::vector<CButton*> RadioGroup();
  int m_check = 0;
  bool m_pushed = false;
  HICON m_icon = nullptr;
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  const char* DefaultClassName() const override { return "Static"; }
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  // The bitmap a static of style SS_BITMAP shows (not owned); answers the previous one.
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return m_bitmap; }
  // The icon a static of style SS_ICON shows (not owned); answers the previous one.
  HICON SetIcon(HICON icon) { return std::exchange(m_icon, icon); }
  HICON GetIcon() const { return m_icon; }
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HBITMAP m_bitmap = nullptr;
  HICON m_icon = nullptr;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  const char* DefaultClassName() const override { return "Edit"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetLimitText(UINT max) { m_limit = max; }
  void LimitText(int max = 0) { m_limit = UINT(max); }
  UINT GetLimitText() const { return m_limit; }
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  int GetLineCount() const;
  // The modified flag: set by typing, cleared when the text is set by code.
  BOOL GetModify() const { return m_modified ? TRUE : FALSE; }
  void SetModify(BOOL modified = TRUE) { m_modified = modified != FALSE; }
  // How often the caret was scrolled into view (EM_SCROLLCARET).
  int GetCaretScrollCount() const { return m_caretScrolls; }

  // Typing: the edit takes the focus, the text is replaced (cut at the limit), the modified
  // flag set and EN_CHANGE sent; a read-only or disabled edit refuses.
  bool UserSetText(const CString& text) override;
  // Focus changes notify EN_SETFOCUS and EN_KILLFOCUS; the EM_ messages of the state.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnWindowTextSet() override;
  void ResetControlState() override {
    m_limit = 0;
    m_selStart = m_selEnd = 0;
    m_modified = false;
  }

 private:
  UINT m_limit = 0;  // 0: no limit
  int m_selStart = 0;
  int m_selEnd = 0;
  bool m_modified = false;
  int m_caretScrolls = 0;
};

// Items of combo and list boxes.
struct ListBoxItem {
  CString text;
  DWORD_PTR data = 0;
  bool selected = false;  // multiple-selection list boxes
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  const char* DefaultClassName() const override { return "ComboBox"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const { return int(m_items.size()); }
  int GetCurSel() const { return m_cur; }
  // -1 clears the selection; an index out of range clears it and answers CB_ERR.
  int SetCurSel(int index);
  int GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  int FindString(int startAfter, LPCTSTR prefix) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  int SelectString(int startAfter, LPCTSTR prefix);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);

  // Heights: index -1 is the selection field, any other the items of the list
  // (CBS_OWNERDRAWVARIABLE: that item alone, which must exist). Heights run from 1 to 255;
  // anything else answers CB_ERR and changes nothing. An owner-drawn combo box has them
  // measured first (below); otherwise the field is kDefaultFieldHeight and the items
  // kDefaultItemHeight high.
  static constexpr int kDefaultItemHeight = 16;
  static constexpr int kDefaultFieldHeight = 18;
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  // Owner drawing (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE): the combo box asks its owner for
  // the heights with WM_MEASUREITEM, which comes back to MeasureItem: when a height is first
  // needed, the field (itemID -1) and then the items (fixed: once, itemID 0; variable: each
  // item); a variable one measures every item added later when it is added.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item) {}
  virtual void DrawItem(LPDRAWITEMSTRUCT item) {}
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Choosing an item: CBN_SELENDOK then CBN_SELCHANGE.
  bool UserSelect(int index) override;
  bool UserSetText(const CString& text) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The drop-down part (CBS_DROPDOWN, CBS_DROPDOWNLIST; ComboDropList.h). The list is at
  // least as wide as the combo box: GetDroppedWidth answers the larger of the width set and the
  // window's; SetDroppedWidth answers the new width. ShowDropDown(TRUE) sends CBN_DROPDOWN,
  // shows the list (made the first time) and has it ask for its colours; FALSE hides it and
  // sends CBN_CLOSEUP. GetDropList: null before the first drop-down.
  int SetDroppedWidth(UINT width);
  int GetDroppedWidth() const;
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const { return m_dropped ? TRUE : FALSE; }
  CComboListBox* GetDropList() const;
  // A user's click on the drop-down arrow; false for a disabled combo box or one without a list.
  bool UserDropDown();
  // A user closing the open drop-down without choosing (the arrow clicked again): CBN_CLOSEUP;
  // false when it is not open.
  bool UserCloseUp();
  // The width the drop-down's items may take (its horizontal scroll range).
  void SetHorizontalExtent(UINT extent) { m_horizontalExtent = extent; }
  UINT GetHorizontalExtent() const { return m_horizontalExtent; }

 protected:
  void ResetControlState() override {
    m_items.clear();
    m_cur = -1;
    m_heights.clear();
    m_itemHeight = kDefaultItemHeight;
    m_fieldHeight = kDefaultFieldHeight;
    m_measured = false;
    m_droppedWidth = 0;
    m_dropped = false;
    m_horizontalExtent = 0;
  }

 private:
  bool IsOwnerDrawn() const { return (m_style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  bool IsVariable() const { return (m_style & CBS_OWNERDRAWVARIABLE) != 0; }
  // Measures what was never measured (once per window).
  void MeasureOnce();
  int Measure(UINT itemId, int proposed, DWORD_PTR data);
  void ItemAdded(int index);
  std::vector<ListBoxItem> m_items;
  int m_cur = -1;
  std::vector<int> m_heights;  // per item, variable owner-drawn combo boxes
  int m_itemHeight = kDefaultItemHeight;
  int m_fieldHeight = kDefaultFieldHeight;
  bool m_measured = false;
  // The drop-down part.
  friend class CComboListBox;
  CComboListBox* MakeDropList();
  void CloseUp();
  // The list chose item `index`: select it, notify, close.
  void ChooseFromList(int index);
  HWND m_dropList = nullptr;
  int m_droppedWidth = 0;
  bool m_dropped = false;
  UINT m_horizontalExtent = 0;
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  const char* DefaultClassName() const override { return "ListBox"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const { return int(m_items.size()); }
  int GetCurSel() const { return m_cur; }
  int SetCurSel(int index);
  int GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  int FindString(int startAfter, LPCTSTR prefix) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  // Multiple selection.
  int SetSel(int index, BOOL select = TRUE);
  int GetSel(int index) const;
  int GetSelCount() const;
  int GetSelItems(int maxItems, int* indexes) const;

  bool UserSelect(int index) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Horizontal scrolling: the width the items may take; a scroll bar shows when it exceeds the
  // client width.
  void SetHorizontalExtent(int extent);
  int GetHorizontalExtent() const { return m_horizontalExtent; }
  // Items are one line of the headless font high (or the height set), from the top of the
  // client area.
  int GetItemHeight(int index) const;
  // The height of every item (fixed-height lists); LB_ERR for a height of 0 or above 255.
  int SetItemHeight(int index, UINT height);
  int GetItemRect(int index, LPRECT rect) const;

  // Owner drawing (LBS_OWNERDRAWFIXED): DrawItem draws an item; PaintItem has item `index`
  // drawn into `dc` through the parent, with the item's state (ODS_SELECTED, ODS_FOCUS for the
  // current item while the list box has the focus, ODS_DISABLED); PaintItems draws them all.
  virtual void DrawItem(LPDRAWITEMSTRUCT item) {}
  bool PaintItem(CDC* dc, int index, UINT action);
  void PaintItems(CDC* dc);
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void ResetControlState() override {
    m_items.clear();
    m_cur = -1;
    m_horizontalExtent = 0;
  }

 private:
  int m_horizontalExtent = 0;
  int m_itemHeight = 0;
  bool IsMulti() const { return (m_style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  std::vector<ListBoxItem> m_items;
  int m_cur = -1;
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  const char* DefaultClassName() const override { return "msctls_trackbar32"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  void SetRangeMin(int minimum, BOOL redraw = FALSE) { SetRange(minimum, m_max, redraw); }
  void SetRangeMax(int maximum, BOOL redraw = FALSE) { SetRange(m_min, maximum, redraw); }
  void GetRange(int& minimum, int& maximum) const {
    minimum = m_min;
    maximum = m_max;
  }
  int GetRangeMin() const { return m_min; }
  int GetRangeMax() const { return m_max; }
  int GetPos() const { return m_pos; }
  void SetPos(int pos);
  void SetTicFreq(int freq) { m_ticFreq = freq; }
  int SetLineSize(int size);
  int GetLineSize() const { return m_line; }
  int SetPageSize(int size);
  int GetPageSize() const { return m_page; }
  // The window shown at the slider's left or top end (`leftOrTop`) or at its other end; the
  // previous one is answered.
  CWnd* SetBuddy(CWnd* buddy, BOOL leftOrTop = TRUE);
  CWnd* GetBuddy(BOOL leftOrTop = TRUE) const { return CWnd::FromHandle(leftOrTop ? m_buddyStart : m_buddyEnd); }

  // Dragging the thumb to `pos`: WM_HSCROLL (WM_VSCROLL for vertical sliders) with
  // TB_THUMBPOSITION, then TB_ENDTRACK.
  bool UserSelect(int pos) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void ResetControlState() override {
    m_min = m_pos = 0;
    m_max = 100;
    m_buddyStart = m_buddyEnd = nullptr;
  }

 private:
  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_ticFreq = 1;
  int m_line = 1;
  int m_page = 20;
  HWND m_buddyStart = nullptr;
  HWND m_buddyEnd = nullptr;
};

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)

 public:
  const char* DefaultClassName() const override { return "msctls_updown32"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper) { SetRange32(lower, upper); }
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
  }
  int GetPos() const { return m_pos; }
  int GetPos32() const { return m_pos; }
  int SetPos(int pos);
  int SetPos32(int pos) { return SetPos(pos); }
  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const { return CWnd::FromHandle(m_buddy); }
  int SetBase(int base);
  UINT GetBase() const { return UINT(m_base); }

  // One click on the arrows: UDN_DELTAPOS to the parent (a non-zero answer refuses the
  // step), then the position moves by `delta` within the range and WM_VSCROLL follows.
  bool UserSelect(int delta) override;

 protected:
  void ResetControlState() override {
    m_lower = 100;
    m_upper = 0;
    m_pos = 0;
    m_buddy = nullptr;
  }

 private:
  int m_lower = 100;  // the control's own default range runs backwards
  int m_upper = 0;
  int m_pos = 0;
  int m_base = 10;
  HWND m_buddy = nullptr;
};

// Progress bar styles (kept; the headless bar draws nothing).
constexpr DWORD PBS_SMOOTH = 0x01;

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  const char* DefaultClassName() const override { return "msctls_progress32"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper) { SetRange32(lower, upper); }
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
  }
  int GetPos() const { return m_pos; }
  // Each answers the previous position; the position stays within the range.
  int SetPos(int pos);
  int OffsetPos(int delta) { return SetPos(m_pos + delta); }
  int SetStep(int step);
  int StepIt();

 protected:
  void ResetControlState() override {
    m_lower = 0;
    m_upper = 100;
    m_pos = 0;
    m_step = 10;
  }

 private:
  int m_lower = 0;
  int m_upper = 100;
  int m_pos = 0;
  int m_step = 10;
};

constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_IMAGE = 0x2;
constexpr UINT TCIF_PARAM = 0x8;

struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPTSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

// The tab control's geometry requests: an item's rectangle, the display area of a window
// rectangle (wParam FALSE) or the reverse, the item size and padding, the minimum tab width.
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41;
constexpr UINT TCM_SETPADDING = TCM_FIRST + 43;
constexpr UINT TCM_SETMINTABWIDTH = TCM_FIRST + 49;

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  const char* DefaultClassName() const override { return "SysTabControl32"; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  LONG InsertItem(int index, LPCTSTR text, int image = -1);
  LONG InsertItem(int index, const TCITEM* item);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const { return int(m_items.size()); }
  BOOL GetItem(int index, TCITEM* item) const;
  BOOL SetItem(int index, const TCITEM* item);
  CString GetItemText(int index) const;
  int GetCurSel() const { return m_cur; }
  int SetCurSel(int index);
  CImageList* SetImageList(CImageList* images);
  CImageList* GetImageList() const { return m_images; }

  // The tabs stand in one row from (2, 2): each as wide as its text (6 pixels a character),
  // its image (16) and twice the horizontal padding, or the fixed item width when one is set,
  // and never narrower than the minimum width; the row is the item height (16 without one) and
  // twice the vertical padding high. The display area lies 4 pixels inside the window's left,
  // right and bottom edges and 2 pixels below the row.
  BOOL GetItemRect(int index, LPRECT rect) const;
  void AdjustRect(BOOL larger, LPRECT rect) const;
  CSize SetItemSize(CSize size);
  void SetPadding(CSize size) { m_padding = size; }
  int SetMinTabWidth(int width);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Clicking a tab: TCN_SELCHANGING (a non-zero answer keeps the current tab), then
  // TCN_SELCHANGE.
  bool UserSelect(int index) override;

 protected:
  void ResetControlState() override {
    m_items.clear();
    m_cur = -1;
  }

 private:
  struct Item {
    CString text;
    int image = -1;
    LPARAM param = 0;
  };
  int RowHeight() const;
  int ItemWidth(const Item& item) const;

  std::vector<Item> m_items;
  int m_cur = -1;
  CImageList* m_images = nullptr;
  CSize m_itemSize{0, 0};
  CSize m_padding{6, 3};
  int m_minWidth = -1;
};

// A push button drawn from bitmaps of the resource file (up, down, focused, disabled).
class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  // FALSE when the first bitmap is missing; later ones are optional.
  BOOL LoadBitmaps(UINT upId, UINT downId = 0, UINT focusId = 0, UINT disabledId = 0);
  void SizeToContent();

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};

#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/ComboDropList.h"
