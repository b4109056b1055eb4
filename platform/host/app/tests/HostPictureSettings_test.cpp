// What a tool changes around taking pictures and puts back afterwards: the picture
// background setting, the document's image settings, the main window's placement, and views
// named, shown by name or standard id, and deleted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/app/tests/HostFixture.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/RequestLog.h"

namespace halvory::test {
namespace {

using namespace halvory::host;
using com::ComPtr;

TEST_F(HostTest, PictureBackgroundAndDocumentImageSettings) {
  long background = -1;
  ASSERT_EQ(m_app->GetUserPreferenceIntegerValue(99, &background), S_OK);
  EXPECT_EQ(background, 0xFFFFFF) << "white, as pictures are drawn";

  HostDocument* doc = OpenSample("pin.crvprt");
  ComPtr<IModelDoc2> doc2;
  ASSERT_EQ(doc->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(doc2.Put())), S_OK);
  long quality = 0;
  double scale = 0;
  ASSERT_EQ(doc2->GetImageQuality(&quality), S_OK);
  ASSERT_EQ(doc2->GetImageScale(&scale), S_OK);
  EXPECT_EQ(quality, 128);
  EXPECT_EQ(scale, 1.0);
  // Raised and put back, as a tool does around a picture.
  ASSERT_EQ(doc2->SetImageQuality(189), S_OK);
  ASSERT_EQ(doc2->SetImageScale(2.5), S_OK);
  doc2->GetImageQuality(&quality);
  doc2->GetImageScale(&scale);
  EXPECT_EQ(quality, 189);
  EXPECT_EQ(scale, 2.5);
  struct Refused {
    long quality;
    double scale;
  } refused[] = {{-1, 0.0}, {256, -1.0}, {1000, std::numeric_limits<double>::quiet_NaN()},
                 {-5, std::numeric_limits<double>::infinity()}};
  for (const Refused& r : refused) {
    EXPECT_EQ(doc2->SetImageQuality(r.quality), E_INVALIDARG) << r.quality;
    EXPECT_EQ(doc2->SetImageScale(r.scale), E_INVALIDARG) << r.scale;
  }
  doc2->GetImageQuality(&quality);
  doc2->GetImageScale(&scale);
  EXPECT_EQ(quality, 189) << "a refused value changes nothing";
  EXPECT_EQ(scale, 2.5);
  platform::requestlog::Scope scope;
  EXPECT_EQ(doc2->RefreshViews(), S_OK);
  EXPECT_EQ(platform::requestlog::Names().back(), "IModelDoc2::RefreshViews");
  // A new document starts from the defaults again.
  HostDocument* other = OpenSample("bracket.crvprt");
  ComPtr<IModelDoc2> other2;
  other->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(other2.Put()));
  other2->GetImageQuality(&quality);
  EXPECT_EQ(quality, 128);
}

TEST_F(HostTest, MainWindowPlacementIsReadAndWritten) {
  ComPtr<IFrame> frame;
  ASSERT_EQ(m_app->GetFrame(frame.Put()), S_OK);
  long handle = 0;
  ASSERT_EQ(frame->GetHWnd(&handle), S_OK);
  HWND wnd = reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle));
  ASSERT_TRUE(IsWindow(wnd));
  WINDOWPLACEMENT first{}, second{};
  ASSERT_TRUE(GetWindowPlacement(wnd, &first));
  ASSERT_TRUE(GetWindowPlacement(wnd, &second));
  EXPECT_EQ(first.length, sizeof(WINDOWPLACEMENT));
  EXPECT_EQ(first.showCmd, UINT(SW_SHOWNORMAL));
  EXPECT_EQ(first.rcNormalPosition.right - first.rcNormalPosition.left, 1280);
  // The flags a tool sets before taking pictures, then the window moved and maximised.
  first.flags |= WPF_SETMINPOSITION | WPF_RESTORETOMAXIMIZED;
  first.ptMinPosition = {5, 7};
  first.showCmd = SW_SHOWMAXIMIZED;
  first.rcNormalPosition = {10, 20, 810, 620};
  ASSERT_TRUE(SetWindowPlacement(wnd, &first));
  WINDOWPLACEMENT now{};
  ASSERT_TRUE(GetWindowPlacement(wnd, &now));
  EXPECT_EQ(now.showCmd, UINT(SW_SHOWMAXIMIZED));
  EXPECT_EQ(now.ptMinPosition.x, 5);
  EXPECT_EQ(now.rcNormalPosition.left, 10);
  EXPECT_EQ(now.rcNormalPosition.bottom, 620);
  // The copy read before puts everything back.
  ASSERT_TRUE(SetWindowPlacement(wnd, &second));
  EXPECT_TRUE(UpdateWindow(wnd));
  ASSERT_TRUE(GetWindowPlacement(wnd, &now));
  EXPECT_EQ(now.showCmd, UINT(SW_SHOWNORMAL));
  EXPECT_EQ(now.rcNormalPosition.left, second.rcNormalPosition.left);
  EXPECT_EQ(now.rcNormalPosition.right, second.rcNormalPosition.right);
  // Bad calls change nothing.
  WINDOWPLACEMENT wrong = second;
  wrong.length = 3;
  EXPECT_FALSE(SetWindowPlacement(wnd, &wrong));
  EXPECT_FALSE(SetWindowPlacement(wnd, nullptr));
  EXPECT_FALSE(GetWindowPlacement(nullptr, &now));
  EXPECT_FALSE(UpdateWindow(nullptr));
}

TEST_F(HostTest, ViewsNamedShownByIdAndDeleted) {
  HostDocument* doc = OpenSample("pin.crvprt");
  ComPtr<IModelView> view;
  doc->GetActiveView(view.Put());
  ASSERT_TRUE(view);
  auto orientation = [&] {
    std::vector<double> o(16);
    view->GetOrientation(o.data());
    return o;
  };
  auto show = [&](const char* name, long id) {
    VARIANT_BOOL ok = 0;
    Bstr n(name);
    EXPECT_EQ(doc->ShowNamedView2(n, id, &ok), S_OK);
    return ok == VARIANT_TRUE;
  };
  // Each standard id shows the same view as its name.
  const char* const byId[] = {"*Right", "*Front", "*Bottom", "*Isometric", "*Trimetric",
                              "*Back",  "*Top",   "*Dimetric", "*Left"};
  for (long id = 1; id <= 9; ++id) {
    ASSERT_TRUE(show("", id)) << id;
    const std::vector<double> fromId = orientation();
    ASSERT_TRUE(show(byId[id - 1], -1));
    EXPECT_EQ(orientation(), fromId) << byId[id - 1];
  }
  EXPECT_FALSE(show("", 0));
  EXPECT_FALSE(show("", 10));
  // The current view kept under a name, another shown, the named one shown again, deleted.
  ASSERT_TRUE(show("", 4));
  const std::vector<double> iso = orientation();
  VARIANT_BOOL ok = 0;
  Bstr temp("Current view1");
  ASSERT_EQ(doc->NameView(temp, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  ASSERT_TRUE(show("", 7));
  EXPECT_NE(orientation(), iso);
  ASSERT_TRUE(show("Current view1", -1));
  EXPECT_EQ(orientation(), iso);
  ASSERT_EQ(doc->DeleteNamedView(temp, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_FALSE(show("Current view1", -1));
  doc->DeleteNamedView(temp, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

}  // namespace
}  // namespace halvory::test
