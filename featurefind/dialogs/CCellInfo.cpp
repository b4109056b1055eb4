/*
 * Implements the grid's cells and rows and opens the editor window for a cell. A row owns its
 * three cells, and a cell owns its compare button if it has one. BeginEdit places an in-place
 * editor or list over the cell, and that window then looks after its own lifetime. After a number
 * edit, OnEditCommitted asks the editor whether it was left empty and sets the cell's mode and
 * operator. Number cells need the host's active document to format their text.
 */
#include "featurefind/dialogs/CCellInfo.h"

#include "controls/CompareButton.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "featurefind/dialogs/CEditableListCtrl.h"
#include "featurefind/dialogs/CInPlaceEdit.h"
#include "featurefind/dialogs/CPageInfo.h"
#include "framework/CCvApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CvToolApp.h"
#include "platform/com/ComBase.h"
#include "platform/host/IModelDoc2.h"

using halvory::com::ComPtr;

IMPLEMENT_DYNAMIC(CCmpBtn, CButton)

BEGIN_MESSAGE_MAP(CCmpBtn, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, &CCmpBtn::OnClicked)
END_MESSAGE_MAP()

void CCmpBtn::OnClicked() {
  CycleCompareButton(this, &m_nState);
  ShowCompareButton(this, &m_nState);
}

namespace {

constexpr int kEditId = 1000912;
constexpr int kListId = 99901;
// The drop-down shows this many rows under the cell.
constexpr int kDropRows = 5;
constexpr int kExtentFactor = 3;

}  // namespace

// The caller owns the returned reference and must release it; both uses below do so with
// ComPtr::Attach. The result is null when there is no tool application or no active document.
IModelDoc2* cvUIGridHostDocument() {
  CCvApp* app = GetToolApp();
  CCvModelDoc* doc = app ? app->GetActiveDoc() : nullptr;
  return doc ? doc->GetModelDoc2() : nullptr;
}

// CCellInfo ----------------------------------------------------------------------------------

CCellInfo::~CCellInfo() = default;

// Calling this again replaces the compare button with a new one, or removes it for any value but
// 1, so the state of the old button is lost.
void CCellInfo::SetCellInfo(int row, int column, int image, int hasCompare) {
  m_nRow = row;
  m_nColumn = column;
  m_nImage = image;
  m_nHasCompare = hasCompare;
  if (hasCompare == 1)
    m_pCompareButton = std::make_unique<CCmpBtn>();
  else
    m_pCompareButton.reset();
}

void CStaticCell::SetStaticInfo(int row, int column, int image, const CString& text) {
  SetCellInfo(row, column, image, 0);
  m_strText = text;
}

// Number cells --------------------------------------------------------------------------------

void CEditDoubleCell::SetEditInfo(int row, int column, int image, double maximum, double minimum,
                                  const modParam<double>& value, int hasCompare) {
  SetCellInfo(row, column, image, hasCompare);
  m_dMaximum = maximum;
  m_dMinimum = minimum;
  m_value.value = value.value;
  m_value.op = value.op;
}

void CEditDoubleCell::BeginEdit(CRect rect, CEditableListCtrl* grid) {
  if (m_nEditable != 1 || !grid || !grid->GetSafeHwnd()) return;
  ComPtr<IModelDoc2> doc = ComPtr<IModelDoc2>::Attach(cvUIGridHostDocument());
  // A find page's criteria always need a value, whatever mode an earlier edit left the cell in:
  // an empty entry would show nothing while the criterion kept the old value.
  const CPageInfo* model = grid->GetModel();
  const bool required = m_nMode == 1 || (model && model->m_nMode == CPageInfo::kFind);
  std::unique_ptr<CInPlaceNumberEditor> editor;
  if (IsAngle())
    editor = std::make_unique<CInPlaceAngEdit>(this, m_nRow, m_nColumn);
  else
    editor = std::make_unique<CInPlaceEdit>(this, m_nRow, m_nColumn);
  editor->SetUp(doc.Get(), m_value.value, m_dMinimum, m_dMaximum, required);
  rect.left += cvUIGrid::kButtonWidth;
  m_pEditor = editor.get();
  if (!editor->CreateOver(rect, grid, kEditId)) {
    // Cleared because the unique_ptr deletes the editor on return.
    m_pEditor = nullptr;
    return;
  }
  // The window deletes itself when it goes.
  editor.release()->ShowFormattedValue();
}

CString CEditDoubleCell::GetText() {
  ComPtr<IModelDoc2> doc = ComPtr<IModelDoc2>::Attach(cvUIGridHostDocument());
  if (!doc) return CString();
  if (IsAngle()) return qmCvAngleUnit(doc.Get()).FormatValue(m_value.value, true, false);
  return qmCvLengthUnit(doc.Get()).FormatValue(m_value.value, true, false);
}

int CEditDoubleCell::OnEditCommitted() {
  m_nMode = 2;
  m_bValueSet = true;
  // An empty entry is recorded through the flag and the operator alone; m_value.value is not
  // touched here.
  if (m_pEditor && m_pEditor->WasLeftEmpty()) {
    m_bValueSet = false;
    m_value.op = modParamOpExcluded;
  } else {
    m_value.op = modParamOpEqual;
  }
  return 0;
}

// Choice cells ----------------------------------------------------------------------------------

void CComboCell::SetComboInfo(CStringList* items, int row, int column, int image, int selection, int hasCompare) {
  SetCellInfo(row, column, image, hasCompare);
  // The cell takes over the list, so it must come from new and must not be the list the cell
  // already holds, which reset would delete.
  m_pItems.reset(items);
  m_nSelection = selection;
}

CString CComboCell::GetText() {
  if (!m_pItems) return CString();
  // FindIndex gives null for an index outside the list, and the text is then empty.
  POSITION at = m_pItems->FindIndex(m_nSelection);
  return at ? m_pItems->GetAt(at) : CString();
}

void CComboCell::BeginEdit(CRect rect, CEditableListCtrl* grid) {
  if (m_nEditable != 1 || !grid || !grid->GetSafeHwnd()) return;
  // Saved before the rectangle grows, because the item height below needs the height of one row:
  // with 20 pixels the rectangle becomes 20 + 5 * 20 = 120 high.
  const int rowHeight = rect.Height();
  rect.bottom += kDropRows * rowHeight;
  auto list = std::make_unique<CInPlaceList>(this, m_nRow, m_nColumn, m_nSelection);
  if (!list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL, rect, grid, kListId))
    return;
  // The window deletes itself when it goes.
  CInPlaceList* shown = list.release();
  // The object deletes itself if its window goes while the list is being filled. The saved handle
  // lets the loop and the last step test for that without touching the object.
  HWND handle = shown->GetSafeHwnd();
  shown->SetItemHeight(-1, UINT(rowHeight));
  shown->SetHorizontalExtent(UINT(kExtentFactor * rect.Width()));
  if (m_pItems)
    for (POSITION at = m_pItems->GetHeadPosition(); at && ::IsWindow(handle);) shown->AddString(m_pItems->GetNext(at));
  if (::IsWindow(handle)) shown->SetCurSel(m_nSelection);
}

// Rows ------------------------------------------------------------------------------------------

CRowInfo::~CRowInfo() {
  for (CCellInfo*& cell : m_cells) {
    delete cell;
    cell = nullptr;
  }
}

void CRowInfo::SetCells(CCellInfo* first, CCellInfo* second, CCellInfo* third) {
  CCellInfo* cells[kCellCount] = {first, second, third};
  for (int i = 0; i < kCellCount; ++i) {
    // A cell given again in its own slot is kept; a replaced one is deleted. A cell must not be
    // moved to another slot this way, since its old slot would delete it.
    if (m_cells[i] != cells[i]) delete m_cells[i];
    m_cells[i] = cells[i];
  }
  m_nCellCount = kCellCount;
}

CCellInfo* CRowInfo::GetCell(int index) const {
  return index >= 0 && index < m_nCellCount ? m_cells[index] : nullptr;
}
