// The paint dialog (template 201), the whole face of the control in its pane: the source in a
// one-row list, the targets in a second list and, below them, the parameters of the selected
// row (for the source its names and values; for a target the value painting gives beside the
// value it has now). A check box decides whether the appearance is painted too; Paint paints
// every target, Close ends the pane. A context menu and the Delete key take the source or
// targets out. The dialog learns what to show from the paint set through the control's view
// operations, which report into its view-state fields.
#pragma once

#include <vector>

#include "controls/qmColorListBox.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/Controls.h"

class CDabrinoCtrl;
class qmdbrMainDlg;

// A static text in colours of its own, optionally blinking (the dialog's hint uses only its
// background colour).
class qmColorStatic : public CStatic {
  DECLARE_DYNAMIC(qmColorStatic)

 public:
  qmColorStatic();
  ~qmColorStatic() override;
  void SetTextColor(COLORREF colour);
  void SetBkColor(COLORREF colour);
  void SetBlinkTextColors(COLORREF first, COLORREF second);
  void SetBlinkBkColors(COLORREF first, COLORREF second);
  void StartTextBlink(bool on, UINT milliseconds = 500);
  void StartBkBlink(bool on, UINT milliseconds = 500);
  // Posts `message` (default 1024) with the control's id to `window` while a phase is on.
  void EnableNotify(CWnd* window, UINT message = 1024);
  COLORREF GetBkColor() const { return m_crBackground; }

  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void StartTimer(UINT milliseconds);
  COLORREF m_crText;
  COLORREF m_crBlinkText[2];
  COLORREF m_crBackground;
  CBrush m_brBackground;
  COLORREF m_crBlinkBk[2];
  CBrush m_brBlinkBk[2];
  UINT_PTR m_nTimer = 0;
  bool m_bTextBlink = false;
  bool m_bBkBlink = false;
  int m_nTextPhase = 0;
  int m_nBkPhase = 0;
  CWnd* m_pNotifyWnd = nullptr;
  UINT m_nNotifyMessage = 1024;
};

// The source and target lists: a row is selected by a left click anywhere (also below the last
// row); the context menu's two commands act on the list that has the focus.
class qmdbrColorListBox : public qmrvnColorListBox {
  DECLARE_DYNAMIC(qmdbrColorListBox)

 public:
  static constexpr UINT kRemoveAll = 32772;
  static constexpr UINT kRemoveSelected = 32773;
  static constexpr COLORREF kHighlight = RGB(207, 228, 247);

  void SetDialog(qmdbrMainDlg* dialog) { m_pDialog = dialog; }
  void OnLButtonDown(UINT flags, CPoint point);
  void OnRemoveAll();
  void OnRemoveSelected();
  // The row nearest a client point (the last row below them); -1 without rows.
  int RowNearest(CPoint point) const;
  void RecomputeExtent() { UpdateHorizontalExtent(); }
  DECLARE_MESSAGE_MAP()

 private:
  qmdbrMainDlg* m_pDialog = nullptr;
};

// The parameter list: an owner-drawn report list without selection fill; the cells its rows'
// data name are filled with their colour and framed.
class qmdbrListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(qmdbrListCtrl)

 public:
  // Row data: the columns of the row's colour cells and their colours (0x00BBGGRR).
  struct RowColours {
    std::vector<int> columns;
    std::vector<COLORREF> colours;
  };
  // 0 text extent, 1 label to the row's end, 2 label to the client edge, 3 the label only.
  int highlightMode = 3;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  RowColours* GetRowColours(int row) const { return reinterpret_cast<RowColours*>(GetItemData(row)); }
  // Marks `column` of `row` with `colour` (the row's record is made when it has none).
  void MarkCell(int row, int column, COLORREF colour);
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);
  DECLARE_MESSAGE_MAP()
};

class qmdbrMainDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 201;
  enum ControlId : UINT {
    kTargetList = 410,
    kSourceList = 411,
    kHint = 412,
    kIncludeAppearance = 416,
    kProgress = 417,
    kParamList = 2005,
    kHelp = 9,
  };
  static constexpr UINT kContextMenu = 318;
  static constexpr UINT kIcon = 316;
  static constexpr UINT kHelpTopic = 1045;
  static constexpr UINT kHelpCommand = 15;

  qmdbrMainDlg(CDabrinoCtrl* control, CWnd* parent);
  ~qmdbrMainDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;

  void RefreshLists();
  void OnSourceSelChange();
  void OnTargetSelChange();
  void OnSourceSetFocus();
  void OnTargetSetFocus();
  void SelectInHost();
  void ShowSourceParams();
  void ShowTargetParams();
  void ClearParamList();
  void OnIncludeAppearance();
  void RemoveTargetRow(int row);
  void OnHelpButton();
  // The help file of the language library's folder: the path without its "crvHalvory" folder,
  // in the path's own letter case and separators; empty when the path has no such folder.
  static CString HelpFileFor(const CString& resourcePath);
  // The context menu's two commands on the list that has the focus.
  void RemoveAll();
  void RemoveSelected();
  // The Delete key in a list.
  int OnVKeyToItem(UINT key, CListBox* list, UINT index);
  void OnContextMenu(CWnd* wnd, CPoint point);
  void OnSize(UINT type, int cx, int cy);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void OnDestroy();

  // The view state the control's view operations report into.
  int paramIsAppearance = 0;
  short paramHasColour = 0;
  int paramColour = 0;
  long long targetCount = 0;
  long long currentParamCount = 0;
  long long newParamCount = 0;
  int sourceExists = 0;
  int paramVisible = 0;
  int sourceParamCount = 0;
  CString sourceText;
  CString paramNameText;
  CString paramValueText;

  // Whether the paint run is going on, and whether Close was pressed meanwhile.
  bool IsPainting() const { return m_bPainting != 0; }
  bool IsCloseRequested() const { return m_bCloseRequested != 0; }
  int GetFocusedList() const { return m_nFocusedList; }
  int GetIncludeAppearance() const { return m_nIncludeAppearance; }
  qmdbrColorListBox& GetSourceList() { return m_sourceList; }
  qmdbrColorListBox& GetTargetList() { return m_targetList; }
  qmdbrListCtrl& GetParamList() { return m_paramList; }
  qmColorStatic& GetHint() { return m_hint; }
  CProgressCtrl* GetProgress() const;
  int GetHorizontalPosition() const { return m_nHScroll; }
  int GetVerticalPosition() const { return m_nVScroll; }

  DECLARE_MESSAGE_MAP()

 private:
  // Whether a parameter of that id belongs to the appearance.
  static bool IsAppearanceParam(int id);
  // A row of the source (or target) list became the selected one.
  void OnListSelChange(bool source);
  // The parameter at `index` of the role's wrapper may be shown.
  bool IsParamVisible(int role, int index, int row);
  bool IsParamColoured(int role, int index, int row);
  int FindRow(const CString& name) const;
  void Scroll(int bar, UINT code, UINT position);
  void AfterSourceRemoval();

  CDabrinoCtrl* m_pControl;
  int m_nHScroll = 0;
  int m_nVScroll = 0;
  CRect m_initialRect;
  int m_nFocusedList = 0;
  qmdbrColorListBox m_sourceList;
  qmdbrColorListBox m_targetList;
  qmdbrListCtrl m_paramList;
  qmColorStatic m_hint;
  int m_nIncludeAppearance = 1;
  CToolTipCtrl m_toolTip;
  unsigned char m_bPainting = 0;
  unsigned char m_bCloseRequested = 0;
};
