// A written report as a browser shows it: headless Chromium loads the frameset page, and the
// screenshot must show the table of contents in the left frame and the report's pictures in
// the right one. Skipped where no Chromium is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/mfc/UiTypes.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmReportElement.h"
#include "ui/qmRepWriter.h"
#include "ui/tests/ModelPartSupport.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using halvory::platform::Image;
using halvory::platform::Rgba;

std::string FindChromium() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (fs::exists(candidate)) return candidate;
  return {};
}

bool Near(Rgba p, Rgba q, int tolerance) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
         std::abs(p.b - q.b) <= tolerance;
}

// Pixels of the screenshot's column range [x0, x1) close to a colour.
int Count(const Image& shot, int x0, int x1, Rgba colour, int tolerance) {
  int n = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = x0; x < x1 && x < shot.Width(); ++x)
      if (Near(shot.GetPixel(x, y), colour, tolerance)) ++n;
  return n;
}

// Headless Chromium's picture of a page, 1000 x 700.
bool Screenshot(const std::string& chromium, const TestFolder& folder, const std::string& page,
                Image& image) {
  const std::string shot = folder / "shot.png";
  const std::string command = "timeout 120 " + chromium +
                              " --headless --no-sandbox --disable-gpu --hide-scrollbars"
                              " --user-data-dir=" + (folder / "profile") +
                              " --window-size=1000,700 --screenshot=" + shot + " file://" + page +
                              " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::string error;
  const bool loaded = image.Load(shot, error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

void WriteBitmap(const CString& path, Rgba colour) {
  CBitmap bitmap;
  bitmap.SetImage(Image(120, 80, colour));
  CString target = path;
  ASSERT_EQ(qmCvJpegUtils::WriteBitmapFile(bitmap, target), 1);
}

TEST(ReportBrowser, ShowsBothFramesAndThePictures) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "no Chromium installed";
  }
  ReportStateGuard guard;
  TestSettingsKey key;
  TestFolder folder;
  key.SetFolder(folder.Path());
  CreateReportWriter(key.Key(), "Geometry Check");
  ASSERT_EQ(InitReportLocation(key.Key(), "Shot"), 1);
  ASSERT_TRUE(CreateReportFolders("fail %s"));
  SetReportTitle("Check of Bracket", "English", "Report Name|", "Shot", "", "", "", "", "Date|",
                 "User|", "Title", "Report", "", "", "", "");
  BeginReportSection(4, "Views");
  const Rgba green{0, 200, 0, 255}, magenta{200, 0, 200, 255};
  WriteBitmap(GetReportImageFolder() + "/band.bmp", green);
  // A view name with "#" and "%" still leads to its picture.
  WriteBitmap(GetReportImageFolder() + "/Front #1 100%.bmp", magenta);
  AddColoredImagePair("Front #1 100%", GetReportImageFolder() + "/band.bmp",
                      GetReportImageFolder() + "/Front #1 100%.bmp", RGB(255, 255, 255));
  WriteReport(0);

  Image image;
  ASSERT_TRUE(Screenshot(chromium, folder, folder / "Shot/qmReportIndex.htm", image));
  ASSERT_EQ(image.Width(), 1000);
  const int split = image.Width() / 5;  // the frameset's 20% column
  const Rgba linkBlue{0, 0, 0x88, 255};
  EXPECT_GT(Count(image, 0, split, linkBlue, 40), 20) << "contents frame empty";
  EXPECT_GT(Count(image, split, image.Width(), linkBlue, 40), 20) << "details frame empty";
  // Both pictures are shown whole (120 x 80 each), and nothing of them in the contents.
  EXPECT_GT(Count(image, split, image.Width(), green, 8), 9000);
  EXPECT_GT(Count(image, split, image.Width(), magenta, 8), 9000);
  EXPECT_EQ(Count(image, 0, split, magenta, 8), 0);
}

// The model's own picture, saved by the host as the report's JPEG, shows in the report.
TEST(ReportBrowser, ShowsTheModelPicture) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "no Chromium installed";
  }
  const double red[3] = {0.85, 0.1, 0.1};
  ModelReport report(red);
  ASSERT_NE(report.Document(), nullptr);
  ASSERT_TRUE(report.Start("Shot"));
  SetReportTitle("Check of Block", "English", "Report Name|", "Shot", "", "", "", "", "Date|",
                 "User|", "Title", "Report", "", "", "", "");
  BeginReportSection(4, "Views");
  CString picture;
  ASSERT_EQ(qmCvJpegUtils::SaveModelImage(picture, "Isometric", report.Document()), 1);
  AddReportImages("Isometric", picture, "", "Isometric", "");
  WriteReport(0);

  Image image;
  ASSERT_TRUE(Screenshot(chromium, report.Folder(), report.Folder() / "Shot/qmReportIndex.htm", image));
  const int split = image.Width() / 5;
  long shaded = 0, outside = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgba p = image.GetPixel(x, y);
      const bool red = p.r > 60 && p.r > 3 * p.g && p.r > 3 * p.b;
      (x < split ? outside : shaded) += red;
    }
  EXPECT_GT(shaded, 20000) << "the model picture does not show";
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace halvory::test
