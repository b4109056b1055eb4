// An in-memory RGBA image with the drawing the suite does on bitmaps, read and written as
// BMP (24 and 32 bit, uncompressed) and PNG. Coordinates outside the image are clipped;
// reading a malformed file answers false with the reason, never a partial image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/UiTypes.h"

namespace halvory::platform {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline Rgba ToRgba(COLORREF c, std::uint8_t alpha = 255) { return {GetRValue(c), GetGValue(c), GetBValue(c), alpha}; }
inline COLORREF ToColorRef(Rgba p) { return RGB(p.r, p.g, p.b); }

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgba fill = {0, 0, 0, 255});

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool Empty() const { return m_width == 0 || m_height == 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  // Rows top first, four bytes per pixel (r, g, b, a).
  const std::vector<std::uint8_t>& Bytes() const { return m_pixels; }
  // Row y's bytes (y within the image), for writing whole rows at once.
  std::uint8_t* RowBytes(int y) { return m_pixels.data() + std::size_t(y) * std::size_t(m_width) * 4; }

  // Outside the image: GetPixel answers {0,0,0,0}, SetPixel does nothing.
  Rgba GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba p);
  void Fill(Rgba p) { FillRect(0, 0, m_width, m_height, p); }
  // [left, right) x [top, bottom), clipped.
  void FillRect(int left, int top, int right, int bottom, Rgba p);
  void FrameRect(int left, int top, int right, int bottom, Rgba p);
  // Both end points drawn.
  void DrawLine(int x0, int y0, int x1, int y1, Rgba p);
  // Copies a w x h block of src at (sx, sy) to (dx, dy), clipped on both sides.
  void Blit(int dx, int dy, const Image& src, int sx, int sy, int w, int h);
  // Scales the src block onto the destination block (nearest pixel).
  void StretchBlit(int dx, int dy, int dw, int dh, const Image& src, int sx, int sy, int sw, int sh);
  // The image scaled to width x height (nearest pixel).
  Image Resized(int width, int height) const;

  bool operator==(const Image& o) const = default;

  // Files. Load and Save pick the format from the file's signature / extension.
  bool ReadBmp(const std::vector<std::uint8_t>& data, std::string& error);
  bool ReadPng(const std::vector<std::uint8_t>& data, std::string& error);
  // 24-bit drops alpha; 32-bit keeps it.
  std::vector<std::uint8_t> WriteBmp(int bitsPerPixel = 24) const;
  bool WritePng(std::vector<std::uint8_t>& out, std::string& error) const;
  bool Load(const std::filesystem::path& path, std::string& error);
  bool Save(const std::filesystem::path& path, std::string& error, int bmpBitsPerPixel = 24) const;

  // Largest side accepted when reading (guards against absurd headers).
  static constexpr int kMaxSide = 32768;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint8_t> m_pixels;
};

}  // namespace halvory::platform
