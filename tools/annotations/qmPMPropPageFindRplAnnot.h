// The find/replace page of the annotation tool: a find box and a replace box with their
// histories, the three search options, the annotation kinds, the four buttons and the text box
// (the outside rich-edit control Textaro), which shows the text of the annotation being
// visited, searches inside it and makes the textual replacement. The page drives the search
// engine's text walk and writes the user's actions into the macro journal.
//
// A user page (made by the tool document for the command) owns its engine; an automation page
// (made by the automation object's engine for InitPMPage) uses that engine and journals only
// InitPMPage, FindPrevious and Close. Closing only hides the page; its owner shows it again.
#pragma once

#include <memory>

#include "tools/annotations/qmlmtCvApp.h"
#include "ui/qmPMPageCtrl.h"
#include "ui/qmPMPropPage.h"

class CAnnotationEngine;
class CTextaroDriver;
class qmlmtCvDoc;

// Control ids of the page.
enum LmtPageControlId : int {
  kLmtFindLabel = 1,
  kLmtFindBox = 2,
  kLmtReplaceLabel = 3,
  kLmtReplaceBox = 4,
  kLmtFindNextButton = 5,
  kLmtFindPreviousButton = 6,
  kLmtReplaceButton = 7,
  kLmtReplaceAllButton = 8,
  kLmtWholeWordCheck = 10,
  kLmtMatchCaseCheck = 11,
  kLmtNoteCheck = 12,
  kLmtBalloonCheck = 13,
  kLmtDimensionCheck = 14,
  kLmtGtolCheck = 15,
  kLmtSFSymbolCheck = 16,
  kLmtWeldSymbolCheck = 17,
  kLmtDatumFeatureCheck = 18,
  kLmtDatumTargetCheck = 19,
  kLmtTextBox = 20,
  kLmtHiddenCheck = 21,
  kLmtAllKindsCheck = 22,
  kLmtHoleCallOutCheck = 23,
  kLmtTableCheck = 24,
  kLmtFindGroup = 12001,
  kLmtTextGroup = 12002,
  kLmtOptionsGroup = 12003,
  kLmtKindsGroup = 12004,
};

class qmPMPropPageFindRplAnnot : public qmPMPropPage {
 public:
  static constexpr int kKindCount = 10;

  // `engine` null: a user page with an engine of its own. The page shows itself at once.
  qmPMPropPageFindRplAnnot(ICorvane* host, qmlmtCvDoc* doc, const CString& title, int options, int ignored,
                           CAnnotationEngine* engine);
  ~qmPMPropPageFindRplAnnot() override;

  void Create(ICorvane* host) override;
  void Show() override;
  void OnAfterClose() override;
  int OnCloseReason1() override;
  void OnHelp(short* handled) override;
  void OnCheckBoxChanged(int id, short checked) override;
  void OnButtonPressed(int id) override;
  void OnComboSelectionChanged(int id, int index) override;
  void OnSliderChanged(int, double) override {}
  void OnComboEditChanged(int id, BSTR text) override;

  void ApplySettings(const CString& findText, int options, int filter, const CString findHistory[qmlmtCvApp::kHistorySize],
                     const CString replaceHistory[qmlmtCvApp::kHistorySize]);
  void FindNext(bool journal);
  void FindPrevious();
  void Replace(bool journal);
  void ReplaceAll();
  void OnFilterChanged(int id);
  void OnOptionChanged();
  void SyncControls(bool read);
  void UpdateFindNextButton();
  void UpdateFindPreviousButton();
  void UpdateReplaceButton();
  void UpdateReplaceAllButton();
  void ResetTextBox();
  // An automation page shows what the macro set on its engine: the texts, the kinds and the
  // options.
  void TakeSettings(const CString& findText, const CString& replaceText, int filter, int options);

  // What the engine reads and writes while it forwards automation calls.
  bool IsOpen() const { return m_bOpen != 0; }
  bool IsAutomationPage() const { return m_bAutomation != 0; }
  CString m_strFind;
  CString m_strReplace;
  int m_nOptions = 0;
  int m_nFilter = 0;

  // For tests and the host's page print.
  CAnnotationEngine* GetEngine() const { return m_pEngine; }
  qmlmtCvDoc* GetDocument() const { return m_pDoc; }
  CTextaroDriver* GetTextBox() const { return m_pTextBox.get(); }
  const CString& GetCurrentText() const { return m_strCurrent; }
  const CString& GetFindHistory(int i) const { return m_findHistory[i]; }
  const CString& GetReplaceHistory(int i) const { return m_replaceHistory[i]; }
  bool IsButtonEnabled(int id) const;

 private:
  struct KindBox {
    int id;
    int caption;
    int bit;
    std::unique_ptr<qmPMPageCheckCtrl> box;
  };

  qmPMPageCheckCtrl* KindCheck(int id) const;
  void ReadKindChecks(bool allKindsClicked);
  void ShowKindChecks();
  void ReadOptionChecks();
  void RecreateEngine();
  void SaveSettings();
  void JournalSettings();
  void RecordCommandOnce();
  bool SearchForward();
  bool SearchBackward();
  bool FindLastInText(const CString& text, bool first);
  // The text box's find of the find text in [from, to) (to -1: the end) with the page's flags.
  bool FindInBox(long from, long to, long& foundStart, long& foundEnd);
  void AddToHistory(qmPMPageComboCtrl& box, const CString& text);
  void ReadHistory();
  void SetButton(qmPMPageBtnCtrl& button, int id, bool enabled);
  void ShowAnnotation();
  int OptionBitsForEngine() const;

  std::unique_ptr<qmPMPageGroupCtrl> m_pFindGroup, m_pTextGroup, m_pOptionsGroup, m_pKindsGroup;
  std::unique_ptr<qmPMPageLabelCtrl> m_pFindLabel, m_pReplaceLabel;
  std::unique_ptr<qmPMPageComboCtrl> m_pFindBox, m_pReplaceBox;
  std::unique_ptr<qmPMPageBtnCtrl> m_pFindNext, m_pFindPrevious, m_pReplace, m_pReplaceAll;
  std::unique_ptr<qmPMPageActiveXCtrl> m_pTextHolder;
  std::unique_ptr<qmPMPageCheckCtrl> m_pWholeWord, m_pMatchCase, m_pHidden, m_pAllKinds;
  KindBox m_kinds[kKindCount];

  qmlmtCvDoc* m_pDoc = nullptr;
  CAnnotationEngine* m_pEngine = nullptr;
  int m_bMatchCase = 0, m_bWholeWord = 0, m_bHidden = 0;
  int m_bOpen = 0;
  int m_bAutomation = 0;
  CString m_strCurrent;
  CString m_strSearch;
  int m_nOffset = 0;
  CString m_findHistory[qmlmtCvApp::kHistorySize];
  CString m_replaceHistory[qmlmtCvApp::kHistorySize];
  std::unique_ptr<CTextaroDriver> m_pTextBox;
  CString m_strJournalFind, m_strJournalReplace;
  int m_nJournalOptions = 0, m_nJournalFilter = 0;
  bool m_buttonEnabled[4] = {false, false, false, false};
};
