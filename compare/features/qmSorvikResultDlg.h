// The result window of one comparison: two trees side by side (document 1 left, document 2
// right) whose rows pair up, so that a feature and its counterpart, or a feature and an empty
// row, stand at one height; selecting, expanding or scrolling one tree does the same in the
// other. The details list below shows the differences of the selected modified feature.
// Selecting a row brings both documents into view, marks the feature and paints the selected
// subtree in the highlight colours. The window also writes the report and, when it closes,
// records the comparison in the host's macro journal, ends the comparison and tells the control.
//
// The window is modeless; whoever made it destroys it (closing does not).
#pragma once

#include <memory>

#include "compare/features/qmSorvikListCtrl.h"
#include "controls/CAlphaImageList.h"
#include "controls/CResizeDialog.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/CTreeCtrl.h"

class modFeature;
class qmMacrocvCmdGetToolInterface;
class qmMacrocvCmdVoid;
class qmMacrocvCommentObject;
class qmMacrocvDimObject;
class qmSorvikResultDlg;
class qmTreeNode;
class qmsrvDiffSet;
class qmsrvcvCmdSorvik;

// A result tree; it tells its window when it scrolls so that the other tree follows.
class qmTreeCtrl : public CTreeCtrl {
 public:
  qmTreeCtrl() = default;
  ~qmTreeCtrl() override = default;

  qmSorvikResultDlg* owner = nullptr;
  // 1 tree 1, 2 tree 2, 0 before the window set it.
  int side = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void MirrorToOther();
};

class qmSorvikResultDlg : public CResizeDialog {
 public:
  enum { IDD = 119 };
  enum {
    IDC_TREE1 = 1099,
    IDC_TREE2 = 410,
    IDC_CAPTION1 = 411,
    IDC_CAPTION2 = 412,
    IDC_SAVE_COLOURS = 399,
    IDC_DETAILS = 87563,
    IDC_CLOSE = 380,
    IDC_REPORT = 1043,
    IDC_DETAILS_TOGGLE = 1089,
    IDC_OPTIONS = 1090,
    IDC_SHOW_UNIQUE = 415,
    IDC_SHOW_MODIFIED = 414,
  };
  // Commands of a hosting window: whether the window may be closed (answered TRUE), and the
  // silent report (LPARAM: a CPtrArray of name, folder, add-to-archive and show).
  static constexpr UINT kMayCloseCommand = 32771;
  static constexpr UINT kSilentReportCommand = 32772;
  // Sent to the control when the window closed.
  static constexpr UINT kToolDoneCommand = 32769;

  qmSorvikResultDlg(qmsrvDiffSet* comparison, CWnd* parent);
  ~qmSorvikResultDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;

  // Repeats the selection of each tree's caret item (details and highlights).
  void RefreshDetails();
  // The report (silent: named and placed by the caller), then the journal command takes its
  // path and archive flag; the report writer is deleted. 1.
  int RunReport(bool silent, CString name, CString path, int addToQuorlin, int show);
  // The target's scroll positions become the source's.
  void MirrorScroll(CTreeCtrl* source, CTreeCtrl* target);

  qmsrvDiffSet* GetComparison() const { return m_pComparison; }
  // The comparison is going: its nodes go first, and the window shows nothing more of it.
  void ForgetComparison();
  qmTreeCtrl& GetTree1() { return m_tree1; }
  qmTreeCtrl& GetTree2() { return m_tree2; }
  qmsorvikListCtrl* GetDetailsList() const { return m_pDetailsList; }
  qmTreeNode* GetCurrentNode1() const { return m_pCurrentNode1; }
  qmTreeNode* GetCurrentNode2() const { return m_pCurrentNode2; }
  const CString& GetCaption1() const { return m_strCaption1; }
  const CString& GetCaption2() const { return m_strCaption2; }
  CToolTipCtrl& GetToolTip() { return m_toolTip; }
  qmsrvcvCmdSorvik* GetJournalCommand() const { return m_pCmdSorvik; }
  int GetDisplayMode() const { return m_nDisplayMode; }
  const qmsrvTreeIcons& GetRootImages() const { return m_rootImages; }

  // Builds both trees from the comparison's lists.
  void FillTrees();

  DECLARE_MESSAGE_MAP()

 protected:
  void OnOptions();
  void OnReport();
  void OnSelChangedTree1(NMHDR* header, LRESULT* result);
  void OnSelChangedTree2(NMHDR* header, LRESULT* result);
  void OnClickTree1(NMHDR* header, LRESULT* result);
  void OnClickTree2(NMHDR* header, LRESULT* result);
  void OnExpandedTree1(NMHDR* header, LRESULT* result);
  void OnExpandedTree2(NMHDR* header, LRESULT* result);
  void OnClose();
  void OnCloseCommand();
  void OnDetailsToggle();
  void OnShowUnique();
  void OnShowModified();
  void OnSize(UINT type, int cx, int cy);
  void OnContextMenu(CWnd* wnd, CPoint point);
  void OnShowWindow(BOOL show, UINT status);
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);

  // Tree `side` (1 or 2) and its document; the other tree.
  qmTreeCtrl& TreeOf(int side) { return side == 1 ? m_tree1 : m_tree2; }
  qmTreeNode*& CurrentNodeOf(int side) { return side == 1 ? m_pCurrentNode1 : m_pCurrentNode2; }
  void SelectionChanged(int side, NMHDR* header, LRESULT* result);
  void Clicked(int side, LRESULT* result);
  void Expanded(int side, NMHDR* header, LRESULT* result);
  void CloseWindow();
  void SilentReport(LPARAM arrayPointer);

  // Captions and tooltips of the two documents.
  void MakeCaptions(CString tooltips[2]);
  void DeleteNodes();
  void FillCompared(qmTreeNode* root1, qmTreeNode* root2);
  void FillUncompared();
  void CreateDetailsList();
  void CreateDetailsColumns();
  // A new node of the row table: inserted as the last child of the parent's item (top level
  // without a parent) with its text and image, set as the item's data.
  qmTreeNode* AddGroupNode(qmTreeCtrl& tree, qmTreeNode* parent, const CString& text, int image);
  qmTreeNode* AddUniqueNode(qmTreeCtrl& tree, qmTreeNode* parent, modFeature* feature, const CString& text);
  qmTreeNode* AddModifiedNode(qmTreeCtrl& tree, qmTreeNode* parent, modFeature* feature, const CString& text);
  qmTreeNode* AddUncomparedNode(qmTreeCtrl& tree, qmTreeNode* parent, modFeature* feature, const CString& text);
  qmTreeNode* AddUncomparedRoot(qmTreeCtrl& tree, const CString& text, int image);
  qmTreeNode* InsertNode(qmTreeCtrl& tree, qmTreeNode* parent, qmTreeNode* node, const CString& text, int image);
  static void Link(qmTreeNode* a, qmTreeNode* b);
  // The journal record: made when the window opens, written when it closes.
  void BeginJournal();
  void WriteJournal();

  qmTreeCtrl m_tree1;
  qmTreeCtrl m_tree2;
  int m_bDetailsShown = 1;
  int m_bSaveColours = 0;
  int m_bShowUnique = 1;
  int m_bShowModified = 1;
  CString m_strCaption2;
  CString m_strCaption1;
  CRect m_rcInitialRect;
  qmsorvikListCtrl* m_pDetailsList;
  qmsrvDiffSet* m_pComparison;
  qmTreeNode* m_pCurrentNode1 = nullptr;
  qmTreeNode* m_pCurrentNode2 = nullptr;
  CToolTipCtrl m_toolTip;
  CAlphaImageList m_treeIcons;
  qmsrvTreeIcons m_rootImages;
  bool m_bExpand2 = false;
  bool m_bExpand1 = false;
  int m_nDisplayMode = 2;
  qmMacrocvDimObject* m_pJournalVariable = nullptr;
  qmMacrocvCmdGetToolInterface* m_pCmdGetTool = nullptr;
  qmsrvcvCmdSorvik* m_pCmdSorvik = nullptr;
  qmMacrocvCommentObject* m_pComment = nullptr;
  qmMacrocvCmdVoid* m_pCmdClose = nullptr;
  // Set while the window expands a partner itself: that expansion is not mirrored back.
  bool m_bMirroringExpansion = false;
};
