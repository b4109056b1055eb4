// Editing a tree item's label in place: the edit box over the label, its end by Return, Escape
// or the focus going, and the notifications the parent hears.
#include <string>

#include "platform/mfc/Controls.h"
#include "platform/mfc/CTreeCtrl.h"

namespace {

// The edit a tree puts over a label: Return ends the edit, Escape cancels it, before any dialog
// sees the key. It deletes itself when its window goes.
class CTreeLabelEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (!msg || msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE)) return FALSE;
    CWnd* parent = GetParent();
    if (parent && parent->IsKindOf(RUNTIME_CLASS(CTreeCtrl)))
      static_cast<CTreeCtrl*>(parent)->EndEditLabelNow(msg->wParam == VK_ESCAPE);
    return TRUE;
  }

 protected:
  void PostNcDestroy() override { delete this; }
};

}  // namespace

CEdit* CTreeCtrl::GetEditControl() const {
  CWnd* edit = CWnd::FromHandle(m_labelEdit);
  return edit ? static_cast<CEdit*>(edit) : nullptr;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
  if (!m_hWnd || !(GetStyle() & TVS_EDITLABELS) || !IsItem(item)) return nullptr;
  // A new edit ends the running one; while the parent hears an end it may start one at once.
  if (!m_endingLabelEdit) EndEditLabelNow(FALSE);
  if (!IsItem(item) || (m_labelEdit && !m_endingLabelEdit)) return nullptr;
  HWND self = m_hWnd;
  std::string text = GetItemText(item).str();
  NMTVDISPINFO begin{};
  begin.hdr.code = TVN_BEGINLABELEDITW;
  begin.item = Describe(item);
  begin.item.pszText = text.data();
  begin.item.cchTextMax = int(text.size());
  if (NotifyParent(begin.hdr) != 0 || !::IsWindow(self) || !IsItem(item)) return nullptr;
  EnsureVisible(item);
  CRect label;
  if (!GetItemRect(item, &label, TRUE)) return nullptr;
  auto* edit = new CTreeLabelEdit;
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, label, this, 1)) {
    delete edit;
    return nullptr;
  }
  edit->SetWindowText(GetItemText(item));
  edit->SetSel(0, -1);
  m_labelEdit = edit->GetSafeHwnd();
  m_labelItem = item;
  edit->SetFocus();
  return ::IsWindow(edit->GetSafeHwnd()) ? edit : nullptr;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) {
  CWnd* edit = CWnd::FromHandle(m_labelEdit);
  if (m_endingLabelEdit || !edit) {
    if (!edit) {
      m_labelEdit = nullptr;
      m_labelItem = nullptr;
    }
    return FALSE;
  }
  m_endingLabelEdit = true;
  HTREEITEM item = m_labelItem;
  HWND self = m_hWnd;
  HWND editHandle = m_labelEdit;
  const bool hadFocus = GetFocus() == edit;
  CString typed;
  edit->GetWindowText(typed);
  std::string text = typed.str();
  NMTVDISPINFO end{};
  end.hdr.code = TVN_ENDLABELEDITW;
  end.item = Describe(item);
  end.item.mask = TVIF_TEXT | TVIF_HANDLE;
  end.item.pszText = cancel ? nullptr : text.data();
  end.item.cchTextMax = int(text.size());
  const LRESULT keep = NotifyParent(end.hdr);
  // The edit closes once the notice is through; the tree may be gone by then.
  if (CWnd* closing = CWnd::FromHandle(editHandle)) {
    closing->ShowWindow(SW_HIDE);
    ::PostMessage(editHandle, WM_CLOSE, 0, 0);
  }
  if (!::IsWindow(self)) return TRUE;
  m_endingLabelEdit = false;
  // The parent started another edit while it heard the end: that one runs now.
  const bool restarted = m_labelEdit && m_labelEdit != editHandle;
  if (!restarted) {
    m_labelEdit = nullptr;
    m_labelItem = nullptr;
  }
  if (!cancel && keep && IsItem(item)) SetItemText(item, text.c_str());
  if (hadFocus && !restarted) SetFocus();
  return TRUE;
}
