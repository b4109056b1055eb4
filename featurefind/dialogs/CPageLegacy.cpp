/*
 * Keeps a hole's values in m_dValues by row and converts them to and from the text of an editable
 * list. PrepareReplace or FillFromHole loads the values, OnInitDialog builds the list and
 * OnHoleTypeChanged fills it for the chosen type. An edited label goes through CheckRowValue
 * before both the list and m_dValues take it, and OnKillActive notes which shown rows have text.
 * The parameter name found by RowName decides whether a row is an angle or a length, so formatting
 * and checking depend on the same table entry.
 */
#include "featurefind/dialogs/CPageLegacy.h"

#include "controls/CompareButton.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "controls/qmEdit.h"
#include "featurefind/dialogs/CCellInfo.h"
#include "featurefind/dialogs/CPageInfoKinds.h"
#include "featuremodel/HoleWizardTables.h"
#include "featuremodel/modCvWzdHole.h"
#include "featuremodel/modFeature.h"
#include "framework/CResHandleScope.h"
#include "platform/com/ComBase.h"
#include "platform/host/IModelDoc2.h"
#include "platform/mfc/UserAgent.h"
#include "ui/qmStrtok.h"

IMPLEMENT_DYNCREATE(CPageLegacy, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLegacy, CPropertyPage)
ON_CBN_SELCHANGE(CPageLegacy::kHoleType, &CPageLegacy::OnHoleTypeChanged)
ON_NOTIFY(LVN_ENDLABELEDITW, CPageLegacy::kList, &CPageLegacy::OnEndLabelEdit)
ON_NOTIFY(NM_CLICK, CPageLegacy::kList, &CPageLegacy::OnListClick)
END_MESSAGE_MAP()

namespace {

using namespace cvUIHolePages;

// The legacy hole types by their place in list 460: the code, the rows' captions, the picture.
struct LegacyType {
  int code;
  // Only the first `rows` captions are used; the rest of the array is zero and is never looked up.
  int rows;
  int captions[CPageLegacy::kRows];
  int picture;
};
// The order is that of the entries in the hole-type box, not of the codes: index 0 is code 7 and
// index 6 is code 0. FillFromHole searches this table to turn a code back into an index, so
// reordering it without the box would mismatch types, captions and pictures.
constexpr LegacyType kLegacyTypes[CPageLegacy::kTypes] = {
    {7, 5, {2724, 2720, 2823, 2824, 2825}, 351},       {9, 6, {2724, 2720, 2826, 2827, 2825, 2828}, 343},
    {2, 4, {2724, 2720, 2823, 2824}, 344},             {4, 5, {2724, 2720, 2826, 2827, 2828}, 345},
    {3, 4, {2724, 2720, 2831, 2832}, 346},             {8, 5, {2724, 2720, 2832, 2831, 2825}, 347},
    {0, 2, {2724, 2720}, 348},                         {5, 3, {2724, 2720, 2825}, 349},
    {1, 3, {2829, 2720, 2830}, 350},                   {6, 4, {2829, 2720, 2830, 2825}, 342},
};

constexpr int kValues = 2821;
constexpr int kParameters = 2822;
constexpr int kDepthWarning = 2834;
constexpr int kDepthRow = 1;
// Widens both bounds so that a value typed exactly at a limit passes the strict comparisons in
// CheckRowValue despite rounding in the unit conversion.
constexpr double kSlack = 1e-9;
constexpr COLORREF kLegacyImageMask = RGB(255, 255, 255);

// The range message: message 2810 filled at its two %s only with both bounds.
CString RangeMessage(qmBaseUnit& units, double lower, double upper) {
  CString low, high;
  qmRangeTexts(units, lower, upper, low, high);
  return qmFillRangeFormat(ToolString(kRangeMessage), low, high);
}

}  // namespace

CPageLegacy::CPageLegacy() : CPropertyPage(IDD) {}

CPageLegacy::~CPageLegacy() = default;

int CPageLegacy::LegacyHoleTypeCode(int index) { return index >= 0 && index < kTypes ? kLegacyTypes[index].code : -1; }

// Token 0 of the table entry is not a parameter, hence the shift by one: row 0 reads token 1, and
// an entry of three tokens names rows 0 and 1 only.
CString CPageLegacy::RowName(int code, int row) {
  qmStrtok names(GetHoleTypeEntry(code), ",");
  return row + 1 < names.GetCount() ? names.GetToken(row + 1) : CString();
}

void CPageLegacy::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, kPicture, m_picture);
  DDX_CBIndex(pDX, kEndCondition, m_nEndCondition);
  DDX_CBIndex(pDX, kHoleType, m_nHoleType);
}

BOOL CPageLegacy::OnInitDialog() {
  CResHandleScope scope;
  CPropertyPage::OnInitDialog();
  ApplyFont(this);
  // The list's images live as long as the list does.
  m_images = std::make_unique<CImageList>();
  m_images->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  CBitmap strip;
  if (strip.LoadBitmap(UINT(CPageInfo::kImageStrip))) m_images->Add(&strip, kLegacyImageMask);
  m_pImageList = m_images.get();
  // The list takes over the rectangle of the control that has its id in the template, converted
  // from screen to client coordinates because Create expects those of the parent.
  CRect place;
  if (CWnd* placeholder = GetDlgItem(kList)) {
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_NOSORTHEADER | LVS_EDITLABELS | LVS_SINGLESEL | LVS_REPORT,
                place, this, kList);
  m_list.SetImageList(m_pImageList, LVSIL_SMALL);
  CRect window;
  m_list.GetWindowRect(&window);
  m_list.InsertColumn(0, ToolString(kValues), LVCFMT_LEFT, window.Width() / 2);
  m_list.InsertColumn(1, ToolString(kParameters), LVCFMT_LEFT, window.Width() / 2);
  // The selection must be in place before OnHoleTypeChanged, which reads the box rather than
  // m_nHoleType whenever the box exists. The list must exist by then too, or FillRows returns
  // without adding rows.
  if (auto* types = static_cast<CComboBox*>(GetDlgItem(kHoleType))) types->SetCurSel(m_nHoleType);
  OnHoleTypeChanged();
  // Only find mode compares values; in the other mode the hole type and end condition are shown
  // but cannot be changed.
  if (m_nMode == 1) {
    m_list.CreateCompareButtons(1);
  } else {
    for (int id : {kHoleType, kEndCondition})
      if (CWnd* list = GetDlgItem(id)) list->EnableWindow(FALSE);
  }
  return TRUE;
}

void CPageLegacy::OnHoleTypeChanged() {
  auto* types = static_cast<CComboBox*>(GetDlgItem(kHoleType));
  const int index = types ? types->GetCurSel() : m_nHoleType;
  // The old bitmap is released first because a CBitmap must hold no handle when LoadBitmap
  // attaches a new one. With no valid selection the picture is cleared and the rows stay as they
  // were.
  m_pictureBitmap.DeleteObject();
  if (index < 0 || index >= kTypes) {
    if (m_picture.GetSafeHwnd()) m_picture.SetBitmap(nullptr);
    return;
  }
  FillRows(index);
  CResHandleScope scope;
  if (m_pictureBitmap.LoadBitmap(UINT(kLegacyTypes[index].picture)) && m_picture.GetSafeHwnd())
    m_picture.SetBitmap(m_pictureBitmap);
}

// Expects an index already checked against kTypes. Rows are rebuilt from m_dValues, so edits
// survive a change of type; when several holes were found the value text is left empty, although
// m_dValues still holds the first hole's numbers.
void CPageLegacy::FillRows(int index) {
  if (!m_list.GetSafeHwnd()) return;
  const LegacyType& type = kLegacyTypes[index];
  m_list.DeleteAllItems();
  for (int i = 0; i < type.rows; ++i) {
    m_list.InsertItem(i, m_bSeveral ? CString() : FormatRowValue(m_dValues[i], type.code, i));
    m_list.SetItemText(i, 1, ToolString(type.captions[i]));
  }
}

CString CPageLegacy::FormatRowValue(double value, int code, int row) {
  halvory::com::ComPtr<IModelDoc2> doc = halvory::com::ComPtr<IModelDoc2>::Attach(cvUIGridHostDocument());
  if (!doc) return CString();
  if (RowName(code, row).Find("Angle") >= 0) return qmCvAngleUnit(doc.Get()).FormatValue(value, true, false);
  return qmCvLengthUnit(doc.Get()).FormatValue(value, true, false);
}

bool CPageLegacy::CheckRowValue(const CString& text, int row, double* value, CString* error) {
  halvory::com::ComPtr<IModelDoc2> doc = halvory::com::ComPtr<IModelDoc2>::Attach(cvUIGridHostDocument());
  qmCvLengthUnit lengths(doc.Get());
  qmCvAngleUnit angles(doc.Get());
  auto* types = static_cast<CComboBox*>(GetDlgItem(kHoleType));
  const int index = types ? types->GetCurSel() : m_nHoleType;
  const bool angle = RowName(LegacyHoleTypeCode(index), row).Find("Angle") >= 0;
  qmBaseUnit& units = angle ? static_cast<qmBaseUnit&>(angles) : lengths;
  // Find criteria may be zero, replacements may not. A length of 0 passes in mode 1, since -1e-9 <
  // 0, but fails in replace mode, where the bound is 1e-6 less the slack.
  const double lower = m_nMode == 1 ? 0.0 : angle ? kSmallestAngle : kSmallestLength;
  const double upper = angle ? kPi : kLargestLength;
  double parsed = 0.0;
  if (units.ParseValue(text, &parsed) && lower - kSlack < parsed && parsed < upper + kSlack) {
    // The output is written only on success, so a caller's value survives rejected text.
    if (value) *value = parsed;
    return true;
  }
  if (error) *error = RangeMessage(units, lower, upper);
  return false;
}

// The result stays 0, which tells the list view to discard the edited label. Accepted text is
// therefore set explicitly, just as typed, while after rejected text the row keeps its previous
// text and value.
void CPageLegacy::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
  // Editing cancelled: nothing changes.
  if (!info || !info->item.pszText) return;
  const int row = info->item.iItem;
  if (row < 0 || row >= kRows) return;
  const CString typed(info->item.pszText);
  double value = 0.0;
  CString error;
  if (CheckRowValue(typed, row, &value, &error)) {
    m_list.SetItemText(row, 0, typed);
    m_dValues[row] = value;
    return;
  }
  CResHandleScope scope;
  AfxMessageBox(error, MB_OK);
}

void CPageLegacy::OnListClick(NMHDR*, LRESULT* result) {
  *result = 0;
  POSITION at = m_list.GetFirstSelectedItemPosition();
  const int row = at ? m_list.GetNextSelectedItem(at) : -1;
  // Only the depth row can be meaningless for the current end condition; clicks with another row
  // selected need no check.
  if (row != kDepthRow) return;
  bool warn = false;
  if (m_nMode == 1) {
    CString shown;
    if (auto* ends = static_cast<CComboBox*>(GetDlgItem(kEndCondition))) ends->GetLBText(ends->GetCurSel(), shown);
    // The end condition is compared by its displayed text, so the box entry must be the same
    // language string as message 2743. Any other entry, including the one for any end condition,
    // brings up the warning.
    warn = shown != ToolString(kBlind);
  } else {
    warn = !m_bDepthApplies;
  }
  if (!warn) return;
  // The warning leaves the list's editing of the row alone.
  CResHandleScope scope;
  AfxMessageBox(UINT(kDepthWarning), MB_ICONWARNING | MB_OK);
  *result = 1;
}

BOOL CPageLegacy::OnKillActive() {
  // Rows beyond the current type's count keep true. With a two-row type, flags 2 to 5 are set
  // without any text behind them, so read a flag only together with the row count.
  for (bool& filled : m_bFilled) filled = true;
  for (int i = 0; i < m_list.GetItemCount() && i < kRows; ++i)
    if (m_list.GetItemText(i, 0).IsEmpty()) m_bFilled[i] = false;
  return CPropertyPage::OnKillActive();
}

// The two flags are stored even when the hole has no hole-wizard reader, in which case the values
// stay unchanged. The selected type and end condition are not touched here.
void CPageLegacy::PrepareReplace(modFeature* hole, bool several, bool anyBlind) {
  m_bDepthApplies = anyBlind;
  m_bSeveral = several;
  auto* reader = hole ? dynamic_cast<modCvWzdHole*>(hole->reader) : nullptr;
  if (!reader) return;
  const int code = reader->holeType.value;
  qmStrtok names(GetHoleTypeEntry(code), ",");
  // Starts at 1 to skip the entry's leading token, so token 1 fills row 0 as in RowName. A
  // parameter the reader lacks becomes 0.
  for (int i = 1; i < names.GetCount() && i <= kRows; ++i) {
    const modParam<double>* p = reader->Dimension(GetHoleParamIndex(code, names.GetToken(i)));
    m_dValues[i - 1] = p ? p->value : 0.0;
  }
}

void CPageLegacy::FillFromHole(IWizardHoleFeatureData2* hole) {
  if (!hole) return;
  long end = -1;
  hole->GetHoleEndCondition(&end);
  // Entry 0 of the box stands for no particular end condition, so code 0 selects entry 1 and code
  // 5 entry 6; any other code falls back to entry 0.
  m_nEndCondition = end >= 0 && end <= 5 ? int(end) + 1 : 0;
  long type = -1;
  hole->GetHoleType(&type);
  int index = -1;
  for (int i = 0; i < kTypes; ++i)
    if (kLegacyTypes[i].code == type) index = i;
  // For a code outside the legacy table, the type, values and compare buttons stay as they were,
  // but the end condition has already been replaced.
  if (index < 0) return;
  m_nHoleType = index;
  for (int i = 0; i < kLegacyTypes[index].rows; ++i) m_dValues[i] = ReadHoleValue(hole, RowName(int(type), i).GetString());
  SetCompareEqual(kLegacyTypes[index].rows);
}

void CPageLegacy::SetCompareEqual(int count) {
  for (int i = 0; i < count && i < ListOverlap::kButtonCount; ++i) {
    // State 3 is neither 1 (greater) nor 2 (less), so it compares as equal. Buttons from `count`
    // on keep their state.
    m_list.m_buttons[i].m_nState = 3;
    ShowCompareButton(&m_list.m_buttons[i], &m_list.m_buttons[i].m_nState);
  }
}
