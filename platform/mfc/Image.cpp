/*
 * Holds pictures as tightly packed RGBA rows, top row first, and draws on, scales, decodes and
 * encodes them. The drawing calls clip through Contains or FillRect, so callers may pass
 * coordinates outside the picture. Load picks a decoder from the leading bytes, and each decoder
 * fills a local image and moves it into this one only on success, so a failed read leaves the old
 * picture in place. Save encodes into memory first and touches the disk only once that has worked.
 */
#include "platform/mfc/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace halvory::platform {

namespace {

// Assembles the value byte by byte, so it depends on neither the host's byte order nor the
// alignment of p.
std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Read16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(x >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(std::uint8_t(x));
  v.push_back(std::uint8_t(x >> 8));
}

// Value of a pixel channel under a bit mask, scaled to 8 bits.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // Without this return the search for the lowest set bit would find nothing to stop at.
  if (!mask) return 255;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  std::uint32_t m = mask >> shift;
  int bits = 0;
  while ((m >> bits) & 1u) ++bits;
  std::uint32_t v = (pixel & mask) >> shift;
  // Wide channels keep their top eight bits.
  if (bits >= 8) return std::uint8_t(v >> (bits - 8));
  std::uint32_t max = (1u << bits) - 1;
  // Adding half of max rounds to nearest: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132, and the
  // full value 31 gives 255.
  return std::uint8_t((v * 255 + max / 2) / max);
}

}  // namespace

// Negative sides count as 0. The buffer is sized from the clamped members, which relies on m_width
// and m_height being declared before m_pixels.
Image::Image(int width, int height, Rgba fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_pixels(std::size_t(m_width) * std::size_t(m_height) * 4) {
  Fill(fill);
}

Rgba Image::GetPixel(int x, int y) const {
  if (!Contains(x, y)) return {0, 0, 0, 0};
  const std::uint8_t* p = &m_pixels[(std::size_t(y) * std::size_t(m_width) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Rgba c) {
  if (!Contains(x, y)) return;
  std::uint8_t* p = &m_pixels[(std::size_t(y) * std::size_t(m_width) + std::size_t(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Image::FillRect(int left, int top, int right, int bottom, Rgba p) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_width);
  bottom = std::min(bottom, m_height);
  // RowBytes does no bounds check, so an empty or fully clipped rectangle has to stop here.
  if (left >= right || top >= bottom) return;
  // The first row pixel by pixel, the others copied from it.
  const std::size_t rowBytes = std::size_t(right - left) * 4;
  std::uint8_t* first = RowBytes(top) + std::size_t(left) * 4;
  for (std::size_t i = 0; i < rowBytes; i += 4) {
    first[i] = p.r;
    first[i + 1] = p.g;
    first[i + 2] = p.b;
    first[i + 3] = p.a;
  }
  for (int y = top + 1; y < bottom; ++y) std::memcpy(RowBytes(y) + std::size_t(left) * 4, first, rowBytes);
}

void Image::FrameRect(int left, int top, int right, int bottom, Rgba p) {
  if (right <= left || bottom <= top) return;
  // The edges are placed from the unclipped corners, so a side lying outside the image disappears
  // instead of sliding to the image's border.
  FillRect(left, top, right, top + 1, p);
  FillRect(left, bottom - 1, right, bottom, p);
  FillRect(left, top, left + 1, bottom, p);
  FillRect(right - 1, top, right, bottom, p);
}

void Image::DrawLine(int x0, int y0, int x1, int y1, Rgba p) {
  // Bresenham's line, with dy kept negative so that one error term serves all directions. From (0,
  // 0) to (4, 2), err starts at 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
  long dx = std::labs(long(x1) - x0), dy = -std::labs(long(y1) - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long err = dx + dy;
  for (;;) {
    SetPixel(x0, y0, p);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use this one snapshot, so a single pass may step in x and y together, which gives
    // the diagonal moves.
    long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Image::Blit(int dx, int dy, const Image& src, int sx, int sy, int w, int h) {
  // Copy through a temporary so that a block may be copied within the same image.
  std::vector<Rgba> block;
  block.reserve(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) block.push_back(src.GetPixel(sx + x, sy + y));
  // Source pixels outside src are skipped here; otherwise the {0,0,0,0} that GetPixel answers for
  // them would overwrite the destination.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (src.Contains(sx + x, sy + y)) SetPixel(dx + x, dy + y, block[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
}

void Image::StretchBlit(int dx, int dy, int dw, int dh, const Image& src, int sx, int sy, int sw, int sh) {
  // Only the destination extents may be negative; a source block without positive sides draws
  // nothing.
  if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0) return;
  Image copy = src;  // the source may be this image
  int adw = std::abs(dw), adh = std::abs(dh);
  for (int y = 0; y < adh; ++y) {
    for (int x = 0; x < adw; ++x) {
      // Negative extents mirror, as StretchBlt does.
      int tx = dw < 0 ? dx - 1 - x : dx + x;
      // The mirrored block ends just before the given corner: dy = 10 with dh = -4 fills rows 9,
      // 8, 7 and 6.
      int ty = dh < 0 ? dy - 1 - y : dy + y;
      // Widened to long long so the product cannot overflow an int. Stretching 2 source columns to
      // 4 picks columns 0, 0, 1, 1.
      int fx = sx + int((long long)x * sw / adw);
      int fy = sy + int((long long)y * sh / adh);
      if (copy.Contains(fx, fy)) SetPixel(tx, ty, copy.GetPixel(fx, fy));
    }
  }
}

Image Image::Resized(int width, int height) const {
  Image out(width, height, {0, 0, 0, 0});
  // Uses the clamped size of out: a negative width passed on directly would mean mirroring, while
  // 0 makes StretchBlit return at once.
  out.StretchBlit(0, 0, out.Width(), out.Height(), *this, 0, 0, m_width, m_height);
  return out;
}

// BMP ----------------------------------------------------------------------------------------

std::vector<std::uint8_t> Image::WriteBmp(int bitsPerPixel) const {
  // Any depth other than 32 is written as 24 bits.
  int bpp = bitsPerPixel == 32 ? 32 : 24;
  // BMP rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, stored as
  // 16.
  std::size_t rowBytes = ((std::size_t(m_width) * std::size_t(bpp) + 31) / 32) * 4;
  std::size_t dataSize = rowBytes * std::size_t(m_height);
  std::vector<std::uint8_t> out;
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixels.
  out.reserve(54 + dataSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, std::uint32_t(54 + dataSize));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, std::uint32_t(m_width));
  Put32(out, std::uint32_t(m_height));  // bottom-up
  Put16(out, 1);
  Put16(out, std::uint16_t(bpp));
  Put32(out, 0);  // BI_RGB
  Put32(out, std::uint32_t(dataSize));
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // The positive height written above promises the bottom row first.
  for (int y = m_height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    for (int x = 0; x < m_width; ++x) {
      Rgba p = GetPixel(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
      if (bpp == 32) out.push_back(p.a);
    }
    while (out.size() - start < rowBytes) out.push_back(0);
  }
  return out;
}

bool Image::ReadBmp(const std::vector<std::uint8_t>& d, std::string& error) {
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return (error = "not a BMP file", false);
  std::uint32_t offset = Read32(&d[10]);
  std::uint32_t headerSize = Read32(&d[14]);
  // The sum is made in 64 bits so that a huge header size cannot wrap round and pass.
  if (headerSize < 40 || 14 + std::uint64_t(headerSize) > d.size()) return (error = "unsupported BMP header", false);
  std::int32_t width = std::int32_t(Read32(&d[18]));
  std::int32_t height = std::int32_t(Read32(&d[22]));
  std::uint16_t planes = Read16(&d[26]);
  std::uint16_t bpp = Read16(&d[28]);
  std::uint32_t compression = Read32(&d[30]);
  if (planes != 1) return (error = "BMP with more than one plane", false);
  if (bpp != 24 && bpp != 32) return (error = "BMP with " + std::to_string(bpp) + " bits per pixel is not supported", false);
  std::uint32_t rMask = 0x00FF0000, gMask = 0x0000FF00, bMask = 0x000000FF, aMask = 0;
  if (compression == 3 && bpp == 32) {
    // Masks follow a 40-byte header, or sit inside a longer one.
    if (14 + 40 + 12 > d.size()) return (error = "truncated BMP masks", false);
    rMask = Read32(&d[54]);
    gMask = Read32(&d[58]);
    bMask = Read32(&d[62]);
    // Only a header of at least 56 bytes has room for a fourth mask; with a shorter one aMask
    // stays 0 and the pixels become opaque.
    if (headerSize >= 56 && 14 + 56 <= d.size()) aMask = Read32(&d[66]);
  } else if (compression != 0) {
    return (error = "compressed BMP is not supported", false);
  }
  bool topDown = height < 0;
  // Negated in 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits.
  std::int64_t h64 = topDown ? -std::int64_t(height) : height;
  // Checked before the sides are multiplied or any pixel memory is allocated.
  if (width <= 0 || h64 <= 0 || width > kMaxSide || h64 > kMaxSide) return (error = "BMP size out of range", false);
  int w = width, h = int(h64);
  std::size_t rowBytes = ((std::size_t(w) * bpp + 31) / 32) * 4;
  // The offset is compared first, since the unsigned subtraction would wrap if it were past the
  // end.
  if (offset > d.size() || d.size() - offset < rowBytes * std::size_t(h)) return (error = "truncated BMP pixel data", false);
  Image img(w, h);
  bool alphaSeen = false;
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* src = &d[offset + rowBytes * std::size_t(row)];
    // In a bottom-up file of 3 rows, stored row 0 lands at y = 2.
    int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      Rgba p;
      if (bpp == 24) {
        p = {src[3 * x + 2], src[3 * x + 1], src[3 * x], 255};
      } else {
        std::uint32_t v = Read32(src + 4 * x);
        if (compression == 3) {
          p = {Channel(v, rMask), Channel(v, gMask), Channel(v, bMask), aMask ? Channel(v, aMask) : std::uint8_t(255)};
        } else {
          // The fourth byte is taken as alpha for now; the pass after the loop overrides it when
          // no pixel had a nonzero one.
          p = {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 24)};
          if (p.a) alphaSeen = true;
        }
      }
      img.SetPixel(x, y, p);
    }
  }
  // A 32-bit BI_RGB file whose fourth bytes are all zero carries no alpha: opaque.
  if (bpp == 32 && compression == 0 && !alphaSeen)
    for (std::size_t i = 3; i < img.m_pixels.size(); i += 4) img.m_pixels[i] = 255;
  *this = std::move(img);
  return true;
}

// PNG ----------------------------------------------------------------------------------------

bool Image::ReadPng(const std::vector<std::uint8_t>& data, std::string& error) {
  png_image png;
  // libpng's simplified interface requires a zeroed structure with its version set before the
  // first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
    error = std::string("not a readable PNG: ") + png.message;
    return false;
  }
  // Only the header has been read so far, so an oversized picture is turned away before its pixels
  // are allocated.
  if (png.width == 0 || png.height == 0 || png.width > std::uint32_t(kMaxSide) || png.height > std::uint32_t(kMaxSide)) {
    png_image_free(&png);
    error = "PNG size out of range";
    return false;
  }
  // Asks libpng to convert whatever the file holds to 8-bit RGBA, the layout of m_pixels; the row
  // stride of 0 below means rows without gaps.
  png.format = PNG_FORMAT_RGBA;
  Image img(int(png.width), int(png.height));
  if (!png_image_finish_read(&png, nullptr, img.m_pixels.data(), 0, nullptr)) {
    error = std::string("damaged PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  *this = std::move(img);
  return true;
}

bool Image::WritePng(std::vector<std::uint8_t>& out, std::string& error) const {
  if (Empty()) return (error = "an empty image cannot be written", false);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(m_width);
  png.height = png_uint_32(m_height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer this call only works out the size needed; the second call does the writing.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, m_pixels.data(), 0, nullptr)) {
    error = std::string("PNG encoding failed: ") + png.message;
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, m_pixels.data(), 0, nullptr)) {
    error = std::string("PNG encoding failed: ") + png.message;
    return false;
  }
  // The second call sets size to the bytes really written, so the buffer is cut to match.
  out.resize(size);
  return true;
}

bool Image::Load(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return (error = path.string() + ": cannot open", false);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bool ok;
  // Anything without the PNG signature goes to ReadBmp, which rejects data not starting with "BM".
  if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    ok = ReadPng(data, error);
  else
    ok = ReadBmp(data, error);
  if (!ok) error = path.string() + ": " + error;
  return ok;
}

bool Image::Save(const std::filesystem::path& path, std::string& error, int bmpBitsPerPixel) const {
  std::string ext = path.extension().string();
  // Lower-cased so that "PICTURE.PNG" is accepted too.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::uint8_t> data;
  if (ext == ".png") {
    if (!WritePng(data, error)) return false;
  } else if (ext == ".bmp") {
    // WriteBmp has no way to report an error, so the empty image is refused here.
    if (Empty()) return (error = "an empty image cannot be written", false);
    data = WriteBmp(bmpBitsPerPixel);
  } else {
    return (error = path.string() + ": unknown image type (use .png or .bmp)", false);
  }
  // Write beside the target and rename, so a failure never leaves half a file.
  std::filesystem::path temp = path;
  temp += ".part";
  {
    // The enclosing block closes the stream before the rename, as Windows may refuse to rename an
    // open file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return (error = path.string() + ": cannot write", false);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) {
      // The error_code overload keeps a failed clean-up from throwing and hiding the write error.
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return (error = path.string() + ": write failed", false);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return (error = path.string() + ": cannot replace the file", false);
  }
  return true;
}

}  // namespace halvory::platform
