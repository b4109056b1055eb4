/*
 * Checks the picture helpers through what they leave on disk: bitmaps and icons taken from a
 * resource library, and JPEG images saved from a model view. The bitmap tests make a JSON library
 * current, write a BMP file by id, then examine it byte by byte and through a separate image
 * reader. The model tests start a report, save views into its image folder and judge the decoded
 * pixels by colour, outline and difference between views. The resource handle, temporary names and
 * request log are shared state, so each test puts back or scopes what it changes.
 */
#include "ui/qmCvJpegUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gl/Jpeg.h"
#include "platform/win/RequestLog.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"
#include "platform/testing/TestFolder.h"
#include "platform/win/Files.h"
#include "ui/CReportNameDlg.h"
#include "ui/tests/ModelPartSupport.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

namespace fs = std::filesystem;
using halvory::platform::Image;
using halvory::platform::Rgba;

// Reads four bytes, lowest first, whatever the byte order of the machine: 36 00 00 00 in hex gives
// 54. The step through uint8_t keeps a byte of 0x80 or more from being sign-extended into the
// higher bits. The caller makes sure that at + 3 lies inside the string.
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
  // Pixel (0, 1) becomes red 10, green 21, blue 31, and pixel (2, 0) becomes red 12, green 20,
  // blue 32. These are the values looked for in the stored bytes below.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      image.SetPixel(x, y, Rgba{std::uint8_t(10 + x), std::uint8_t(20 + y), std::uint8_t(30 + x + y), 255});
  return image;
}

// Makes a library with one bitmap, id 301, the current resource module for the length of a test.
// The functions under test get just an id, so the module has to be current before they are called.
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
    // The old handle goes back first, so that the current module is never a library that has been
    // freed.
    AfxSetResourceHandle(previous);
    halvory::platform::FreeResourceLibrary(resources);
  }
  TestFolder folder;
  HINSTANCE resources = nullptr;
  HINSTANCE previous = nullptr;
};

TEST_F(BitmapFiles, ResourceBitmapBecomesABmpFileWithBottomUpRows) {
  using Create = int (*)(UINT, CString&);
  // Both functions must give the same file. They share one path, so the second pass writes where
  // the first has already left a file.
  for (Create create : {&qmCvJpegUtils::CreateBitmapFile, &qmCvJpegUtils::CreateDibBitmapFile}) {
    CString path = (folder / "out.bmp").c_str();
    ASSERT_EQ(create(301, path), 1);
    EXPECT_EQ(path.str(), folder / "out.bmp");
    const std::string b = ReadBytes(folder / "out.bmp");
    // The file header of 14 bytes and the info header of 40 make 54. Stopping here on a shorter
    // file keeps the fixed offsets below inside the string.
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(U32(b, 2), b.size());       // file size
    EXPECT_EQ(U32(b, 6), 0u);              // reserved
    EXPECT_EQ(U32(b, 10), 54u);            // pixel data behind the headers, no colour table
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 3u);
    // A positive height means that rows are stored from the bottom up; a top-down bitmap would
    // hold -2 here.
    EXPECT_EQ(U32(b, 22), 2u);
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 32u);
    EXPECT_EQ(U32(b, 30), 0u);             // uncompressed
    EXPECT_EQ(U32(b, 34), 3u * 4 * 2);     // image size
    // Three pixels of 4 bytes make a row of 12, already a multiple of 4, so the two rows take 24
    // bytes with no padding.
    EXPECT_EQ(b.size(), 54u + 24u);
    // First stored row is the picture's bottom row; pixels are blue, green, red.
    EXPECT_EQ(std::uint8_t(b[54]), 31);  // x 0, y 1: blue 30 + 0 + 1
    EXPECT_EQ(std::uint8_t(b[55]), 21);
    EXPECT_EQ(std::uint8_t(b[56]), 10);
    // The 12 skips the stored bottom row and the 8 skips two pixels of the top row, which leads to
    // the blue byte of pixel (2, 0): 30 + 2 + 0.
    EXPECT_EQ(std::uint8_t(b[54 + 12 + 8]), 32);  // x 2, y 0
    // Read back by an independent reader, the picture is the same.
    Image back;
    std::string error;
    ASSERT_TRUE(back.Load(folder / "out.bmp", error)) << error;
    ASSERT_EQ(back.Width(), 3);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const Rgba p = back.GetPixel(x, y), q = Sample().GetPixel(x, y);
        // Alpha is left out: the file is compared by its three colour channels.
        EXPECT_EQ(std::tie(p.r, p.g, p.b), std::tie(q.r, q.g, q.b));
      }
  }
}

TEST_F(BitmapFiles, EmptyPathGetsATemporaryName) {
  fs::create_directories(folder / "tmp");
  CString path;
  int written = 0;
  {
    // The setting lasts for this inner block, so the checks after it run with the usual temporary
    // folder again.
    const TempFolderSetting temp(folder / "tmp");
    written = qmCvJpegUtils::CreateBitmapFile(301, path);
  }
  ASSERT_EQ(written, 1);
  EXPECT_EQ(fs::path(path.str()).parent_path(), fs::path(folder / "tmp"));
  EXPECT_EQ(path.Right(4), ".bmp");
  EXPECT_TRUE(fs::is_regular_file(path.str()));
}

// The temporary name is only a guess: a link or file that appears under it before the
// bitmap is written is never written through; the next free name is taken.
TEST_F(BitmapFiles, ATemporaryNameTakenMeanwhileIsPassedOver) {
  fs::create_directories(folder / "tmp");
  std::ofstream(folder / "victim.txt") << "precious";
  // The link leads to an existing file, so a writer that followed it would replace the text
  // inside. That text and the link itself are both checked afterwards.
  fs::create_symlink(folder / "victim.txt", folder / "tmp/taken.bmp");
  CString path;
  int written = 0;
  {
    const TempFolderSetting temp(folder / "tmp");
    // The names are handed out in this order: "taken" meets the link, so the writer has to ask
    // again and gets "free". The empty list afterwards keeps scripted names out of later tests.
    halvory::platform::SetTempNamesForTests({"taken", "free"});
    written = qmCvJpegUtils::CreateBitmapFile(301, path);
    halvory::platform::SetTempNamesForTests({});
  }
  ASSERT_EQ(written, 1);
  EXPECT_EQ(path.str(), folder / "tmp/free.bmp");
  EXPECT_TRUE(fs::is_regular_file(path.str()));
  std::ifstream in(folder / "victim.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "precious");
  EXPECT_TRUE(fs::is_symlink(folder / "tmp/taken.bmp"));
}

TEST_F(BitmapFiles, FailuresAnswerZeroAndLeaveNoFile) {
  CString path = (folder / "none.bmp").c_str();
  // Id 999 is not in the library, so the call has to fail before anything is created at the path.
  EXPECT_EQ(qmCvJpegUtils::CreateBitmapFile(999, path), 0);
  EXPECT_EQ(qmCvJpegUtils::CreateDibBitmapFile(999, path), 0);
  EXPECT_FALSE(fs::exists(folder / "none.bmp"));
  // Here the bitmap exists but the folder for the file does not, so it is the opening of the file
  // that fails.
  CString blocked = (folder / "missing/dir/x.bmp").c_str();
  EXPECT_EQ(qmCvJpegUtils::CreateBitmapFile(301, blocked), 0);
  // No bitmap was ever created in this object, so there are no pixels to write and no file may
  // appear.
  CBitmap empty;
  CString emptyPath = (folder / "empty.bmp").c_str();
  EXPECT_EQ(qmCvJpegUtils::WriteBitmapFile(empty, emptyPath), 0);
  EXPECT_FALSE(fs::exists(folder / "empty.bmp"));
}

TEST(BitmapToDib, RefusesBitFieldsAndCompressedRows) {
  CBitmap bitmap;
  // The null argument gives no initial pixels; the test looks at the size of the result, not at
  // its colours.
  ASSERT_TRUE(bitmap.CreateBitmap(5, 1, 1, 24, nullptr));
  // In a bitmap header, compression 3 stands for bit fields and 1 for run-length coded rows. The
  // refusal is an empty result.
  EXPECT_TRUE(qmCvJpegUtils::BitmapToDib(bitmap, 3).empty());
  EXPECT_TRUE(qmCvJpegUtils::BitmapToDib(bitmap, 1).empty());
  // The source has 24 bits per pixel, whose row would be 15 bytes padded to 16. A row of 20 bytes
  // therefore shows that the result is widened to 32 bits.
  const auto dib = qmCvJpegUtils::BitmapToDib(bitmap, 0);
  // A 5-pixel row of 32 bits is 20 bytes: already a multiple of 4.
  EXPECT_EQ(dib.size(), 40u + 20u);
}

// Icons come from the resource module that holds them; the report-name dialog shows icon 319
// as its small icon.
TEST(Icons, LoadFromTheResourcesThatHoldThemAndShowInTheReportNameDialog) {
  TestFolder folder;
  std::string error;
  ASSERT_TRUE(Image(16, 16, Rgba{0, 90, 200, 255}).Save(folder / "report.png", error)) << error;
  ASSERT_TRUE(Image(32, 32, Rgba{200, 90, 0, 255}).Save(folder / "other.png", error)) << error;
  // Icon 321 names a picture that is never written. The library must load all the same, and the
  // fault shows when that icon is asked for.
  std::ofstream(folder / "res.json") << R"({"language": "english",
    "icons": {"319": "report.png", "320": "other.png", "321": "missing.png"},
    "dialogs": {"317": {"caption": "Report name", "controls": [
      {"id": 1, "kind": "button", "caption": "OK"}, {"id": 2, "kind": "button", "caption": "Cancel"},
      {"id": 400, "kind": "edit"}, {"id": 402, "kind": "edit"}, {"id": 403, "kind": "button"},
      {"id": 404, "kind": "checkbox"}, {"id": 405, "kind": "checkbox"}, {"id": 5, "kind": "button"}]}}})";
  HINSTANCE resources = halvory::platform::LoadResourceLibrary(folder / "res.json");
  ASSERT_NE(resources, nullptr) << halvory::platform::LastResourceError();
  HINSTANCE previous = AfxGetResourceHandle();

  // With no module current even a valid id must fail, which shows that the lookup goes through the
  // current handle.
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(qmCvJpegUtils::LoadIconFromResources(319), nullptr) << "no resource module current";
  AfxSetResourceHandle(resources);
  const HICON icon = qmCvJpegUtils::LoadIconFromResources(319);
  ASSERT_NE(icon, nullptr) << halvory::platform::LastResourceError();
  EXPECT_EQ(qmCvJpegUtils::LoadIconFromResources(319), icon) << "a shared icon: one handle";
  const HICON other = qmCvJpegUtils::LoadIconFromResources(320);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, icon);
  ASSERT_NE(GetIconImage(icon), nullptr);
  EXPECT_EQ(GetIconImage(icon)->GetPixel(3, 3), (Rgba{0, 90, 200, 255}));
  EXPECT_EQ(GetIconImage(other)->Width(), 32);
  // A missing icon answers null, and the reason names what is missing.
  struct Missing {
    UINT id;
    std::vector<std::string> reason;
  };
  // Icon 321 is listed but its file cannot be opened, so the reason names the picture. Icon 999 is
  // not listed at all, so the reason names the id and the library file.
  const Missing missing[] = {{321, {"missing.png", "cannot open"}}, {999, {"icon 999 not found", "res.json"}}};
  for (const Missing& m : missing) {
    SCOPED_TRACE(m.id);
    // Clearing the text first keeps the reason left by the previous case from satisfying this one.
    halvory::platform::SetLastResourceError("");
    EXPECT_EQ(qmCvJpegUtils::LoadIconFromResources(m.id), nullptr);
    for (const std::string& part : m.reason)
      EXPECT_NE(halvory::platform::LastResourceError().find(part), std::string::npos)
          << halvory::platform::LastResourceError();
  }
  EXPECT_EQ(GetIconImage(nullptr), nullptr);
  // This handle value was not obtained from any load. The lookup has to answer null for it rather
  // than treat it as a pointer.
  EXPECT_EQ(GetIconImage(reinterpret_cast<HICON>(std::uintptr_t(1) << 40)), nullptr);

  ReportStateGuard guard;
  TestSettingsKey key;
  key.SetFolder(folder.Path());
  halvory::platform::ScriptedUserAgent agent;
  halvory::platform::ScopedUserAgent scope(agent);
  HICON small = nullptr, big = nullptr;
  // The script has to be in place before DoModal, which plays it. The icons are read inside the
  // script, while the dialog is open, and compared after it has closed.
  agent.ExpectDialog(halvory::platform::DialogScript(317)
                         .Do([&](CDialog& d) {
                           small = d.GetIcon(FALSE);
                           big = d.GetIcon(TRUE);
                         })
                         .Click(IDCANCEL));
  CReportNameDlg dlg(key.Key(), 0);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Icons are shared, so the dialog's own load of 319 gives the very handle obtained above.
  EXPECT_EQ(small, icon);
  EXPECT_EQ(big, nullptr);
  AfxSetResourceHandle(previous);
  halvory::platform::FreeResourceLibrary(resources);
}

// The host saves the document's view as the report's image of a name, after a redraw.
TEST(SaveModelImage, SavesTheViewAsTheReportImage) {
  const double orange[3] = {0.9, 0.5, 0.1};
  ModelReport report(orange);
  ASSERT_NE(report.Document(), nullptr);

  CString path = "kept";
  // The three failing calls up to the null document fix the rule for the path: an empty name
  // leaves it as it was, while a failure with a real name clears it, so a caller cannot mistake an
  // old path for a new picture.
  EXPECT_EQ(qmCvJpegUtils::SaveModelImage(path, "", report.Document()), 0);
  EXPECT_EQ(path, "kept") << "an empty name leaves the path alone";
  EXPECT_EQ(qmCvJpegUtils::SaveModelImage(path, "Isometric", report.Document()), 0);
  EXPECT_EQ(path, "") << "no report writer, no image folder";

  ASSERT_TRUE(report.Start("Pictures"));
  path = "kept";
  EXPECT_EQ(qmCvJpegUtils::SaveModelImage(path, "Isometric", nullptr), 0);
  EXPECT_EQ(path, "");

  {
    halvory::platform::requestlog::Scope log;
    ASSERT_EQ(qmCvJpegUtils::SaveModelImage(path, "Isometric", report.Document()), 1);
    const auto names = halvory::platform::requestlog::Names();  // redraw first, then the save
    const auto redraw = std::find(names.begin(), names.end(), "IModelDoc::GraphicsRedraw2");
    const auto save = std::find(names.begin(), names.end(), "IModelDoc2::SaveAs4");
    // Both results are compared with end() as well, because a missing save would give end(), and
    // redraw < end() would then hold by itself.
    EXPECT_TRUE(redraw != names.end() && save != names.end() && redraw < save);
  }
  EXPECT_EQ(path, GetReportImagePath("Isometric"));
  EXPECT_EQ(fs::path(path.str()).filename(), "Isometric.jpg");
  Image picture;
  std::string error;
  ASSERT_TRUE(halvory::platform::gl::ReadJpeg(path.str(), picture, error)) << error;
  EXPECT_EQ(picture.Width(), 800);
  EXPECT_EQ(picture.Height(), 600);
  long orangePixels = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const Rgba p = picture.GetPixel(x, y);
      // Comparing channels by ratio lets shaded parts of the model count too. Full orange is about
      // (230, 128, 26): 230 is above 1.4 * 128 = 179, and 128 is above 1.4 * 26 = 36. White fails,
      // since 255 is not above 357.
      orangePixels += p.r > 60 && p.r > 1.4 * p.g && p.g > 1.4 * p.b;
    }
  EXPECT_GT(orangePixels, 800 * 600 / 10);

  // A save the host refuses leaves no image path and no picture.
  halvory::platform::requestlog::Scope log;
  // The same report and document have just saved a picture, so the refused save is what makes this
  // call fail.
  halvory::platform::requestlog::InjectFailure("IModelDoc2::SaveAs4");
  path = "kept";
  EXPECT_EQ(qmCvJpegUtils::SaveModelImage(path, "Front", report.Document()), 0);
  EXPECT_EQ(path, "");
  EXPECT_FALSE(fs::exists(GetReportImagePath("Front").str()));
}

// Pixels that are not the white background (JPEG leaves a little noise on it).
std::vector<bool> ModelMask(const Image& picture) {
  // One flag per pixel, row after row: pixel (x, y) sits at y * width + x, so (400, 300) in a
  // picture 800 wide is entry 240400.
  std::vector<bool> mask(std::size_t(picture.Width()) * std::size_t(picture.Height()));
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const Rgba p = picture.GetPixel(x, y);
      // One darker channel is enough, so a bright blue pixel still counts as model through its low
      // red.
      mask[std::size_t(y) * std::size_t(picture.Width()) + std::size_t(x)] =
          p.r < 225 || p.g < 225 || p.b < 225;
    }
  return mask;
}

// Each view of the block (x 40, y 20, z 10) is its own picture: a JPEG file that libjpeg
// decodes, the model standing out of the background, framed in the view's orientation, and
// no two orientations alike.
TEST(SaveModelImage, EachOrientationGivesItsOwnPictureOfTheModel) {
  const double blue[3] = {0.2, 0.4, 0.8};
  ModelReport report(blue);
  ASSERT_NE(report.Document(), nullptr);
  ASSERT_TRUE(report.Start("Views"));

  struct Case {
    const char* view;
    double aspect;  // width / height of the block's outline in that view; 0: not a box outline
  };
  // The front view shows x by y, 40 to 20; the top view x by z, 40 to 10; the right view z by y,
  // 10 to 20. The isometric outline is no rectangle, so its 0 skips the shape checks.
  const Case cases[] = {{"*Front", 40.0 / 20}, {"*Top", 40.0 / 10}, {"*Right", 10.0 / 20}, {"*Isometric", 0}};
  std::vector<std::vector<bool>> masks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    BSTR name = SysAllocStringFrom(c.view);
    // It starts as false, so a call that fails without setting it also fails the case.
    VARIANT_BOOL shown = VARIANT_FALSE;
    report.Document()->ShowNamedView2(name, -1, &shown);
    SysFreeString(name);
    ASSERT_EQ(shown, VARIANT_TRUE);
    CString path;
    // The + 1 steps over the asterisk, so the view "*Front" is saved under the image name "Front".
    ASSERT_EQ(qmCvJpegUtils::SaveModelImage(path, c.view + 1, report.Document()), 1);
    EXPECT_EQ(path, GetReportImagePath(c.view + 1));
    const std::string bytes = ReadBytes(path.str());
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << "JPEG start of image";
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9") << "JPEG end of image";
    Image picture;
    std::string error;
    ASSERT_TRUE(halvory::platform::gl::ReadJpeg(path.str(), picture, error)) << error;
    ASSERT_EQ(picture.Width(), 800);
    ASSERT_EQ(picture.Height(), 600);
    const std::vector<bool> mask = ModelMask(picture);
    // Background two pixels in from every corner shows that the model does not spill over the
    // frame there.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{797, 2}, std::pair{2, 597}, std::pair{797, 597}})
      EXPECT_FALSE(mask[std::size_t(y) * 800 + std::size_t(x)]) << "corner " << x << "," << y;
    EXPECT_TRUE(mask[300 * 800 + 400]) << "the model is framed in the middle";
    const Rgba centre = picture.GetPixel(400, 300);
    EXPECT_GT(int(centre.b), int(centre.r) + 40) << "the model shows in its own colour";
    // The box starts inside out, so the first model pixel sets all four sides. If the mask is
    // empty they keep these values, and the pixel count below reports it.
    int left = 800, right = -1, top = 600, bottom = -1;
    long pixels = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (mask[std::size_t(y) * 800 + std::size_t(x)]) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          ++pixels;
        }
    EXPECT_GT(pixels, 800 * 600 / 20);
    if (c.aspect > 0) {
      // Both edges belong to the outline, hence the + 1: columns 100 to 699 are 600 pixels wide.
      const double width = right - left + 1, height = bottom - top + 1;
      // The tolerance is 5 percent of the ratio itself: the front view, at 2.0, may lie between
      // 1.9 and 2.1.
      EXPECT_NEAR(width / height, c.aspect, 0.05 * c.aspect);
      EXPECT_GT(pixels, 0.97 * width * height) << "a box seen square on fills its outline";
    }
    masks.push_back(mask);
  }
  // Starting j at i + 1 compares each pair once and no mask with itself. Two views must differ in
  // more than 24000 pixels, a twentieth of the picture, so JPEG noise cannot make them pass as
  // different.
  for (std::size_t i = 0; i < masks.size(); ++i)
    for (std::size_t j = i + 1; j < masks.size(); ++j) {
      long differing = 0;
      for (std::size_t k = 0; k < masks[i].size(); ++k) differing += masks[i][k] != masks[j][k];
      EXPECT_GT(differing, 800 * 600 / 20) << cases[i].view << " and " << cases[j].view << " look alike";
    }
}

}  // namespace
}  // namespace halvory::test
