// The result dialog of one geometry comparison: the result tree, the face view and the volume
// view with their coloured counters and display toggles, and the commands report, options,
// help, new comparison, close and saving of the volume results. While it is shown it colours
// the faces and result bodies in the compared documents and keeps their views in step. One
// dialog per comparison; the comparison keeps a pointer to it and destroys its window when it
// is deleted.
//
// Made modeless from template 119 (stand-alone) or 328 (inside the control's task pane). The
// control frees the dialog it shows; a dialog made without the control frees itself once its
// window is gone (SetFreeOnDestroy).
#pragma once

#include "controls/CResizeDialog.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/mfc/Controls.h"

class CDiffSet;
class CResultDlg;
class qmBaseNode;
class qmMacrocvCmdGetToolInterface;
class qmMacrocvCmdVoid;
class qmMacrocvCommentObject;
class qmMacrocvDimObject;
class qmnvtcvCmdNuvanta;
class qmnvtcvCmdSaveVolDiff;

// The view button of the volume comparison: resting on it shows the volume failure tip,
// leaving it hides the tip.
class qmSubclassBtn : public CButton {
 public:
  explicit qmSubclassBtn(CResultDlg* owner = nullptr) : m_pOwner(owner) {}
  void SetOwner(CResultDlg* owner) { m_pOwner = owner; }
  bool IsTracking() const { return m_bTracking; }

  DECLARE_MESSAGE_MAP()

 protected:
  void OnMouseMove(UINT flags, CPoint point);
  LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);

 private:
  CResultDlg* m_pOwner;
  bool m_bTracking = false;
};

class CResultDlg : public CResizeDialog {
 public:
  enum { IDD = 119, IDD_PANE = 328 };
  enum : int {
    IDC_TREE = 1099,
    IDC_FACE_VIEW = 1153,
    IDC_VOLUME_VIEW = 1137,
    IDC_SHOW_SAME = 1154,
    IDC_SHOW_NEW = 1155,
    IDC_SHOW_CHANGED = 1156,
    IDC_COUNT_SAME = 1161,
    IDC_COUNT_NEW = 1162,
    IDC_COUNT_CHANGED = 1163,
    IDC_LABEL_SAME = 1171,
    IDC_LABEL_NEW = 1172,
    IDC_LABEL_CHANGED = 1173,
    IDC_KEEP_COLOURS = 1116,
    IDC_SHOW_PART1_SUB = 1157,
    IDC_SHOW_PART2_SUB = 1158,
    IDC_SHOW_INTERSECT = 1159,
    IDC_COUNT_PART1_SUB = 1164,
    IDC_COUNT_PART2_SUB = 1165,
    IDC_COUNT_INTERSECT = 1166,
    IDC_LABEL_PART1_SUB = 1174,
    IDC_LABEL_PART2_SUB = 1175,
    IDC_LABEL_INTERSECT = 1176,
    IDC_SAVE_VOLUME = 1160,
    IDC_SAVE_DOC1 = 1168,
    IDC_SAVE_DOC2 = 1169,
    IDC_REPORT = 1043,
    IDC_OPTIONS = 1090,
    IDC_CLOSE = 1112,
    IDC_NEW_COMPARISON = 1152,
    IDC_HELP = 9,
  };
  // Commands a hosting window sends: close, propose saving the volume results, write the
  // report without questions (lParam: the class library's array of four untyped pointers: two
  // texts, two ints), prepare the volume display.
  static constexpr UINT kCommandClose = 16;
  static constexpr UINT kCommandProposeSave = 32771;
  static constexpr UINT kCommandSilentReport = 32772;
  static constexpr UINT kCommandPrepareVolume = 32773;
  // Posted to the control when the dialog closes.
  static constexpr UINT kCommandToolDone = 32769;
  static constexpr UINT kHelpTopic = 1013;

  CResultDlg(CDiffSet* set, CWnd* parent);
  ~CResultDlg() override;
  CResultDlg(const CResultDlg&) = delete;
  CResultDlg& operator=(const CResultDlg&) = delete;

  // The number of live result dialogs: raised by every constructor, set back to 0 by every
  // destructor.
  static int GetLiveCount();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL DestroyWindow() override;

  // Beside the host's main window, at the top of the shown document's view window.
  void PlaceWindow();
  void ShowVolumeFailureTip();
  void ShowFaceDetails();
  void OnClose();
  // 1 (the close always goes on).
  int ProposeSaveVolumeResults();
  void PrepareVolumeResults();
  // Mode 0 asks for the report's name and folder, mode 1 takes the texts and options. 1.
  int CreateHtmlReport(int mode, CString text1, CString text2, int option1, int option2);

  // The compare dialog the new comparison returns to (the control sets it).
  void SetCompareDialog(CWnd* dialog) { m_pCompareDialog = dialog; }
  CWnd* GetCompareDialog() const { return m_pCompareDialog; }
  // The journal line of the comparison (a written report names its path there) and the line of
  // saving an assembly's volume results; null until made.
  qmnvtcvCmdNuvanta* GetCompareCmd() const { return m_pCompareCmd; }
  qmnvtcvCmdSaveVolDiff* GetSaveCmd() const { return m_pSaveCmd; }
  // The dialog deletes itself after its window is destroyed (made without the control).
  void SetFreeOnDestroy(bool on) { m_bFreeOnDestroy = on; }

  CDiffSet* GetDiffSet() const { return m_pDiffSet; }
  CTreeCtrl& GetTree() { return m_tree; }
  qmBaseNode* GetCurrentNode() const { return m_pCurrentNode; }
  bool IsVolumeView() const { return m_bVolumeView; }
  int GetCompareType() const { return m_nCompareType; }
  CPoint GetScrollOffset() const { return m_scrollOffset; }
  bool WasTipShown() const { return m_bTipShown; }
  qmSubclassBtn& GetVolumeButton() { return m_volumeButton; }
  // The states of the face toggles (same, new, changed) and the volume toggles (kind 1, kind 2,
  // intersection).
  int GetShowSame() const { return m_bShowSame; }
  int GetShowNew() const { return m_bShowNew; }
  int GetShowChanged() const { return m_bShowChanged; }
  int GetShowPart1Sub() const { return m_bShowPart1Sub; }
  int GetShowPart2Sub() const { return m_bShowPart2Sub; }
  int GetShowIntersect() const { return m_bShowIntersect; }

  DECLARE_MESSAGE_MAP()

 protected:
  void PostNcDestroy() override;

  void OnSelChangedTree(NMHDR* header, LRESULT* result);
  void OnClickTree(NMHDR* header, LRESULT* result);
  void OnRClickTree(NMHDR* header, LRESULT* result);
  void OnReport();
  void OnShowSame();
  void OnShowNew();
  void OnShowChanged();
  void OnShowPart1Sub();
  void OnShowPart2Sub();
  void OnShowIntersect();
  void OnFaceView();
  void OnVolumeView();
  void OnOptions();
  void OnNewComparison();
  void OnSaveVolume();
  void OnContextMenu(CWnd*, CPoint) {}
  void OnShowWindow(BOOL show, UINT status);
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

  // The tree item under the cursor (on its icon, label or state icon); null when none.
  HTREEITEM HitItemAtCursor();
  void ShowFaceCounts();
  void FitDocumentChecks();
  void ApplyResultColours();
  void DeleteNodes(HTREEITEM item);
  void DeleteAllNodes();
  void DiscardVolumeResults();
  // The step of a scroll code along one axis (thumb tracking to `track`), clamped to the
  // initial window's extent; scrolls the contents by it.
  void ScrollBy(int bar, UINT code, int track);
  // Colours or restores one face kind in both documents.
  void ColourFaceKind(int button, bool on);
  // The face view's colours of every kind taken away in both documents, each redrawn.
  void RestoreAllFaceColours();
  // The two sides' toggles of one kind run as their handlers.
  void RunToggle(int button);
  void EnableItems(std::initializer_list<int> ids, BOOL enable);
  void BeginJournal();
  void WriteJournal();
  // An outcome of saving the volume results: the closing of the result document follows it.
  void TakeSaveOutcome(int outcome);

  CTreeCtrl m_tree;
  int m_bKeepColours = 0;
  int m_bSaveVolume = 0;
  int m_bShowSame = 0;
  int m_bShowNew = 0;
  int m_bShowChanged = 0;
  int m_bShowPart1Sub = 0;
  int m_bShowPart2Sub = 0;
  int m_bShowIntersect = 0;
  CRect m_initialRect;
  CPoint m_scrollOffset;
  CImageList m_icons;
  CFont m_boldFont;
  CDiffSet* m_pDiffSet;
  bool m_bTipShown = false;
  qmSubclassBtn m_volumeButton;
  bool m_bInitialised = false;
  qmBaseNode* m_pCurrentNode = nullptr;
  bool m_bVolumeView = false;
  int m_nCompareType = 0;
  CWnd* m_pCompareDialog = nullptr;
  qmMacrocvDimObject* m_pToolVar = nullptr;
  qmMacrocvCmdGetToolInterface* m_pGetToolCmd = nullptr;
  qmMacrocvCommentObject* m_pComment = nullptr;
  qmMacrocvCmdVoid* m_pCloseCmd = nullptr;
  qmnvtcvCmdNuvanta* m_pCompareCmd = nullptr;
  qmnvtcvCmdSaveVolDiff* m_pSaveCmd = nullptr;
  // One brush per counter, made anew at each paint from the colour settings.
  CBrush m_counterBrushes[6];
  bool m_bFreeOnDestroy = false;
};

// The caption with the text of the status after one blank: 1 message 213, 2 message 215,
// 3 message 214, 4 message 2873; any other status, or an empty text, leaves it as it is.
CString AppendStatusText(const CString& caption, int status);

// The colour of a counter of the result dialog (1161 to 1166) from the settings, or its own
// colour when the setting is missing; 0 for another control.
COLORREF NvtCounterColour(int id);
// The text colour on a counter's colour: white when the mean of its three components is at
// most 127, black otherwise.
COLORREF NvtCounterTextColour(COLORREF background);
