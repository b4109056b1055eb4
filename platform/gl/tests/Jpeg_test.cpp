#include "platform/gl/Jpeg.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <random>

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

// The address sanitizer reserves more address space than any limit allows, so the helpers of
// the memory test are built without it only.
#if !defined(__SANITIZE_ADDRESS__)
// Address space in use by this process, in bytes.
std::size_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * std::size_t(sysconf(_SC_PAGESIZE));
}

// Writes a picture whose output buffer must grow several times, with less and less memory
// left, until the compressor runs out in the middle. Answers 0 when a write failed cleanly
// for want of memory; a buffer freed twice aborts instead.
int WriteUntilMemoryRunsOut(const fs::path& path) {
  Image noise(1024, 1024);
  std::mt19937 random(7);
  for (int y = 0; y < noise.Height(); ++y)
    for (int x = 0; x < noise.Width(); ++x)
      noise.SetPixel(x, y, Rgba{std::uint8_t(random()), std::uint8_t(random()),
                                std::uint8_t(random()), 255});
  rlimit original{};
  getrlimit(RLIMIT_AS, &original);
  bool failedCleanly = false;
  for (std::size_t headroom = 24u << 20; headroom >= (1u << 20) && !failedCleanly;
       headroom -= 512u << 10) {
    rlimit tight = original;
    tight.rlim_cur = MappedBytes() + headroom;
    if (setrlimit(RLIMIT_AS, &tight) != 0) return 2;
    std::string error;
    try {
      failedCleanly = !platform::gl::WriteJpeg(noise, path, 100, error) &&
                      error.find("memory") != std::string::npos;
    } catch (const std::bad_alloc&) {
      // Too tight to even start: the picture's own copy did not fit.
    }
    setrlimit(RLIMIT_AS, &original);
  }
  return failedCleanly ? 0 : 3;
}
#endif

TEST(JpegDeathTest, RunningOutOfMemoryWhileCompressingFailsCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address-space limit works under the address sanitizer";
#else
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_max != RLIM_INFINITY) {
    GTEST_SKIP() << "the address space is limited from outside already";
  }
  // Mesa's drawing threads may be running: the child starts afresh rather than as a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's folder goes before it exits (exiting skips the destructors of its scope).
  auto run = [] {
    int code = 0;
    {
      TestFolder folder;
      code = WriteUntilMemoryRunsOut(folder / "noise.jpg");
    }
    std::exit(code);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace halvory::test
