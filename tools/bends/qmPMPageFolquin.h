// The bend sequence page: the part's bodies and bends in a tree whose order the user changes,
// the sheet format, the drawing names and where the drawings go; on OK the choices go to the
// document, which draws after the page has closed.
//
// Drawing file names: B is a body's name, N the drawing name the user typed, P the part's file title. The combo box
// of the page chooses one of three patterns; the names follow each valid change of N and each
// change of the pattern.
#pragma once

#include <optional>
#include <vector>

#include "platform/mfc/CString.h"
#include "tools/bends/CQMBendPart.h"
#include "ui/qmPMPropPage.h"

class CKetrovaCtrlDriver;
class qmFolquinCvDoc;
class qmFolquinTreeEventSink;
class qmPMPageActiveXCtrl;
class qmPMPageBtnCtrl;
class qmPMPageComboCtrl;
class qmPMPageCtrl;
class qmPMPageGroupCtrl;
class qmPMPageLabelCtrl;
class qmPMPageListBoxCtrl;
class qmPMPageRadioBtnCtrl;
class qmPMPageTextBoxCtrl;
struct qmFolquinOptions;

// One body's drawing file (a file name only, with the extension ".crvdrw").
struct qmFolquinDrawingName {
  CString body;
  CString file;
};

using qmFolquinDrawingNames = std::vector<qmFolquinDrawingName>;

// The pattern a stored option selects: 0, 1 or 2; anything else (a hand-edited registry value)
// selects 0, so that every body still gets a file name.
int FolquinFileNamePattern(int option);

// 0 when the drawing name holds one of / : * ? " < > |; a backslash is accepted.
int FolquinDrawingNameValid(const CString& name);

// The names the page starts with: pattern 0 N_B_P, 1 B_P_N, 2 B_N (the single drawing then
// becomes N.crvdrw; otherwise `single` is left as it is).
void FolquinBuildDrawingNames(const std::vector<CString>& bodies, int pattern, const CString& name,
                              const CString& partTitle, qmFolquinDrawingNames& names, CString& single);

// The names after a change of the drawing name or of the pattern; `single` follows them.
void FolquinUpdateDrawingNames(qmFolquinDrawingNames& names, int pattern, const CString& name,
                               const CString& partTitle, CString& single);

// What the page's list shows: the single drawing alone for one body or all bodies in one
// drawing, else each body's file.
std::vector<CString> FolquinListedDrawingNames(const qmFolquinDrawingNames& names, const CString& single,
                                               int bodyCount, int allInOne);

// What a tree item stands for: kind 2 part, 1 body, 0 bend; its position among its siblings in
// the document's tree order, and a copy of its record.
struct qmFolquinTreeTag {
  int kind = 0;
  int index = 0;
  std::optional<CQMBendPart> part;
  std::optional<CQMBendBody> body;
  std::optional<CQMBendFeature> bend;
};

class qmPMPageFolquin : public qmPMPropPage {
 public:
  qmPMPageFolquin(ICorvane* app, qmFolquinCvDoc* doc, const CString& title, int options, int show);
  ~qmPMPageFolquin() override;

  void Show() override;
  void OnAfterClose() override;
  int OnCloseReason1() override;
  void OnCloseReason2() override;
  void OnHelpTopic() override;
  void OnHelp(short* handled) override;
  void OnGroupCheck(int id, short checked) override;
  void OnOptionChanged(int id) override;
  void OnButtonPressed(int id) override;
  void OnTextChanged(int id, BSTR text) override;
  void OnComboSelectionChanged(int id, int index) override;
  void OnSliderChanged(int id, double value) override {}

  // which 1: move up (button 20), 0: move down (button 21).
  void EnableMoveButton(int which, int enable);
  // Selects the first bend item of that feature name (ignoring case).
  void SelectBendByName(const CString& name);

  const CString& GetOutputFolder() const { return m_strOutputFolder; }
  const CString& GetSingleDrawingName() const { return m_strSingleDrawingName; }
  const qmFolquinDrawingNames& GetDrawingNames() const { return m_drawingNames; }
  int GetAllInOne() const { return m_bAllInOne; }
  int GetSaveOutput() const { return m_bSaveOutput; }
  int GetNameValid() const { return m_bNameValid; }
  const CString& GetSheetFormatPath() const { return m_strSheetFormatPath; }
  CKetrovaCtrlDriver* GetTreeDriver() const { return m_pTree; }
  // The wrapper of control `id`; null for ids the page does not have.
  qmPMPageCtrl* GetControl(int id) const;
  // The names the list box shows now.
  std::vector<CString> GetListedNames() const;

 private:
  void FillPaths();
  void AddGroups();
  void UpdateDrawingNames();
  void FillList();
  void StoreControlStates();
  void ShowBalloon(int textId);
  void AttachTree();
  void FillTree();
  void MoveSelected(bool up);
  void RebuildUserOrder();
  qmFolquinTreeTag* TagOf(long long item) const;
  bool SelectBendBelow(long long item, const CString& name);
  void BrowseSheetFormat();
  void BrowseOutputFolder();

  qmFolquinCvDoc* m_pDoc;
  qmPMPageGroupCtrl* m_pGroupMessage;
  qmPMPageLabelCtrl* m_pLabelMessage;
  qmPMPageGroupCtrl* m_pGroupDrawing;
  qmPMPageLabelCtrl* m_pLabelSheetFormat;
  qmPMPageTextBoxCtrl* m_pTextSheetFormat;
  qmPMPageBtnCtrl* m_pButtonSheetFormat;
  qmPMPageLabelCtrl* m_pLabelPattern;
  qmPMPageComboCtrl* m_pComboPattern;
  qmPMPageTextBoxCtrl* m_pTextDrawingName;
  qmPMPageLabelCtrl* m_pLabelLayout;
  qmPMPageRadioBtnCtrl* m_pOptionPerBody;
  qmPMPageRadioBtnCtrl* m_pOptionCombined;
  qmPMPageGroupCtrl* m_pGroupOutput;
  qmPMPageLabelCtrl* m_pLabelFolder;
  qmPMPageTextBoxCtrl* m_pTextFolder;
  qmPMPageBtnCtrl* m_pButtonFolder;
  qmPMPageLabelCtrl* m_pLabelNames;
  qmPMPageListBoxCtrl* m_pListNames;
  qmPMPageGroupCtrl* m_pGroupBends;
  qmPMPageActiveXCtrl* m_pTreeHolder;
  qmPMPageBtnCtrl* m_pButtonUp;
  qmPMPageBtnCtrl* m_pButtonDown;
  CKetrovaCtrlDriver* m_pTree = nullptr;
  qmFolquinTreeEventSink* m_pTreeSink = nullptr;
  int m_bNameValid = 1;
  CString m_strSheetFormatPath;
  CString m_strDrawingPath;
  qmFolquinDrawingNames m_drawingNames;
  CString m_strOutputFolder;
  CString m_strSingleDrawingName;
  int m_bAllInOne = 0;
  int m_bSaveOutput = 0;
  CString m_strPartTitle;
  CString m_strDrawingName;
  int m_nBodyCount = 0;
  qmFolquinOptions* m_pOptions = nullptr;
  std::vector<qmFolquinTreeTag*> m_tags;
};
