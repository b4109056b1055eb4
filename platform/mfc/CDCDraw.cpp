// Text in the headless font, the focus frame, transparent copies and the device contexts of
// windows.
#include <algorithm>

#include "platform/mfc/CBitmap.h"

using halvory::platform::kHeadlessCharHeight;
using halvory::platform::kHeadlessCharWidth;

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

}  // namespace

CSize CDC::GetTextExtent(const CString& text) const {
  return CSize(int(CodePoints(text.str()).size()) * kHeadlessCharWidth, kHeadlessCharHeight);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  if (!rect) return 0;
  // Lay the characters out in cells: (column, line) of each drawn character.
  struct Cell {
    int column, line;
    bool blank;
  };
  std::vector<Cell> cells;
  int column = 0, line = 0, widest = 0;
  for (const std::string& c : DrawnCharacters(text.str(), format)) {
    if (c == "\n" && !(format & DT_SINGLELINE)) {
      ++line;
      column = 0;
      continue;
    }
    if (c == "\t" && (format & DT_EXPANDTABS)) {
      column = (column / 8 + 1) * 8;
    } else {
      cells.push_back({column, line, c == " " || c == "\t" || c == "\r" || c == "\n"});
      ++column;
    }
    widest = std::max(widest, column);
  }
  const int height = (line + 1) * kHeadlessCharHeight;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest * kHeadlessCharWidth;
    rect->bottom = rect->top + height;
    return height;
  }
  Record("DrawText", *rect, m_textColor, text, format);
  halvory::platform::Image* img = Target();
  if (!img) return height;
  const CRect clip(*rect);
  auto fill = [&](int l, int t, int r, int b, COLORREF color) {
    img->FillRect(std::max(l, int(clip.left)), std::max(t, int(clip.top)), std::min(r, int(clip.right)),
                  std::min(b, int(clip.bottom)), halvory::platform::ToRgba(color));
  };
  if (m_bkMode == OPAQUE)
    fill(clip.left, clip.top, clip.left + widest * kHeadlessCharWidth, clip.top + height, m_bkColor);
  for (const Cell& cell : cells) {
    if (cell.blank) continue;
    const int x = clip.left + cell.column * kHeadlessCharWidth, y = clip.top + cell.line * kHeadlessCharHeight;
    fill(x + 1, y + 3, x + kHeadlessCharWidth - 1, y + kHeadlessCharHeight - 3, m_textColor);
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

HDC GetDC(HWND) { return (new CDC)->GetSafeHdc(); }

int ReleaseDC(HWND, HDC dc) {
  if (!dc) return 0;
  delete CDC::FromHandle(dc);
  return 1;
}
