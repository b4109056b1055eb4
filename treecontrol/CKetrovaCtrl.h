// The Ketrova control: a tree view that its container fills and queries through the dispatch
// interface IKetrova and listens to through IKetrovaEvents. The control keeps no model of its
// own: every member goes to the inner tree window, whose items are identified by their
// handles carried as 64-bit integers. A handle that is not an item of this tree (deleted,
// from another tree, made up) is refused by every member: it answers 0, false or an empty
// text and changes nothing.
#pragma once

#include "platform/mfc/COleControl.h"
#include "treecontrol/CxTreeCtrl.h"
#include "treecontrol/KetrovaIds.h"

class CKetrovaCtrl : public COleControl {
  DECLARE_DYNCREATE(CKetrovaCtrl)

 public:
  CKetrovaCtrl();
  ~CKetrovaCtrl() override;

  // Creates the control's window, and with it the inner tree window over its client area (as
  // the container's activation of the control does).
  BOOL CreateControl(CWnd* parent, const RECT& rect, UINT id);
  CxTreeCtrl* GetTree() const { return m_pTree; }
  const char* ControlClassName() const override { return "SysTreeView32"; }

  // Controls alive in this module.
  static long LiveCount() { return s_live; }

  // IKetrova.
  OLE_COLOR GetTextColor();
  void SetTextColor(OLE_COLOR color);
  LONGLONG Add(const CString& text, LONGLONG root, SHORT image, SHORT selectedImage);
  void Clear();
  LONG GetCount();
  LONG GetChildren(LONGLONG item);
  LONGLONG GetChild(LONGLONG item);
  LONGLONG GetNext(LONGLONG item);
  LONGLONG GetSelectedItem();
  LONGLONG GetRootItem();
  void SetLabelEdit(bool edit);
  void ShowToolTips(bool show);
  void SetStyle(SHORT style);
  void RemoveStyle(SHORT style);
  CString GetItemText(LONGLONG item);
  void SetItemText(LONGLONG item, const CString& text);
  bool GetBold(LONGLONG item);
  void SetBold(LONGLONG item, bool bold);
  // The item's tag in the value field of a VT_EMPTY variant.
  VARIANT GetTag(LONGLONG item);
  void SetTag(LONGLONG item, const VARIANT& tag);
  LONGLONG GetPrevious(LONGLONG item);
  LONGLONG MoveUp();
  LONGLONG MoveDown();
  void SelectItem(LONGLONG item);
  void ActivateTreeControl();
  void SetStyleNonEx(SHORT style);

  // Stock members.
  void Refresh();
  void AboutBox();
  OLE_COLOR m_clrBackColor = 0x80000005;  // the system's window colour
  OLE_COLOR m_clrForeColor = 0x80000008;  // the system's window text colour
  SHORT m_sAppearance = 0;
  SHORT m_sBorderStyle = 0;
  halvory::com::ComPtr<IDispatch> m_pFont;

  // Events, to every advised sink of IKetrovaEvents.
  void FireNodeClick();
  void FireExpand(LONGLONG item);
  void FireCollapse(LONGLONG item);
  void FireDblClick();

  // The RGB value of an OLE colour (system colours resolved).
  static COLORREF TranslateColor(OLE_COLOR color);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT OnCreateMessage(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT type, int cx, int cy);

  DECLARE_DISPATCH_MAP()
  DECLARE_MESSAGE_MAP()

 private:
  // The tree's item for a handle, or null when the handle is not an item of this tree (or
  // there is no tree window).
  HTREEITEM ItemOf(LONGLONG handle) const;
  static LONGLONG HandleOf(HTREEITEM item);
  bool HasTree() const { return m_pTree && m_pTree->GetSafeHwnd(); }
  void FireEvent(DISPID id, std::initializer_list<halvory::com::Variant> args = {});

  CxTreeCtrl* m_pTree = nullptr;
  static inline long s_live = 0;
};
