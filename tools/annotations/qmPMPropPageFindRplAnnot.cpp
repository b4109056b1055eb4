/*
 * Runs the find/replace page: it lays out the controls, takes annotation texts from the engine one
 * by one and searches each inside an embedded text control. Event handlers copy the boxes into
 * members with SyncControls, and the searches work from those members. The place reached is spread
 * over m_strCurrent, the text control's selection, the engine's match range and the document's
 * visited list, so a changed search has to reset them together. The engine is the page's own or
 * lent by the automation object; a lent one is neither deleted nor rebuilt here, and the settings
 * are then not journaled.
 */
#include "tools/annotations/qmPMPropPageFindRplAnnot.h"

#include "coordination/qmcvAdminInterface.h"
#include "framework/CHelpDispatcher.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IView.h"
#include "platform/mfc/UserAgent.h"
#include "tools/annotations/CAnnotation.h"
#include "tools/annotations/CAnnotationEngine.h"
#include "tools/annotations/CTextaroDriver.h"
#include "tools/annotations/LmtText.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmlmtCvDoc.h"
#include "tools/annotations/qmlmtCvJournalManager.h"
#include "ui/ResourceStrings.h"

using halvory::outside::TextaroFindRecord;

namespace {

// The style the find and replace boxes get: the host's combo box that the user may type into,
// its entries kept in the order they were added (the histories are oldest first).
constexpr long kLmtEditableComboStyle = 1;
constexpr int kLmtHelpCommand = 15;

ICorvane* LmtPageHost() {
  qmlmtCvApp* app = GetLmtApp();
  return app ? app->GetCorvaneApp() : nullptr;
}

// Starts and ends must pair up: Show starts the skip, OnAfterClose ends it, and JournalSettings
// lifts it for a moment in between.
void LmtPageSkip(bool start) {
  qmlmtCvApp* app = GetLmtApp();
  qmcvAdminInterface* admin = app ? app->GetQMAdmin() : nullptr;
  if (!admin) return;
  if (start)
    admin->SkipPlayBack(kLmtSkipId, app->GetCorvaneApp());
  else
    admin->UnSkipPlayBack(kLmtSkipId, app->GetCorvaneApp());
}

// Counts characters, not bytes. From 2 in "abcd" gives "cd"; from 4, the length, gives an empty
// text, and a negative start counts as 0.
CString LmtTextMid(const CString& text, int from) {
  const std::u32string chars = LmtChars(text);
  return from >= int(chars.size()) ? CString() : LmtUtf8(chars.substr(size_t(from < 0 ? 0 : from)));
}

// A count beyond the length gives the whole text, because substr stops at the end.
CString LmtTextLeft(const CString& text, int count) {
  const std::u32string chars = LmtChars(text);
  return LmtUtf8(chars.substr(0, size_t(count < 0 ? 0 : count)));
}

}  // namespace

// Makes every control with an empty caption; Create fills the captions in once the controls are on
// the page. The page is also laid out and shown from here, so the constructor returns with it open
// if the host allowed it.
qmPMPropPageFindRplAnnot::qmPMPropPageFindRplAnnot(ICorvane* host, qmlmtCvDoc* doc, const CString& title,
                                                   int options, int, CAnnotationEngine* engine)
    : qmPMPropPage(host, title, options), m_pDoc(doc) {
  m_pFindGroup = std::make_unique<qmPMPageGroupCtrl>(kLmtFindGroup, "", 8);
  m_pFindLabel = std::make_unique<qmPMPageLabelCtrl>(kLmtFindLabel, "");
  m_pFindBox = std::make_unique<qmPMPageComboCtrl>(kLmtFindBox, "", "");
  m_pReplaceLabel = std::make_unique<qmPMPageLabelCtrl>(kLmtReplaceLabel, "");
  m_pReplaceBox = std::make_unique<qmPMPageComboCtrl>(kLmtReplaceBox, "", "");
  m_pFindNext = std::make_unique<qmPMPageBtnCtrl>(kLmtFindNextButton, "", "");
  m_pFindPrevious = std::make_unique<qmPMPageBtnCtrl>(kLmtFindPreviousButton, "", "");
  m_pReplace = std::make_unique<qmPMPageBtnCtrl>(kLmtReplaceButton, "", "");
  m_pReplaceAll = std::make_unique<qmPMPageBtnCtrl>(kLmtReplaceAllButton, "", "");
  m_pTextGroup = std::make_unique<qmPMPageGroupCtrl>(kLmtTextGroup, "", 8);
  m_pTextHolder = std::make_unique<qmPMPageActiveXCtrl>(kLmtTextBox, "");
  m_pOptionsGroup = std::make_unique<qmPMPageGroupCtrl>(kLmtOptionsGroup, "", 8);
  m_pWholeWord = std::make_unique<qmPMPageCheckCtrl>(kLmtWholeWordCheck, "", "");
  m_pMatchCase = std::make_unique<qmPMPageCheckCtrl>(kLmtMatchCaseCheck, "", "");
  m_pHidden = std::make_unique<qmPMPageCheckCtrl>(kLmtHiddenCheck, "", "");
  m_pKindsGroup = std::make_unique<qmPMPageGroupCtrl>(kLmtKindsGroup, "", 8);
  // The kind boxes in the order they stand on the page; the all-kinds box follows them.
  const struct {
    int id, caption, bit;
  } kinds[kKindCount] = {
      {kLmtNoteCheck, kLmtStrNotes, qmLmtNote},
      {kLmtBalloonCheck, kLmtStrBalloons, qmLmtBalloon},
      {kLmtDimensionCheck, kLmtStrDimensions, qmLmtDimension},
      {kLmtHoleCallOutCheck, kLmtStrHoleCallOuts, qmLmtHoleCallOut},
      {kLmtGtolCheck, kLmtStrGtols, qmLmtGtol},
      {kLmtSFSymbolCheck, kLmtStrSurfaceFinish, qmLmtSFSymbol},
      {kLmtWeldSymbolCheck, kLmtStrWeldSymbols, qmLmtWeldSymbol},
      {kLmtDatumFeatureCheck, kLmtStrDatumFeatures, qmLmtDatumFeatureSymbol},
      {kLmtDatumTargetCheck, kLmtStrDatumTargets, qmLmtDatumTarget},
      {kLmtTableCheck, kLmtStrTables, kLmtTableBit},
  };
  // Keeping the bit beside its box lets ReadKindChecks and ShowKindChecks translate between ticks
  // and m_nFilter in one loop.
  for (int i = 0; i < kKindCount; ++i) {
    m_kinds[i].id = kinds[i].id;
    m_kinds[i].caption = kinds[i].caption;
    m_kinds[i].bit = kinds[i].bit;
    m_kinds[i].box = std::make_unique<qmPMPageCheckCtrl>(kinds[i].id, "", "");
  }
  m_pAllKinds = std::make_unique<qmPMPageCheckCtrl>(kLmtAllKindsCheck, "", "");

  IModelDoc* document = m_pDoc ? m_pDoc->GetModelDoc() : nullptr;
  // Without a document there is nothing to search: the page gets no engine and is neither laid out
  // nor shown.
  if (!document) return;
  if (engine) {
    // A lent engine stays the property of the automation object. m_bAutomation records this for
    // the destructor and RecreateEngine.
    m_pEngine = engine;
    m_bAutomation = 1;
  } else {
    m_pEngine = new CAnnotationEngine(document, this);
  }
  // With filter 0 a find only asks for a kind to be chosen, until ApplySettings, TakeSettings or a
  // click on a kind box sets one.
  m_nOptions = 0;
  m_nFilter = 0;
  Create(host);
  Show();
}

// The text driver is released while m_pTextHolder, which holds its control, still exists; members
// are destroyed only after this body.
qmPMPropPageFindRplAnnot::~qmPMPropPageFindRplAnnot() {
  m_pTextBox.reset();
  if (!m_bAutomation) delete m_pEngine;
  m_pEngine = nullptr;
}

// Each control is set up only after it was added, so one the host refuses is left out without
// stopping the others.
void qmPMPropPageFindRplAnnot::Create(ICorvane*) {
  if (!m_pPage) return;
  CResHandleScope scope;
  // A negative value leaves that measure alone; the labels and boxes pass -1 for the width.
  auto place = [](qmPMPageCtrl& control, short left, short top, short width) {
    if (left >= 0) control.SetLeft(left);
    if (top >= 0) control.SetTop(top);
    if (width >= 0) control.SetWidth(width);
  };

  m_pFindGroup->SetTitle(LoadResString(kLmtStrPageTitle));
  if (m_pFindGroup->AddToPage(m_pPage)) {
    m_pFindGroup->SetWidth(1000);
    IPropertyManagerPageGroup* group = m_pFindGroup->GetHostGroup();
    const CString empty;
    struct LabelRow {
      qmPMPageLabelCtrl* label;
      int caption;
      short top;
      qmPMPageComboCtrl* box;
      short boxTop;
    };
    const LabelRow rows[] = {{m_pFindLabel.get(), kLmtStrFindLabel, 174, m_pFindBox.get(), 191},
                             {m_pReplaceLabel.get(), kLmtStrReplaceLabel, 208, m_pReplaceBox.get(), 225}};
    for (const LabelRow& row : rows) {
      if (row.label->AddToGroup(group)) {
        row.label->SetText(LoadResString(row.caption));
        place(*row.label, 19, row.top, -1);
      }
      if (row.box->AddToGroup(group)) {
        place(*row.box, 19, row.boxTop, -1);
        row.box->AddItems(1, &empty);
        row.box->SetComboValue(kLmtEditableComboStyle);
      }
    }
    struct ButtonRow {
      qmPMPageBtnCtrl* button;
      int caption;
      short left, top, width;
    };
    // Two columns and two rows: the left buttons end at 1 + 46 = 47, just before 48, and the right
    // ones at 48 + 52 = 100.
    const ButtonRow buttons[] = {
        {m_pFindNext.get(), kLmtStrFindNext, 1, 242, 46},
        {m_pFindPrevious.get(), kLmtStrFindPrevious, 48, 242, 52},
        {m_pReplace.get(), kLmtStrReplace, 1, 257, 46},
        {m_pReplaceAll.get(), kLmtStrReplaceAll, 48, 257, 52},
    };
    for (const ButtonRow& row : buttons) {
      if (!row.button->AddToGroup(group)) continue;
      row.button->SetCaption(LoadResString(row.caption));
      place(*row.button, row.left, row.top, row.width);
      // Goes through SetButton so that the m_buttonEnabled record starts out in step with the
      // page.
      SetButton(*row.button, row.button->GetId(), false);
    }
  }

  m_pTextGroup->SetTitle(LoadResString(kLmtStrTextGroup));
  // The order of the test matters: the holder needs the host's group, which exists only after the
  // group was added. Only the class is named here; Show fetches the control itself.
  if (m_pTextGroup->AddToPage(m_pPage) && m_pTextHolder->AddToGroup(m_pTextGroup->GetHostGroup())) {
    m_pTextHolder->SetHeight(100);
    BSTR progId = SysAllocStringFrom(kTextaroProgId);
    BSTR second = SysAllocStringFrom("");
    m_pTextHolder->SetClassID(progId, second);
    SysFreeString(progId);
    SysFreeString(second);
    m_pTextHolder->SetLeft(10);
    m_pTextHolder->SetEnabled(true);
  }

  m_pOptionsGroup->SetTitle(LoadResString(kLmtStrOptionsGroup));
  if (m_pOptionsGroup->AddToPage(m_pPage)) {
    const std::pair<qmPMPageCheckCtrl*, int> options[] = {
        {m_pWholeWord.get(), kLmtStrWholeWord}, {m_pMatchCase.get(), kLmtStrMatchCase}, {m_pHidden.get(), kLmtStrHidden}};
    for (const auto& [box, caption] : options)
      if (box->AddToGroup(m_pOptionsGroup->GetHostGroup())) box->SetCaption(LoadResString(caption));
  }

  m_pKindsGroup->SetTitle(LoadResString(kLmtStrKindsGroup));
  if (m_pKindsGroup->AddToPage(m_pPage)) {
    for (KindBox& kind : m_kinds)
      if (kind.box->AddToGroup(m_pKindsGroup->GetHostGroup())) kind.box->SetCaption(LoadResString(kind.caption));
    if (m_pAllKinds->AddToGroup(m_pKindsGroup->GetHostGroup())) m_pAllKinds->SetCaption(LoadResString(kLmtStrAllKinds));
  }
}

void qmPMPropPageFindRplAnnot::Show() {
  if (m_pPage) {
    ICorvane* host = LmtPageHost();
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR title = SysAllocStringFrom("");
    if (host) host->RunCommand(-1, title, &ok);
    SysFreeString(title);
    // When the host refuses the command or the page does not appear, nothing is journaled, no skip
    // begins and m_bOpen is not set.
    if (ok == VARIANT_FALSE) return;
    long errors = 0;
    if (FAILED(m_pPage->Show(&errors)) || errors != 0) return;
    // Journaled before the skip starts; the other way round, the opening would fall inside the
    // skipped stretch.
    qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalInitPMPage, nullptr, true);
    LmtPageSkip(true);
    m_bOpen = 1;
  }
  // Fetched once per opening, since OnAfterClose drops the driver. If the holder has no control,
  // m_pTextBox stays null and the searches in the text return false.
  if (!m_pTextBox) {
    if (IUnknown* control = m_pTextHolder->GetControl()) {
      IDispatch* dispatch = nullptr;
      control->QueryInterface(IID_OF(IDispatch), reinterpret_cast<void**>(&dispatch));
      m_pTextBox = std::make_unique<CTextaroDriver>(control, dispatch);
    }
  }
  if (qmlmtCvApp* app = GetLmtApp()) {
    CString text;
    {
      CResHandleScope scope;
      text = LoadResString(kLmtStrPageStatus);
    }
    app->SetStatusBarText(StatusBarSlot(), text);
  }
}

// Brings the stored settings and both histories into the page. Empty history slots are passed
// over.
void qmPMPropPageFindRplAnnot::ApplySettings(const CString& findText, int options, int filter,
                                             const CString findHistory[qmlmtCvApp::kHistorySize],
                                             const CString replaceHistory[qmlmtCvApp::kHistorySize]) {
  m_strFind = findText;
  m_nOptions = options;
  m_nFilter = filter;
  for (int i = 0; i < qmlmtCvApp::kHistorySize; ++i) {
    m_findHistory[i] = findHistory[i];
    m_replaceHistory[i] = replaceHistory[i];
  }
  // Has to come before OnComboSelectionChanged below, which reads the option boxes back into the
  // members and would otherwise pick up the previous ticks.
  ShowKindChecks();
  // A page shown again still holds its entries: a history text is added only once.
  auto holds = [](qmPMPageComboCtrl& box, const CString& text) {
    // There is no count to go by, so the scan ends at the first empty entry.
    for (short i = 0;; ++i) {
      const CString entry = box.GetItemText(i);
      if (entry.IsEmpty()) return false;
      if (entry == text) return true;
    }
  };
  for (int i = 0; i < qmlmtCvApp::kHistorySize; ++i) {
    if (!m_findHistory[i].IsEmpty() && !holds(*m_pFindBox, m_findHistory[i])) m_pFindBox->AddItems(1, &m_findHistory[i]);
    if (!m_replaceHistory[i].IsEmpty() && !holds(*m_pReplaceBox, m_replaceHistory[i]))
      m_pReplaceBox->AddItems(1, &m_replaceHistory[i]);
  }
  // Called as if the user had chosen an entry, to refresh the buttons and reset the documents'
  // walks.
  OnComboSelectionChanged(-1, 1);
  SyncControls(false);
}

// Takes over settings made elsewhere. Nothing is journaled and no walk is reset. ShowKindChecks
// derives the option members from m_nOptions first, so SyncControls then writes the right ticks.
void qmPMPropPageFindRplAnnot::TakeSettings(const CString& findText, const CString& replaceText, int filter,
                                            int options) {
  m_strFind = findText;
  m_strReplace = replaceText;
  m_nFilter = filter;
  m_nOptions = options;
  ShowKindChecks();
  SyncControls(false);
  UpdateFindNextButton();
  UpdateReplaceButton();
  UpdateReplaceAllButton();
  UpdateFindPreviousButton();
}

// Moves the two texts and the three option ticks only. The kinds go through ReadKindChecks and
// ShowKindChecks, and m_nOptions changes only when ReadOptionChecks gathers the members.
void qmPMPropPageFindRplAnnot::SyncControls(bool read) {
  if (read) {
    // Index -1 stands for the text in the edit field, not for a list entry.
    m_strFind = m_pFindBox->GetItemText(-1);
    m_strReplace = m_pReplaceBox->GetItemText(-1);
    m_bWholeWord = m_pWholeWord->GetChecked() ? 1 : 0;
    m_bMatchCase = m_pMatchCase->GetChecked() ? 1 : 0;
    m_bHidden = m_pHidden->GetChecked() ? 1 : 0;
  } else {
    m_pFindBox->SetEditText(m_strFind);
    m_pReplaceBox->SetEditText(m_strReplace);
    m_pWholeWord->SetChecked(short(m_bWholeWord));
    m_pMatchCase->SetChecked(short(m_bMatchCase));
    m_pHidden->SetChecked(short(m_bHidden));
  }
}

// ---- buttons ------------------------------------------------------------------------------------

void qmPMPropPageFindRplAnnot::SetButton(qmPMPageBtnCtrl& button, int id, bool enabled) {
  button.SetEnabled(enabled);
  // IsButtonEnabled answers from this record without asking the host. The id must be one of the
  // four consecutive button ids, as it becomes the index.
  m_buttonEnabled[id - kLmtFindNextButton] = enabled;
}

bool qmPMPropPageFindRplAnnot::IsButtonEnabled(int id) const {
  // The range is tested first, so any other id answers false instead of reading past the array.
  return id >= kLmtFindNextButton && id <= kLmtReplaceAllButton && m_buttonEnabled[id - kLmtFindNextButton];
}

// Does not look at the filter: with no kind chosen the button still works, and FindNext explains
// what is missing.
void qmPMPropPageFindRplAnnot::UpdateFindNextButton() {
  SetButton(*m_pFindNext, kLmtFindNextButton, !m_strFind.IsEmpty());
}

// There is something to go back to only while the document's visited list holds an annotation.
void qmPMPropPageFindRplAnnot::UpdateFindPreviousButton() {
  SetButton(*m_pFindPrevious, kLmtFindPreviousButton, m_pDoc && m_pDoc->HasVisited());
}

void qmPMPropPageFindRplAnnot::UpdateReplaceButton() {
  // Without a text control both stay 0 and count as no selection. A match at 4 to 7 enables the
  // button; a caret at 4 does not. An empty replacement text keeps it disabled too.
  long start = 0, end = 0;
  if (m_pTextBox) m_pTextBox->GetSel(&start, &end);
  SetButton(*m_pReplace, kLmtReplaceButton,
            !m_strFind.IsEmpty() && !m_strReplace.IsEmpty() && start != end && m_nFilter != 0);
}

void qmPMPropPageFindRplAnnot::UpdateReplaceAllButton() {
  // Needs no selection, unlike Replace, because ReplaceAll finds its own matches.
  SetButton(*m_pReplaceAll, kLmtReplaceAllButton, !m_strFind.IsEmpty() && !m_strReplace.IsEmpty() && m_nFilter != 0);
}

// ---- kinds and options --------------------------------------------------------------------------

void qmPMPropPageFindRplAnnot::ReadKindChecks(bool allKindsClicked) {
  // Builds the filter from the ticks, or sets the ticks from the all-kinds box when that was the
  // one clicked.
  int filter = 0;
  int allBits = 0;
  for (KindBox& kind : m_kinds) {
    allBits |= kind.bit;
    if (kind.box->GetChecked()) filter |= kind.bit;
  }
  if (allKindsClicked) {
    const bool all = m_pAllKinds->GetChecked();
    filter = all ? kLmtAllFilterBits : 0;
    for (KindBox& kind : m_kinds) kind.box->SetChecked(all ? 1 : 0);
  } else if (filter == allBits) {
    m_pAllKinds->SetChecked(1);
    // The ten kind bits add up to 1791; with 256 this makes 2047, the same value a click on the
    // all-kinds box gives.
    filter |= qmLmtAllTypes;
  } else {
    m_pAllKinds->SetChecked(0);
  }
  m_nFilter = filter;
  if (m_pEngine) m_pEngine->SetFilterBits(filter);
}

void qmPMPropPageFindRplAnnot::ShowKindChecks() {
  int allBits = 0;
  for (KindBox& kind : m_kinds) allBits |= kind.bit;
  // Either sign is enough: bit 256 alone ticks every box, and so does 1791 without it. m_nFilter
  // itself is left as it was.
  const bool all = (m_nFilter & qmLmtAllTypes) || (m_nFilter & allBits) == allBits;
  for (KindBox& kind : m_kinds) kind.box->SetChecked(all || (m_nFilter & kind.bit) ? 1 : 0);
  m_pAllKinds->SetChecked(all ? 1 : 0);
  // The option members follow the boxes, so that a search reads what the boxes show.
  m_bWholeWord = (m_nOptions & qmLmtWholeWord) ? 1 : 0;
  m_bMatchCase = (m_nOptions & qmLmtMatchCase) ? 1 : 0;
  m_bHidden = (m_nOptions & qmLmtIncludeHiddenAnnotation) ? 1 : 0;
  m_pWholeWord->SetChecked(short(m_bWholeWord));
  m_pMatchCase->SetChecked(short(m_bMatchCase));
  m_pHidden->SetChecked(short(m_bHidden));
}

// Works from the members, so SyncControls(true) has to run first. Match case and whole word give 2
// + 4 = 6, hidden as well gives 7.
void qmPMPropPageFindRplAnnot::ReadOptionChecks() {
  m_nOptions = (m_bMatchCase ? qmLmtMatchCase : 0) | (m_bWholeWord ? qmLmtWholeWord : 0) |
               (m_bHidden ? qmLmtIncludeHiddenAnnotation : 0);
  if (m_pEngine) m_pEngine->SetOptionBits(m_nOptions);
}

// Can only add the hidden bit: options of 2 with the hidden box ticked become 3.
int qmPMPropPageFindRplAnnot::OptionBitsForEngine() const {
  return m_nOptions | (m_bHidden ? qmLmtIncludeHiddenAnnotation : 0);
}

// Replaces the page's own engine to drop its walk. The new one has not been given the page's
// filter and options, so callers hand them over afterwards.
void qmPMPropPageFindRplAnnot::RecreateEngine() {
  if (m_bAutomation) return;
  delete m_pEngine;
  m_pEngine = nullptr;
  if (IModelDoc* document = m_pDoc ? m_pDoc->GetModelDoc() : nullptr) m_pEngine = new CAnnotationEngine(document, this);
  ResetTextBox();
}

void qmPMPropPageFindRplAnnot::OnFilterChanged(int id) {
  if (qmlmtCvApp* app = GetLmtApp()) app->ResetAllDocuments();
  // Under automation the settings are not the user's to change here: the ticks are put back to
  // what m_nFilter says.
  if (m_bAutomation) {
    ShowKindChecks();
    ResetTextBox();
  } else {
    // The engine is rebuilt before the boxes are read, because ReadKindChecks passes the bits to
    // whichever engine is current. In the other order they would go to the one being deleted.
    RecreateEngine();
    ReadKindChecks(id == kLmtAllKindsCheck);
  }
  UpdateReplaceButton();
  UpdateFindPreviousButton();
  UpdateReplaceAllButton();
}

void qmPMPropPageFindRplAnnot::OnOptionChanged() {
  // Read first, since ReadOptionChecks builds its bits from these members. Under automation
  // ShowKindChecks sets them back from m_nOptions.
  SyncControls(true);
  if (qmlmtCvApp* app = GetLmtApp()) app->ResetAllDocuments();
  if (m_bAutomation) {
    ShowKindChecks();
    ResetTextBox();
  } else {
    RecreateEngine();
    ReadOptionChecks();
  }
  UpdateReplaceButton();
  UpdateFindPreviousButton();
  UpdateReplaceAllButton();
}

// ---- host events --------------------------------------------------------------------------------

void qmPMPropPageFindRplAnnot::OnCheckBoxChanged(int id, short) {
  CResHandleScope scope;
  // The kind boxes' ids lie in two separate runs; a new kind box needs an id inside one of them or
  // a test of its own.
  if (id == kLmtWholeWordCheck || id == kLmtMatchCaseCheck || id == kLmtHiddenCheck)
    OnOptionChanged();
  else if ((id >= kLmtNoteCheck && id <= kLmtDatumTargetCheck) || (id >= kLmtAllKindsCheck && id <= kLmtTableCheck))
    OnFilterChanged(id);
}

void qmPMPropPageFindRplAnnot::OnButtonPressed(int id) {
  CResHandleScope scope;
  switch (id) {
    // A button press journals its step; ReplaceAll makes the same calls with false.
    case kLmtFindNextButton: FindNext(true); break;
    case kLmtFindPreviousButton: FindPrevious(); break;
    case kLmtReplaceButton: Replace(true); break;
    case kLmtReplaceAllButton: ReplaceAll(); break;
    default: break;
  }
}

// Serves typing as well as choosing, so each edit resets the documents' walks. The id is not used,
// because both boxes are read again.
void qmPMPropPageFindRplAnnot::OnComboSelectionChanged(int, int) {
  SyncControls(true);
  UpdateReplaceAllButton();
  UpdateFindNextButton();
  UpdateReplaceButton();
  if (qmlmtCvApp* app = GetLmtApp()) app->ResetAllDocuments();
}

void qmPMPropPageFindRplAnnot::OnComboEditChanged(int id, BSTR) { OnComboSelectionChanged(id, -1); }

void qmPMPropPageFindRplAnnot::OnHelp(short* handled) {
  CResHandleScope scope;
  qmlmtCvApp* app = GetLmtApp();
  const CString file = app ? app->GetLanguageFilePath(kLmtStrHelpFile) : CString();
  CHelpDispatcher::GetInstance()->ShowHelp(UINT(kLmtHelpTopic), file, kLmtHelpCommand);
  CHelpDispatcher::ReleaseInstance();
  if (handled) *handled = 1;
}

// Saves before OnAfterClose clears the state. FindNext also saves, when it sees a changed search.
int qmPMPropPageFindRplAnnot::OnCloseReason1() {
  SaveSettings();
  return 0;
}

void qmPMPropPageFindRplAnnot::OnAfterClose() {
  ReleaseStatusBar();
  m_pTextBox.reset();
  // The skip ends before the close is journaled; otherwise the close would lie within the skipped
  // stretch.
  LmtPageSkip(false);
  qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalClose, nullptr, true);
  m_bOpen = 0;
  // With the journaled copies emptied, the next opening records all its non-empty settings again
  // instead of relying on those from before.
  m_strJournalFind.Empty();
  m_strJournalReplace.Empty();
  m_nJournalOptions = 0;
  m_nJournalFilter = 0;
  if (m_pDoc) m_pDoc->Reset();
  if (m_pEngine) m_pEngine->Reset();
}

// ---- settings and journal -----------------------------------------------------------------------

void qmPMPropPageFindRplAnnot::SaveSettings() {
  if (qmlmtCvApp* app = GetLmtApp())
    app->StoreSearchSettings(m_strFind, m_nOptions, m_nFilter, m_findHistory, m_replaceHistory);
}

// Journals just the settings that differ from those last journaled, so repeated finds of one text
// record it once. The skip is lifted for these calls and put back afterwards.
void qmPMPropPageFindRplAnnot::JournalSettings() {
  using J = qmlmtCvJournalManager;
  LmtPageSkip(false);
  // Texts are compared with their case: a macro replayed with match case must find what the
  // user searched for.
  if (m_strFind != m_strJournalFind) {
    m_strJournalFind = m_strFind;
    J::CallJournal(&J::JournalFindText, &m_strFind, true);
  }
  if (m_strReplace != m_strJournalReplace) {
    m_strJournalReplace = m_strReplace;
    J::CallJournal(&J::JournalReplaceText, &m_strReplace, true);
  }
  if (m_nOptions != m_nJournalOptions) {
    m_nJournalOptions = m_nOptions;
    J::CallJournal(&J::JournalOptions, &m_nOptions, true);
  }
  if (m_nFilter != m_nJournalFilter) {
    m_nJournalFilter = m_nFilter;
    J::CallJournal(&J::JournalAnnotationFilter, &m_nFilter, true);
  }
  LmtPageSkip(true);
}

// The flag belongs to the application, so it outlives this page and reopening the page does not by
// itself record the command again.
void qmPMPropPageFindRplAnnot::RecordCommandOnce() {
  qmlmtCvApp* app = GetLmtApp();
  if (!app || app->m_bCommandRecorded) return;
  app->RecordToolCommand("CMD:Lumetra");
  app->m_bCommandRecorded = true;
}

// Adds a text as the newest entry. One already in the list keeps its old place and is not moved to
// the end.
void qmPMPropPageFindRplAnnot::AddToHistory(qmPMPageComboCtrl& box, const CString& text) {
  if (text.IsEmpty()) return;
  int count = 0;
  for (short i = 0;; ++i) {
    const CString entry = box.GetItemText(i);
    ++count;
    if (entry.IsEmpty()) break;
    if (entry == text) return;
  }
  // The loop also counts the empty read that ends it, so n entries give n + 1. The test is
  // therefore true once n has reached kHistorySize, and entry 0, the oldest, makes room.
  if (count > qmlmtCvApp::kHistorySize) box.DeleteItem(0);
  box.AddItems(1, &text);
  ReadHistory();
}

void qmPMPropPageFindRplAnnot::ReadHistory() {
  const std::pair<qmPMPageComboCtrl*, CString*> boxes[] = {{m_pFindBox.get(), m_findHistory},
                                                            {m_pReplaceBox.get(), m_replaceHistory}};
  for (const auto& [box, history] : boxes) {
    bool ended = false;
    for (short i = 0; i < qmlmtCvApp::kHistorySize; ++i) {
      // The loop runs on after the end of the list so that the remaining slots are emptied and
      // keep no old texts.
      history[i] = ended ? CString() : box->GetItemText(i);
      if (history[i].IsEmpty()) ended = true;
    }
  }
}

// ---- searching in the text box ------------------------------------------------------------------

void qmPMPropPageFindRplAnnot::ResetTextBox() {
  // Emptied even without a text control: an empty m_strCurrent makes the next search fetch a fresh
  // text from the engine.
  m_strCurrent.Empty();
  if (!m_pTextBox) return;
  // Clear removes what is selected, so the whole text is selected first.
  m_pTextBox->SetSel(0, -1);
  m_pTextBox->HideSelection(1, 0);
  m_pTextBox->Clear();
}

// Searches downwards from `from`; a `to` of -1 means up to the end. Case and whole word come from
// the page's members. The two results are written only when something is found.
bool qmPMPropPageFindRplAnnot::FindInBox(long from, long to, long& foundStart, long& foundEnd) {
  const std::u32string find = LmtChars(m_strFind);
  // A named variable because the record keeps only a pointer to its characters, which must stay
  // valid until FindText returns.
  const std::wstring wide(find.begin(), find.end());
  TextaroFindRecord record;
  record.chrg = {int32_t(from), int32_t(to)};
  record.lpstrText = wide.c_str();
  unsigned flags = halvory::outside::kTextaroFindDown;
  if (m_bMatchCase) flags |= halvory::outside::kTextaroMatchCase;
  if (m_bWholeWord) flags |= halvory::outside::kTextaroWholeWord;
  if (m_pTextBox->FindText(flags, &record) < 0) return false;
  foundStart = record.chrgText.cpMin;
  foundEnd = record.chrgText.cpMax;
  return true;
}

// Looks for the next match in the current text, after the selected one. In "bolt bolt" with 0 to 4
// selected, the search runs from 4 to 9 and selects 5 to 9. False tells FindNext to fetch another
// text.
bool qmPMPropPageFindRplAnnot::SearchForward() {
  if (!m_pTextBox || !m_pEngine) return false;
  long start = 0, end = 0;
  m_pTextBox->GetSel(&start, &end);
  const long length = m_pTextBox->GetTextLength();
  // Nothing can follow a match that fills the whole text. An empty box also ends here, as 0, 0 and
  // length 0 agree.
  if (start == 0 && end == length) return false;
  if (m_strCurrent.IsEmpty()) return false;
  const bool selected = start != end;
  const long from = selected ? end : 0, to = selected ? length : -1;
  // The text is loaded again from m_strCurrent. The limits computed above still hold as long as
  // both are the same text, which is why Replace updates m_strCurrent.
  if (selected) {
    m_pTextBox->Clear();
    m_pTextBox->SetText(m_strCurrent);
    m_pEngine->ClearMatch();
  }
  long foundStart = -1, foundEnd = -1;
  const bool found = FindInBox(from, to, foundStart, foundEnd);
  if (found) {
    m_pTextBox->SetSel(foundStart, foundEnd);
    m_pEngine->SetMatchStart(int(foundStart));
    m_pEngine->SetMatchEnd(int(foundEnd));
  } else {
    // Empties m_strCurrent too, so this text is not searched a second time.
    ResetTextBox();
  }
  m_pTextBox->HideSelection(0, 0);
  return found;
}

// The control is only asked to search downwards, so the last match is found by cutting the text
// after each hit and searching the rest. For "ab" in "ab ab ab" the offset runs 2, 5, 8, and the
// last match is 8 - 2 = 6 to 8. The box is left holding a remainder, which the caller must
// replace.
bool qmPMPropPageFindRplAnnot::FindLastInText(const CString& text, bool first) {
  if (first) {
    m_strSearch = text;
    m_nOffset = 0;
  }
  const int findLength = LmtLength(m_strFind);
  bool any = false;
  CString part = text;
  for (;;) {
    m_pTextBox->SetText(part);
    long foundStart = -1, foundEnd = -1;
    if (!FindInBox(0, -1, foundStart, foundEnd)) {
      // The last match found ends at the running offset.
      if (any) {
        m_pEngine->SetMatchStart(m_nOffset - findLength);
        m_pEngine->SetMatchEnd(m_nOffset);
      }
      return any;
    }
    any = true;
    m_nOffset += int(foundEnd);
    part = LmtTextMid(m_strSearch, m_nOffset);
  }
}

// Looks for the nearest match before the selection. When there is none, it may take the current
// annotation off the visited list before FindPrevious asks the engine for an earlier text.
bool qmPMPropPageFindRplAnnot::SearchBackward() {
  if (!m_pTextBox || !m_pEngine) return false;
  long start = 0, end = 0;
  m_pTextBox->GetSel(&start, &end);
  CAnnotation* current = m_pEngine->GetCurrentAnnotation();
  // PopVisited hands over a reference, which is released here because the annotation itself is not
  // needed.
  auto stepBack = [&] {
    m_pEngine->SetAtStart(1);
    if (m_pDoc && m_pDoc->HasVisited())
      if (IAnnotation* popped = m_pDoc->PopVisited()) popped->Release();
  };
  // A match at the very start has nothing before it.
  if (start == 0 && start != end) {
    if (current && !m_pEngine->IsAtStart() && !current->MarksFirstPart()) stepBack();
    return false;
  }
  if (m_strCurrent.IsEmpty()) return false;
  // A text just loaded has its caret at 0 and is searched whole; otherwise only the part before
  // the match counts. With 5 to 9 selected in "bolt bolt" the head is "bolt ", which gives 0 to 4.
  const CString head = start == 0 ? m_strCurrent : LmtTextLeft(m_strCurrent, int(start));
  if (FindLastInText(head, true)) {
    // Puts the full text back after the cutting. The positions fit it unchanged, because the head
    // is its beginning.
    m_pTextBox->SetText(m_strCurrent);
    m_pTextBox->SetSel(m_pEngine->GetMatchStart(), m_pEngine->GetMatchEnd());
    m_pTextBox->HideSelection(0, 0);
    return true;
  }
  // Nothing before: the text box shows the whole text again, nothing selected.
  m_pTextBox->SetText(m_strCurrent);
  if (!m_pEngine->IsAtStart() && current && m_pDoc && m_pDoc->HasVisited() && !current->MarksFirstPart()) stepBack();
  return false;
}

// ---- the four actions ---------------------------------------------------------------------------

void qmPMPropPageFindRplAnnot::ShowAnnotation() {
  CAnnotation* current = m_pEngine ? m_pEngine->GetCurrentAnnotation() : nullptr;
  // A finished walk found nothing new, so no annotation is selected or remembered again.
  if (!current || m_pEngine->IsFinished()) return;
  if (m_pEngine->GetCurrentGroup()) {
    m_pEngine->RememberAnnotation();
    current->Select(nullptr);
  } else {
    current->Select(nullptr);
    m_pEngine->RememberAnnotation();
  }
}

void qmPMPropPageFindRplAnnot::FindNext(bool journal) {
  if (!m_pEngine) return;
  if (m_nFilter == 0) {
    CResHandleScope scope;
    AfxMessageBox(LoadResString(kLmtStrNoKindChosen), MB_OK);
    return;
  }
  // Recorded ahead of the settings and the find, so that a journal reads in the order of use.
  RecordCommandOnce();
  AddToHistory(*m_pFindBox, m_strFind);
  if (!m_bAutomation) {
    JournalSettings();
    SyncControls(true);
  }
  // Pressing again after the end starts over from the beginning.
  if (m_pEngine->IsFinished()) m_pEngine->Reset();
  qmlmtCvApp* app = GetLmtApp();
  // Another text, option or filter makes the place reached meaningless: the box, the documents and
  // the engine all start afresh.
  if (app && !app->IsSameSearch(m_strFind, m_nOptions, m_nFilter)) {
    SaveSettings();
    ResetTextBox();
    app->ResetAllDocuments();
    m_pEngine->Reset();
  }
  // Handed over on each find, because the engine may have been rebuilt since the last one.
  m_pEngine->SetFilterBits(m_nFilter);
  m_pEngine->SetOptionBits(OptionBitsForEngine());
  m_pEngine->SetFindText(m_strFind, 1);
  // First the rest of the current text, then one text after another until a match or the end of
  // the walk. A text without the find text is not loaded into the box, and the next round moves
  // on.
  for (;;) {
    if (SearchForward()) break;
    m_strCurrent = m_pEngine->NextText();
    if (m_pEngine->IsFinished()) break;
    if (m_pEngine->ContainsFindText(m_strCurrent) && m_pTextBox) {
      m_pTextBox->SetText(m_strCurrent);
      // With nothing selected, SearchForward starts at 0 and covers the whole new text.
      m_pTextBox->SetSel(0, 0);
      SyncControls(false);
    }
  }
  ShowAnnotation();
  UpdateFindPreviousButton();
  UpdateReplaceButton();
  if (journal && !m_bAutomation)
    qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalFindNext, nullptr, false);
}

void qmPMPropPageFindRplAnnot::FindPrevious() {
  if (!m_pEngine) return;
  if (!m_bAutomation) JournalSettings();
  // Without a current text there is nothing to search backwards in, so one is fetched before the
  // loop.
  if (m_strCurrent.IsEmpty()) {
    m_strCurrent = m_pEngine->PreviousText();
    SyncControls(false);
  }
  for (;;) {
    if (SearchBackward()) break;
    m_strCurrent = m_pEngine->PreviousText();
    if (m_pEngine->IsFinished()) break;
    // The old selection would cut the new text at the wrong place; with the caret at 0
    // SearchBackward takes all of it.
    if (m_pTextBox) m_pTextBox->SetSel(0, 0);
  }
  if (CAnnotation* current = m_pEngine->GetCurrentAnnotation()) {
    // Only whether there is an owner view matters, so its reference is released at once. An
    // annotation without one is not selected.
    IView* owner = nullptr;
    if (IAnnotation* annotation = current->GetAnnotation()) annotation->GetOwnerView(&owner);
    if (owner) {
      owner->Release();
      current->Select(nullptr);
    }
  }
  UpdateReplaceButton();
  qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalFindPrevious, nullptr, false);
}

void qmPMPropPageFindRplAnnot::Replace(bool journal) {
  if (!m_pEngine || !m_pTextBox) return;
  SyncControls(true);
  long start = 0, end = 0;
  m_pTextBox->GetSel(&start, &end);
  // No selection means no current match, so nothing is written.
  if (start == end) return;
  m_pTextBox->ReplaceSel(m_strReplace, 0);
  // The match now covers the inserted text: "screw" put in at 5 ends at 10. The next search starts
  // behind it, so replacing "a" with "aa" does not find its own result again.
  const long replacedEnd = start + LmtLength(m_strReplace);
  m_pEngine->SetMatchStart(int(start));
  m_pEngine->SetMatchEnd(int(replacedEnd));
  m_pTextBox->SetSel(start, replacedEnd);
  m_pTextBox->HideSelection(1, 0);
  // Taken from the box because SearchForward reloads the box from m_strCurrent; with the old text
  // there, the next write would undo this replacement.
  m_strCurrent = m_pTextBox->GetText();
  if (CAnnotation* current = m_pEngine->GetCurrentAnnotation()) current->WriteText(m_strCurrent);
  AddToHistory(*m_pReplaceBox, m_strReplace);
  SyncControls(true);
  if (journal && !m_bAutomation) {
    // The settings go first, so that a replayed macro has the replacement text before it replaces.
    JournalSettings();
    qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalReplace, nullptr, false);
  }
}

void qmPMPropPageFindRplAnnot::ReplaceAll() {
  if (!m_pEngine) return;
  SyncControls(true);
  if (m_nFilter == 0) {
    CResHandleScope scope;
    AfxMessageBox(LoadResString(kLmtStrNoKindChosen), MB_OK);
    return;
  }
  RecordCommandOnce();
  // Starts from the beginning, wherever the finds before it had stopped.
  m_pEngine->Reset();
  m_pEngine->SetOptionBits(OptionBitsForEngine());
  m_pEngine->SetFilterBits(m_nFilter);
  ResetTextBox();
  // The steps are not journaled singly; one replace-all entry follows at the end.
  for (;;) {
    FindNext(false);
    // Must be tested straight after the find: a further FindNext would reset the finished engine
    // and begin the whole round again.
    if (m_pEngine->IsFinished()) break;
    Replace(false);
  }
  // The finished round leaves no way back, so the Find Previous button is refreshed after this.
  if (m_pDoc) m_pDoc->Reset();
  UpdateFindPreviousButton();
  if (!m_bAutomation) {
    JournalSettings();
    qmlmtCvJournalManager::CallJournal(&qmlmtCvJournalManager::JournalReplaceAll, nullptr, false);
  }
}
