// The alpha image list and toolbar: the three forms of each pixel on the 32-bit and the 24-bit
// road, the common controls' version choosing the road, the toolbar resource and the toolbar's
// command states and floating flag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "controls/CAlphaImageList.h"
#include "controls/CAlphaToolBar.h"
#include "controls/tests/ControlsFixture.h"
#include "framework/CvToolApp.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/win/SystemModules.h"

namespace halvory::test {
namespace {

using platform::Image;
using platform::Rgba;

// Bitmaps of the tool's language file.
enum : UINT { kStrip32 = 701, kStrip24 = 702, kToolBar = 458, kMissing = 799 };

// The pixels of the test strips: two images of 3 x 2 side by side, both rows alike; pixel
// (x, y) of image i is kPixels[3 i + x].
const Rgba kPixels[] = {
    {255, 255, 255, 255},  // white
    {0, 0, 0, 255},        // black
    {200, 100, 50, 128},   // a colour, half transparent
    {10, 250, 90, 7},      // another colour, nearly transparent
    {192, 192, 192, 255},  // the 24-bit mask colour
    {128, 128, 128, 0},    // mid grey, transparent
};

Image Strip() {
  Image image(6, 2);
  for (int i = 0; i < 12; ++i) image.SetPixel(i % 6, i / 6, kPixels[i % 6]);
  return image;
}

// The forms as the lists hold them, computed here.
std::uint8_t GreyOf(const Rgba& p) { return std::uint8_t(255.0 * std::sqrt((0.299 * p.r + 0.587 * p.g + 0.114 * p.b) / 255.0)); }
std::uint8_t DarkerOf(std::uint8_t c) { return std::uint8_t(255.0 * std::pow(c / 255.0, 1.4)); }

class AlphaImageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app = std::make_unique<ControlsToolApp>(nullptr, R"({"language": "english",
      "bitmaps": {"701": "strip32.bmp", "702": "strip24.bmp", "458": "toolbar.bmp", "799": "missing.bmp"},
      "toolbars": {"458": [1, 3, 2, 5, 100, 0, 101, 102, 0]}})");
    ASSERT_NE(m_app->GetResourceHandle(), nullptr) << platform::LastResourceError();
    std::string error;
    ASSERT_TRUE(Strip().Save(m_app->Folder() + "/strip32.bmp", error, 32)) << error;
    ASSERT_TRUE(Strip().Save(m_app->Folder() + "/strip24.bmp", error, 24)) << error;
    Image toolbar(9, 2, {10, 20, 30, 255});  // three button images
    ASSERT_TRUE(toolbar.Save(m_app->Folder() + "/toolbar.bmp", error, 32)) << error;
    SetToolApp(m_app.get());
  }
  void TearDown() override {
    SetToolApp(nullptr);
    platform::SetCommonControlsVersion(6, 10);
  }
  std::unique_ptr<ControlsToolApp> m_app;
};

TEST_F(AlphaImageListTest, ThirtyTwoBitRoadKeepsAlphaAndFormsEveryPixel) {
  CAlphaImageList list;
  ASSERT_TRUE(list.Create(3, 2, 4));
  EXPECT_EQ(list.GetColorDepth(), 32);
  EXPECT_EQ(list.GetImageList(CAlphaImageList::kNormal)->GetFlags(), ILC_COLOR32 | ILC_MASK);
  ASSERT_TRUE(list.AddBitmap(kStrip32));
  for (int kind : {0, 1, 2}) ASSERT_EQ(list.GetImageList(kind)->GetImageCount(), 2) << kind;

  for (int image = 0; image < 2; ++image)
    for (int i = 0; i < 6; ++i) {
      const int x = i % 3, y = i / 3;
      const Rgba p = kPixels[image * 3 + x];
      const Rgba normal = list.GetImageList(0)->GetImage(image)->GetPixel(x, y);
      const Rgba hot = list.GetImageList(1)->GetImage(image)->GetPixel(x, y);
      const Rgba disabled = list.GetImageList(2)->GetImage(image)->GetPixel(x, y);
      EXPECT_EQ(normal, p) << image << ":" << i;
      const std::uint8_t g = GreyOf(p);
      EXPECT_EQ(disabled, (Rgba{g, g, g, p.a})) << image << ":" << i;
      EXPECT_EQ(hot, (Rgba{DarkerOf(p.r), DarkerOf(p.g), DarkerOf(p.b), p.a})) << image << ":" << i;
    }
  // White and black stay what they are in every form.
  for (int kind : {1, 2}) {
    EXPECT_EQ(list.GetImageList(kind)->GetImage(0)->GetPixel(0, 0), (Rgba{255, 255, 255, 255})) << kind;
    EXPECT_EQ(list.GetImageList(kind)->GetImage(0)->GetPixel(1, 0), (Rgba{0, 0, 0, 255})) << kind;
  }
  // The grey of the 24-bit mask is an ordinary colour here: greyed and darkened.
  EXPECT_EQ(list.GetImageList(2)->GetImage(1)->GetPixel(1, 0), (Rgba{221, 221, 221, 255}));
  EXPECT_EQ(list.GetImageList(1)->GetImage(1)->GetPixel(1, 0), (Rgba{171, 171, 171, 255}));

  // Images follow the order of addition.
  ASSERT_TRUE(list.AddBitmap(kStrip32));
  EXPECT_EQ(list.GetImageList(0)->GetImageCount(), 4);
  EXPECT_EQ(*list.GetImageList(0)->GetImage(2), *list.GetImageList(0)->GetImage(0));
  EXPECT_EQ(list.GetImageList(3), nullptr);
  EXPECT_EQ(list.GetImageList(-1), nullptr);
}

TEST_F(AlphaImageListTest, OlderCommonControlsGiveTwentyFourBitListsWithTheGreyMask) {
  platform::SetCommonControlsVersion(5, 82);
  CAlphaImageList list;
  ASSERT_TRUE(list.Create(3, 2, 4));
  EXPECT_EQ(list.GetColorDepth(), 24);
  for (int kind : {0, 1, 2}) EXPECT_EQ(list.GetImageList(kind)->GetFlags(), ILC_COLOR24 | ILC_MASK) << kind;
  // A 32-bit bitmap is read without its alpha channel.
  ASSERT_TRUE(list.AddBitmap(kStrip32));
  EXPECT_EQ(list.GetImageList(0)->GetImage(0)->GetPixel(2, 0), (Rgba{200, 100, 50, 255}));
  EXPECT_EQ(list.GetImageList(0)->GetImage(1)->GetPixel(0, 1), (Rgba{10, 250, 90, 255}));
  const std::uint8_t g = GreyOf(kPixels[2]);
  EXPECT_EQ(list.GetImageList(2)->GetImage(0)->GetPixel(2, 0), (Rgba{g, g, g, 255}));
  EXPECT_EQ(list.GetImageList(1)->GetImage(0)->GetPixel(2, 1), (Rgba{DarkerOf(200), DarkerOf(100), DarkerOf(50), 255}));
  // The mask colour is left as it is in every form, so every list masks it out.
  for (int kind : {0, 1, 2})
    for (int y : {0, 1}) EXPECT_EQ(list.GetImageList(kind)->GetImage(1)->GetPixel(1, y), (Rgba{0, 0, 0, 0})) << kind;
  // White and black are kept; mid grey goes through both formulas.
  for (int kind : {1, 2}) {
    EXPECT_EQ(list.GetImageList(kind)->GetImage(0)->GetPixel(0, 0), (Rgba{255, 255, 255, 255})) << kind;
    EXPECT_EQ(list.GetImageList(kind)->GetImage(0)->GetPixel(1, 0), (Rgba{0, 0, 0, 255})) << kind;
  }
  EXPECT_EQ(list.GetImageList(1)->GetImage(1)->GetPixel(2, 1), (Rgba{DarkerOf(128), DarkerOf(128), DarkerOf(128), 255}));
  const std::uint8_t mid = GreyOf(kPixels[5]);
  EXPECT_EQ(list.GetImageList(2)->GetImage(1)->GetPixel(2, 1), (Rgba{mid, mid, mid, 255}));
}

TEST_F(AlphaImageListTest, TwentyFourBitBitmapTakesTheMaskRoadOnNewControls) {
  CAlphaImageList list;
  ASSERT_TRUE(list.Create(3, 2, 1));
  ASSERT_TRUE(list.AddBitmap(kStrip24));
  EXPECT_EQ(list.GetImageList(2)->GetImage(1)->GetPixel(1, 1), (Rgba{0, 0, 0, 0})) << "mask colour";
  EXPECT_EQ(list.GetImageList(0)->GetImage(0)->GetPixel(2, 0), (Rgba{200, 100, 50, 255})) << "no alpha";
}

TEST_F(AlphaImageListTest, RefusesBeforeCreateAndForMissingBitmaps) {
  CAlphaImageList list;
  EXPECT_EQ(list.GetImageWidth(), -1);
  EXPECT_FALSE(list.AddBitmap(kStrip32));
  EXPECT_EQ(list.GetImageList(0)->GetImageCount(), 0);
  ASSERT_TRUE(list.Create(3, 2, 1));
  EXPECT_EQ(list.GetImageWidth(), 3);
  EXPECT_FALSE(list.AddBitmap(kMissing)) << "named, but no file";
  EXPECT_FALSE(list.AddBitmap(12345));
  EXPECT_EQ(list.GetImageList(0)->GetImageCount(), 0);
  EXPECT_FALSE(list.Create(0, 2, 1));
  EXPECT_EQ(list.GetImageWidth(), -1) << "a failed Create forgets the size";
  EXPECT_FALSE(list.AddBitmap(kStrip32));
  SetToolApp(nullptr);
  ASSERT_TRUE(list.Create(3, 2, 1));
  EXPECT_FALSE(list.AddBitmap(kStrip32)) << "no tool application, no resources";
}

// A window that owns the toolbar and handles two of its commands.
class BarOwner : public CWnd {
 public:
  int updates = 0;
  void OnFirst() {}
  void OnUpdateSecond(CCmdUI* ui) {
    ++updates;
    ui->Enable(FALSE);
    ui->SetCheck(1);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarOwner, CWnd)
  ON_COMMAND(100, &BarOwner::OnFirst)
  ON_UPDATE_COMMAND_UI(101, &BarOwner::OnUpdateSecond)
END_MESSAGE_MAP()

TEST_F(AlphaImageListTest, ToolBarLoadsItsResourceAndUpdatesCommandStates) {
  BarOwner owner;
  ASSERT_TRUE(owner.Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  owner.ShowWindow(SW_SHOW);
  CAlphaToolBar bar;
  ASSERT_TRUE(bar.CreateEx(&owner));
  EXPECT_EQ(bar.GetControlStyle(), TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
  EXPECT_EQ(bar.GetStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_ALIGN_TOP), CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_ALIGN_TOP);
  EXPECT_EQ(bar.GetDlgCtrlID(), int(AFX_IDW_TOOLBAR));
  ASSERT_TRUE(bar.LoadToolBar());

  ASSERT_EQ(bar.GetCount(), 5);
  const UINT ids[] = {100, 0, 101, 102, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
  EXPECT_EQ(bar.GetButtonStyle(1), TBBS_SEPARATOR);
  EXPECT_EQ(bar.GetButtonImage(3), 2);
  EXPECT_EQ(bar.GetButtonSize(), CSize(3 + 8, 2 + 7));
  EXPECT_EQ(bar.GetImageSize(), CSize(3, 2));
  CAlphaImageList& images = bar.GetAlphaImageList();
  EXPECT_EQ(bar.GetToolBarCtrl().GetImageList(), images.GetImageList(0));
  EXPECT_EQ(bar.GetToolBarCtrl().GetHotImageList(), images.GetImageList(1));
  EXPECT_EQ(bar.GetToolBarCtrl().GetDisabledImageList(), images.GetImageList(2));
  EXPECT_EQ(images.GetImageList(0)->GetImageCount(), 3);

  // Idle update: 101 asks its handler, 100 has a command handler, 102 has neither.
  owner.ShowWindow(SW_SHOW);
  bar.ShowWindow(SW_SHOW);
  EXPECT_EQ(bar.SendMessage(WM_IDLEUPDATECMDUI, FALSE, 0), 0);
  EXPECT_EQ(owner.updates, 1);
  EXPECT_EQ(bar.GetButtonStyle(2), TBBS_DISABLED | TBBS_CHECKED);
  EXPECT_EQ(bar.GetButtonStyle(3), TBBS_BUTTON) << "kept while handler-less buttons stay enabled";
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(bar.GetButtonStyle(0), TBBS_BUTTON);
  EXPECT_EQ(bar.GetButtonStyle(3), TBBS_DISABLED);
  EXPECT_EQ(owner.updates, 2);
  // A hidden bar updates nothing.
  bar.ShowWindow(SW_HIDE);
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(owner.updates, 2);

  // Floating sets the flag once (no mini frame headless to take the system menu from);
  // docking clears it.
  EXPECT_FALSE(bar.IsSystemMenuRemoved());
  bar.UserFloat(true);
  EXPECT_TRUE(bar.IsSystemMenuRemoved());
  bar.UserFloat(true);
  EXPECT_TRUE(bar.IsSystemMenuRemoved());
  bar.UserFloat(false);
  EXPECT_FALSE(bar.IsSystemMenuRemoved());
  bar.DestroyWindow();
  owner.DestroyWindow();
}

TEST_F(AlphaImageListTest, ToolBarRefusesShortOrMissingResources) {
  struct Case {
    const char* toolbars;
    const char* why;
  } cases[] = {
      {R"({"458": [1, 3, 2, 5, 100, 0, 101]})", "five items, three present"},
      {R"({"458": [1, 3, 2]})", "header cut short"},
      {R"({"458": [2, 3, 2, 1, 100]})", "unknown version"},
      {R"({"458": [1, 0, 2, 1, 100]})", "no image width"},
      {R"({"459": [1, 3, 2, 1, 100]})", "no resource 458"},
  };
  for (const Case& c : cases) {
    ControlsToolApp app(nullptr, std::string(R"({"language": "english", "bitmaps": {"458": "toolbar.bmp"}, "toolbars": )") +
                                     c.toolbars + "}");
    std::string error;
    ASSERT_TRUE(Image(9, 2).Save(app.Folder() + "/toolbar.bmp", error, 32)) << error;
    SetToolApp(&app);
    CAlphaToolBar bar;
    ASSERT_TRUE(bar.CreateEx(nullptr));
    EXPECT_FALSE(bar.LoadToolBar()) << c.why;
    bar.DestroyWindow();
    SetToolApp(m_app.get());
  }
}

// Toolbars chosen by id come from the current resource source: buttons, sizes and the three
// image lists at the depth the common controls allow; a bar whose toolbar or bitmap is missing
// has no images and answers false. The fixed toolbar 458 stays with the tool's own library.
TEST_F(AlphaImageListTest, ToolBarsByIdComeFromTheCurrentResourceSource) {
  ControlsToolApp library(nullptr, R"({"language": "english",
    "bitmaps": {"361": "bar361.bmp", "365": "bar365.bmp"},
    "toolbars": {"361": [1, 4, 3, 3, 200, 0, 201], "365": [1, 5, 2, 2, 300, 301],
                 "366": [1, 4, 3, 1, 400]}})");
  std::string error;
  ASSERT_TRUE(Image(8, 3, {40, 50, 60, 200}).Save(library.Folder() + "/bar361.bmp", error, 32)) << error;
  ASSERT_TRUE(Image(10, 2, {90, 80, 70, 255}).Save(library.Folder() + "/bar365.bmp", error, 32)) << error;
  const HINSTANCE previous = AfxGetResourceHandle();
  struct Case {
    UINT id;
    DWORD major;
    bool loads;
    int buttons, imageWidth, imageHeight, images, depth;
  } cases[] = {
      {361, 6, true, 3, 4, 3, 2, 32},
      {365, 6, true, 2, 5, 2, 2, 32},
      {361, 5, true, 3, 4, 3, 2, 24},  // version 5 of the common controls: 24-bit lists
      {366, 6, false, 1, 4, 3, 0, 32},  // toolbar without its bitmap: buttons, no images
      {367, 6, false, 0, -1, -1, 0, 32},  // no toolbar at all
  };
  for (const Case& c : cases) {
    platform::SetCommonControlsVersion(c.major, 0);
    AfxSetResourceHandle(library.GetResourceHandle());
    CAlphaToolBar bar;
    ASSERT_TRUE(bar.CreateEx(nullptr));
    EXPECT_EQ(bar.LoadAlphaToolBar(c.id), c.loads) << c.id;
    EXPECT_EQ(bar.GetCount(), c.buttons) << c.id;
    CAlphaImageList& images = bar.GetAlphaImageList();
    EXPECT_EQ(images.GetImageWidth(), c.imageWidth) << c.id;
    EXPECT_EQ(images.GetImageHeight(), c.imageHeight) << c.id;
    EXPECT_EQ(images.GetImageList(0)->GetImageCount(), c.images) << c.id;
    if (c.loads) {
      EXPECT_EQ(images.GetColorDepth(), c.depth) << c.id;
      EXPECT_EQ(bar.GetButtonSize(), CSize(c.imageWidth + 8, c.imageHeight + 7)) << c.id;
      EXPECT_EQ(bar.GetToolBarCtrl().GetHotImageList(), images.GetImageList(1)) << c.id;
      EXPECT_EQ(bar.GetToolBarCtrl().GetDisabledImageList(), images.GetImageList(2)) << c.id;
    } else {
      EXPECT_EQ(bar.GetToolBarCtrl().GetImageList(), nullptr) << c.id;
    }
    bar.DestroyWindow();
  }
  // The tool's own library holds no toolbar 361; the fixed toolbar 458 is read from it as before.
  AfxSetResourceHandle(m_app->GetResourceHandle());
  CAlphaToolBar bar;
  ASSERT_TRUE(bar.CreateEx(nullptr));
  EXPECT_FALSE(bar.LoadAlphaToolBar(361));
  AfxSetResourceHandle(library.GetResourceHandle());
  EXPECT_TRUE(bar.LoadToolBar());
  EXPECT_EQ(bar.GetCount(), 5);
  bar.DestroyWindow();
  AfxSetResourceHandle(previous);
}

}  // namespace
}  // namespace halvory::test
