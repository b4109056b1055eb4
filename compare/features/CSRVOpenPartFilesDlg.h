// The open-files dialog: picks the two part documents of a comparison and runs it.
//
// Interactive (made with a parent, the control): a child window filling the control; the user
// chooses each part among the open part documents that no comparison uses, or browses for a
// part file, and presses OK. Silent (made without a parent, by the document compare control):
// never shown; it is given names, paths and configurations and RunSilent runs the comparison.
// Both end in RunSRV, which checks the two documents, times the comparison, records a usage
// line with the host, keeps the comparison when differences were found and opens its result
// window. Refusals are the result codes of qmsrvCvAPI.h, each with its message.
#pragma once

#include <list>

#include "compare/features/qmsrvCvAPI.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CRect.h"

class CCvModelDoc;
class CPropertySheet;
class qmsrvDoc;

class CSRVOpenPartFilesDlg : public CDialog {
 public:
  enum { IDD = 102 };
  enum {
    IDC_BROWSE_PART1 = 4,
    IDC_BROWSE_PART2 = 6,
    IDC_PART1 = 1000,
    IDC_PART2 = 1001,
    IDC_OPTIONS = 1091,
    IDC_RECENT_PAIRS = 1095,
    IDC_LABEL_PART1 = 402,
    IDC_LABEL_PART2 = 403,
  };
  // The dialog's background and that of its texts.
  static constexpr COLORREF kBackground = 0xEAE6E3;
  static constexpr UINT kHelpTopic = 1001;

  // With a parent: interactive, the six texts are ignored. Without: silent, the texts are kept
  // and the available part documents are collected at once.
  CSRVOpenPartFilesDlg(CWnd* parent, const CString& part1Name, const CString& part2Name, const CString& part1Path,
                       const CString& part2Path, const CString& configuration1, const CString& configuration2);
  ~CSRVOpenPartFilesDlg() override;

  // Opens the paths given (a refusal is returned at once), takes the documents of the names
  // given for those without a path, and runs the comparison.
  qmsrvError_e RunSilent(qmsrvDiffStatus_e& status);
  // Silent: the files the caller's documents are working copies of (empty for a document that
  // is no copy); the comparison names them, the caller closes its copies.
  void SetCallersCopiesOf(const CString& source1, const CString& source2) {
    m_strCallersSource1 = source1;
    m_strCallersSource2 = source2;
  }
  // Every host document that is blocked is unblocked.
  void UnBlockAllOpenDocuments();
  // The options sheet without its general page as a hidden child window of `parent`, owned by
  // the caller; null when it cannot be made.
  static CPropertySheet* GetOptionsSheet(CWnd* parent);
  // The drop-down list of the dialog's combo box `id` as wide as its widest entry and the
  // arrow (the document compare launcher's combos too).
  static void ResizeComboDropDown(CWnd* dialog, int id);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  bool IsSilent() const { return m_bSilent; }
  qmsrvDoc* GetDocument1() const { return m_pDoc1; }
  qmsrvDoc* GetDocument2() const { return m_pDoc2; }
  const std::list<CCvModelDoc*>& GetAvailableDocuments() const { return m_availableDocs; }

  // The comparison of the two documents; the status says how it ended.
  qmsrvError_e RunSRV(qmsrvDiffStatus_e& status);

  DECLARE_MESSAGE_MAP()

 protected:
  qmsrvError_e BrowsePart1();
  qmsrvError_e BrowsePart2();
  // One browse step for part `side` (1 or 2).
  qmsrvError_e BrowsePart(int side);
  void ValidateDocForDiff(qmsrvDoc* document, qmsrvError_e& err);
  void EnableControls(const int& enable);
  void ResizeComboDropDown(int id) { ResizeComboDropDown(this, id); }
  void BlockAllOpenDocuments();
  void CollectAvailableDocuments();
  void PopulateComboBox(int id);
  // The host's open-file dialog: a part file and a configuration; false when cancelled.
  bool GetFileName(CString& path, CString& configuration);
  qmsrvDoc* GetDoc(const CString& path, const CString& configuration, qmsrvDoc* document, qmsrvError_e& err);
  // A code's message, with the file title as argument where the browse steps give one.
  void ShowMessage(qmsrvError_e err, const CString& title = CString(), const CString& configuration = CString());

  void OnBrowsePart1();
  void OnBrowsePart2();
  void OnBrowse(int side);
  void OnSelchangeComboPart1();
  void OnSelchangeComboPart2();
  void OnEditchangeComboPart1();
  void OnEditchangeComboPart2();
  void OnSelchangeComboMru();
  void OnButtonOptionInfiledlg();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnSize(UINT type, int cx, int cy);
  void OnContextMenu(CWnd* wnd, CPoint point);
  void Scroll(int bar, UINT code, UINT pos);

  std::list<CCvModelDoc*> m_availableDocs;
  qmsrvDoc* m_pDoc1 = nullptr;
  qmsrvDoc* m_pDoc2 = nullptr;
  std::list<CString*> m_recentPairs;
  int m_nHScrollPos = 0;
  int m_nVScrollPos = 0;
  CRect m_rcInitial;
  bool m_bSilent;
  CString m_strConfiguration1;
  CString m_strConfiguration2;
  CString m_strPart1Name;
  CString m_strPart2Name;
  CString m_strCallersSource1;
  CString m_strCallersSource2;
  CString m_strPart1Path;
  CString m_strPart2Path;
  CBrush m_background;
};

// The usage line the comparison records with the host: the elapsed time and both files' sizes.
CString qmsrvUsageLine(double seconds, int kilobytes1, int kilobytes2);
