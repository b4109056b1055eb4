/*
 * Runs a dialog in which the user picks report views by moving names from an available list to a
 * chosen list. Opening it turns the stored comma-separated ids into names; pressing OK turns the
 * chosen names back into ids, and with a document it hands the remaining names over as custom
 * views. The lists hold only names, so every conversion goes through the view source. Help
 * requests pass through one function with a replaceable hand-off.
 */
#include "ui/CAddViewInRep.h"

#include <cstdlib>

#include "framework/CHelpDispatcher.h"
#include "ui/ReportShell.h"
#include "ui/ResourceStrings.h"
#include "ui/ViewNameMaps.h"
#include "ui/qmStrtok.h"

namespace {
halvory::ui::HelpHandOff g_helpHandOff = nullptr;
}  // namespace

namespace halvory::ui {

void SetHelpHandOff(HelpHandOff handOff) { g_helpHandOff = handOff; }

// Tries the installed hand-off first, then the dispatcher; only when the dispatcher returns 0 is
// the topic opened directly. With a hand-off set, the other two are not tried.
void ShowHelpTopic(UINT topic, const CString& helpFile, UINT command) {
  if (g_helpHandOff)
    g_helpHandOff(topic, helpFile, command);
  else if (CHelpDispatcher::GetInstance()->ShowHelp(topic, helpFile, int(command)) == 0)
    // Nobody to hand the topic to (no loader): it is opened here.
    OpenHelpTopic(helpFile.str(), command, topic);
}

}  // namespace halvory::ui

BEGIN_MESSAGE_MAP(CAddViewInRep, CDialog)
  ON_BN_CLICKED(CAddViewInRep::IDC_ADD, &CAddViewInRep::OnAdd)
  ON_BN_CLICKED(CAddViewInRep::IDC_REMOVE, &CAddViewInRep::OnRemove)
  ON_BN_CLICKED(CAddViewInRep::IDC_ADD_ALL, &CAddViewInRep::OnAddAll)
  ON_BN_CLICKED(CAddViewInRep::IDC_REMOVE_ALL, &CAddViewInRep::OnRemoveAll)
  ON_BN_CLICKED(IDHELP, &CAddViewInRep::OnHelp)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CAddViewInRep::CAddViewInRep(const CString& viewIds, halvory::ui::ReportViewSource* document,
                             CWnd* parent)
    : CDialog(IDD, parent), m_strViewIds(viewIds), m_pDocument(document) {}

// Works without a document: views only translates between ids and names, and no user-named or
// custom views are read or written.
CAddViewInRep::CAddViewInRep(const CString& viewIds, halvory::ui::ReportViewSource* views,
                             UINT helpTopic, CWnd* parent)
    : CDialog(IDD_CONTROL, parent),
      m_strViewIds(viewIds),
      m_pDocument(views),
      m_bWithDocument(false),
      m_nHelpTopic(helpTopic) {}

void CAddViewInRep::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_AVAILABLE, m_availableList);
  DDX_Control(pDX, IDC_CHOSEN, m_chosenList);
}

BOOL CAddViewInRep::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_pDocument) return TRUE;
  // View ids start at 1 and list rows at 0, so id 1 goes to row 0.
  for (int id = 1; id <= kStandardViewCount; ++id)
    m_availableList.InsertItem(id - 1, m_pDocument->GetViewNameById(id));
  if (m_bWithDocument) {
    const std::vector<CString> named = m_pDocument->GetUserViewNames();
    // Inserted from row 0 on, which pushes the standard views below the user's own.
    for (std::size_t i = 0; i < named.size(); ++i) m_availableList.InsertItem(int(i), named[i]);
  }

  // Keeps the stored order: "3,1," shows view 3 above view 1.
  qmStrtok ids(m_strViewIds, ",");
  for (int i = 0; i < ids.GetCount(); ++i) {
    // An id the table does not know (a stored list edited by hand) names no view; an empty
    // entry would reach the document as a custom view without a name at OK.
    const CString name = m_pDocument->GetViewNameById(std::atoi(ids.GetToken(i)));
    if (!name.IsEmpty()) m_chosenList.InsertItem(m_chosenList.GetItemCount(), name);
  }
  if (m_bWithDocument) {
    const std::vector<CString> custom = m_pDocument->GetCustomReportViews();
    for (std::size_t i = 0; i < custom.size(); ++i) m_chosenList.InsertItem(int(i), custom[i]);
  }

  m_availableList.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  m_chosenList.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  return TRUE;
}

// Returns the row of the name, ignoring case, or -1 if it is not there.
int CAddViewInRep::FindChosen(const CString& name) const {
  for (int i = 0; i < m_chosenList.GetItemCount(); ++i)
    if (m_chosenList.GetItemText(i, 0).CompareNoCase(name) == 0) return i;
  return -1;
}

// Appends the name unless it is already chosen, so adding the same view twice has no effect.
void CAddViewInRep::AddToChosen(int availableIndex) {
  const CString name = m_availableList.GetItemText(availableIndex, 0);
  if (FindChosen(name) < 0) m_chosenList.InsertItem(m_chosenList.GetItemCount(), name);
}

void CAddViewInRep::OnAdd() {
  for (int i = 0; i < m_availableList.GetItemCount(); ++i)
    if (m_availableList.GetItemState(i, LVIS_SELECTED)) AddToChosen(i);
  m_chosenList.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CAddViewInRep::OnAddAll() {
  for (int i = 0; i < m_availableList.GetItemCount(); ++i) AddToChosen(i);
  m_chosenList.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CAddViewInRep::OnRemove() {
  // From the bottom, so that the indexes still to visit stay where they are.
  for (int i = m_chosenList.GetItemCount() - 1; i >= 0; --i)
    if (m_chosenList.GetItemState(i, LVIS_SELECTED)) m_chosenList.DeleteItem(i);
}

void CAddViewInRep::OnRemoveAll() { m_chosenList.DeleteAllItems(); }

// Splits the chosen rows into two results, each in list order. With a document, rows for view 3, a
// custom view X and view 1 give the ids "3,1," and the custom list {X}. Without a view source the
// dialog closes and m_strViewIds stays as it was.
void CAddViewInRep::OnOK() {
  if (!m_pDocument) {
    EndDialog(IDOK);
    return;
  }
  std::vector<CString> standard;
  for (UINT i = 0; i < UINT(kStandardViewCount); ++i)
    standard.push_back(LoadResString(int(kFirstViewNameString + i)));
  CString ids;
  std::vector<CString> custom;
  for (int i = 0; i < m_chosenList.GetItemCount(); ++i) {
    const CString name = m_chosenList.GetItemText(i, 0);
    // Without a document every chosen view is a standard one.
    bool isStandard = !m_bWithDocument;
    // Compares with the standard names from the resources; an empty resource string is skipped so
    // that it cannot match.
    for (const CString& s : standard) isStandard = isStandard || (!s.IsEmpty() && s == name);
    if (isStandard)
      ids.AppendFormat("%d,", m_pDocument->GetViewIdByName(name));
    else
      custom.push_back(name);
  }
  if (m_bWithDocument) m_pDocument->SetCustomReportViews(custom);
  // Written only here, so a cancelled dialog leaves the caller's ids unchanged.
  m_strViewIds = ids;
  EndDialog(IDOK);
}

void CAddViewInRep::OnHelp() {
  halvory::ui::ShowHelpTopic(m_nHelpTopic, GetLanguageFilePath(int(kHelpFileString)),
                               kHelpContextCommand);
}

// Treats the help key like the Help button; TRUE reports the message as handled.
BOOL CAddViewInRep::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

namespace halvory::ui {

CString StandardReportViews::GetViewNameById(int id) {
  CString idText, name;
  idText.Format("%d", id);
  m_names.GetNameById(idText, name);
  return name;
}

// Answers 0 when the table yields no id; standard ids start at 1, so 0 stands for none of them.
int StandardReportViews::GetViewIdByName(const CString& name) {
  CString idText;
  m_names.GetIdByName(name, idText);
  return idText.IsEmpty() ? 0 : std::atoi(idText.GetString());
}

}  // namespace halvory::ui
