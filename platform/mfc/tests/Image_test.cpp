/*
 * Checks an image held in memory and the bitmap, device context and image list classes around it
 * by comparing pixels and error texts. One small picture with known pixels feeds the file and
 * malformed-data tests, going out through Save or a writer and back through Load or a reader. In
 * the device context test a bitmap must be selected before drawing, since the drawing calls change
 * the selected bitmap and GetPixel on the context reads it back. The image list test starts from
 * files instead: a strip is saved where the resource table points, loaded by number, then cut into
 * cells.
 */
#include "platform/mfc/CBitmap.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/mfc/tests/TestResources.h"

namespace halvory::test {
namespace {

using halvory::platform::Image;
using halvory::platform::Rgba;

// Seven pixels at 24 bits take 21 bytes, so each BMP row is padded to 24. The corner (6, 4) is
// half transparent, which is what shows whether a format keeps alpha.
Image Sample() {
  Image img(7, 5, {10, 20, 30, 255});  // odd width: BMP rows need padding
  img.SetPixel(0, 0, {255, 0, 0, 255});
  img.SetPixel(6, 4, {0, 0, 255, 128});
  img.DrawLine(0, 4, 6, 0, {0, 200, 0, 255});
  return img;
}

TEST(Image, FilesRoundTrip) {
  std::filesystem::path dir = MakeTempDir("mfc-img");
  Image img = Sample();
  // bmpBits is the depth handed to Save, with 0 for the PNG row. keepsAlpha selects the expected
  // alpha when the pixels are compared.
  struct Case {
    const char* name;
    int bmpBits;
    bool keepsAlpha;
  };
  const Case cases[] = {{"a.png", 0, true}, {"b.bmp", 32, true}, {"c.bmp", 24, false}};
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(img.Save(dir / c.name, error, c.bmpBits)) << error;
    Image back;
    ASSERT_TRUE(back.Load(dir / c.name, error)) << c.name << ": " << error;
    ASSERT_EQ(back.Width(), 7);
    ASSERT_EQ(back.Height(), 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        Rgba want = img.GetPixel(x, y);
        // A 24-bit file has no room for alpha, so pixel (6, 4), saved with 128, must come back
        // with 255 and its colour unchanged.
        if (!c.keepsAlpha) want.a = 255;
        EXPECT_EQ(back.GetPixel(x, y), want) << c.name << " at " << x << "," << y;
      }
  }
  std::filesystem::remove_all(dir);
}

TEST(Image, MalformedFilesAreRefused) {
  Image good = Sample();
  std::vector<std::uint8_t> bmp = good.WriteBmp(24);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    const char* reason;
  };
  // The five padded rows take 120 bytes, so cutting 10 from the end leaves the headers whole and
  // damages only the last row.
  std::vector<std::uint8_t> truncated(bmp.begin(), bmp.end() - 10);
  std::vector<std::uint8_t> huge = bmp;
  // The width is stored low byte first at offset 18, so FF FF FF 7F reads as 0x7FFFFFFF. The
  // reader must refuse it before sizing a buffer by it.
  huge[18] = 0xFF;
  huge[19] = 0xFF;
  huge[20] = 0xFF;
  huge[21] = 0x7F;  // width 2^31-1
  std::vector<std::uint8_t> eightBit = bmp;
  // Offset 28 is the low byte of the bits per pixel. Changing 24 to 8 leaves the rest of the
  // header as it was.
  eightBit[28] = 8;
  const Case cases[] = {
      {"empty", {}, "not a BMP"},
      {"truncated", truncated, "truncated"},
      {"huge", huge, "out of range"},
      {"8 bit", eightBit, "not supported"},
  };
  for (const auto& c : cases) {
    // A fresh picture for each case, so the last comparison blames a change on the case that made
    // it.
    Image img = Sample();
    std::string error;
    EXPECT_FALSE(img.ReadBmp(c.data, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(img, Sample()) << c.what;  // a failed read changes nothing
  }
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(good.WritePng(png, error));
  png.resize(png.size() / 2);
  Image img;
  EXPECT_FALSE(img.ReadPng(png, error));
  // The target began empty, so a failed PNG read must leave it empty.
  EXPECT_TRUE(img.Empty());
  // Two separate refusals: an image with no pixels under a known extension, and a good image under
  // an extension with no writer.
  EXPECT_FALSE(Image().Save("x.png", error));
  EXPECT_FALSE(good.Save("x.gif", error));
}

TEST(Image, FillRectPaintsOnlyTheBlockWithinTheImage) {
  // Right and bottom are exclusive: {2, 1, 3, 2} covers the single pixel (2, 1).
  struct Case {
    int left, top, right, bottom;
  } const cases[] = {
      {0, 0, 7, 5},      // the whole image
      {-3, -2, 4, 3},    // over the top left corner
      {5, 4, 20, 20},    // over the bottom right corner
      {2, 1, 3, 2},      // one pixel
      {4, 4, 2, 6},      // right of its right side: nothing
      {-10, -10, -1, 5}, // left of the image: nothing
  };
  // Both colours are partly transparent, so the exact comparison also shows that a fill replaces
  // pixels and does not blend them.
  const Rgba was{1, 2, 3, 4}, paint{9, 8, 7, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << " " << c.right << "," << c.bottom);
    Image image(7, 5, was);
    image.FillRect(c.left, c.top, c.right, c.bottom, paint);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        // Works out the expected block pixel by pixel without clipping. For {4, 4, 2, 6} no x is
        // both at least 4 and below 2, so nothing is painted.
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        EXPECT_EQ(image.GetPixel(x, y), inside ? paint : was) << x << "," << y;
      }
  }
}

TEST(Image, DeviceContextDrawingAndCopies) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 10, 8));
  // SelectObject returns the bitmap selected before, and here there was none.
  EXPECT_EQ(dc.SelectObject(&bmp), nullptr);
  dc.FillSolidRect(CRect(0, 0, 10, 8), RGB(255, 255, 255));
  // This overload takes a width and height, not a right and bottom: -5 + 8 = 3, so red covers
  // pixels 0 to 2 in each direction.
  dc.FillSolidRect(-5, -5, 8, 8, RGB(255, 0, 0));  // clipped at the corner
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(10, 0), COLORREF(0xFFFFFFFF));

  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  dc.SelectObject(&pen);
  dc.MoveTo(0, 7);
  dc.LineTo(5, 7);
  EXPECT_EQ(dc.GetPixel(4, 7), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(5, 7), RGB(255, 255, 255));  // the end point is not drawn

  CBrush brush(RGB(0, 128, 0));
  dc.SelectObject(&brush);
  // Right and bottom are exclusive, so the rectangle covers x 5 to 8 and y 0 to 3. (5, 0) lies on
  // its border and (6, 1) just within it.
  dc.Rectangle(5, 0, 9, 4);
  EXPECT_EQ(dc.GetPixel(5, 0), RGB(0, 0, 255));  // outline: pen
  EXPECT_EQ(dc.GetPixel(6, 1), RGB(0, 128, 0));  // inside: brush

  CDC dc2;
  CBitmap copy;
  ASSERT_TRUE(copy.CreateCompatibleBitmap(&dc2, 20, 16));
  dc2.SelectObject(&copy);
  // Doubles each direction, so target (5, 5) comes from source (2, 2) and (13, 3) from (6, 1).
  ASSERT_TRUE(dc2.StretchBlt(0, 0, 20, 16, &dc, 0, 0, 10, 8));
  EXPECT_EQ(dc2.GetPixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(dc2.GetPixel(13, 3), RGB(0, 128, 0));
  // Only 5 by 5 of the 10 by 10 block fits in a 20 by 16 target from (15, 11). The call clips it
  // and still succeeds.
  ASSERT_TRUE(dc2.BitBlt(15, 11, 10, 10, &dc, 0, 0));
  EXPECT_EQ(dc2.GetPixel(15, 11), RGB(255, 0, 0));

  Image half = copy.GetImage()->Resized(10, 8);
  EXPECT_EQ(half.GetPixel(2, 2), (Rgba{255, 0, 0, 255}));
  BITMAP info{};
  EXPECT_EQ(copy.GetBitmap(&info), int(sizeof(BITMAP)));
  EXPECT_EQ(info.bmWidth, 20);
  EXPECT_FALSE(bmp.CreateCompatibleBitmap(&dc, 4, 4));  // already holds one
}

TEST(Image, ImageListSplitsStripsAndLoadsResourceBitmaps) {
  // Number 302 names a file that is not written and 303 has no entry, so the two failures must
  // give different messages.
  CurrentResources resources(R"({"bitmaps": {"301": "strip.png", "302": "missing.png"}})");
  Image strip(48, 16, {0, 0, 0, 255});
  strip.FillRect(16, 0, 32, 16, {255, 0, 255, 255});
  strip.FillRect(32, 0, 48, 16, {0, 255, 0, 255});
  std::string error;
  ASSERT_TRUE(strip.Save(resources.Dir() / "strip.png", error)) << error;

  CBitmap bmp;
  ASSERT_TRUE(bmp.LoadBitmap(301)) << halvory::platform::LastResourceError();
  CBitmap absent;
  EXPECT_FALSE(absent.LoadBitmap(302));
  EXPECT_NE(halvory::platform::LastResourceError().find("missing.png"), std::string::npos);
  EXPECT_FALSE(absent.LoadBitmap(303));
  EXPECT_NE(halvory::platform::LastResourceError().find("bitmap 303"), std::string::npos);

  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4));
  // Add returns the index of the first new image. The 48 pixel strip gives 48 / 16 = 3 cells, and
  // the magenta middle one matches the mask colour throughout.
  EXPECT_EQ(images.Add(&bmp, RGB(255, 0, 255)), 0);
  ASSERT_EQ(images.GetImageCount(), 3);
  EXPECT_EQ(images.GetImage(1)->GetPixel(3, 3).a, 0);  // the mask colour is transparent
  EXPECT_EQ(images.GetImage(2)->GetPixel(3, 3), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(images.GetImage(3), nullptr);
  EXPECT_TRUE(images.Remove(0));
  EXPECT_EQ(images.GetImageCount(), 2);
}

}  // namespace
}  // namespace halvory::test
