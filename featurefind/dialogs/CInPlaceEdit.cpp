/*
 * Runs each editor from window creation to deletion by messages alone. WM_CREATE gives it the
 * grid's font and the focus, WM_CHAR notes an Escape in m_bEscaped, and the loss of focus decides
 * between storing and cancelling. Storing goes in a fixed order: the cell's value, the cell's
 * OnEditCommitted, then the notice to the grid's parent, so the receiver finds the cell already
 * updated. The closing message is posted, not sent, so the window still exists while the focus
 * handler finishes, and PostNcDestroy then deletes the object.
 */
#include "featurefind/dialogs/CInPlaceEdit.h"

#include <string>

#include "featurefind/dialogs/CCellInfo.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/MessageQueue.h"

IMPLEMENT_DYNAMIC(CInPlaceEdit, qmCvRVNLenEdit)
IMPLEMENT_DYNAMIC(CInPlaceAngEdit, qmCvRVNAngEdit)
IMPLEMENT_DYNAMIC(CInPlaceList, CComboBox)

namespace {

constexpr WPARAM kEscape = 27;
constexpr WPARAM kReturn = 13;

// Tests the key-down alone; the character that follows is handled in OnCharMessage. A null message
// gives false.
bool IsReturnOrEscape(const MSG* msg) {
  return msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

// The key goes to the editor itself, translated (its character follows) and dispatched.
BOOL KeepKey(MSG* msg) {
  ::TranslateMessage(msg);
  ::DispatchMessage(msg);
  return TRUE;
}

// The end-of-label-edit notice of an editor: sent to the grid's parent with the grid's id, from
// the grid, with the editor's own id; a null text leaves the grid's text as it is.
void SendEndLabelEdit(CWnd& editor, int row, int column, const CString* text) {
  // The notice needs both a parent and a grandparent window; if either is missing nothing is sent,
  // though the cell may already have been stored.
  CWnd* grid = editor.GetParent();
  CWnd* owner = grid ? grid->GetParent() : nullptr;
  if (!owner) return;
  // pszText needs writable characters, so the text is copied. The copy lives until this function
  // returns, which is enough because SendMessage waits for the receiver; a receiver that keeps the
  // text must copy it.
  std::string buffer = text ? text->str() : std::string();
  NMLVDISPINFO info{};
  info.hdr.hwndFrom = grid->GetSafeHwnd();
  info.hdr.idFrom = UINT_PTR(editor.GetDlgCtrlID());
  info.hdr.code = LVN_ENDLABELEDITW;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.pszText = text ? buffer.data() : nullptr;
  info.item.cchTextMax = int(buffer.size());
  owner->SendMessage(WM_NOTIFY, WPARAM(grid->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
}

}  // namespace

// Number editors ----------------------------------------------------------------------------

template <class Base>
const halvory::platform::MessageMap* CInPlaceUnitEdit<Base>::GetMessageMap() const {
  return GetThisMessageMap();
}

template <class Base>
const halvory::platform::MessageMap* CInPlaceUnitEdit<Base>::GetThisMessageMap() {
  using ThisClass [[maybe_unused]] = CInPlaceUnitEdit<Base>;
  // One static map for each instantiation, chained to the map of its own Base, so messages not
  // listed here still reach the unit edit.
  static const halvory::platform::MessageMap messageMap{
      &Base::GetThisMessageMap,
      {ON_MESSAGE(WM_CREATE, &ThisClass::OnCreateWindow) ON_MESSAGE(WM_CHAR, &ThisClass::OnCharMessage)
           ON_CONTROL_REFLECT(EN_KILLFOCUS, &ThisClass::OnCommit)
               ON_MESSAGE(kRangeWarning, &ThisClass::OnRangeWarning)}};
  return &messageMap;
}

template <class Base>
bool CInPlaceUnitEdit<Base>::CreateOver(const CRect& rect, CWnd* grid, UINT id) {
  // OnCreateWindow runs inside this call, so the font and the focus are already set when it
  // returns.
  return this->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, grid, id) != FALSE;
}

template <class Base>
void CInPlaceUnitEdit<Base>::ShowFormattedValue() {
  // Does nothing before the window exists. Selecting all the text means that the first character
  // typed replaces the whole value.
  if (!this->GetSafeHwnd()) return;
  this->SetWindowText(this->m_strText);
  this->SetSel(0, -1);
  this->SendMessage(EM_SCROLLCARET);
}

template <class Base>
BOOL CInPlaceUnitEdit<Base>::PreTranslateMessage(MSG* msg) {
  // TRUE marks the message as handled. Without this a dialog would take Return as its default
  // button and Escape as cancel, and the editor would get no character for either.
  if (IsReturnOrEscape(msg)) return KeepKey(msg);
  return Base::PreTranslateMessage(msg);
}

template <class Base>
LRESULT CInPlaceUnitEdit<Base>::OnCreateWindow(WPARAM, LPARAM) {
  // The control must finish its own creation before it can take a font or the focus. Returning -1
  // makes the window's creation fail, which CreateOver reports as false.
  if (this->Default() == -1) return -1;
  if (CWnd* grid = this->GetParent()) this->SetFont(grid->GetFont());
  this->SetFocus();
  return 0;
}

template <class Base>
LRESULT CInPlaceUnitEdit<Base>::OnCharMessage(WPARAM key, LPARAM) {
  // Both characters are swallowed, so the edit control does not process them. Neither commits by
  // itself: Escape leaves a flag that OnCommit reads when the focus goes.
  if (key == kEscape || key == kReturn) {
    if (key == kEscape) m_bEscaped = true;
    this->SetSel(0, -1);
    return 0;
  }
  return this->Default();
}

template <class Base>
void CInPlaceUnitEdit<Base>::OnCommit() {
  HWND self = this->GetSafeHwnd();
  // Cancelled, or looked at without a change: the cell and the grid's text stay.
  if (m_bEscaped || !this->GetModify()) {
    SendEndLabelEdit(*this, m_nRow, m_nColumn, nullptr);
  } else if (this->Validate()) {
    if (m_pCell) {
      m_pCell->m_value.value = this->GetValue();
      m_pCell->OnEditCommitted();
    }
    // An empty entry in an optional editor sends an empty text, which clears the grid's text; that
    // differs from the null text above, which leaves it alone.
    const CString text = !this->IsRequired() && this->IsEmpty() ? CString() : this->m_strText;
    SendEndLabelEdit(*this, m_nRow, m_nColumn, &text);
  } else {
    ::PostMessage(self, kRangeWarning, 0, 0);
  }
  ::PostMessage(self, WM_CLOSE, 0, 0);
}

template <class Base>
LRESULT CInPlaceUnitEdit<Base>::OnRangeWarning(WPARAM, LPARAM) {
  this->ShowRangeMessage();
  return 0;
}

template <class Base>
void CInPlaceUnitEdit<Base>::PostNcDestroy() {
  // The cell may already point to another editor, and that pointer must survive. The object
  // deletes itself here, so it has to be created with new, and a cell given to it must outlive it.
  if (m_pCell && m_pCell->m_pEditor == this) m_pCell->m_pEditor = nullptr;
  delete this;
}

// The member bodies are in this source file, so a further Base needs its own instantiation here or
// it will not link.
template class CInPlaceUnitEdit<qmCvRVNLenEdit>;
template class CInPlaceUnitEdit<qmCvRVNAngEdit>;

// The choice list ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceList, CComboBox)
ON_MESSAGE(WM_CREATE, &CInPlaceList::OnCreateWindow)
ON_MESSAGE(WM_CHAR, &CInPlaceList::OnCharMessage)
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT(CBN_CLOSEUP, &CInPlaceList::OnCloseUp)
END_MESSAGE_MAP()

BOOL CInPlaceList::PreTranslateMessage(MSG* msg) {
  if (IsReturnOrEscape(msg)) return KeepKey(msg);
  return CComboBox::PreTranslateMessage(msg);
}

LRESULT CInPlaceList::OnCreateWindow(WPARAM, LPARAM) {
  if (Default() == -1) return -1;
  if (CWnd* grid = GetParent()) SetFont(grid->GetFont());
  SetCurSel(m_nInitialSelection);
  SetFocus();
  return 0;
}

LRESULT CInPlaceList::OnCharMessage(WPARAM key, LPARAM) {
  if (key == kEscape || key == kReturn) {
    // The flag must be set before the focus moves: SetFocus runs OnKillFocus before it returns,
    // and that is where the choice is stored or dropped.
    if (key == kEscape) m_bEscaped = true;
    if (CWnd* grid = GetParent()) grid->SetFocus();
    return 0;
  }
  return Default();
}

void CInPlaceList::OnKillFocus(CWnd*) {
  Default();
  HWND self = GetSafeHwnd();
  CString shown;
  GetWindowText(shown);
  if (!m_bEscaped && m_pCell) {
    // There is no test for an unchanged choice as in the number editors: leaving the list commits
    // the current index even if it is the initial one. With nothing selected the index is -1.
    m_pCell->m_nSelection = GetCurSel();
    m_pCell->OnEditCommitted();
  }
  SendEndLabelEdit(*this, m_nRow, m_nColumn, m_bEscaped ? nullptr : &shown);
  ::PostMessage(self, WM_CLOSE, 0, 0);
}

void CInPlaceList::OnCloseUp() {
  if (CWnd* grid = GetParent()) grid->SetFocus();
}
