// Fonts: descriptions known by handle in halvory_uistate, their cells and metrics, the fonts of
// windows and of device contexts.
#include "platform/mfc/CFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/mfc/CWnd.h"
#include "platform/mfc/UiState.h"

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

using halvory::platform::kHeadlessCharHeight;
using halvory::platform::kHeadlessCharWidth;

namespace {

// Objects of this module that made a font, by handle.
std::map<HFONT, CFont*>& Owners() {
  // Entries are plain pointers that CreateFontIndirect adds and DeleteObject removes. The
  // destructor goes through DeleteObject too, so FromHandle does not find a font object that has
  // been destroyed.
  static std::map<HFONT, CFont*> owners;
  return owners;
}

// Wrappers handed out for handles no object of this module made; they live as long as the
// module and never delete their font.
std::map<HFONT, std::unique_ptr<CFont>>& Wrappers() {
  static std::map<HFONT, std::unique_ptr<CFont>> wrappers;
  return wrappers;
}

// Half away from zero, as the system's MulDiv rounds.
int RoundedRatio(long long value, long long numerator, long long denominator) {
  // Callers pass 32-bit sizes, and multiplying in long long keeps the product from overflowing
  // before the division brings it back into range.
  const long long product = value * numerator;
  const long long half = denominator / 2;
  // Integer division cuts towards zero, so a negative product is rounded as a positive one and
  // gets its sign back afterwards: -5 / 2 becomes -((5 + 1) / 2) = -3. The denominator must be
  // positive.
  return int(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

}  // namespace

CFont::~CFont() {
  // A wrapper only borrows its handle, so only an object that made its font deletes it here.
  if (!m_wrapper) DeleteObject();
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
  // An object holds one font at a time: a second create fails and keeps the first font until
  // DeleteObject has cleared the handle.
  if (!font || m_hFont) return FALSE;
  m_hFont = static_cast<HFONT>(halvory_ui_new_font(font, sizeof(LOGFONT)));
  if (!m_hFont) return FALSE;
  // Registered only once the handle exists, so that FromHandle answers this very object instead of
  // a wrapper.
  Owners()[m_hFont] = this;
  return TRUE;
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc) {
  LOGFONT font{};
  // The height carries tenths of a point only as far as CreatePointFontIndirect, which turns it
  // into pixels.
  font.lfHeight = pointSize;
  font.lfCharSet = DEFAULT_CHARSET;
  halvory::platform::SetFaceName(font, faceName);
  return CreatePointFontIndirect(&font, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC*) {
  if (!font) return FALSE;
  // Works on a copy because the caller's description is const. Only the height is converted, and
  // its sign does not matter: 105 or -105 (10.5 points) gives 105 * 96 / 720 = 14, stored as -14.
  // The other fields, lfWidth included, pass through unscaled.
  LOGFONT pixels = *font;
  // Tenths of a point at 96 dots per inch; a negative height asks for the character height.
  pixels.lfHeight = -std::abs(RoundedRatio(font->lfHeight, 96, 720));
  return CreateFontIndirect(&pixels);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName) {
  LOGFONT font{height,    width,       escapement,   orientation,   weight,       italic,         underline,
               strikeOut, charSet,     outPrecision, clipPrecision, quality,      pitchAndFamily, {}};
  halvory::platform::SetFaceName(font, faceName);
  return CreateFontIndirect(&font);
}

int CFont::GetLogFont(LOGFONT* font) const {
  if (!font || !m_hFont) return 0;
  return halvory_ui_font(m_hFont, font, sizeof(LOGFONT)) ? int(sizeof(LOGFONT)) : 0;
}

BOOL CFont::DeleteObject() {
  if (!m_hFont) return FALSE;
  auto it = Owners().find(m_hFont);
  // The entry goes only if it names this object, so a wrapper sharing the handle does not
  // unregister the font's maker.
  if (it != Owners().end() && it->second == this) Owners().erase(it);
  const int deleted = halvory_ui_delete_font(m_hFont);
  // Cleared whether or not the deletion succeeded: a second call answers FALSE, and the object can
  // create a new font.
  m_hFont = nullptr;
  return deleted ? TRUE : FALSE;
}

CFont* CFont::FromHandle(HFONT font) {
  if (!font) return nullptr;
  // Makers are looked up before wrappers, so code that created a font gets its own object back.
  if (auto it = Owners().find(font); it != Owners().end()) return it->second;
  // Indexing adds an empty slot for a new handle. Later calls find it filled and answer the same
  // pointer.
  std::unique_ptr<CFont>& wrapper = Wrappers()[font];
  if (!wrapper) {
    wrapper = std::make_unique<CFont>();
    wrapper->m_hFont = font;
    wrapper->m_wrapper = true;
  }
  return wrapper.get();
}

// ---- metrics ---------------------------------------------------------------------------------

namespace halvory::platform {

// Derives every size from the cell height. For lfHeight -11: height round(44 / 3) = 15, width
// round(105 / 16) = 7, ascent round(195 / 16) = 12, descent 3 and internal leading 15 - 11 = 4.
TEXTMETRIC FontMetrics(const LOGFONT& font) {
  int height = kHeadlessCharHeight;
  if (font.lfHeight > 0) height = font.lfHeight;
  else if (font.lfHeight < 0) height = RoundedRatio(-static_cast<long long>(font.lfHeight), 4, 3);
  height = std::max(height, 1);
  // A height of 1 would round to a width of 0, hence the lower bound.
  const int width = font.lfWidth > 0 ? font.lfWidth : std::max(1, RoundedRatio(height, kHeadlessCharWidth, kHeadlessCharHeight));
  const int character = font.lfHeight < 0 ? -font.lfHeight : RoundedRatio(height, 3, 4);
  TEXTMETRIC m{};
  m.tmHeight = height;
  m.tmAscent = RoundedRatio(height, 13, 16);
  // Taken as the remainder rather than rounded on its own, so that ascent and descent add up to
  // the height exactly.
  m.tmDescent = height - m.tmAscent;
  m.tmInternalLeading = std::max(0, height - character);
  m.tmExternalLeading = 0;
  m.tmAveCharWidth = width;
  m.tmMaxCharWidth = width;
  m.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  m.tmDigitizedAspectX = 96;
  m.tmDigitizedAspectY = 96;
  m.tmFirstChar = 0x20;
  m.tmLastChar = 0xFFFC;
  m.tmDefaultChar = 0x1F;
  m.tmBreakChar = 0x20;
  m.tmItalic = font.lfItalic;
  m.tmUnderlined = font.lfUnderline;
  m.tmStruckOut = font.lfStrikeOut;
  m.tmPitchAndFamily = font.lfPitchAndFamily;
  m.tmCharSet = font.lfCharSet;
  return m;
}

TEXTMETRIC FontMetrics(HFONT font) {
  LOGFONT description{};
  // The description is reset after a failed lookup, so nothing written by the call can leak into
  // the metrics. Its zero height then selects the headless cell.
  if (!font || !halvory_ui_font(font, &description, sizeof(description))) description = LOGFONT{};
  return FontMetrics(description);
}

std::string FaceName(const LOGFONT& font) {
  std::string out;
  // Ends at a zero unit or at the end of the array, so a name that fills all 32 units without a
  // terminator is not read past.
  for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) {
    char32_t c = font.lfFaceName[i];
    // A high surrogate followed by a low one forms a single code point, and the inner ++i consumes
    // the second unit. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < LF_FACESIZE && font.lfFaceName[i + 1] >= 0xDC00 &&
        font.lfFaceName[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(font.lfFaceName[++i]) - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void SetFaceName(LOGFONT& font, const char* name) {
  // Clearing the whole array makes a null name an empty face and provides the terminator, which
  // the loop below never writes.
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  if (!name) return;
  int n = 0;
  // Read as unsigned bytes, since a signed char above 0x7F would turn negative and defeat the
  // lead-byte comparisons.
  for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p;) {
    char32_t c = *p;
    // The lead byte tells how many continuation bytes follow, and the mask below keeps only its
    // payload bits. For C3 A9, extra is 1 and the code point is (0x03 << 6) | 0x29 = 0xE9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
    ++p;
    // Stops at the first byte that is not a continuation, the terminating zero included, so a
    // sequence cut short cannot carry the read past the end of the string.
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3F);
    // Whole code points only: a pair that would not fit is left out.
    const int units = c >= 0x10000 ? 2 : 1;
    if (n + units > LF_FACESIZE - 1) break;
    if (units == 2) {
      font.lfFaceName[n++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
      font.lfFaceName[n++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      font.lfFaceName[n++] = char16_t(c);
    }
  }
}

}  // namespace halvory::platform

// ---- windows and device contexts ---------------------------------------------------------------

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
  if (!m_hWnd) return nullptr;
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

CFont* CDC::SelectObject(CFont* font) {
  // Resolved before m_font is overwritten. The result is null when no font was selected, and
  // passing that null back later restores the same state.
  CFont* previous = CFont::FromHandle(m_font);
  m_font = font ? font->GetSafeHandle() : nullptr;
  return previous;
}

CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(m_font); }

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
  if (!metrics) return FALSE;
  *metrics = halvory::platform::FontMetrics(m_font);
  return TRUE;
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
  if (!text) return GetTextExtent(CString());
  const std::size_t length = std::strlen(text);
  // A negative count measures the whole string, and a larger one is cut to its length: 10 with
  // "abc" measures 3 characters. The text must be zero-terminated even when a count is given.
  return GetTextExtent(CString(std::string_view(text, count < 0 ? length : std::min(length, std::size_t(count)))));
}

int CDC::GetClipBox(LPRECT rect) const {
  const halvory::platform::Image* image = Target();
  // The clip box is the whole target image, or an empty rectangle without a target. The answer is
  // 1 for an empty box and 2 otherwise, even when rect is null.
  const CRect box = image ? CRect(0, 0, image->Width(), image->Height()) : CRect();
  if (rect) *rect = box;
  return box.IsRectEmpty() ? 1 : 2;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  // Only a plain fill with a created brush is supported. Any other operation answers FALSE and
  // draws nothing.
  if (rop != PATCOPY || !m_brush || !m_brush->IsCreated()) return FALSE;
  FillSolidRect(CRect(x, y, x + width, y + height), m_brush->GetColor());
  return TRUE;
}
