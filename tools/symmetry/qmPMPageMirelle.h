// The symmetry tool's property-manager page: the message, mode, options, colour, results and
// body groups with their controls, built when the page is made. qmPMPageMirellePrt serves
// parts, qmPMPageMirelleAsm assemblies.
#pragma once

#include <memory>

#include <vector>

#include "platform/win/WinTypes.h"
#include "tools/symmetry/qmmrlSelections.h"
#include "ui/qmPMPageCtrl.h"
#include "ui/qmPMPropPage.h"

class qmmrlDoc;
class qmmrlCvPrtDoc;
class qmmrlCvAsmDoc;
class CCvModelDoc;
struct IBody2;
class CKetrovaCtrlDriver;
struct FACENODE;
struct COMPONENTNODE;
struct IComponent2;
class qmmrlTreeNode;
struct qmmrlPartResults;
class CKetrovaEventSink;
struct ISelectionMgr;
struct qmmrlOptions;
struct qmmrlPlaneNormals;
struct IFeatureManager;
struct IRefPlane;
struct mil_vector;
struct mil_position;

// Control ids of the page.
enum qmmrlPageId : int {
  kMrlGroupOptions = 1,  // the options group; the colour group has the same id
  kMrlLabelDefinedBy = 2,
  kMrlComboDefinedBy = 3,
  kMrlButtonCheck = 4,
  kMrlGroupResults = 5,
  kMrlTree = 7,
  kMrlButtonNewCheck = 8,
  kMrlLabelReference = 9,
  kMrlBoxReference = 10,
  kMrlListColours = 12,
  kMrlButtonResetColours = 13,
  kMrlButtonEditColour = 14,
  kMrlColourBar = 15,
  kMrlButtonReport = 16,
  kMrlLabelColours = 17,
  kMrlLabelBody = 18,
  kMrlBoxBody = 19,
  kMrlBoxColourFocus = 20,
  kMrlGroupMode = 23,
  kMrlOptionPlane = 24,
  kMrlOptionAutomatic = 25,
  kMrlGroupBody = 26,
  kMrlBoxAcceptBody = 27,
  kMrlButtonCreate = 28,
  kMrlGroupMessage = 29,
  kMrlLabelMessage = 30,
  kMrlCheckSubAsm = 31,
};

class qmPMPageMirelle : public qmPMPropPage {
 public:
  qmPMPageMirelle(ICorvane* app, qmmrlDoc* doc, const CString& title, int options, int showNow);
  ~qmPMPageMirelle() override;

  void Show() override;
  void OnSliderChanged(int, double) override {}
  void OnComboSelectionChanged(int id, int index) override;
  void OnListSelectionChanged(int id, int index) override;
  void OnSelectionListChanged(int id, int count) override;

  // ---- Host page events (qmPMPageMirelleHandlers.cpp) ----------------------------------------
  int OnCloseReason1() override { return OnCloseOk(); }
  void OnCloseReason2() override { OnCloseCancel(); }
  void OnCloseReason4() override;
  void OnCloseReason5() override;
  void OnAfterClose() override;
  void OnHelp(short* handled) override;
  void OnHelpTopic() override { OnHostHelp(); }
  void OnCheckBoxChanged(int id, short checked) override;
  void OnOptionChanged(int id) override;
  void OnButtonPressed(int id) override;
  void OnControlEvent(int) override {}

  virtual int OnCloseOk();
  virtual void OnCloseCancel();
  void OnHostHelp();
  // Button 4: the check, its messages and the switch to the results.
  void RunCheck();
  // Button 8: back to the options for a new check.
  void ModifyCheck();
  // 1 the options layout, 0 the results layout.
  void SetResultState(int options);
  // Shows the Check button when the boxes hold what the mode needs.
  void ApplyCheckButtonRule();
  // Drops the host page; outside the automatic mode the display settings go back.
  virtual void FinishPage();
  // ---- Automatic symmetry-plane mode (qmPMPageMirelleAuto.cpp) ------------------------------
  // Option 25: the planes of the part's one body are searched, the halves shown, the feature
  // tree rolled back and the body group shown.
  virtual void EnterAutoPlaneMode();
  // Option 24: back to the options; the tree rolled forward again.
  virtual void LeaveAutoPlaneMode();
  // Button 28: the planes down to the chosen half are made when the page closes.
  virtual void AcceptBody();
  bool IsAutomaticMode() const { return m_nAutomaticMode != 0; }
  bool PrepareAutoPlane();
  // The reference planes of the search levels down to the accepted half (only with `create`);
  // the accepted half comes back through `body` with a reference, null when none was met.
  void CreateLevelPlanes(IBody2** body, bool create);
  // n points on the circle of radius r about c in the plane normal to d, the first along e1.
  static void CirclePoints(int n, double r, const mil_vector& d, const mil_position& c, std::vector<mil_position>& points);
  // A reference plane of the active document through three points; null when refused.
  static IRefPlane* CreatePlaneFrom3Points(const mil_position& p1, const mil_position& p2, const mil_position& p3);
  // Every piece of the split but the one nearest the body goes to the feature manager.
  void SubmitOtherBodies(IBody2* body);
  void FindFeatureBeforeOriginProfile();
  void RollBackToEnd();
  const CString& GetRollBackFeatureName() const { return m_strRollBackFeature; }
  const CString& GetRollForwardFeatureName() const { return m_strRollForwardFeature; }
  IBody2* GetAcceptedBody() const { return m_pAcceptedBody; }
  bool IsCreateOnClose() const { return m_nCreateOnClose != 0; }

  // ---- Result tree and colours (qmPMPageMirelleTree.cpp) ------------------------------------
  bool CreateTreeDriver();
  bool ConnectTreeEvents(CKetrovaCtrlDriver* driver);
  // Clears the tree and adds the root rows.
  virtual void BuildResultRoots();
  void TagRow(qmmrlTreeNode* node, LONGLONG row);
  // Restores and forgets every highlighted record.
  void ClearHighlights(LONGLONG root = 0);
  // Empties the tree, deletes the nodes, the event sink and the driver.
  void TearDownTree();
  // The records of an assembly check (pairs side A and B, the unmatched); the page owns the
  // arrays from now on.
  void FillAssemblyResults(COMPONENTNODE* pairsA, COMPONENTNODE* pairsB, int nPairs, COMPONENTNODE* unmatched,
                           int nUnmatched);
  // "A-1@Top/B-2@A/C-1@B" of a component "A-1/B-2/C-1" in a document whose root is "Top".
  static CString ComponentPathText(const CString& fullName, const CString& rootName);
  CString ComponentPathText(IComponent2* component);
  COLORREF GetColourBarColour(qmPMPageActiveXCtrl* holder);
  void SetColourBarColour(qmPMPageActiveXCtrl* holder, COLORREF colour);
  void EditColour();
  void ResetColours();
  // The report, the tree's selection and highlights kept round it.
  void GenerateReport();
  // Writes the report of the document (the report generator's run; qmPMPageMirelleReport.cpp).
  virtual void WriteReport();
  // Before a face or group click paints: the document's emission goes to 0, recorded the
  // first time so that the page can put it back when it closes.
  void NeutraliseDocumentEmission();
  void RestoreDocumentAppearance();

  CKetrovaCtrlDriver* GetTreeDriver() const { return m_pTree; }
  CCvModelDoc* GetModelDocWrapper() const { return m_pModelDoc; }
  std::vector<FACENODE*>& HighlightedFaces() { return m_highlightedFaces; }
  std::vector<COMPONENTNODE*>& HighlightedComponents() { return m_highlightedComponents; }
  const std::vector<qmmrlTreeNode*>& GetTreeNodes() const { return m_treeNodes; }
  // The root rows (part: unique, symmetric, unsymmetric; assembly: pairs, unmatched).
  const std::vector<LONGLONG>& GetRootRows() const { return m_rootRows; }
  qmmrlTreeNode* GetRootNode(size_t index) const;

  // Cleans the selection found when the page opens: only accepted kinds stay, of the shown
  // bodies the last one (the page's body), reference planes get the plane box's mark.
  void ApplyPreselection(ISelectionMgr* selection);
  // The host selection the document read (newest last): the newest record chooses the
  // defined-by mode, and the picked entities go into the reference box.
  void TakeHostSelection(const std::vector<qmmrlSelectionItem>& records);
  // Leaves only bodies selected.
  void DeselectNonBodies();
  // Faces, vertices, reference planes, reference points and solid bodies.
  static bool IsAcceptedSelectionType(long type);
  // The mark the reference box gives its items in a defined-by mode.
  static long ReferenceMark(int mode);
  // The document's body was hidden or shown: the chosen body goes back into the body box.
  void ReselectBody();
  bool IsReady() const { return m_bReady; }
  bool IsBodySelectedByProgram() const { return m_bBodySelectedByProgram; }

  // The records of a part check (symmetric singles, unsymmetric singles, both sides of the
  // symmetric and unsymmetric pairs, the unique faces of each side); the page owns the arrays
  // from now on and keeps the document's face counts.
  void FillPartResults(FACENODE* symmetric, int nSymmetric, FACENODE* unsymmetric, int nUnsymmetric,
                       FACENODE* symmetricA, int nSymmetricA, FACENODE* symmetricB, int nSymmetricB,
                       FACENODE* unsymmetricA, int nUnsymmetricA, FACENODE* unsymmetricB, int nUnsymmetricB,
                       FACENODE* uniqueUpper, int nUniqueUpper, FACENODE* uniqueLower, int nUniqueLower);
  // The records the last part check handed over; null before.
  const qmmrlPartResults* GetPartResults() const { return m_pPartResults.get(); }

  bool IsAssembly() const { return m_bIsAssembly; }
  qmmrlDoc* GetDocument() const { return m_pDoc; }
  // The wrapper of a control by id (the options group for id 1); null for an unknown id.
  qmPMPageCtrl* GetControl(int id) const;
  qmPMPageGroupCtrl* GetColourGroup() const { return m_pGroupColours; }

 protected:
  void BuildPage();
  void BuildMessageGroup();
  void BuildModeGroup();
  void BuildOptionsGroup();
  void BuildColourGroup();
  void BuildResultsGroup();
  void BuildBodyGroup();
  // Shows or hides a group box: the control, its enabled state and the group's own flag.
  static void ShowGroup(qmPMPageGroupCtrl* group, bool show);
  bool IsMultiBodyPart() const;
  // Selects a body (appending) with the body box's mark.
  static void SelectBodyWithMark(IBody2* body);
  // Takes every selection of the object out of the selection.
  void Deselect(IUnknown* object);
  static bool IsSameObject(IUnknown* a, IUnknown* b);

  qmmrlDoc* m_pDoc;
  std::unique_ptr<qmmrlPartResults> m_pPartResults;
  CCvModelDoc* m_pModelDoc = nullptr;
  bool m_bIsAssembly = false;
  ISelectionMgr* m_pSelectionMgr = nullptr;
  qmmrlOptions* m_pOptions = nullptr;
  CString m_strTitleBitmap1;
  CString m_strTitleBitmap2;
  bool m_bReady = false;
  bool m_bBodySelectedByProgram = false;
  int m_nAutomaticMode = 0;
  CKetrovaCtrlDriver* m_pTree = nullptr;
  CKetrovaEventSink* m_pTreeSink = nullptr;
  std::vector<qmmrlTreeNode*> m_treeNodes;
  std::vector<LONGLONG> m_rootRows;
  std::vector<FACENODE*> m_highlightedFaces;
  std::vector<COMPONENTNODE*> m_highlightedComponents;
  // The records of an assembly check, owned from FillAssemblyResults to the cancel handler.
  COMPONENTNODE* m_pPairsA = nullptr;
  COMPONENTNODE* m_pPairsB = nullptr;
  COMPONENTNODE* m_pUnmatched = nullptr;
  int m_nPairs = 0;
  int m_nUnmatched = 0;
  // What the page itself switched and puts back when it closes.
  bool m_bDocumentAppearanceSaved = false;
  bool m_bDocumentHadAppearance = false;
  double m_savedDocumentAppearance[9] = {};
  bool m_bSwitchedState6 = false;
  bool m_bSwitchedDecals = false;
  IBody2* m_pAcceptedBody = nullptr;
  // The automatic mode's state.
  int m_nPlaneFound = 0;
  int m_nCreateOnClose = 0;
  // Set while the tree stands rolled back by this page.
  bool m_bRolledBack = false;
  IFeatureManager* m_pFeatureManager = nullptr;
  CString m_strRollBackFeature;
  CString m_strRollForwardFeature;
  std::unique_ptr<qmmrlPlaneNormals> m_pPlaneNormals;
  // The automatic mode's end when the page closes (FinishPage), and the halves taken off the
  // model's graphics.
  void FinishAutoPlaneMode();
  void HideLevelBodies();
  void ReleaseAutoPlaneState();
  void RestoreCheckSwitches();
  void FreeAssemblyRecords();
  // Deselects every selected object in one call.
  void DeselectAll();

  qmPMPageGroupCtrl* m_pGroupMessage;
  qmPMPageLabelCtrl* m_pLabelMessage;
  qmPMPageGroupCtrl* m_pGroupMode;
  qmPMPageRadioBtnCtrl* m_pOptionPlane;
  qmPMPageRadioBtnCtrl* m_pOptionAutomatic;
  qmPMPageGroupCtrl* m_pGroupOptions;
  qmPMPageLabelCtrl* m_pLabelBody;
  qmPMPageSelectionBoxCtrl* m_pBoxBody;
  qmPMPageLabelCtrl* m_pLabelDefinedBy;
  qmPMPageComboCtrl* m_pComboDefinedBy;
  qmPMPageLabelCtrl* m_pLabelReference;
  qmPMPageSelectionBoxCtrl* m_pBoxReference;
  qmPMPageBtnCtrl* m_pButtonCheck;
  qmPMPageCheckCtrl* m_pCheckSubAsm;
  qmPMPageGroupCtrl* m_pGroupColours;
  qmPMPageLabelCtrl* m_pLabelColours;
  qmPMPageListBoxCtrl* m_pListColours;
  qmPMPageActiveXCtrl* m_pColourBar;
  qmPMPageBtnCtrl* m_pButtonEditColour;
  qmPMPageBtnCtrl* m_pButtonResetColours;
  qmPMPageSelectionBoxCtrl* m_pBoxColourFocus;
  qmPMPageGroupCtrl* m_pGroupResults;
  qmPMPageActiveXCtrl* m_pTreeHolder;
  qmPMPageBtnCtrl* m_pButtonReport;
  qmPMPageBtnCtrl* m_pButtonNewCheck;
  qmPMPageGroupCtrl* m_pGroupBody;
  qmPMPageSelectionBoxCtrl* m_pBoxAcceptBody;
  qmPMPageBtnCtrl* m_pButtonCreate;
};

class qmPMPageMirellePrt : public qmPMPageMirelle {
 public:
  qmPMPageMirellePrt(ICorvane* app, qmmrlDoc* doc, const CString& title, int options, int showNow);
  qmmrlCvPrtDoc* GetPartDoc() const { return m_pPartDoc; }

 private:
  qmmrlCvPrtDoc* m_pPartDoc;
};

class qmPMPageMirelleAsm : public qmPMPageMirelle {
 public:
  qmPMPageMirelleAsm(ICorvane* app, qmmrlDoc* doc, const CString& title, int options, int showNow);
  qmmrlCvAsmDoc* GetAssemblyDoc() const { return m_pAsmDoc; }

 private:
  qmmrlCvAsmDoc* m_pAsmDoc;
};
