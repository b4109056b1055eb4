// Fonts of the headless screen. A font is a description (LOGFONT, laid out as LOGFONTW, so
// the system's records keep their sizes) known by a handle; handles live in halvory_uistate,
// so a font made by one deliverable measures the same in another, and a deleted font's handle
// falls back to the headless cell instead of dangling.
//
// Sizes derive from the headless cell (7 x 16 pixels, CBitmap.h), which is the cell of the
// message font at start: 9 points, lfHeight -12. For a font:
//   cell height H = lfHeight > 0: lfHeight; lfHeight < 0: round(-lfHeight * 4 / 3); 0: 16
//   cell width  W = lfWidth > 0: lfWidth; else round(H * 7 / 16), at least 1
// Every character is one cell; weight, italics and face do not change the cell. Text metrics:
// tmHeight H, tmAscent round(H * 13 / 16), tmDescent H - tmAscent, tmInternalLeading H minus the
// character height (-lfHeight, else round(H * 3 / 4)), tmExternalLeading 0, tmAveCharWidth and
// tmMaxCharWidth W. CreatePointFont takes tenths of a point at 96 dots per inch:
// lfHeight = -round(points * 96 / 720), so 8 points give -11 and 9 points -12.
#pragma once

#include <string>

#include "platform/mfc/CBitmap.h"

using LOGFONT = LOGFONTW;
using LPLOGFONT = LOGFONT*;
constexpr int LF_FACESIZE = 32;
constexpr std::int32_t FW_DONTCARE = 0;
constexpr std::int32_t FW_SEMIBOLD = 600;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;

// Text metrics laid out as the Windows TEXTMETRICW.
struct TEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  char16_t tmFirstChar;
  char16_t tmLastChar;
  char16_t tmDefaultChar;
  char16_t tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using LPTEXTMETRIC = TEXTMETRIC*;

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)

 public:
  CFont() = default;
  ~CFont() override;

  BOOL CreateFontIndirect(const LOGFONT* font);
  // pointSize in tenths of a point.
  BOOL CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc = nullptr);
  // font->lfHeight in tenths of a point.
  BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCTSTR faceName);
  // The description; answers its size, 0 when the font was not created (or is gone).
  int GetLogFont(LOGFONT* font) const;
  BOOL DeleteObject() override;

  HFONT GetSafeHandle() const { return m_hFont; }
  operator HFONT() const { return m_hFont; }
  // The object of a handle: the one that made it, else a wrapper kept by this module (which
  // does not delete the font when it goes). Null for a null handle.
  static CFont* FromHandle(HFONT font);

 private:
  HFONT m_hFont = nullptr;
  bool m_wrapper = false;
};

namespace halvory::platform {

// The cell and metrics of a description (the rule at the top of this file).
TEXTMETRIC FontMetrics(const LOGFONT& font);
// The metrics of a handle; the headless cell's for null or a handle that is gone.
TEXTMETRIC FontMetrics(HFONT font);
// The face name as UTF-8, and written from UTF-8 (cut at 31 UTF-16 units).
std::string FaceName(const LOGFONT& font);
void SetFaceName(LOGFONT& font, const char* name);

}  // namespace halvory::platform
