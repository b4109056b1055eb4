// The compare dialog: the two documents of a geometry comparison are picked (among the open
// parts and assemblies that no comparison holds, or from files), optionally aligned on a
// coordinate system of each, checked and compared.
//
// Interactive (made with a parent, the control): a child window of template 102 in the tool's
// pane; OK runs the comparison and the dialog stays behind the result dialog. Without a parent
// (the document compare control, the open-files command): the request comes in the arguments
// and RunSilent runs the same checks and the comparison without showing anything but the
// refusals' messages. Refusals are result codes (qmError_e), each with its message where it has
// one (FormatErrorMessage), captioned with message 2904.
#pragma once

#include <list>

#include "compare/geometry/CAddInApp.h"
#include "controls/CResizeDialog.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CPropertySheet;
struct IModelDoc2;

// The result codes the compare dialog adds.
inline constexpr qmError_e qmErrNameEmpty = qmError_e(2);
inline constexpr qmError_e qmErrSameDocument = qmError_e(4);
inline constexpr qmError_e qmErrNoBodies = qmError_e(5);
inline constexpr qmError_e qmErrNotOpened = qmError_e(6);
inline constexpr qmError_e qmErrInComparison = qmError_e(9);
inline constexpr qmError_e qmErrSketchActive = qmError_e(12);
inline constexpr qmError_e qmErrBodyCheck = qmError_e(17);
inline constexpr qmError_e qmErrEditingComponent = qmError_e(26);
// Cancelled by the user, or the comparison failed.
inline constexpr qmError_e qmErrRunCancelled = qmError_e(-1);

class CNVTDialogOpenPartFiles : public CResizeDialog {
 public:
  enum { IDD = 102 };
  enum {
    IDC_BROWSE_PART1 = 4,
    IDC_BROWSE_PART2 = 6,
    IDC_PART1 = 1000,
    IDC_PART2 = 1001,
    IDC_OPTIONS = 1091,
    IDC_RECENT_PAIRS = 1095,
    IDC_ALIGN = 1148,
    IDC_REF_CORSYS = 1142,
    IDC_MOD_CORSYS = 1147,
    IDC_LABEL_CORSYS = 1149,
    IDC_LABEL_REF = 1150,
    IDC_LABEL_MOD = 1151,
    IDC_GROUP_1123 = 1123,
    IDC_GROUP_1124 = 1124,
    IDC_FRAME = 1133,
  };
  static constexpr UINT kHelpTopic = 1008;
  // More components than this in the assemblies make the dialog ask first.
  static constexpr int kComponentsWithoutQuestion = 30;

  CNVTDialogOpenPartFiles(CWnd* parent = nullptr, IModelDoc2* const hostDoc1 = nullptr,
                          IModelDoc2* const hostDoc2 = nullptr, const CString& part1Name = CString(),
                          const CString& part2Name = CString(), const CString& part1Path = CString(),
                          const CString& part2Path = CString(), const CString& part1Config = CString(),
                          const CString& part2Config = CString(), int align = 0,
                          const CString& refCorSysName = CString(), const CString& modCorSysName = CString(),
                          long part1OpenOptions = 0, long part2OpenOptions = 0, bool sameFile = false);
  ~CNVTDialogOpenPartFiles() override;

  // Opens the paths given, takes the documents of the names given for the others, and runs
  // the comparison; no window is shown.
  qmError_e RunSilent();
  // Without parent: the files the caller's documents are working copies of (empty for a
  // document that is no copy); the comparison names them, the caller closes its copies.
  void SetCallersCopiesOf(const CString& source1, const CString& source2) {
    callersSource1 = source1;
    callersSource2 = source2;
  }
  // The tool's options sheet as a child window of `parent` (embedded: no tolerance page);
  // null when the window cannot be made. The caller owns the sheet.
  static CPropertySheet* GetOptionsSheet(CWnd* parent);
  // Checks the two documents and runs the comparison: 0 done, -1 declined or failed, else the
  // refusal's code.
  qmError_e RunNVT();
  // The comparison proper, after the checks: usage line, alignment, driver, result dialog.
  bool Parolex();
  qmError_e BrowsePart1();
  qmError_e BrowsePart2();
  void EnableControls(const int& enable);
  void iPopulateComboBox(int id);
  void PopulateComboBoxes();
  void FillComboboxesWithPreviousData();
  void BlockAllOpenDocuments();
  void UnBlockAllOpenDocuments();
  void GetRefCorSystemNames(std::list<CString>& names);
  void GetModCorSystemNames(std::list<CString>& names);
  void SetRefCorSysName(CString name) { refCorSysName = name; }
  void SetModCorSysName(CString name) { modCorSysName = name; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CAddInDoc* GetPart1Doc() const { return part1Doc; }
  CAddInDoc* GetPart2Doc() const { return part2Doc; }
  // The usage line of the last run (empty before one).
  const CString& GetUsageLine() const { return m_usageLine; }

  DECLARE_MESSAGE_MAP()

 protected:
  qmError_e BrowsePart(int side);
  CAddInDoc* iGetDoc(const CString& path, const CString& configuration, CAddInDoc* document, qmError_e& code);
  void ValidateDocForDiff(CAddInDoc* document, qmError_e& code);
  // The code's message (filled with the arguments) in a warning box; nothing for codes without.
  void ShowError(qmError_e code, const CString& name = CString(), const CString& configuration = CString());
  // A refusal: its message (naming the document it is about), the temporary parts of picked
  // assemblies closed in interactive mode, the same-file flag set.
  qmError_e Refuse(qmError_e code, CAddInDoc* about = nullptr);
  void ResizeComboDropDown(int id);
  void UpdateCoOrSysComboBox(int id);
  void ShowCoorSysRelatedControls(bool show);
  void SetRespCoordinateSystems();
  CAddInDoc* iOnSelChangeComboBox(int id);
  void OnBrowse(int side);
  void OnSelchange(int side);
  void TurnAlignmentOff(bool tell);
  // Moves the part's solid bodies into its chosen coordinate system's frame: the host answers
  // the system's placement in the model, and its inverse is applied, so that two parts whose
  // systems sit alike on them meet wherever each lies. placement receives the host's
  // transform, which puts the bodies back; false when nothing was applied.
  bool AlignPart(CAddInDoc* doc, const CString& name, double (&placement)[16]);
  // The result dialog of the comparison: in the control's pane (template 328), or without a
  // parent made from template 119 under the application's parent window and not shown.
  void ShowResults(CDiffSet* set);

  void OnBrowsePart1() { OnBrowse(1); }
  void OnBrowsePart2() { OnBrowse(2); }
  void OnSelchangeComboMru();
  void OnSelchangeComboPart1() { OnSelchange(1); }
  void OnSelchangeComboPart2() { OnSelchange(2); }
  void OnEditchangeComboPart1() { part1Doc = nullptr; }
  void OnEditchangeComboPart2() { part2Doc = nullptr; }
  void OnRefCmbSelChange();
  void OnModCmbSelChange();
  void OnAlignmentChecked();
  // The options sheet on its first page.
  void OnButtonOptionInfiledlg();
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  void OnContextMenu(CWnd*, CPoint) {}

  CAddInDoc* part1Doc = nullptr;
  CAddInDoc* part2Doc = nullptr;
  std::list<CString*> recentPairs;
  std::list<CString> refCorSysNames;
  std::list<CString> modCorSysNames;
  int align = 0;
  int part1Copied = 0;
  int part2Copied = 0;
  CRect initialRect;
  bool noParent;
  IModelDoc2* hostDoc1 = nullptr;
  IModelDoc2* hostDoc2 = nullptr;
  CString part1Config;
  CString part2Config;
  long part1OpenOptions = 0;
  long part2OpenOptions = 0;
  bool sameFile = false;
  CString part1Name;
  CString part2Name;
  CString part1Path;
  CString part2Path;
  CString callersSource1;
  CString callersSource2;
  CAddInApp::DocList unusedDocs;
  CString refCorSysName;
  CString modCorSysName;
  CString m_usageLine;
};

// The usage line of a comparison: file types, time and sizes as the host's command record
// keeps them.
CString NvtUsageLine(const CString& type1, const CString& type2, double seconds, unsigned kilobytes1,
                     unsigned kilobytes2);
