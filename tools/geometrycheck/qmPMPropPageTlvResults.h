// The geometry check's property-manager page. In the settings mode the user chooses the
// checks and their thresholds; in the results mode (once a run filled the tree) the page shows
// the result tree. The document creates the page, shows it again when asked while it exists,
// and closes it when it goes; the page deletes itself once the host has closed it.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "ui/qmPMPageCtrl.h"
#include "ui/qmPMPropPage.h"

class qmtlvCvDoc;
class CKetrovaCtrlDriver;
class CKetrovaEventSink;
class CKetrovaResultNode;

// The page's check settings, named after the registry values that hold them. Lengths in
// metres, angles in degrees.
struct TlvPageSettings {
  int CheckSmallEdge = 1;
  double ParamSmallEdge = 0.0001;
  int CheckSmallFace = 1;
  double ParamSmallFace = 0.0001;
  int CheckSliverFace = 1;
  double ParamSliverFace = 0.0001;
  int CheckKnifeEdge = 1;
  double ParamKnifeEdge = 5.0;
  int CheckKnifeVertex = 1;
  double ParamKnifeVertex = 5.0;
  int CheckDiscontFace = 1;
  int CheckDiscontEdge = 1;
  int CheckInsignificantGeometry = 1;
  int CheckSharpAngles = 1;
  int CheckDiscontinuousGeometry = 1;
};

// Control ids of the page.
enum TlvPageControlId : int {
  kTlvResultsGroup = 1,
  kTlvTreeHolder = 2,
  kTlvReportButton = 6,
  kTlvSettingsGroup = 12001,
  kTlvInsignificantCheck = 13001,
  kTlvSmallEdgeCheck = 12002,
  kTlvSmallEdgeBox = 12004,
  kTlvSmallFaceCheck = 180,
  kTlvSmallFaceBox = 12007,
  kTlvSliverFaceCheck = 181,
  kTlvSliverFaceBox = 12010,
  kTlvSpacerLabel = 9001,
  kTlvSharpAnglesCheck = 13011,
  kTlvKnifeEdgeCheck = 183,
  kTlvKnifeEdgeBox = 12014,
  kTlvKnifeVertexCheck = 179,
  kTlvKnifeVertexBox = 12017,
  kTlvDiscontinuityCheck = 13018,
  kTlvDiscontFaceCheck = 12019,
  kTlvDiscontEdgeCheck = 12020,
  kTlvResetButton = 404,
  kTlvRunButton = 12022,
  kTlvRunAgainButton = 12024,
};

class qmPMPropPageTlvResults : public qmPMPropPage {
 public:
  qmPMPropPageTlvResults(ICorvane* host, qmtlvCvDoc* doc, const CString& title, int options, int show);
  ~qmPMPropPageTlvResults() override;

  // Adds the controls to the host page (nothing without a host page).
  void Create(ICorvane* host) override;
  void Show() override;
  void OnAfterClose() override { AfterClose(); }
  void OnHelp(short* handled) override;
  void OnCheckBoxChanged(int id, short checked) override;
  void OnButtonPressed(int id) override;
  // The page never reacts to edits of its number boxes: values are read when a check box
  // changes and when a run starts.
  void OnNumberChanged(int, double) override {}
  void OnSliderChanged(int, double) override {}
  void OnTextChanged(int, BSTR) override {}
  void OnComboSelectionChanged(int, int) override {}
  void OnListSelectionChanged(int, int) override {}
  void OnSelectionListChanged(int, int) override {}

  // Ends the tool's work on the document and deletes the page (`this` is gone afterwards).
  void AfterClose();

  // A press of a run button: in the settings mode the checks run and the results show; in the
  // results mode the user is asked whether to go back to the settings. 1 when checks ran.
  int RunChecks();
  bool IsResultsMode() const { return m_pTreeDriver != nullptr; }
  void ShowResults();
  void HideSettingsRows();
  void BackToSettings();
  bool CreateResultTree();
  void FillResultTree();
  void SetGroupCount(LONGLONG item, int count);
  void AddTreeNode(CKetrovaResultNode* node, LONGLONG item);
  void DeleteTreeNodes();
  bool ConnectTreeEvents(CKetrovaCtrlDriver* driver);
  // 1, after telling the user, when the page's part is not the active document.
  int CheckActiveDocument();
  const std::list<CKetrovaResultNode*>& GetTreeNodes() const { return m_treeNodes; }

  void LoadSettings();
  void SaveSettings();
  void PushCheckRecord();
  void SetDefaults();
  void ExchangeControls(bool read);
  bool IsAnyCheckEnabled() const;
  void UpdateRunButton();
  void ShowRowInputs(qmPMPageNumCtrl& box, qmPMPageCheckCtrl& check);
  void EnableInsignificantGeometryRows(int flag);
  void EnableSharpAngleRows(int flag);
  void EnableDiscontinuityRows(int flag);
  void ApplyLengthIncrement();
  void SetResultsEnabled(int flag);
  void ResetToDefaults();

  const TlvPageSettings& GetCheckSettings() const { return m_settings; }
  qmtlvCvDoc* GetDocument() const { return m_pDoc; }
  // The results mode: the tree driver exists.
  CKetrovaCtrlDriver* GetTreeDriver() const { return m_pTreeDriver; }

 private:
  template <class Record, class MakeNode>
  void FillGroup(LONGLONG group, const std::vector<Record*>& records, int prefix, MakeNode make);
  void EnableRows(std::initializer_list<qmPMPageCtrl*> rows, int flag);

  qmtlvCvDoc* m_pDoc;
  std::unique_ptr<qmPMPageGroupCtrl> m_pResultsGroup;
  std::unique_ptr<qmPMPageActiveXCtrl> m_pTreeHolder;
  std::unique_ptr<qmPMPageBtnCtrl> m_pReportButton;
  CKetrovaCtrlDriver* m_pTreeDriver = nullptr;
  std::list<CKetrovaResultNode*> m_treeNodes;
  CKetrovaEventSink* m_pTreeSink = nullptr;
  TlvPageSettings m_settings;

  std::unique_ptr<qmPMPageGroupCtrl> m_pSettingsGroup;
  std::unique_ptr<qmPMPageCheckCtrl> m_pInsignificantCheck, m_pSmallEdgeCheck, m_pSmallFaceCheck,
      m_pSliverFaceCheck, m_pSharpAnglesCheck, m_pKnifeEdgeCheck, m_pKnifeVertexCheck, m_pDiscontinuityCheck,
      m_pDiscontFaceCheck, m_pDiscontEdgeCheck;
  std::unique_ptr<qmPMPageLinNumCtrl> m_pSmallEdgeBox, m_pSmallFaceBox, m_pSliverFaceBox;
  std::unique_ptr<qmPMPageAngNumCtrl> m_pKnifeEdgeBox, m_pKnifeVertexBox;
  std::unique_ptr<qmPMPageLabelCtrl> m_pSpacer;
  std::unique_ptr<qmPMPageBtnCtrl> m_pResetButton, m_pRunButton, m_pRunAgainButton;

  CString m_strFirstPicture;
  CString m_strSecondPicture;
};

// The page whose tree the result nodes belong to: set when a page fills its tree, cleared when
// that page is deleted.
qmPMPropPageTlvResults* GetTlvCurrentResultsPage();
void SetTlvCurrentResultsPage(qmPMPropPageTlvResults* page);
