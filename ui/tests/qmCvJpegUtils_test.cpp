#include "ui/qmCvJpegUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/lang/ResourceLibrary.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using halvory::platform::Image;
using halvory::platform::Rgba;

std::uint32_t U32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint32_t U16(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}

// A 3 x 2 picture whose every pixel differs, so that row order and channel order show.
Image Sample() {
  Image image(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      image.SetPixel(x, y, Rgba{std::uint8_t(10 + x), std::uint8_t(20 + y), std::uint8_t(30 + x + y), 255});
  return image;
}

class BitmapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Sample().Save(folder / "strip.png", error)) << error;
    std::ofstream(folder / "res.json") << R"({"language": "english", "bitmaps": {"301": "strip.png"}})";
    resources = halvory::platform::LoadResourceLibrary(folder / "res.json");
    ASSERT_NE(resources, nullptr) << halvory::platform::LastResourceError();
    previous = AfxGetResourceHandle();
    AfxSetResourceHandle(resources);
  }
  void TearDown() override {
    AfxSetResourceHandle(previous);
    halvory::platform::FreeResourceLibrary(resources);
  }
  TestFolder folder;
  HINSTANCE resources = nullptr;
  HINSTANCE previous = nullptr;
};

TEST_F(BitmapFiles, ResourceBitmapBecomesABmpFileWithBottomUpRows) {
  using Create = int (*)(UINT, CString&);
  for (Create create : {&qmCvJpegUtils::CreateBitmapFile, &qmCvJpegUtils::CreateDibBitmapFile}) {
    CString path = (folder / "out.bmp").c_str();
    ASSERT_EQ(create(301, path), 1);
    EXPECT_EQ(path.str(), folder / "out.bmp");
    const std::string b = ReadBytes(folder / "out.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(U32(b, 2), b.size());       // file size
    EXPECT_EQ(U32(b, 6), 0u);              // reserved
    EXPECT_EQ(U32(b, 10), 54u);            // pixel data behind the headers, no colour table
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 3u);
    EXPECT_EQ(U32(b, 22), 2u);
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 32u);
    EXPECT_EQ(U32(b, 30), 0u);             // uncompressed
    EXPECT_EQ(U32(b, 34), 3u * 4 * 2);     // image size
    EXPECT_EQ(b.size(), 54u + 24u);
    // First stored row is the picture's bottom row; pixels are blue, green, red.
    EXPECT_EQ(std::uint8_t(b[54]), 31);  // x 0, y 1: blue 30 + 0 + 1
    EXPECT_EQ(std::uint8_t(b[55]), 21);
    EXPECT_EQ(std::uint8_t(b[56]), 10);
    EXPECT_EQ(std::uint8_t(b[54 + 12 + 8]), 32);  // x 2, y 0
    // Read back by an independent reader, the picture is the same.
    Image back;
    std::string error;
    ASSERT_TRUE(back.Load(folder / "out.bmp", error)) << error;
    ASSERT_EQ(back.Width(), 3);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const Rgba p = back.GetPixel(x, y), q = Sample().GetPixel(x, y);
        EXPECT_EQ(std::tie(p.r, p.g, p.b), std::tie(q.r, q.g, q.b));
      }
  }
}

TEST_F(BitmapFiles, EmptyPathGetsATemporaryName) {
  const char* old = std::getenv("TMPDIR");
  const std::string oldTmp = old ? old : "";
  fs::create_directories(folder / "tmp");
  setenv("TMPDIR", (folder / "tmp").c_str(), 1);
  CString path;
  const int written = qmCvJpegUtils::CreateBitmapFile(301, path);
  if (old) setenv("TMPDIR", oldTmp.c_str(), 1); else unsetenv("TMPDIR");
  ASSERT_EQ(written, 1);
  EXPECT_EQ(fs::path(path.str()).parent_path(), fs::path(folder / "tmp"));
  EXPECT_EQ(path.Right(4), ".bmp");
  EXPECT_TRUE(fs::is_regular_file(path.str()));
}

TEST_F(BitmapFiles, FailuresAnswerZeroAndLeaveNoFile) {
  CString path = (folder / "none.bmp").c_str();
  EXPECT_EQ(qmCvJpegUtils::CreateBitmapFile(999, path), 0);
  EXPECT_EQ(qmCvJpegUtils::CreateDibBitmapFile(999, path), 0);
  EXPECT_FALSE(fs::exists(folder / "none.bmp"));
  CString blocked = (folder / "missing/dir/x.bmp").c_str();
  EXPECT_EQ(qmCvJpegUtils::CreateBitmapFile(301, blocked), 0);
  CBitmap empty;
  CString emptyPath = (folder / "empty.bmp").c_str();
  EXPECT_EQ(qmCvJpegUtils::WriteBitmapFile(empty, emptyPath), 0);
  EXPECT_FALSE(fs::exists(folder / "empty.bmp"));
}

TEST(BitmapToDib, RefusesBitFieldsAndCompressedRows) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(5, 1, 1, 24, nullptr));
  EXPECT_TRUE(qmCvJpegUtils::BitmapToDib(bitmap, 3).empty());
  EXPECT_TRUE(qmCvJpegUtils::BitmapToDib(bitmap, 1).empty());
  const auto dib = qmCvJpegUtils::BitmapToDib(bitmap, 0);
  // A 5-pixel row of 32 bits is 20 bytes: already a multiple of 4.
  EXPECT_EQ(dib.size(), 40u + 20u);
}

}  // namespace
}  // namespace halvory::test
