// The symmetry tool's property-manager page: the message, mode, options, colour, results and
// body groups with their controls, built when the page is made. qmPMPageMirellePrt serves
// parts, qmPMPageMirelleAsm assemblies.
#pragma once

#include <memory>

#include <vector>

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
struct qmmrlPartResults;
class CKetrovaEventSink;
struct ISelectionMgr;
struct qmmrlOptions;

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
