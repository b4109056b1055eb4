/*
 * Supplies the shared behaviour of the parameter dialogs: combo, check box and caption helpers
 * that skip items the template lacks, and the common OK and help handling. On OK the focused edit
 * is made to check its entry first, then the controls are exchanged into the members, then the
 * replacement flags are taken, and only then does the dialog end. A refusal in either of the first
 * two steps leaves it open.
 */
#include "featurefind/dialogs/cvUIParamDialog.h"

#include <cmath>

#include "controls/CompareButton.h"
#include "controls/DialogHelpers.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CHelpDispatcher.h"
#include "featurefind/qmrvnApp.h"
#include "framework/CvToolApp.h"
#include "platform/mfc/Controls.h"

BEGIN_MESSAGE_MAP(cvUIParamDialog, CDialog)
  ON_COMMAND(cvUIParamDialog::kHelpButton, &cvUIParamDialog::OnHelpCommand)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

double cvUITakeValue(double value) { return std::isfinite(value) ? value : -1.0; }

// An index other than 1 or 2, including the -1 of a box without a selection, counts as entry 0.
// The false passed with it is a filler; the operator carries the meaning.
modParam<bool> cvUIYesNoParam(int index, int dialogMode) {
  if (index == 1) return modParam<bool>(true, modParamOpEqual);
  if (index == 2) return modParam<bool>(false, modParamOpEqual);
  return modParam<bool>(false, dialogMode == cvUIParamDialog::kReplacement ? modParamOpExcluded : modParamOpNone);
}

cvUIParamDialog::cvUIParamDialog(UINT templateId, UINT criteriaTopic, UINT replacementTopic)
    : CDialog(templateId), m_nCriteriaTopic(criteriaTopic), m_nReplacementTopic(replacementTopic) {}

IModelDoc2* cvUIParamDialog::ActiveHostDocument() {
  CCvApp* app = GetToolApp();
  CCvModelDoc* doc = app ? app->GetActiveDoc() : nullptr;
  return doc ? doc->GetModelDoc2() : nullptr;
}

CComboBox* cvUIParamDialog::Combo(int id) const {
  CWnd* item = GetDlgItem(id);
  // The class check guards the cast, so an id of another kind of control gives null like a missing
  // one.
  return item && item->IsKindOf(RUNTIME_CLASS(CComboBox)) ? static_cast<CComboBox*>(item) : nullptr;
}

// Gives -1 both for a missing box and for one without a selection.
int cvUIParamDialog::ComboIndex(int id) const {
  CComboBox* combo = Combo(id);
  return combo ? combo->GetCurSel() : -1;
}

void cvUIParamDialog::SelectIndex(int comboId, int index) {
  if (CComboBox* combo = Combo(comboId)) combo->SetCurSel(index);
}

bool cvUIParamDialog::IsChecked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

void cvUIParamDialog::SetChecked(int id, bool checked) { CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED); }

void cvUIParamDialog::ShowItems(std::initializer_list<int> ids, bool show) {
  for (int id : ids)
    if (CWnd* item = GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void cvUIParamDialog::EnableItems(std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

CString cvUIParamDialog::ToolText(int id) { return RvnText(UINT(id)); }

void cvUIParamDialog::SetItemCaption(int id, int stringId) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(ToolText(stringId));
}

void cvUIParamDialog::ReplaceFirstEntry(int comboId, const CString& text) {
  CComboBox* combo = Combo(comboId);
  if (!combo || combo->GetCount() == 0) return;
  // The selection is saved first because deleting entry 0 shifts or clears it. With entry 2
  // selected, the list shrinks and grows back by one, and 2 names the same entry again.
  const int selected = combo->GetCurSel();
  combo->DeleteString(0);
  combo->InsertString(0, text);
  combo->SetCurSel(selected);
}

void cvUIParamDialog::ReplaceYesNoFirstEntries(std::initializer_list<int> ids) {
  const CString text = ToolText(IsReplacement() ? kNoChange : kYesNoAny);
  for (int id : ids) ReplaceFirstEntry(id, text);
}

void cvUIParamDialog::DeleteFirstEntry(int comboId, int index) {
  CComboBox* combo = Combo(comboId);
  if (!combo) return;
  if (combo->GetCount() > 0) combo->DeleteString(0);
  // The index counts in the shortened list: the former entry 1 is now 0.
  combo->SetCurSel(index);
}

void cvUIParamDialog::AppendNoChange(int comboId, bool disable) {
  CComboBox* combo = Combo(comboId);
  if (!combo) return;
  // AddString returns where the text landed, so the right entry is selected even in a sorted box.
  combo->SetCurSel(combo->AddString(ToolText(kNoChange)));
  if (disable) combo->EnableWindow(FALSE);
}

void cvUIParamDialog::FillEntries(int comboId, std::initializer_list<int> stringIds, int index) {
  CComboBox* combo = Combo(comboId);
  if (!combo) return;
  combo->ResetContent();
  for (int id : stringIds) combo->AddString(ToolText(id));
  combo->SetCurSel(index);
}

void cvUIParamDialog::ShowCompareState(int buttonId, int* state) {
  if (CWnd* button = GetDlgItem(buttonId)) ShowCompareButton(button, state);
}

void cvUIParamDialog::CycleCompareState(int buttonId, int* state) {
  if (CWnd* button = GetDlgItem(buttonId)) CycleCompareButton(button, state);
}

// Moves the focus away so that the edit checks its entry; returns false if the edit took the focus
// back. Focus elsewhere, or on another kind of control, needs no check.
bool cvUIParamDialog::CommitFocusedEntry() {
  CWnd* focus = CWnd::GetFocus();
  if (!focus || focus->GetParent() != this) return true;
  if (!focus->IsKindOf(RUNTIME_CLASS(qmEdit)) && !focus->IsKindOf(RUNTIME_CLASS(qmRVNEdit))) return true;
  // Kept as a window handle, since MFC may hand out a different temporary CWnd for the same window
  // later.
  const HWND edit = focus->GetSafeHwnd();
  if (CWnd* ok = GetDlgItem(IDOK))
    ok->SetFocus();
  else
    SetFocus();
  // An edit that refused its entry took the focus back.
  CWnd* now = CWnd::GetFocus();
  return !now || now->GetSafeHwnd() != edit;
}

void cvUIParamDialog::OnOK() {
  if (!CommitFocusedEntry()) return;
  if (!UpdateData(TRUE)) return;
  // Taken after the exchange, so an override sees current members.
  if (IsReplacement()) TakeHasValueFlags();
  // Ends the dialog directly, as the exchange CDialog::OnOK would do has already run.
  EndDialog(IDOK);
}

void cvUIParamDialog::OnHelpCommand() {
  CHelpDispatcher* help = CHelpDispatcher::GetInstance();
  if (!help) return;
  help->ShowHelp(GetHelpTopic(), GetHelpFilePath(), kHelpByContext);
}

BOOL cvUIParamDialog::OnHelpInfo(HELPINFO*) {
  OnHelpCommand();
  return TRUE;
}
