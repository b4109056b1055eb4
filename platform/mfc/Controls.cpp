/*
 * Keeps the state of the common Windows controls in plain members and answers their messages in
 * software. The User... methods play a user's action: they refuse a control that is disabled or
 * has no window, change the state, then notify the parent. The DefWindowProc overrides turn
 * control messages into calls of the same methods and leave the rest to CWnd. List and combo boxes
 * share the item helpers at the top, which keep the current index on its item as items come and
 * go. Owner drawing and measuring go out through the parent and come back in OnChildNotify, with
 * the answer written into the caller's struct.
 */
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/mfc/MessageQueue.h"

// The run-time class made here is what IsKindOf tests; RadioGroup needs it to tell buttons from
// the other children of a parent.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

namespace {

// A null prefix counts as an empty one, and an empty prefix matches every text. "Ab" matches
// "abacus" because only the first two characters are compared.
bool StartsWithNoCase(const CString& text, LPCTSTR prefix) {
  std::size_t n = prefix ? std::strlen(prefix) : 0;
  if (n > std::size_t(text.GetLength())) return false;
  return CString(text.Left(int(n))).CompareNoCase(prefix ? prefix : "") == 0;
}

// Searches after `startAfter` and wraps around, as the list controls do.
template <class Match>
int FindItem(const std::vector<ListBoxItem>& items, int startAfter, Match match) {
  int n = int(items.size());
  if (n == 0) return -1;
  // A start of -1 or outside the items begins at item 0. With three items and startAfter 1 the
  // order is 2, 0, 1, so the start item itself is tried last; with startAfter 2, first is 3 and
  // the modulo below brings it back to 0.
  int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (match(items[std::size_t(i)].text)) return i;
  }
  return -1;
}

// upper_bound puts a text equal to existing ones after them, so equal items keep the order they
// were added in. The binary search needs the items to be in this case-blind order already.
int InsertSorted(std::vector<ListBoxItem>& items, LPCTSTR text) {
  ListBoxItem item{CString(text)};
  auto pos = std::upper_bound(items.begin(), items.end(), item, [](const ListBoxItem& a, const ListBoxItem& b) {
    return a.text.CompareNoCase(b.text) < 0;
  });
  return int(items.insert(pos, std::move(item)) - items.begin());
}

// The item list and current selection that list boxes and combo boxes share. Each answers
// the index like the control's own message; `error` is the control's error code.
int AddItem(std::vector<ListBoxItem>& items, int& cur, LPCTSTR text, bool sorted) {
  if (sorted) {
    int at = InsertSorted(items, text);
    // Keeps the selection on the same item: with cur 2, a new item at 1 makes it 3. A cur of -1
    // stays -1, since `at` is 0 or more.
    if (cur >= at) ++cur;
    return at;
  }
  items.push_back(ListBoxItem{CString(text)});
  return int(items.size()) - 1;
}

// Places an item by index without regard to sorting. Both -1 and an index equal to the item count
// append; anything else outside the items gives `error` and changes nothing.
int InsertItem(std::vector<ListBoxItem>& items, int& cur, int index, LPCTSTR text, int error) {
  if (index < -1 || index > int(items.size())) return error;
  if (index == -1) index = int(items.size());
  items.insert(items.begin() + index, ListBoxItem{CString(text)});
  // An item put at the selected index pushes the selected one down: cur 1 and index 1 give cur 2.
  if (cur >= index) ++cur;
  return index;
}

// Answers how many items are left. The index is unsigned, so a -1 from the caller becomes a huge
// number and fails the range test. Deleting the selected item leaves no selection; no neighbour
// takes its place.
int DeleteItem(std::vector<ListBoxItem>& items, int& cur, UINT index, int error) {
  if (index >= items.size()) return error;
  items.erase(items.begin() + std::ptrdiff_t(index));
  if (cur == int(index))
    cur = -1;
  else if (cur > int(index))
    --cur;
  return int(items.size());
}

}  // namespace

// CButton ----------------------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Push buttons, check boxes, radio buttons and group boxes share this window class; the
  // BS_TYPEMASK bits of the style tell them apart.
  return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

// The type is one number within the mask, not a set of flags, so it has to be compared whole and
// not tested bit by bit.
bool CButton::IsCheckBox() const {
  DWORD t = m_style & BS_TYPEMASK;
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}

bool CButton::IsRadio() const {
  DWORD t = m_style & BS_TYPEMASK;
  return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// Changes this button alone: other radio buttons of the group keep their state and the parent
// hears nothing. Buttons that are neither check boxes nor radio buttons ignore the call.
void CButton::SetCheck(int check) {
  if (!IsCheckBox() && !IsRadio()) return;
  DWORD t = m_style & BS_TYPEMASK;
  bool threeState = t == BS_3STATE || t == BS_AUTO3STATE;
  // A button with only two states shows BST_INDETERMINATE as checked. A negative value becomes 0.
  m_check = (check == BST_INDETERMINATE && !threeState) ? BST_CHECKED : std::clamp(check, 0, 2);
}

// Swaps only the type bits, so flags such as WS_GROUP, on which RadioGroup depends, survive. The
// check state is left as it was.
void CButton::SetButtonStyle(UINT style, BOOL) { m_style = (m_style & ~BS_TYPEMASK) | (style & BS_TYPEMASK); }

// The check state takes 0 to 2 in the low bits and the pressed state the bit above them: a checked
// button held down gives 1 | 4 = 5.
UINT CButton::GetState() const { return UINT(m_check) | (m_pushed ? 0x0004u : 0u); }

// Collects the radio buttons among the siblings from the nearest WS_GROUP child, at or before this
// button, up to the next WS_GROUP child. For children A (WS_GROUP), B, C (WS_GROUP), D, all radio
// buttons, the group of B is A and B. If no earlier child has the flag, the group starts at the
// first child.
std::vector<CButton*> CButton::RadioGroup() {
  std::vector<CButton*> group;
  CWnd* parent = GetParent();
  // Without a parent, or if the parent does not list it, the button is a group of its own, so
  // callers can still set it through the result.
  if (!parent) return {this};
  const auto& items = parent->GetChildren();
  auto self = std::find(items.begin(), items.end(), this);
  if (self == items.end()) return {this};
  auto start = self;
  while (start != items.begin() && !((*start)->GetStyle() & WS_GROUP)) --start;
  for (auto it = start; it != items.end(); ++it) {
    // The start is let through because it usually carries WS_GROUP itself and would end the loop
    // at once.
    if (it != start && ((*it)->GetStyle() & WS_GROUP)) break;
    // Other controls may stand between the radio buttons; they are skipped but do not end the
    // group.
    if ((*it)->IsKindOf(RUNTIME_CLASS(CButton)) && static_cast<CButton*>(*it)->IsRadio())
      group.push_back(static_cast<CButton*>(*it));
  }
  return group;
}

// Returns false only if the click was refused. The state changes before BN_CLICKED goes out, so
// the parent's handler reads the new one. Types without "AUTO" keep their state here and leave the
// change to the handler.
bool CButton::UserClick() {
  if (!m_hWnd || !m_enabled) return false;
  DWORD t = m_style & BS_TYPEMASK;
  if (t == BS_GROUPBOX) return false;
  if (t == BS_AUTOCHECKBOX) {
    m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  } else if (t == BS_AUTO3STATE) {
    // Goes round unchecked, checked, indeterminate: 0, 1, 2, then 0 again.
    m_check = (m_check + 1) % 3;
  } else if (t == BS_AUTORADIOBUTTON) {
    // Writes the members directly, so the other buttons of the group lose their check without
    // sending any notification.
    for (CButton* b : RadioGroup()) b->m_check = (b == this) ? BST_CHECKED : BST_UNCHECKED;
  }
  NotifyParent(BN_CLICKED);
  return true;
}

// Sets a given state instead of toggling, but still notifies the parent like a click, even if the
// state was the same before.
bool CButton::UserSetCheck(int state) {
  if (!m_hWnd || !m_enabled || (!IsCheckBox() && !IsRadio())) return false;
  if (IsRadio() && state == BST_CHECKED) {
    // Clears the whole group, this button included; SetCheck below then checks this one. Setting a
    // radio button to unchecked leaves the others alone.
    if ((m_style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
      for (CButton* b : RadioGroup()) b->m_check = BST_UNCHECKED;
  }
  SetCheck(state);
  NotifyParent(BN_CLICKED);
  return true;
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      return m_check;
    case BM_SETCHECK:
      SetCheck(int(wParam));
      return 0;
    // Goes the way of a user's click, so it notifies the parent and does nothing on a disabled
    // button, while BM_SETCHECK changes the state silently.
    case BM_CLICK:
      UserClick();
      return 0;
    // A mouse click from the queue: pressed with the capture, clicked when released over it.
    case WM_LBUTTONDOWN:
      if (m_enabled) {
        m_pushed = true;
        // With the capture the release reaches this button even if the mouse has left it by then.
        SetCapture();
      }
      return 0;
    case WM_LBUTTONUP: {
      // A release without the capture does not end a press that began on this button, so it must
      // not click.
      if (::GetCapture() != m_hWnd) return 0;
      // Giving up the capture can run other handlers, so the handle is kept to check afterwards
      // that it still belongs to this object.
      const HWND self = m_hWnd;
      ::ReleaseCapture();
      CRect client;
      GetClientRect(&client);
      // The coordinates are signed 16-bit values: 0xFFFB has to be read as -5, left of the button,
      // and not as 65531. Releasing outside the client area cancels the click.
      if (FromHandle(self) == this && client.PtInRect(CPoint(short(LOWORD(UINT_PTR(lParam))), short(HIWORD(UINT_PTR(lParam))))))
        UserClick();
      return 0;
    }
    // The pressed look ends here and not on the release, so it also goes away when another window
    // takes the capture in the middle of a press.
    case WM_CAPTURECHANGED:
      m_pushed = false;
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// Owner drawing and measuring: the parent is asked, and hands the item back to the control; a
// control without a parent draws and measures itself.
namespace halvory::platform {

// A parent without a window counts as no parent. The struct belongs to the caller and is passed by
// address, which holds because SendMessage returns only when the handler is done.
bool SendDrawItem(CWnd& control, DRAWITEMSTRUCT& item) {
  CWnd* parent = control.GetParent();
  if (parent && parent->m_hWnd) return parent->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)) != 0;
  LRESULT r = 0;
  return control.OnChildNotify(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item), &r);
}

// The answer comes back inside `item`, where the owner writes the height; the return value only
// tells whether the message was handled.
bool SendMeasureItem(CWnd& control, MEASUREITEMSTRUCT& item) {
  CWnd* parent = control.GetParent();
  if (parent && parent->m_hWnd)
    return parent->SendMessage(WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)) != 0;
  LRESULT r = 0;
  return control.OnChildNotify(WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item), &r);
}

}  // namespace halvory::platform

using halvory::platform::SendDrawItem;

// Returns false if nothing was drawn, which covers buttons that are not owner-drawn. The focus is
// looked up at the time of drawing, not stored.
bool CButton::PaintItem(CDC* dc, UINT action) {
  if (!m_hWnd || !dc || GetButtonStyle() != BS_OWNERDRAW) return false;
  UINT state = (m_pushed ? ODS_SELECTED : 0) | (GetFocus() == this ? ODS_FOCUS : 0) | (m_enabled ? 0 : ODS_DISABLED);
  CRect client;
  GetClientRect(&client);
  // A button has no items, so the item id and the item data are 0 and the rectangle is the whole
  // client area.
  DRAWITEMSTRUCT item{ODT_BUTTON, UINT(m_id), 0, action, state, m_hWnd, dc->GetSafeHdc(), client, 0};
  return SendDrawItem(*this, item);
}

// Takes the struct that PaintItem filled and gives it to DrawItem. The TRUE in `result` is the
// answer to the WM_DRAWITEM message.
bool CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (result) *result = TRUE;
  return true;
}

// CStatic ----------------------------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("STATIC", text, style, rect, parent, id);
}

// The handle is only stored and the previous one handed back; neither is deleted here, so the
// caller has to see to the old bitmap.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) { return std::exchange(m_bitmap, bitmap); }

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case STM_SETIMAGE:
      return reinterpret_cast<LRESULT>(SetBitmap(reinterpret_cast<HBITMAP>(lParam)));
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(m_bitmap);
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// CEdit ------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("EDIT", "", style, rect, parent, id);
}

// Read-only stops UserSetText alone; the program can still set the text.
BOOL CEdit::SetReadOnly(BOOL readOnly) {
  if (readOnly)
    m_style |= ES_READONLY;
  else
    m_style &= ~ES_READONLY;
  return TRUE;
}

// The ends may come in either order and past the text. With "hello", (4, 1) selects 1 to 4, (2,
// 99) selects 2 to 5 and (0, -1) selects everything.
void CEdit::SetSel(int start, int end, BOOL) {
  int n = m_text.GetLength();
  if (start == -1) {
    m_selStart = m_selEnd = n;  // -1 removes the selection
    return;
  }
  if (end == -1) end = n;
  // Sorting the two ends before clamping keeps 0 <= m_selStart <= m_selEnd <= length.
  m_selStart = std::clamp(std::min(start, end), 0, n);
  m_selEnd = std::clamp(std::max(start, end), 0, n);
}

void CEdit::GetSel(int& start, int& end) const {
  start = m_selStart;
  end = m_selEnd;
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL) {
  CString t = m_text;
  int start = std::clamp(m_selStart, 0, t.GetLength());
  // Clamping from `start` upwards keeps the count passed to Delete at 0 or more.
  int end = std::clamp(m_selEnd, start, t.GetLength());
  t.Delete(start, end - start);
  t.Insert(start, text ? text : "");
  m_selStart = m_selEnd = start + int(text ? std::strlen(text) : 0);
  SetWindowText(t);
}

// Counts line feeds plus one: an empty text has one line, and "a\nb\n" has three because the part
// after the last line feed counts.
int CEdit::GetLineCount() const {
  int lines = 1;
  for (int i = 0; i < m_text.GetLength(); ++i)
    if (m_text.GetAt(i) == '\n') ++lines;
  return lines;
}

// Replaces the whole text as if the user had typed it. The focus is taken first, so the focus
// handlers run before the text changes.
bool CEdit::UserSetText(const CString& text) {
  if (!m_hWnd || !m_enabled || (m_style & ES_READONLY)) return false;
  CString typed = text;
  if (m_style & ES_NUMBER) {
    // One character that is not a digit refuses the whole input. The test comes before the cut, so
    // even a character past the limit counts.
    for (int i = 0; i < typed.GetLength(); ++i)
      if (typed.GetAt(i) < '0' || typed.GetAt(i) > '9') return false;
  }
  // A limit of 0 means no limit. Too long a text is shortened, not refused.
  if (m_limit > 0 && typed.GetLength() > int(m_limit)) typed = typed.Left(int(m_limit));
  // Kept in a local because handlers run inside SetFocus, and afterwards the member of a destroyed
  // object could not be read.
  HWND self = m_hWnd;
  SetFocus();
  // Whoever lost the focus may have taken it back, or closed the window meanwhile.
  if (CWnd::FromHandle(self) != this || GetFocus() != this) return false;
  SetWindowText(typed);
  // Set after the text, since OnWindowTextSet clears the flag.
  m_modified = true;
  return true;
}

// A newly set text starts unmodified, with the caret at its beginning. The members are reset
// before EN_CHANGE so that the parent's handler sees the new state.
void CEdit::OnWindowTextSet() {
  m_selStart = m_selEnd = 0;
  m_modified = false;
  NotifyParent(EN_CHANGE);
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      NotifyParent(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(EN_KILLFOCUS);
      return 0;
    case EM_GETMODIFY:
      return GetModify();
    case EM_SETMODIFY:
      SetModify(BOOL(wParam));
      return 0;
    case EM_SETSEL:
      SetSel(int(wParam), int(lParam));
      return 0;
    // The request is counted and nothing is scrolled.
    case EM_SCROLLCARET:
      ++m_caretScrolls;
      return TRUE;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// CComboBox --------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("COMBOBOX", "", style, rect, parent, id);
}

// The item has to be in the list before ItemAdded runs, because measuring reads its data from
// there.
int CComboBox::AddString(LPCTSTR text) {
  int at = AddItem(m_items, m_cur, text, (m_style & CBS_SORT) != 0);
  ItemAdded(at);
  return at;
}

int CComboBox::InsertString(int index, LPCTSTR text) {
  // The index decides even in a sorted combo box. On failure CB_ERR is negative and ItemAdded
  // ignores it.
  int at = InsertItem(m_items, m_cur, index, text, CB_ERR);
  ItemAdded(at);
  return at;
}

int CComboBox::DeleteString(UINT index) {
  int left = DeleteItem(m_items, m_cur, index, CB_ERR);
  // In a variable-height combo box m_heights runs parallel to m_items and must lose the same
  // entry. With fixed heights it is empty, and the size test skips it.
  if (left != CB_ERR && index < m_heights.size()) m_heights.erase(m_heights.begin() + std::ptrdiff_t(index));
  return left;
}

// The heights go with the items, but m_measured stays as it is: after the first measuring, later
// items are measured one by one in ItemAdded.
void CComboBox::ResetContent() {
  m_items.clear();
  m_heights.clear();
  m_cur = -1;
  m_text.Empty();
}

// Asks the owner for one height, with itemId -1 for the field itself. The proposal goes in as
// itemHeight, so an owner that writes nothing keeps it; with a proposal of 16, an answer of 300
// also gives 16.
int CComboBox::Measure(UINT itemId, int proposed, DWORD_PTR data) {
  CRect client;
  GetClientRect(&client);
  MEASUREITEMSTRUCT item{ODT_COMBOBOX, UINT(m_id), itemId, UINT(std::max(0, client.Width())), UINT(proposed), data};
  halvory::platform::SendMeasureItem(*this, item);
  // A height the owner leaves at 0 (or past what a combo box shows) keeps the proposal.
  return item.itemHeight >= 1 && item.itemHeight <= 255 ? int(item.itemHeight) : proposed;
}

// Runs at the first need, when an item is added or a height is read or set. As long as there is no
// window the flag stays false, so a later call tries again.
void CComboBox::MeasureOnce() {
  if (m_measured || !IsOwnerDrawn() || !m_hWnd) return;
  // Set first: an owner that asks the combo box back while measuring gets the heights so far.
  m_measured = true;
  m_fieldHeight = Measure(UINT(-1), m_fieldHeight, 0);
  if (!IsVariable()) {
    // With one height for all rows, item 0 is measured on behalf of them all, even if the list is
    // empty.
    m_itemHeight = Measure(0, m_itemHeight, 0);
    return;
  }
  // Every row gets the default height first, so a question from the owner during the loop finds a
  // value for each. The loop tests both sizes at each step because the owner may change the items
  // meanwhile.
  m_heights.assign(m_items.size(), m_itemHeight);
  for (std::size_t i = 0; i < m_items.size() && i < m_heights.size(); ++i)
    m_heights[i] = Measure(UINT(i), m_itemHeight, m_items[i].data);
}

// Makes room in m_heights before measuring, so the rows stay in step with the items. With heights
// 20, 30, 40 and a default of 16, an item added at 1 gives 20, 16, 30, 40, and then the owner's
// answer replaces the 16.
void CComboBox::ItemAdded(int index) {
  if (index < 0) return;
  if (IsVariable())
    m_heights.insert(m_heights.begin() + std::min<std::ptrdiff_t>(index, std::ptrdiff_t(m_heights.size())), m_itemHeight);
  if (!m_measured) {
    // The first measuring takes this item with all the others.
    MeasureOnce();
    return;
  }
  if (IsVariable()) m_heights[std::size_t(index)] = Measure(UINT(index), m_itemHeight, m_items[std::size_t(index)].data);
}

// Index -1 stands for the field, 0 and up for the rows.
int CComboBox::SetItemHeight(int index, UINT height) {
  if (height < 1 || height > 255) return CB_ERR;
  // Has to come before the change: otherwise the first measuring would happen later and overwrite
  // the height set here.
  MeasureOnce();
  if (index == -1) {
    m_fieldHeight = int(height);
    return 0;
  }
  if (index < -1) return CB_ERR;
  if (IsVariable()) {
    if (index >= int(m_heights.size())) return CB_ERR;
    m_heights[std::size_t(index)] = int(height);
    return 0;
  }
  // All rows share this height, so the index only has to be 0 or more and is not compared with the
  // item count.
  m_itemHeight = int(height);
  return 0;
}

int CComboBox::GetItemHeight(int index) const {
  // Reading a height may be what triggers the first measuring, which changes members; hence the
  // cast in a const method.
  const_cast<CComboBox*>(this)->MeasureOnce();
  if (index == -1) return m_fieldHeight;
  if (index < -1) return CB_ERR;
  if (IsVariable()) return index < int(m_heights.size()) ? m_heights[std::size_t(index)] : CB_ERR;
  return m_itemHeight;
}

// Requests for measuring and drawing end up here. MeasureItem writes into the struct that Measure
// reads as soon as the message returns.
bool CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  } else if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  } else {
    return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  if (result) *result = TRUE;
  return true;
}

// Keeps m_text in step with the selection and notifies nobody. Any index outside the items clears
// both.
int CComboBox::SetCurSel(int index) {
  if (index < 0 || index >= int(m_items.size())) {
    m_cur = -1;
    m_text.Empty();
    return index == -1 ? -1 : CB_ERR;
  }
  m_cur = index;
  m_text = m_items[std::size_t(index)].text;
  return index;
}

int CComboBox::GetLBText(int index, CString& text) const {
  if (index < 0 || index >= int(m_items.size())) {
    // Emptied so that a caller who ignores CB_ERR does not go on with an old text.
    text.Empty();
    return CB_ERR;
  }
  text = m_items[std::size_t(index)].text;
  return text.GetLength();
}

int CComboBox::GetLBTextLen(int index) const {
  if (index < 0 || index >= int(m_items.size())) return CB_ERR;
  return m_items[std::size_t(index)].text.GetLength();
}

int CComboBox::FindString(int startAfter, LPCTSTR prefix) const {
  // The search begins after `startAfter` and wraps, so passing the last hit finds the next one.
  return FindItem(m_items, startAfter, [&](const CString& t) { return StartsWithNoCase(t, prefix); });
}

int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const {
  // Compares whole texts without regard to case: "ab" finds "AB" but not "abc".
  return FindItem(m_items, startAfter, [&](const CString& t) { return t.CompareNoCase(text) == 0; });
}

int CComboBox::SelectString(int startAfter, LPCTSTR prefix) {
  int i = FindString(startAfter, prefix);
  // When nothing matches the selection stays as it was, whereas SetCurSel with an invalid index
  // would clear it.
  if (i < 0) return CB_ERR;
  return SetCurSel(i);
}

DWORD_PTR CComboBox::GetItemData(int index) const {
  // The error comes back as a data value with all bits set, so stored data of that value cannot be
  // told from a failure.
  if (index < 0 || index >= int(m_items.size())) return DWORD_PTR(CB_ERR);
  return m_items[std::size_t(index)].data;
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
  if (index < 0 || index >= int(m_items.size())) return CB_ERR;
  m_items[std::size_t(index)].data = data;
  return 0;
}

bool CComboBox::UserSelect(int index) {
  if (!m_hWnd || !m_enabled || index < 0 || index >= int(m_items.size())) return false;
  // The selection changes first, so handlers of both notifications already read the new index and
  // text. They are sent even if the item was selected before.
  SetCurSel(index);
  NotifyParent(CBN_SELENDOK);
  NotifyParent(CBN_SELCHANGE);
  return true;
}

bool CComboBox::UserSetText(const CString& text) {
  // Only a combo box with an edit part takes typing.
  if (!m_hWnd || !m_enabled || (m_style & 0x3) != CBS_DROPDOWN) return false;
  m_text = text;
  // Typed text belongs to no item, so the selection goes even if the text equals one of the items.
  m_cur = -1;
  NotifyParent(CBN_EDITCHANGE);
  return true;
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_GETCOUNT:
      return GetCount();
    case CB_GETCURSEL:
      return GetCurSel();
    case CB_SETCURSEL:
      // The cast to int turns a WPARAM with all bits set back into -1, which clears the selection;
      // for the height messages below, -1 means the field.
      return SetCurSel(int(wParam));
    case CB_SELECTSTRING:
      return SelectString(int(wParam), reinterpret_cast<LPCTSTR>(lParam));
    case CB_SETITEMHEIGHT:
      return SetItemHeight(int(wParam), UINT(lParam));
    case CB_GETITEMHEIGHT:
      return GetItemHeight(int(wParam));
    case CB_SETDROPPEDWIDTH:
      return SetDroppedWidth(UINT(wParam));
    case CB_GETDROPPEDWIDTH:
      return GetDroppedWidth();
    case CB_SHOWDROPDOWN:
      ShowDropDown(BOOL(wParam));
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return GetDroppedState();
    case CB_SETHORIZONTALEXTENT:
      SetHorizontalExtent(UINT(wParam));
      return 0;
    case CB_GETHORIZONTALEXTENT:
      return LRESULT(GetHorizontalExtent());
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// CListBox ---------------------------------------------------------------------------------

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", "", style, rect, parent, id);
}

int CListBox::AddString(LPCTSTR text) {
  // Unlike in the combo box nothing is measured here, since one height serves all rows.
  return AddItem(m_items, m_cur, text, (m_style & LBS_SORT) != 0);
}

int CListBox::InsertString(int index, LPCTSTR text) {
  return InsertItem(m_items, m_cur, index, text, LB_ERR);
}

int CListBox::DeleteString(UINT index) {
  return DeleteItem(m_items, m_cur, index, LB_ERR);
}

void CListBox::ResetContent() {
  m_items.clear();
  m_cur = -1;
}

// Unlike the combo box it answers 0 for success, and -1 is a valid way to clear the selection. In
// a multiple-selection list only the current row moves; the items' own marks stay.
int CListBox::SetCurSel(int index) {
  if (index < 0 || index >= int(m_items.size())) {
    m_cur = -1;
    return index == -1 ? 0 : LB_ERR;
  }
  m_cur = index;
  return 0;
}

int CListBox::GetText(int index, CString& text) const {
  if (index < 0 || index >= int(m_items.size())) {
    text.Empty();
    return LB_ERR;
  }
  text = m_items[std::size_t(index)].text;
  return text.GetLength();
}

int CListBox::GetTextLen(int index) const {
  if (index < 0 || index >= int(m_items.size())) return LB_ERR;
  return m_items[std::size_t(index)].text.GetLength();
}

int CListBox::FindString(int startAfter, LPCTSTR prefix) const {
  return FindItem(m_items, startAfter, [&](const CString& t) { return StartsWithNoCase(t, prefix); });
}

int CListBox::FindStringExact(int startAfter, LPCTSTR text) const {
  return FindItem(m_items, startAfter, [&](const CString& t) { return t.CompareNoCase(text) == 0; });
}

DWORD_PTR CListBox::GetItemData(int index) const {
  if (index < 0 || index >= int(m_items.size())) return DWORD_PTR(LB_ERR);
  return m_items[std::size_t(index)].data;
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
  if (index < 0 || index >= int(m_items.size())) return LB_ERR;
  m_items[std::size_t(index)].data = data;
  return 0;
}

// Index -1 marks or unmarks all items at once. Lists with a single selection have no marks to set
// and get LB_ERR.
int CListBox::SetSel(int index, BOOL select) {
  if (!IsMulti()) return LB_ERR;
  if (index == -1) {
    for (auto& item : m_items) item.selected = select != FALSE;
    return 0;
  }
  if (index < 0 || index >= int(m_items.size())) return LB_ERR;
  m_items[std::size_t(index)].selected = select != FALSE;
  return 0;
}

int CListBox::GetSel(int index) const {
  if (index < 0 || index >= int(m_items.size())) return LB_ERR;
  // With a single selection the current row is the selection, so the item's own mark is not looked
  // at.
  if (!IsMulti()) return index == m_cur ? 1 : 0;
  return m_items[std::size_t(index)].selected ? 1 : 0;
}

int CListBox::GetSelCount() const {
  if (!IsMulti()) return LB_ERR;
  return int(std::count_if(m_items.begin(), m_items.end(), [](const ListBoxItem& i) { return i.selected; }));
}

int CListBox::GetSelItems(int maxItems, int* indexes) const {
  if (!IsMulti()) return LB_ERR;
  int n = 0;
  // Writes the lowest indexes first and stops at maxItems: with 1, 3 and 4 selected and room for
  // two, it writes 1 and 3 and returns 2. A null array gives 0, as n grows only when something is
  // written.
  for (int i = 0; i < int(m_items.size()) && n < maxItems; ++i)
    if (m_items[std::size_t(i)].selected && indexes) indexes[n++] = i;
  return n;
}

// In a multiple-selection list the click toggles that row and leaves the other marks alone; the
// current row moves there either way.
bool CListBox::UserSelect(int index) {
  if (!m_hWnd || !m_enabled || index < 0 || index >= int(m_items.size())) return false;
  if (IsMulti())
    m_items[std::size_t(index)].selected = !m_items[std::size_t(index)].selected;
  m_cur = index;
  NotifyParent(LBN_SELCHANGE);
  return true;
}

void CListBox::SetHorizontalExtent(int extent) {
  m_horizontalExtent = std::max(extent, 0);
  CRect client;
  GetClientRect(&client);
  // The range counts pixels from 0, so its end is one less than the extent. An extent of 300 in a
  // client area 100 wide gives 0 to 299 with a page of 100, which lets the bar scroll up to 200.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, std::max(m_horizontalExtent - 1, 0), UINT(client.Width()), 0, 0};
  SetScrollInfo(SB_HORZ, &info);
}

// A stored height of 0 means none was set, and the character height stands in.
int CListBox::GetItemHeight(int) const { return m_itemHeight > 0 ? m_itemHeight : halvory::platform::kHeadlessCharHeight; }

int CListBox::SetItemHeight(int, UINT height) {
  // 0 must be refused because GetItemHeight would read it as not set.
  if (height == 0 || height > 255) return LB_ERR;
  m_itemHeight = int(height);
  return 0;
}

int CListBox::GetItemRect(int index, LPRECT rect) const {
  if (!rect || index < 0 || index >= int(m_items.size())) return LB_ERR;
  CRect client;
  GetClientRect(&client);
  // Rows are counted from item 0 at the top of the client area: with a height of 16, item 3 covers
  // 48 to 64.
  const int top = index * GetItemHeight(index);
  *rect = CRect(0, top, client.Width(), top + GetItemHeight(index));
  return 1;
}

// Draws one row of an owner-drawn list. Index -1 is the focus row of an empty list; an index past
// the items fails in GetItemRect.
bool CListBox::PaintItem(CDC* dc, int index, UINT action) {
  if (!m_hWnd || !dc || !(m_style & LBS_OWNERDRAWFIXED)) return false;
  CRect rect(0, 0, 0, 0);
  if (index >= 0 && GetItemRect(index, &rect) == LB_ERR) return false;
  if (index < 0) {
    // An empty list box with the focus draws its focus item: id -1, one line high.
    GetClientRect(&rect);
    rect.bottom = rect.top + GetItemHeight(0);
  }
  // The test for index >= 0 comes first so that row -1 never reaches m_items.
  const bool selected = index >= 0 && (IsMulti() ? m_items[std::size_t(index)].selected : index == m_cur);
  // Without a current item the focus mark goes to row 0, or to row -1 when the list is empty.
  const int caret = m_cur >= 0 ? m_cur : 0;
  UINT state = (selected ? ODS_SELECTED : 0) | (GetFocus() == this && index == (m_items.empty() ? -1 : caret) ? ODS_FOCUS : 0) |
               (m_enabled ? 0 : ODS_DISABLED);
  DRAWITEMSTRUCT item{ODT_LISTBOX, UINT(m_id), UINT(index), action, state, m_hWnd, dc->GetSafeHdc(), rect,
                      index >= 0 ? m_items[std::size_t(index)].data : 0};
  return SendDrawItem(*this, item);
}

void CListBox::PaintItems(CDC* dc) {
  // An empty list has no row to carry the focus, so the row -1 is drawn for it.
  if (m_items.empty() && GetFocus() == this) PaintItem(dc, -1, ODA_FOCUS);
  for (int i = 0; i < int(m_items.size()); ++i) PaintItem(dc, i, ODA_DRAWENTIRE);
}

bool CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (result) *result = TRUE;
  return true;
}

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_GETCOUNT:
      return GetCount();
    case LB_GETCURSEL:
      return GetCurSel();
    case LB_SETCURSEL:
      return SetCurSel(int(wParam));
    case WM_KEYDOWN:
      // A list box that wants the keyboard asks its parent first: the key and the caret row.
      if ((m_style & LBS_WANTKEYBOARDINPUT) && GetParent())
        GetParent()->SendMessage(WM_VKEYTOITEM, MAKEWPARAM(WORD(wParam), WORD(std::max(m_cur, 0))),
                                 reinterpret_cast<LPARAM>(m_hWnd));
      return 0;
    case WM_SETFOCUS:
      if (m_style & LBS_NOTIFY) NotifyParent(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (m_style & LBS_NOTIFY) NotifyParent(LBN_KILLFOCUS);
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// CSliderCtrl ------------------------------------------------------------------------------

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("msctls_trackbar32", "", style, rect, parent, id);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL) {
  m_min = minimum;
  // A maximum below the minimum is raised to it, so (10, 5) becomes 10 to 10. std::clamp needs its
  // bounds in this order.
  m_max = std::max(minimum, maximum);
  m_pos = std::clamp(m_pos, m_min, m_max);
}

void CSliderCtrl::SetPos(int pos) { m_pos = std::clamp(pos, m_min, m_max); }

// Each end of the slider has a slot of its own, holding a window handle. The previous buddy is
// looked up before the slot is overwritten.
CWnd* CSliderCtrl::SetBuddy(CWnd* buddy, BOOL leftOrTop) {
  HWND& slot = leftOrTop ? m_buddyStart : m_buddyEnd;
  CWnd* previous = CWnd::FromHandle(slot);
  slot = buddy ? buddy->GetSafeHwnd() : nullptr;
  return previous;
}

int CSliderCtrl::SetLineSize(int size) {
  int old = m_line;
  m_line = size;
  return old;
}

int CSliderCtrl::SetPageSize(int size) {
  int old = m_page;
  m_page = size;
  return old;
}

// Plays a finished drag: the position is set first, then the parent gets the final thumb position
// and the end of the tracking, as vertical or horizontal scroll messages according to the style.
bool CSliderCtrl::UserSelect(int pos) {
  if (!m_hWnd || !m_enabled) return false;
  SetPos(pos);
  CWnd* parent = GetParent();
  if (parent && parent->m_hWnd) {
    UINT message = (m_style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    LPARAM self = reinterpret_cast<LPARAM>(m_hWnd);
    // Only 16 bits of the position fit into the message: 70000 arrives as 4464. GetPos has the
    // full value.
    parent->SendMessage(message, MAKEWPARAM(TB_THUMBPOSITION, WORD(m_pos)), self);
    parent->SendMessage(message, MAKEWPARAM(TB_ENDTRACK, 0), self);
  }
  return true;
}

LRESULT CSliderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TBM_GETPOS:
      return GetPos();
    case TBM_SETPOS:
      SetPos(int(lParam));
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// CSpinButtonCtrl --------------------------------------------------------------------------

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("msctls_updown32", "", style, rect, parent, id);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
  // The bounds are kept as given, even if lower is above upper, because UserSelect takes the
  // direction of the arrows from their order. Only the clamping sorts them.
  m_lower = lower;
  m_upper = upper;
  m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
}

// Returns the previous position. The buddy's text is rewritten even if the position did not
// change.
int CSpinButtonCtrl::SetPos(int pos) {
  int old = m_pos;
  m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
  if (CWnd* buddy = GetBuddy()) {
    CString text;
    // With base 16 the position 255 is shown as "0xFF", otherwise as "255".
    text.Format(m_base == 16 ? "0x%X" : "%d", m_pos);
    buddy->SetWindowText(text);
  }
  return old;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  CWnd* old = GetBuddy();
  // The buddy's text is not touched here; it follows with the next SetPos.
  m_buddy = buddy ? buddy->m_hWnd : nullptr;
  return old;
}

int CSpinButtonCtrl::SetBase(int base) {
  // An unsupported base answers 0 and leaves the current one in force.
  if (base != 10 && base != 16) return 0;
  int old = m_base;
  m_base = base;
  return old;
}

// Returns true once the click was delivered, even if the parent refused the step.
bool CSpinButtonCtrl::UserSelect(int delta) {
  if (!m_hWnd || !m_enabled || delta == 0) return false;
  // The arrow towards the upper end of the range moves by +delta.
  int step = m_upper >= m_lower ? delta : -delta;
  // The parent sees the position before the step together with the planned step: for a delta of 1
  // that is +1 in a range of 0 to 10 and -1 in a range of 10 to 0.
  NMUPDOWN nm{{}, m_pos, step};
  nm.hdr.code = UDN_DELTAPOS;
  if (NotifyParent(nm.hdr) != 0) return true;  // the parent refused the step
  // The step is read back from the struct because the parent may have altered it. SetPos clamps
  // the sum and updates the buddy before the scroll message goes out.
  SetPos(m_pos + nm.iDelta);
  CWnd* parent = GetParent();
  if (parent && parent->m_hWnd)
    parent->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(m_pos)), reinterpret_cast<LPARAM>(m_hWnd));
  return true;
}

// CProgressCtrl ----------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("msctls_progress32", "", style, rect, parent, id);
}

void CProgressCtrl::SetRange32(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  // A range given in reverse still works, as the bounds are sorted for the clamping.
  m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
}

int CProgressCtrl::SetPos(int pos) {
  int old = m_pos;
  m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
  return old;
}

int CProgressCtrl::SetStep(int step) {
  int old = m_step;
  m_step = step;
  return old;
}

// Returns the position before the step. In a range of 0 to 100 with a step of 10, 95 goes to 0,
// while 90 goes to 100 and starts over only at the next step.
int CProgressCtrl::StepIt() {
  int old = m_pos;
  int next = m_pos + m_step;
  // Stepping past the end starts over, as the control does.
  if (next > std::max(m_lower, m_upper)) next = std::min(m_lower, m_upper);
  m_pos = next;
  return old;
}

// CTabCtrl ---------------------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysTabControl32", "", style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, LPCTSTR text, int image) {
  if (index < 0) return -1;
  // An index past the end appends, while a negative one was refused above.
  index = std::min(index, int(m_items.size()));
  m_items.insert(m_items.begin() + index, Item{CString(text), image, 0});
  // Whenever no tab is current, an insertion makes tab 0 current, wherever the new tab went.
  // Otherwise the current tab keeps its selection: with tab 1 current, a new tab at 0 makes it 2.
  if (m_cur < 0)
    m_cur = 0;
  else if (m_cur >= index)
    ++m_cur;
  return index;
}

LONG CTabCtrl::InsertItem(int index, const TCITEM* item) {
  if (!item) return -1;
  // Only fields named in the mask are read; without an image the tab gets -1, which ItemWidth
  // takes as no image. The param is stored afterwards, since the other overload sets it to 0.
  LONG at = InsertItem(index, (item->mask & TCIF_TEXT) ? item->pszText : "", (item->mask & TCIF_IMAGE) ? item->iImage : -1);
  if (at >= 0 && (item->mask & TCIF_PARAM)) m_items[std::size_t(at)].param = item->lParam;
  return at;
}

BOOL CTabCtrl::DeleteItem(int index) {
  if (index < 0 || index >= int(m_items.size())) return FALSE;
  m_items.erase(m_items.begin() + index);
  // Deleting the current tab leaves none current, and nobody is notified.
  if (m_cur == index)
    m_cur = -1;
  else if (m_cur > index)
    --m_cur;
  return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
  m_items.clear();
  m_cur = -1;
  return TRUE;
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
  if (!item || index < 0 || index >= int(m_items.size())) return FALSE;
  const Item& it = m_items[std::size_t(index)];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    // cchTextMax includes the terminator, and the copy brings none along: a buffer of 5 receives
    // "Gene" from "General" plus the '\0' written below.
    int n = std::min(item->cchTextMax - 1, it.text.GetLength());
    std::memcpy(item->pszText, it.text.GetString(), std::size_t(n));
    item->pszText[n] = '\0';
  }
  if (item->mask & TCIF_IMAGE) item->iImage = it.image;
  if (item->mask & TCIF_PARAM) item->lParam = it.param;
  return TRUE;
}

BOOL CTabCtrl::SetItem(int index, const TCITEM* item) {
  if (!item || index < 0 || index >= int(m_items.size())) return FALSE;
  Item& it = m_items[std::size_t(index)];
  // Fields not named in the mask keep their old values.
  if (item->mask & TCIF_TEXT) it.text = item->pszText;
  if (item->mask & TCIF_IMAGE) it.image = item->iImage;
  if (item->mask & TCIF_PARAM) it.param = item->lParam;
  return TRUE;
}

CString CTabCtrl::GetItemText(int index) const {
  if (index < 0 || index >= int(m_items.size())) return CString();
  return m_items[std::size_t(index)].text;
}

int CTabCtrl::SetCurSel(int index) {
  // An invalid index leaves the current tab as it is, unlike in the list and combo boxes, where it
  // clears the selection.
  if (index < 0 || index >= int(m_items.size())) return -1;
  int old = m_cur;
  m_cur = index;
  return old;
}

CImageList* CTabCtrl::SetImageList(CImageList* images) {
  CImageList* old = m_images;
  // Only the pointer is kept, so the image list has to live as long as the control uses it.
  m_images = images;
  return old;
}

// Padding counts above and below: the default 16 with a vertical padding of 3 gives 22.
int CTabCtrl::RowHeight() const { return (m_itemSize.cy > 0 ? m_itemSize.cy : 16) + 2 * m_padding.cy; }

int CTabCtrl::ItemWidth(const Item& item) const {
  // A fixed width from SetItemSize wins over the estimate of 6 per character. "Tools" with an
  // image and a horizontal padding of 6 gives 30 + 16 + 12 = 58.
  int width = m_itemSize.cx > 0 ? m_itemSize.cx
                                : 6 * item.text.GetLength() + (item.image >= 0 ? 16 : 0) + 2 * m_padding.cx;
  // The default minimum: the width of an image and the padding.
  const int minimum = m_minWidth >= 0 ? m_minWidth : 16 + 2 * m_padding.cx;
  // The minimum also applies to a fixed width. With a padding of 6 the default minimum is 28, so
  // "Hi" without an image, 24 by the estimate, becomes 28.
  return std::max(width, minimum);
}

BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
  if (!rect || index < 0 || index >= int(m_items.size())) return FALSE;
  // All tabs lie in one row that starts at 2 and does not wrap. With widths of 58 and 40, tab 1
  // reaches from 60 to 100.
  int left = 2;
  for (int i = 0; i < index; ++i) left += ItemWidth(m_items[std::size_t(i)]);
  *rect = RECT{left, 2, left + ItemWidth(m_items[std::size_t(index)]), 2 + RowHeight()};
  return TRUE;
}

// Turns the control's rectangle into the area for the page, or back again if `larger` is set; the
// two undo each other exactly. With a row height of 22, (0, 0, 200, 100) becomes (4, 26, 196, 96).
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) const {
  if (!rect) return;
  const int sign = larger ? -1 : 1;
  rect->left += sign * 4;
  rect->right -= sign * 4;
  rect->bottom -= sign * 4;
  rect->top += sign * (2 + RowHeight() + 2);
}

CSize CTabCtrl::SetItemSize(CSize size) {
  const CSize old = m_itemSize;
  m_itemSize = size;
  return old;
}

int CTabCtrl::SetMinTabWidth(int width) {
  const int old = m_minWidth;
  // A negative width brings back the default minimum in ItemWidth.
  m_minWidth = width;
  return old;
}

LRESULT CTabCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TCM_GETITEMRECT: return GetItemRect(int(wParam), reinterpret_cast<LPRECT>(lParam));
    case TCM_ADJUSTRECT: AdjustRect(BOOL(wParam), reinterpret_cast<LPRECT>(lParam)); return 0;
    case TCM_SETITEMSIZE: {
      // Width and height travel as two 16-bit halves of lParam, and the old size goes back packed
      // the same way.
      const CSize old = SetItemSize(CSize(LOWORD(lParam), HIWORD(lParam)));
      return MAKELPARAM(old.cx, old.cy);
    }
    case TCM_SETPADDING: SetPadding(CSize(LOWORD(lParam), HIWORD(lParam))); return 0;
    case TCM_SETMINTABWIDTH: return SetMinTabWidth(int(lParam));
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

bool CTabCtrl::UserSelect(int index) {
  if (!m_hWnd || !m_enabled || index < 0 || index >= int(m_items.size())) return false;
  NMHDR changing{};
  changing.code = TCN_SELCHANGING;
  // The parent is asked while the old tab is still current, and any answer but 0 keeps it. The
  // click still counts as delivered, hence true.
  if (NotifyParent(changing) != 0) return true;
  // Set before TCN_SELCHANGE so that the handler finds the new tab with GetCurSel.
  m_cur = index;
  NMHDR changed{};
  changed.code = TCN_SELCHANGE;
  NotifyParent(changed);
  return true;
}

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

// CBitmapButton ----------------------------------------------------------------------------

BOOL CBitmapButton::LoadBitmaps(UINT upId, UINT downId, UINT focusId, UINT disabledId) {
  // All four are released first, so the method can be called again, and no image of an earlier set
  // remains if the first load fails.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(upId)) return FALSE;
  // An id of 0 means there is no such image. Only the main bitmap decides the result; a failure to
  // load one of these three is not reported.
  if (downId) m_bitmapSel.LoadBitmap(downId);
  if (focusId) m_bitmapFocus.LoadBitmap(focusId);
  if (disabledId) m_bitmapDisabled.LoadBitmap(disabledId);
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  CSize size = m_bitmap.GetBitmapDimension();
  // The top left corner stays in place. A width of 0 leaves the window as it is, so the bitmaps
  // have to be loaded first.
  if (size.cx > 0) MoveWindow(m_rect.left, m_rect.top, size.cx, size.cy);
}
