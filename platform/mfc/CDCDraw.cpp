// Text in the selected font (the headless cell without one), the focus frame, transparent
// copies and the device contexts of windows.
#include <algorithm>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/WindowDC.h"

namespace {

// The code points of a UTF-8 text, one string each.
std::vector<std::string> CodePoints(const std::string& text) {
  std::vector<std::string> out;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80 && !out.empty()) out.back().push_back(char(c));
    else out.emplace_back(1, char(c));
  }
  return out;
}

// The characters as drawn: prefix marks taken out unless DT_NOPREFIX.
std::vector<std::string> DrawnCharacters(const std::string& text, UINT format) {
  std::vector<std::string> chars = CodePoints(text), out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (!(format & DT_NOPREFIX) && chars[i] == "&") {
      if (i + 1 < chars.size() && chars[i + 1] == "&") out.push_back(chars[++i]);
      continue;
    }
    out.push_back(chars[i]);
  }
  return out;
}

using Line = std::vector<std::string>;

bool IsBlank(const std::string& c) { return c == " " || c == "\t" || c == "\r" || c == "\n"; }

// Breaks each line between words so that it holds at most `columns` cells. The blanks where a
// line breaks are dropped; a word longer than a line stands alone; blanks at a line's end stay
// when they fit.
std::vector<Line> BreakWords(const std::vector<Line>& lines, int columns) {
  const std::size_t limit = std::size_t(columns);
  std::vector<Line> out;
  for (const Line& line : lines) {
    Line current;
    bool broken = false;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t wordStart = i;
      while (wordStart < line.size() && IsBlank(line[wordStart])) ++wordStart;
      std::size_t wordEnd = wordStart;
      while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
      const std::size_t blanks = broken && current.empty() ? 0 : wordStart - i;
      const std::size_t word = wordEnd - wordStart;
      if (word > 0 && !current.empty() && current.size() + blanks + word > limit) {
        out.push_back(std::move(current));
        current.assign(line.begin() + std::ptrdiff_t(wordStart), line.begin() + std::ptrdiff_t(wordEnd));
        broken = true;
      } else if (word > 0 || current.size() + blanks <= limit) {
        current.insert(current.end(), line.begin() + std::ptrdiff_t(wordStart - blanks),
                       line.begin() + std::ptrdiff_t(wordEnd));
      }
      i = wordEnd;
    }
    out.push_back(std::move(current));
  }
  return out;
}

}  // namespace

CSize CDC::GetTextExtent(const CString& text) const {
  const TEXTMETRIC cell = halvory::platform::FontMetrics(m_font);
  return CSize(int(CodePoints(text.str()).size()) * cell.tmAveCharWidth, cell.tmHeight);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  if (!rect) return 0;
  const TEXTMETRIC cell = halvory::platform::FontMetrics(m_font);
  const int cellWidth = cell.tmAveCharWidth, cellHeight = cell.tmHeight;
  // The characters by line: '\n' starts a line unless single-line; an expanded tab fills blank
  // cells up to the next multiple of eight.
  std::vector<Line> lines(1);
  for (const std::string& c : DrawnCharacters(text.str(), format)) {
    if (c == "\n" && !(format & DT_SINGLELINE)) {
      lines.emplace_back();
    } else if (c == "\t" && (format & DT_EXPANDTABS)) {
      lines.back().resize((lines.back().size() / 8 + 1) * 8, " ");
    } else {
      lines.back().push_back(c);
    }
  }
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
    lines = BreakWords(lines, std::max(0, int(rect->right - rect->left) / cellWidth));
  std::size_t widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.size());
  const int height = int(lines.size()) * cellHeight;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + int(widest) * cellWidth;
    rect->bottom = rect->top + height;
    return height;
  }
  Record("DrawText", *rect, m_textColor, text, format);
  halvory::platform::Image* img = Target();
  if (!img) return height;
  const CRect clip = (format & DT_NOCLIP) ? CRect(0, 0, img->Width(), img->Height()) : CRect(*rect);
  auto fill = [&](int l, int t, int r, int b, COLORREF color) {
    img->FillRect(std::max(l, int(clip.left)), std::max(t, int(clip.top)), std::min(r, int(clip.right)),
                  std::min(b, int(clip.bottom)), halvory::platform::ToRgba(color));
  };
  if (m_bkMode == OPAQUE)
    fill(rect->left, rect->top, rect->left + int(widest) * cellWidth, rect->top + height, m_bkColor);
  // A glyph is a block inside its cell: one pixel in from the sides, 3/16 of the height from the
  // top and bottom.
  const int marginX = cellWidth > 2 ? 1 : 0;
  const int marginY = (cellHeight * 3 + 8) / 16;
  for (std::size_t row = 0; row < lines.size(); ++row)
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      if (IsBlank(lines[row][column])) continue;
      const int x = rect->left + int(column) * cellWidth, y = rect->top + int(row) * cellHeight;
      fill(x + marginX, y + marginY, x + cellWidth - marginX, y + cellHeight - marginY, m_textColor);
    }
  Drawn();
  return height;
}

void CDC::DrawFocusRect(LPCRECT rect) {
  if (!rect) return;
  Record("DrawFocusRect", *rect, 0);
  halvory::platform::Image* img = Target();
  if (!img || rect->right <= rect->left || rect->bottom <= rect->top) return;
  auto invert = [img](int x, int y) {
    if (!img->Contains(x, y) || (x + y) % 2 != 0) return;
    auto p = img->GetPixel(x, y);
    img->SetPixel(x, y, {std::uint8_t(255 - p.r), std::uint8_t(255 - p.g), std::uint8_t(255 - p.b), p.a});
  };
  const int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
  for (int x = l; x <= r; ++x) {
    invert(x, t);
    if (b != t) invert(x, b);
  }
  for (int y = t + 1; y < b; ++y) {
    invert(l, y);
    if (r != l) invert(r, y);
  }
  Drawn();
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                         int srcHeight, UINT transparent) {
  Record("TransparentBlt", CRect(x, y, x + width, y + height), transparent);
  halvory::platform::Image* dst = Target();
  const halvory::platform::Image* from = src ? src->Target() : nullptr;
  if (!dst || !from || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  for (int dy = 0; dy < height; ++dy)
    for (int dx = 0; dx < width; ++dx) {
      const int sx = srcX + int(std::int64_t(dx) * srcWidth / width), sy = srcY + int(std::int64_t(dy) * srcHeight / height);
      if (!from->Contains(sx, sy)) continue;
      const auto p = from->GetPixel(sx, sy);
      if (halvory::platform::ToColorRef(p) == transparent) continue;
      dst->SetPixel(x + dx, y + dy, p);
    }
  Drawn();
  return TRUE;
}

HDC GetDC(HWND wnd) {
  auto* dc = new CDC;
  // A window whose painting is recorded hands the record to each of its device contexts.
  if (CWnd* w = CWnd::FromHandle(wnd)) dc->RecordInto(w->GetPaintRecord());
  return dc->GetSafeHdc();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
  if (CWnd* w = CWnd::FromHandle(m_hWnd)) RecordInto(w->GetPaintRecord());
}

CPaintDC::CPaintDC(CWnd* wnd) : CClientDC(wnd) {}

int ReleaseDC(HWND, HDC dc) {
  if (!dc) return 0;
  delete CDC::FromHandle(dc);
  return 1;
}
