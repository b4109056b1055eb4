/*
 * Holds independent helpers for dialogs: measuring combo box entries, looking up texts and units,
 * checking typed numbers and enabling controls. Most take a missing object or value as a normal
 * case and return an empty or default result. GetEnumText depends on the shared g_pRVNMsgMap,
 * which must be set before it can give a text.
 */
#include "controls/DialogHelpers.h"

#include <algorithm>
#include <cstdlib>

#include "framework/CCvModulePaths.h"
#include "framework/CResHandleScope.h"
#include "framework/CvToolApp.h"
#include "framework/qmMessageMap.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CPropertySheet.h"
#include "platform/mfc/UserAgent.h"

qmMessageMap* g_pRVNMsgMap = nullptr;

namespace {

constexpr UINT kHelpFileString = 2679;

int CompareDescending(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  // Compares instead of subtracting, since a difference of two distant ints can overflow.
  return x > y ? -1 : x < y ? 1 : 0;
}

}  // namespace

void FitComboDropDownWidth(CComboBox* combo, int margin) {
  if (!combo || !combo->GetSafeHwnd()) return;
  CDC* dc = combo->GetDC();
  if (!dc) return;
  // A copy of the combo box's font: the combo box keeps its own selected nowhere.
  CFont font;
  LOGFONT description{};
  CFont* own = combo->GetFont();
  CFont* previous = nullptr;
  // Without a usable copy the entries are measured in the font the device context already has.
  if (own && own->GetLogFont(&description) && font.CreateFontIndirect(&description)) previous = dc->SelectObject(&font);
  int widest = 0;
  for (int i = 0; i < combo->GetCount(); ++i) {
    CString text;
    combo->GetLBText(i, text);
    widest = std::max(widest, int(dc->GetTextExtent(text).cx));
  }
  // The copy must leave the device context before the context is released and the local font is
  // destroyed.
  if (previous) dc->SelectObject(previous);
  combo->ReleaseDC(dc);
  combo->SetDroppedWidth(UINT(widest + margin));
}

CString GetEnumText(int value, const std::map<int, int>* map) {
  if (!map) return CString();
  const auto it = map->find(value);
  const int id = it == map->end() ? -1 : it->second;
  if (id < 0 || !g_pRVNMsgMap) return CString();
  return g_pRVNMsgMap->GetText(id);
}

CString GetHelpFilePath() {
  CResHandleScope scope;
  CString name;
  name.LoadString(kHelpFileString);
  return CCvModulePaths(GetToolApp()).GetLanguageFolder() + name;
}

void SortDescending(int* values, int count) {
  if (!values || count <= 0) return;
  std::qsort(values, std::size_t(count), sizeof(int), CompareDescending);
}

void qmOptMarkModified(CPropertyPage& page) {
  page.SetModified(TRUE);
  if (!page.IsWindowVisible()) return;
  CWnd* sheet = page.GetParent();
  // The page's parent is the sheet, whose parent must be a tab control inside a dialog; in any
  // other nesting just the page is marked.
  CWnd* tab = sheet ? sheet->GetParent() : nullptr;
  CWnd* dialog = tab ? tab->GetParent() : nullptr;
  if (!tab || !dialog || !tab->IsKindOf(RUNTIME_CLASS(CTabCtrl)) || !dialog->IsKindOf(RUNTIME_CLASS(CDialog))) return;
  if (CWnd* apply = dialog->GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(TRUE);
}

void qmDDXTextInRange(CDataExchange* pDX, int id, int& value, int lowest, int highest) {
  DDX_Text(pDX, id, value);
  // The range matters only when values are read from the controls, not when they are filled in.
  if (!pDX->m_bSaveAndValidate || (value >= lowest && value <= highest)) return;
  CString text;
  text.Format("Please enter an integer between %d and %d.", lowest, highest);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

int qmLengthUnitListIndex(int unit) {
  for (int i = 0; i < int(std::size(kLengthUnitListCodes)); ++i)
    if (kLengthUnitListCodes[i] == unit) return i;
  // Position 5 also belongs to code 2, so an unknown code appears as that entry.
  return kUnknownLengthUnitListIndex;
}

int qmLengthUnitOfListIndex(int index) {
  // 0 is also the code at position 3, so the result alone does not reveal a bad index.
  return index >= 0 && index < int(std::size(kLengthUnitListCodes)) ? kLengthUnitListCodes[index] : 0;
}

void qmEnableControls(CWnd& parent, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (CWnd* control = parent.GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}
