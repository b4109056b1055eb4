/*
 * Builds a question box whose buttons, size and layout are worked out when the dialog opens. The
 * flags decide everything but the texts: the low four bits give the button type, the next four the
 * icon, and two high bits add the extra buttons. OnInitDialog creates the controls at a dummy
 * rectangle, measures the message and then moves everything into place. The id of the pressed
 * button becomes the dialog's result.
 */
#include "tools/annotations/CMessageBoxEx.h"

#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Icon.h"
#include "platform/mfc/SystemMetrics.h"

namespace {

// The button table: id, caption string, the flag that adds it (0: by the type).
struct ButtonSpec {
  int id;
  UINT caption;
  int flag;
  DWORD style;
};
// The order here is the order on screen, from left to right. Ids 6, 7 and 2 are the standard Yes,
// No and Cancel results; 30 and 31 are the box's own answers.
const ButtonSpec kButtons[] = {
    {6, 1109, 0, WS_GROUP | BS_DEFPUSHBUTTON},
    {30, 1111, 0x1000000, WS_GROUP},
    {7, 1110, 0, WS_GROUP},
    {31, 1112, 0x2000000, WS_GROUP},
    {2, 1113, 0, WS_GROUP},
};

}  // namespace

CMessageBoxEx::CMessageBoxEx(UINT titleId, UINT messageId, int flags) : CDialog(353), m_nFlags(flags) {
  m_strTitle.LoadString(titleId);
  m_strMessage.LoadString(messageId);
}

CMessageBoxEx::~CMessageBoxEx() {
  delete m_pIcon;
  delete[] m_pButtons;
  delete m_pMessage;
}

UINT CMessageBoxEx::GetIconId() const {
  switch (m_nFlags & 0xF0) {
    case 0x10: return 32513;  // error
    case 0x20: return 32514;  // question
    case 0x30: return 32515;  // warning
    default: return 32516;    // information
  }
}

BOOL CMessageBoxEx::OnInitDialog() {
  CDialog::OnInitDialog();
  // An empty title falls back to the application's name, and to an empty text when there is no
  // name.
  SetWindowText(m_strTitle.IsEmpty() ? CString(AfxGetAppName() ? AfxGetAppName() : "") : m_strTitle);

  std::vector<const ButtonSpec*> chosen;
  const int type = ButtonType();
  // Types 3 and 4 are the standard yes/no/cancel and yes/no sets; another type gets no buttons.
  // Flags 0x1000023 mean type 3 with the question icon and one extra button: ids 6, 30, 7 and 2.
  if (type == 3 || type == 4)
    for (const ButtonSpec& b : kButtons) {
      if (b.flag && !(m_nFlags & b.flag)) continue;
      if (b.id == 2 && type != 3) continue;
      chosen.push_back(&b);
    }
  m_nButtons = int(chosen.size());
  m_pButtons = m_nButtons ? new CButton[size_t(m_nButtons)] : nullptr;
  const CRect anywhere(0, 0, 1, 1);
  for (int i = 0; i < m_nButtons; ++i) {
    CString caption;
    caption.LoadString(chosen[size_t(i)]->caption);
    m_pButtons[i].Create(caption, chosen[size_t(i)]->style | WS_CHILD | WS_VISIBLE, anywhere, this, UINT(chosen[size_t(i)]->id));
    m_pButtons[i].SetFont(GetFont());
  }
  m_pIcon = new CStatic;
  m_pIcon->Create("", 0x203 | WS_CHILD | WS_VISIBLE, anywhere, this, UINT(-1));
  m_pIcon->SetFont(GetFont());
  m_pIcon->SetIcon(LoadIcon(nullptr, GetIconId()));

  // Layout: the icon at the top left, the message beside it, the buttons centred below.
  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  m_pIcon->MoveWindow(5, 5, cx, cy);
  const int buttonsWidth = cx + 81 * m_nButtons + 10;
  int contentWidth = buttonsWidth, contentHeight = 0;
  CSize text(0, 0);
  if (!m_strMessage.IsEmpty()) {
    // Word-wrapped in a square as wide as half the screen plus 100, in the box's font.
    const int wrap = GetSystemMetrics(SM_CXSCREEN) / 2 + 100;
    CRect measured(0, 0, wrap, wrap);
    CDC* dc = GetDC();
    // The message's font must be selected before measuring, or the size would be that of the
    // context's current font. The former font goes back before the context is released.
    CFont* previous = dc->SelectObject(GetFont());
    dc->DrawText(m_strMessage, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    dc->SelectObject(previous);
    ReleaseDC(dc);
    text = CSize(measured.Width(), measured.Height());
    if (buttonsWidth < text.cx) contentWidth = text.cx + cx + 10;
    contentHeight = text.cy + GetSystemMetrics(SM_CYCAPTION) + 38;
    m_pMessage = new CStatic;
    m_pMessage->Create(m_strMessage, WS_CHILD | WS_VISIBLE, anywhere, this, UINT(-1));
    m_pMessage->SetFont(GetFont());
    m_pMessage->MoveWindow(cx + 10, cy / 4 + 5, text.cx, text.cy);
  }
  MoveWindow(0, 0, cx + contentWidth, cy + contentHeight);
  const int windowWidth = cx + contentWidth;
  // Buttons are 75 wide and start 80 apart. With three buttons, an icon 32 wide and a short
  // message, the window is 317 wide, left is (317 - 228 - 10) / 2 = 39, and the buttons start at
  // 39, 119 and 199.
  const int left = (windowWidth - 76 * m_nButtons - 5 * (m_nButtons - 1)) / 2;
  const int top = std::max(int(text.cy), cy) + 15;
  for (int i = 0; i < m_nButtons; ++i) m_pButtons[i].MoveWindow(left + 80 * i, top, 75, 23);
  ModifyStyle(WS_SYSMENU, 0);
  return TRUE;
}

BOOL CMessageBoxEx::OnCommand(WPARAM wParam, LPARAM) {
  const int id = int(wParam & 0xFFFF);
  if (id == 2 && ButtonType() != 3) return TRUE;  // no Cancel button: Escape does nothing
  EndDialog(id);
  return TRUE;
}

// Does nothing without a Cancel button, the same rule OnCommand applies to id 2.
void CMessageBoxEx::OnCancel() {
  if (ButtonType() == 3) EndDialog(2);
}

void CMessageBoxEx::OnOK() { EndDialog(6); }
