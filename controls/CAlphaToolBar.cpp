/*
 * Fills a toolbar from an RT_TOOLBAR resource and the bitmap resource of the same id. The loaders
 * choose the modules to read from and share one routine, which sets the buttons, then the sizes,
 * then the image lists. The message handlers strip the system menu from a floating bar's frame and
 * refresh the button states at idle time.
 */
#include "controls/CAlphaToolBar.h"

#include <cstdint>
#include <vector>

#include "framework/CCvApp.h"
#include "framework/CvToolApp.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/Icon.h"

IMPLEMENT_DYNAMIC(CAlphaToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CAlphaToolBar, CToolBar)
  ON_WM_WINDOWPOSCHANGED()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CAlphaToolBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {

// The toolbar resource's fixed part: version, image width, image height, item count.
constexpr std::size_t kToolBarHeaderWords = 4;

}  // namespace

BOOL CAlphaToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id) {
  return CToolBar::CreateEx(parent, ctrlStyle, style, borders, id);
}

bool CAlphaToolBar::LoadToolBar() {
  CCvApp* app = GetToolApp();
  HINSTANCE module = app ? app->GetResourceHandle() : nullptr;
  return LoadFromModules(kToolBarResource, module, module);
}

// The toolbar is taken from the current resource module alone, while the bitmap is searched for
// separately, so the two may come from different modules.
bool CAlphaToolBar::LoadAlphaToolBar(UINT id) {
  HINSTANCE current = AfxGetResourceHandle();
  HINSTANCE toolbarModule = current && FindResource(current, id, RT_TOOLBAR) ? current : nullptr;
  return LoadFromModules(id, toolbarModule, AfxFindResourceHandle(id, ResourceKind::Bitmap));
}

bool CAlphaToolBar::LoadFromModules(UINT id, HINSTANCE module, HINSTANCE bitmapModule) {
  HRSRC resource = module ? FindResource(module, id, RT_TOOLBAR) : nullptr;
  if (!resource) return false;
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)));
  const std::size_t size = SizeofResource(module, resource);
  if (!data || size < 2 * kToolBarHeaderWords) return false;
  // Joins two bytes, low byte first: 0x10 0x01 gives 0x0110.
  auto word = [data](std::size_t i) { return std::uint16_t(data[2 * i] | (data[2 * i + 1] << 8)); };
  // Three items, for example, need at least 2 * (4 + 3) = 14 bytes.
  const int version = word(0), imageWidth = word(1), imageHeight = word(2), count = word(3);
  // The items must all lie inside the resource.
  if (version != 1 || size < 2 * (kToolBarHeaderWords + std::size_t(count))) return false;
  std::vector<UINT> items(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) items[std::size_t(i)] = word(kToolBarHeaderWords + std::size_t(i));

  if (!SetButtons(items.data(), count)) return false;
  // CToolBar needs buttons larger than their images to leave room for the border: a 16 x 15 image
  // gives a 24 x 22 button.
  SetSizes(CSize(imageWidth + 8, imageHeight + 7), CSize(imageWidth, imageHeight));
  if (!m_imageList.Create(imageWidth, imageHeight, count) || !m_imageList.AddBitmap(id, bitmapModule)) return false;
  CToolBarCtrl& bar = GetToolBarCtrl();
  // The bar does not own these lists, so m_imageList has to live as long as the bar shows them.
  bar.SetImageList(m_imageList.GetImageList(CAlphaImageList::kNormal));
  bar.SetHotImageList(m_imageList.GetImageList(CAlphaImageList::kHot));
  bar.SetDisabledImageList(m_imageList.GetImageList(CAlphaImageList::kDisabled));
  return true;
}

// A floating bar's mini frame loses its system menu once; docking again allows the next
// floating frame to lose its own.
void CAlphaToolBar::OnWindowPosChanged(WINDOWPOS* pos) {
  CToolBar::OnWindowPosChanged(pos);
  if (IsFloating()) {
    if (!m_bSysMenuRemoved) {
      if (CWnd* frame = GetMiniFrame()) frame->ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED);
      m_bSysMenuRemoved = TRUE;
    }
  } else {
    m_bSysMenuRemoved = FALSE;
  }
}

LRESULT CAlphaToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (IsWindowVisible()) {
    // wParam says whether buttons without a command handler are disabled.
    if (CWnd* target = GetParent()) OnUpdateCmdUI(target, BOOL(wParam));
  }
  return 0;
}
