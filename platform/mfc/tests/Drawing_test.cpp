// Device-independent sections, free-standing bitmaps, text in the headless font, the focus
// frame, transparent copies and the system colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/tests/TestResources.h"

namespace halvory::test {
namespace {

using halvory::platform::Image;
using halvory::platform::Rgba;

// Describes an uncompressed image unless told otherwise. A positive height means that rows are
// stored from the bottom up, a negative one from the top down.
BITMAPINFO Header(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, bits, compression, 0, 0, 0, 0, 0};
  return info;
}

// Gives every channel its own formula, so swapped channels, rows or columns show up. Pixel (2, 1)
// is red 81, green 32, blue 5, alpha 198.
Rgba PatternPixel(int x, int y) { return {std::uint8_t(40 * x + 1), std::uint8_t(30 * y + 2), std::uint8_t(x * y + 3), std::uint8_t(200 - x)}; }

// Sections of widths 1 to 5 at both depths and both row orders: written through their bits,
// seen in their image, read back and written again with GetDIBits and SetDIBits.
TEST(DibSection, PixelsThroughBitsImageAndDIBits) {
  // At 24 bits these widths meet every possible padding: rows of 3, 6, 9, 12 and 15 bytes grow to
  // 4, 8, 12, 12 and 16.
  for (WORD bits : {WORD(24), WORD(32)})
    for (LONG width = 1; width <= 5; ++width)
      for (LONG height : {LONG(3), LONG(-3)}) {
        const std::string what = std::to_string(bits) + "/" + std::to_string(width) + "/" + std::to_string(height);
        BITMAPINFO info = Header(width, height, bits);
        void* raw = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
        ASSERT_NE(section, nullptr) << what;
        const std::size_t row = DibRowSize(width, bits), bytes = bits / 8;
        EXPECT_EQ(row % 4, 0u);
        EXPECT_GE(row, bytes * std::size_t(width));
        auto* p = static_cast<std::uint8_t*>(raw);
        for (int y = 0; y < 3; ++y)  // picture row y from the top
          for (int x = 0; x < width; ++x) {
            const std::size_t line = height < 0 ? std::size_t(y) : std::size_t(2 - y);
            std::uint8_t* px = p + row * line + bytes * std::size_t(x);
            const Rgba c = PatternPixel(x, y);
            // The bytes of a pixel lie in the order blue, green, red, with alpha as a fourth at 32
            // bits.
            px[0] = c.b;
            px[1] = c.g;
            px[2] = c.r;
            if (bytes == 4) px[3] = c.a;
          }
        // Fetched after the writes through the raw pointer, so the image has to reflect what was
        // stored there.
        const Image& image = *CBitmap::FromHandle(section)->GetImage();
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < width; ++x) {
            Rgba expected = PatternPixel(x, y);
            // 24-bit pixels have no room for alpha and read as opaque.
            if (bits == 24) expected.a = 255;
            ASSERT_EQ(image.GetPixel(x, y), expected) << what << " at " << x << "," << y;
          }
        DIBSECTION ds{};
        // GetObject returns the number of bytes it filled in; the full size shows that the bitmap
        // is a section and not a plain one.
        ASSERT_EQ(GetObject(section, int(sizeof(ds)), &ds), int(sizeof(ds)));
        EXPECT_EQ(ds.dsBm.bmBitsPixel, bits);
        // The height is reported as 3 for top-down sections as well, without the sign.
        EXPECT_EQ(ds.dsBm.bmHeight, 3);
        EXPECT_EQ(ds.dsBmih.biSizeImage, row * 3);
        EXPECT_EQ(ds.dsBm.bmBits, raw);

        // 24-bit bottom-up rows of any bitmap, padding cleared.
        BITMAPINFO read = Header(width, 3, 24);
        const std::size_t row24 = DibRowSize(width, 24);
        // Filled with a nonzero byte, so zeros in the padding can only come from GetDIBits.
        std::vector<std::uint8_t> rows(row24 * 3, 0xEE);
        ASSERT_EQ(GetDIBits(nullptr, section, 0, 3, rows.data(), &read, DIB_RGB_COLORS), 3) << what;
        for (int x = 0; x < width; ++x) {
          const Rgba top = PatternPixel(x, 0);
          // The header asks for a positive height, so the rows arrive bottom-up whatever the
          // section's own order, and the picture's top row is the third line in the buffer.
          const std::uint8_t* last = rows.data() + row24 * 2 + 3 * std::size_t(x);
          EXPECT_EQ(last[0], top.b) << what;
          EXPECT_EQ(last[2], top.r) << what;
        }
        // At width 4 the row has no padding and the loop does not run.
        for (std::size_t i = 3 * std::size_t(width); i < row24; ++i) EXPECT_EQ(rows[i], 0) << what << " padding";
        // Written back into a fresh bitmap.
        HBITMAP copy = CreateCompatibleBitmap(nullptr, width, 3);
        ASSERT_EQ(SetDIBits(nullptr, copy, 0, 3, rows.data(), &read, DIB_RGB_COLORS), 3);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < width; ++x) {
            Rgba expected = PatternPixel(x, y);
            // The pixels went through 24-bit rows, so the alpha of a 32-bit section is lost as
            // well.
            expected.a = 255;
            ASSERT_EQ(CBitmap::FromHandle(copy)->GetImage()->GetPixel(x, y), expected) << what;
          }
        EXPECT_TRUE(DeleteObject(copy));
        EXPECT_TRUE(DeleteObject(section));
      }
}

TEST(DibSection, RefusesHeadersItCannotHold) {
  // In turn: no width, no height, two unsupported depths, a compression other than BI_RGB, and a
  // side one beyond the largest allowed.
  const BITMAPINFO bad[] = {Header(0, 3, 24), Header(3, 0, 24), Header(3, 3, 16), Header(3, 3, 8),
                            Header(3, 3, 24, 1), Header(Image::kMaxSide + 1, 1, 24)};
  for (const BITMAPINFO& info : bad) {
    // Starts as a non-null value, so the check below proves that a refused call clears the
    // pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
  // Reading with a width other than the bitmap's, or past its rows, reads nothing.
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 4, 2);
  BITMAPINFO read = Header(5, 2, 24);
  // More than any read here needs: two rows of five 24-bit pixels take 2 x 16 = 32 bytes.
  std::vector<std::uint8_t> rows(64);
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, rows.data(), &read, DIB_RGB_COLORS), 0);
  read = Header(4, 2, 24);
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 2, 1, rows.data(), &read, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 1, 9, rows.data(), &read, DIB_RGB_COLORS), 1) << "lines cut at the height";
  // With no bits, the header is filled in.
  BITMAPINFO header{};
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, nullptr, &header, DIB_RGB_COLORS), 2);
  // The header was all zeros, so these values come from the bitmap; one made by
  // CreateCompatibleBitmap reports 32 bits.
  EXPECT_EQ(header.bmiHeader.biWidth, 4);
  EXPECT_EQ(header.bmiHeader.biBitCount, 32);
  DeleteObject(bitmap);
}

TEST(FreeStandingBitmap, AttachDetachAndDelete) {
  HBITMAP handle = CreateCompatibleBitmap(nullptr, 3, 2);
  ASSERT_NE(handle, nullptr);
  CBitmap owner;
  ASSERT_TRUE(owner.Attach(handle));
  EXPECT_EQ(owner.GetBitmapDimension(), CSize(3, 2));
  EXPECT_FALSE(owner.Attach(CreateCompatibleBitmap(nullptr, 1, 1))) << "holds one already";
  CBitmap member;
  member.CreateCompatibleBitmap(nullptr, 1, 1);
  CBitmap other;
  // The member converts to its handle here, but that handle still belongs to the object, so
  // another owner may not take it.
  EXPECT_FALSE(other.Attach(member)) << "a bitmap of an object is not free-standing";
  // Detach hands the handle over without freeing it. The size is still 3 x 2, so the refused
  // second Attach left the first bitmap in place, and the caller now has to delete it.
  HBITMAP out = owner.Detach();
  EXPECT_TRUE(owner.IsEmpty());
  EXPECT_EQ(CBitmap::FromHandle(out)->GetBitmapDimension(), CSize(3, 2));
  EXPECT_TRUE(DeleteObject(out));
  EXPECT_TRUE(DeleteObject(member)) << "frees the object's pixels";
  // Deleting through the handle reaches the object that owns it, which is left empty and not
  // holding a dead handle.
  EXPECT_TRUE(member.IsEmpty());
}

TEST(DibSection, LoadImageTakesTheFileDepth) {
  Image picture(3, 2, {10, 20, 30, 100});
  // Id 4 names a file that is never written and id 5 is not listed; both loads at the end must
  // give null.
  CurrentResources resources(R"({"language": "english", "bitmaps": {"1": "a32.bmp", "2": "a24.bmp", "3": "a.png", "4": "none.bmp"}})");
  std::string error;
  ASSERT_TRUE(picture.Save(resources.Dir() / "a32.bmp", error, 32)) << error;
  ASSERT_TRUE(picture.Save(resources.Dir() / "a24.bmp", error, 24)) << error;
  ASSERT_TRUE(picture.Save(resources.Dir() / "a.png", error)) << error;
  struct Case {
    UINT id;
    WORD bits;
    std::uint8_t alpha;
  } cases[] = {{1, 32, 100}, {2, 24, 255}, {3, 32, 100}};
  // The 32-bit BMP and the PNG keep the alpha of 100. Saving at 24 bits drops it, so that pixel
  // comes back as 255.
  for (const Case& c : cases) {
    HBITMAP section = LoadImage(AfxGetResourceHandle(), c.id, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(section, nullptr) << c.id;
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(section, int(sizeof(ds)), &ds), int(sizeof(ds)));
    EXPECT_EQ(ds.dsBmih.biBitCount, c.bits) << c.id;
    // (2, 1) is the bottom right pixel of the 3 x 2 picture.
    EXPECT_EQ(CBitmap::FromHandle(section)->GetImage()->GetPixel(2, 1), (Rgba{10, 20, 30, c.alpha})) << c.id;
    DeleteObject(section);
  }
  EXPECT_EQ(LoadImage(AfxGetResourceHandle(), 4, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
  EXPECT_EQ(LoadImage(AfxGetResourceHandle(), 5, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
}

TEST(DeviceContext, DrawingIntoASectionReachesItsBits) {
  BITMAPINFO info = Header(2, 2, 24);
  void* raw = nullptr;
  CBitmap section;
  section.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0));
  CDC dc;
  dc.SelectObject(&section);
  dc.SetPixel(0, 0, RGB(1, 2, 3));  // top left: the last row of a bottom-up section
  // A row of two 24-bit pixels takes 6 bytes, padded to 8, so the second memory line, the
  // picture's top row, starts at byte 8. Blue comes first there: 3, then 2, then 1.
  const auto* p = static_cast<const std::uint8_t*>(raw) + DibRowSize(2, 24);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(p[2], 1);
}

TEST(DeviceContext, TextInTheHeadlessFont) {
  CDC screen;
  // The text has 5 characters but 7 bytes in UTF-8, so counting bytes would give 49 and not 35. A
  // cell is 7 x 16.
  EXPECT_EQ(screen.GetTextExtent("Größe"), CSize(5 * 7, 16)) << "code points, not bytes";
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(nullptr, 40, 40);
  CDC dc;
  dc.SelectObject(&canvas);
  dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
  dc.SetTextColor(RGB(200, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  CRect rect(0, 0, 40, 40);
  EXPECT_EQ(dc.DrawText("a b", &rect, DT_SINGLELINE), 16);
  EXPECT_EQ(dc.GetPixel(3, 8), RGB(200, 0, 0)) << "glyph of a";
  EXPECT_EQ(dc.GetPixel(0, 8), RGB(255, 255, 255)) << "margin";
  EXPECT_EQ(dc.GetPixel(7 + 3, 8), RGB(255, 255, 255)) << "space";
  // Cells are 7 pixels wide, so the third character starts at 14.
  EXPECT_EQ(dc.GetPixel(14 + 3, 8), RGB(200, 0, 0)) << "glyph of b";

  struct Case {
    const char* text;
    UINT format;
    LONG width, height;
  } cases[] = {
      {"&File", 0, 4 * 7, 16},                      // the prefix mark is not drawn
      {"&&", 0, 7, 16},                             // a doubled mark draws one
      {"&File", DT_NOPREFIX, 5 * 7, 16},
      {"a\tb", DT_EXPANDTABS | DT_SINGLELINE, 9 * 7, 16},
      {"a\tb", DT_SINGLELINE, 3 * 7, 16},
      {"ab\ncde", 0, 3 * 7, 32},
      {"ab\ncde", DT_SINGLELINE, 6 * 7, 16},
  };
  // A tab expands to the next multiple of 8 columns, which puts b in the ninth cell; unexpanded it
  // takes one cell. A line break starts a second row of 16, but under DT_SINGLELINE it takes a
  // cell like any character: 6 x 7 = 42.
  for (const Case& c : cases) {
    // Starts empty and away from the origin, to show that DT_CALCRECT moves the right and bottom
    // edges and keeps the top left corner.
    CRect calc(5, 5, 5, 5);
    dc.DrawText(c.text, &calc, c.format | DT_CALCRECT);
    EXPECT_EQ(calc, CRect(5, 5, 5 + c.width, 5 + c.height)) << c.text << " " << c.format;
  }

  // Opaque text fills its extent with the background colour, clipped to the rectangle.
  dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(RGB(0, 0, 90));
  CRect clip(0, 0, 10, 10);
  // The text needs 21 x 16 but the rectangle is 10 x 10. Pixel (9, 9) lies in the glyph of b,
  // which is cut off from x = 10 on.
  dc.DrawText("abc", &clip, DT_SINGLELINE);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 90));
  EXPECT_EQ(dc.GetPixel(9, 9), RGB(200, 0, 0));
  EXPECT_EQ(dc.GetPixel(10, 5), RGB(255, 255, 255)) << "clipped";
}

TEST(DeviceContext, FocusFrameAndTransparentCopy) {
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(nullptr, 10, 10);
  CDC dc;
  dc.SelectObject(&canvas);
  dc.FillSolidRect(0, 0, 10, 10, RGB(10, 20, 30));
  const Image before = *canvas.GetImage();
  CRect frame(2, 2, 8, 6);
  // Inverts alternate pixels along the border: 10, 20, 30 becomes 245, 235, 225. The right and
  // bottom edges are exclusive, so the last corner is (7, 5).
  dc.DrawFocusRect(&frame);
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(245, 235, 225));
  EXPECT_EQ(dc.GetPixel(3, 2), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetPixel(7, 5), RGB(245, 235, 225));
  EXPECT_EQ(dc.GetPixel(4, 4), RGB(10, 20, 30)) << "inside untouched";
  // Inverting the same pixels again restores them, which is how a focus frame is removed.
  dc.DrawFocusRect(&frame);
  EXPECT_EQ(*canvas.GetImage(), before);

  CBitmap strip;
  Image pixels(4, 1, {0, 0, 0, 255});
  pixels.SetPixel(1, 0, {9, 9, 9, 255});
  pixels.SetPixel(3, 0, {0, 0, 1, 255});
  strip.SetImage(pixels);
  CDC memory;
  memory.SelectObject(&strip);
  // Black is the transparent colour. It must match exactly: pixel 3 differs from it by one in blue
  // and is still copied.
  ASSERT_TRUE(dc.TransparentBlt(0, 0, 4, 1, &memory, 0, 0, 4, 1, RGB(0, 0, 0)));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(9, 9, 9));
  EXPECT_EQ(dc.GetPixel(3, 0), RGB(0, 0, 1));
  // Stretched by nearest pixel: each source pixel twice.
  ASSERT_TRUE(dc.TransparentBlt(0, 5, 8, 1, &memory, 0, 0, 4, 1, RGB(0, 0, 0)));
  // Source pixel 1 lands on 2 and 3. Source pixel 2 is black, so 4 keeps the canvas colour.
  EXPECT_EQ(dc.GetPixel(2, 5), RGB(9, 9, 9));
  EXPECT_EQ(dc.GetPixel(3, 5), RGB(9, 9, 9));
  EXPECT_EQ(dc.GetPixel(4, 5), RGB(10, 20, 30));
  EXPECT_FALSE(dc.TransparentBlt(0, 0, 0, 1, &memory, 0, 0, 4, 1, 0));
}

TEST(SystemColours, FixedTable) {
  // Compared as exact values, so the colours must not follow the theme of the desktop the tests
  // run on.
  const std::pair<int, COLORREF> table[] = {
      {COLOR_WINDOW, RGB(255, 255, 255)},   {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_HIGHLIGHT, RGB(0, 120, 215)},  {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
      {COLOR_GRAYTEXT, RGB(109, 109, 109)}, {COLOR_MENU, RGB(240, 240, 240)},
      {COLOR_BTNFACE, RGB(240, 240, 240)},  {COLOR_BTNSHADOW, RGB(160, 160, 160)},
  };
  for (const auto& [index, colour] : table) {
    EXPECT_EQ(GetSysColor(index), colour) << index;
    EXPECT_EQ(CBrush::FromHandle(GetSysColorBrush(index))->GetColor(), colour) << index;
    EXPECT_EQ(GetSysColorBrush(index), GetSysColorBrush(index)) << "one brush per colour";
  }
}

}  // namespace
}  // namespace halvory::test
