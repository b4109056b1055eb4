#include "platform/gl/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/testing/TestFolder.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using platform::Image;
using platform::Rgba;

// Four coloured quarters: colours and their places must survive the round trip.
Image Quarters(int w, int h) {
  Image image(w, h);
  image.FillRect(0, 0, w / 2, h / 2, Rgba{220, 30, 30, 255});
  image.FillRect(w / 2, 0, w, h / 2, Rgba{30, 200, 40, 255});
  image.FillRect(0, h / 2, w / 2, h, Rgba{40, 50, 210, 255});
  image.FillRect(w / 2, h / 2, w, h, Rgba{250, 250, 250, 255});
  return image;
}

TEST(Jpeg, RoundTripKeepsSizeColoursAndPlaces) {
  TestFolder folder;
  for (auto [w, h] : {std::pair{64, 48}, std::pair{1, 1}, std::pair{333, 17}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Image source = Quarters(w, h);
    const fs::path path = folder / "q.jpg";
    std::string error;
    ASSERT_TRUE(platform::gl::WriteJpeg(source, path, 95, error)) << error;
    EXPECT_FALSE(fs::exists(folder / "q.jpg.part"));
    Image back;
    ASSERT_TRUE(platform::gl::ReadJpeg(path, back, error)) << error;
    ASSERT_EQ(back.Width(), w);
    ASSERT_EQ(back.Height(), h);
    for (auto [x, y] : {std::pair{w / 4, h / 4}, std::pair{3 * w / 4, h / 4},
                        std::pair{w / 4, 3 * h / 4}, std::pair{3 * w / 4, 3 * h / 4}}) {
      if (w < 8 || h < 8) break;  // quarters too small to keep their colour through blocks
      const Rgba a = source.GetPixel(x, y), b = back.GetPixel(x, y);
      EXPECT_NEAR(a.r, b.r, 12);
      EXPECT_NEAR(a.g, b.g, 12);
      EXPECT_NEAR(a.b, b.b, 12);
    }
  }
}

TEST(Jpeg, BadInputIsRefusedAndNothingIsLeftBehind) {
  TestFolder folder;
  std::string error;
  EXPECT_FALSE(platform::gl::WriteJpeg(Image(), folder / "empty.jpg", 90, error));
  EXPECT_FALSE(fs::exists(folder / "empty.jpg"));
  EXPECT_FALSE(platform::gl::WriteJpeg(Quarters(8, 8), fs::path(folder / "missing") / "x.jpg", 90, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;

  const Image keep(2, 2, Rgba{9, 9, 9, 255});
  struct Bad {
    const char* name;
    std::string bytes;
  };
  std::string truncated;
  {
    ASSERT_TRUE(platform::gl::WriteJpeg(Quarters(64, 64), folder / "whole.jpg", 90, error)) << error;
    std::ifstream in(folder / "whole.jpg", std::ios::binary);
    truncated.assign(std::istreambuf_iterator<char>(in), {});
    truncated.resize(truncated.size() / 3);
  }
  for (const Bad& b : {Bad{"text.jpg", "hello, not a picture"}, Bad{"header.jpg", "\xFF\xD8\xFF\xE0garbage"},
                       Bad{"cut.jpg", truncated}}) {
    SCOPED_TRACE(b.name);
    std::ofstream(folder / b.name, std::ios::binary) << b.bytes;
    Image image = keep;
    error.clear();
    EXPECT_FALSE(platform::gl::ReadJpeg(folder / b.name, image, error));
    EXPECT_NE(error.find(b.name), std::string::npos) << error;
    EXPECT_EQ(image, keep);
  }
  Image image = keep;
  EXPECT_FALSE(platform::gl::ReadJpeg(folder / "none.jpg", image, error));
  EXPECT_EQ(image, keep);
}

}  // namespace
}  // namespace halvory::test
