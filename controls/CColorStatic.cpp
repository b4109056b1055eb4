/*
 * Paints a static text and a group box in chosen colours by answering the reflected colour
 * message. Each control holds two colours and a brush made from the background colour; the shared
 * helpers change all three together and hand them out when the control is painted. Both start with
 * the system's window text and button face colours.
 */
#include "controls/CColorStatic.h"

IMPLEMENT_DYNAMIC(CColorStatic, CStatic)
IMPLEMENT_DYNAMIC(CColorGroup, CButton)

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CColorGroup, CButton)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

// Both controls keep the same three members and paint alike.
template <class Control>
void SetControlColors(Control& control, COLORREF text, COLORREF background, COLORREF& textMember,
                      COLORREF& backgroundMember, CBrush& brush) {
  textMember = text;
  backgroundMember = background;
  // The old brush must be released first, since a CBrush can hold only one handle. The repaint
  // comes last so that it meets the new colours.
  brush.DeleteObject();
  brush.CreateSolidBrush(background);
  control.Invalidate(TRUE);
}

HBRUSH ApplyControlColors(CDC* dc, COLORREF text, COLORREF background, CBrush& brush) {
  if (dc) {
    dc->SetTextColor(text);
    dc->SetBkColor(background);
  }
  // The control keeps ownership of the brush; the caller only paints with it.
  return brush;
}

}  // namespace

CColorStatic::CColorStatic() : m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBackground(GetSysColor(COLOR_BTNFACE)) {
  m_brBackground.CreateSolidBrush(m_crBackground);
}

CColorStatic::~CColorStatic() { m_brBackground.DeleteObject(); }

void CColorStatic::SetColors(COLORREF text, COLORREF background) {
  SetControlColors(*this, text, background, m_crText, m_crBackground, m_brBackground);
}

HBRUSH CColorStatic::CtlColor(CDC* dc, UINT) { return ApplyControlColors(dc, m_crText, m_crBackground, m_brBackground); }

CColorGroup::CColorGroup() : m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBackground(GetSysColor(COLOR_BTNFACE)) {
  m_brBackground.CreateSolidBrush(m_crBackground);
}

CColorGroup::~CColorGroup() { m_brBackground.DeleteObject(); }

void CColorGroup::SetColors(COLORREF text, COLORREF background) {
  SetControlColors(*this, text, background, m_crText, m_crBackground, m_brBackground);
}

HBRUSH CColorGroup::CtlColor(CDC* dc, UINT) { return ApplyControlColors(dc, m_crText, m_crBackground, m_brBackground); }
