// The find/replace control: the loader puts it into a host task pane, connects it to the host
// (dispatch id 1, ConnectToHalvory), starts it in a mode (dispatch id 2, StartRavinta: 0 find,
// 1 replace, 2 suppress, 3 simplify) and listens to its event EndRavinta. The control makes the
// tool's application on connect and its one main window on start, keeps the window filling
// the pane, relays the window's closing command 32769 as EndRavinta and tears both down when
// it goes.
#pragma once

#include "framework/CCvToolCtrl.h"

inline constexpr const char* kRavintaProgId = "RAVINTA.RavintaCtrl.28";
inline constexpr const char* kRavintaPropPageProgId = "RAVINTA.RavintaPropPage.1";
inline constexpr GUID CLSID_Ravinta = halvory::com::Guid("{3BB32FA0-D946-441A-8AE0-761902A2C790}");
inline constexpr GUID CLSID_RavintaPropPage = halvory::com::Guid("{1E105FB1-21E0-4517-A0FF-26BA71BC88F5}");
inline constexpr GUID LIBID_RavintaLib = halvory::com::Guid("{F291D0F1-3A96-409D-B55D-1169DCDF0311}");
inline constexpr GUID DIID__DRavinta = halvory::com::Guid("{7EA75C8E-99B0-41F8-BFDD-9EEA28E3A11A}");
inline constexpr GUID DIID__DRavintaEvents = halvory::com::Guid("{5B67C354-A573-476B-ACEA-B1F7CD913B2A}");

class CRavintaCtrl : public CCvToolCtrl {
  DECLARE_DYNCREATE(CRavintaCtrl)

 public:
  static constexpr DISPID kEventEndRavinta = kEventEnd;

  CRavintaCtrl();
  // Destroys a main window that is still open (ending its block on the host's documents, no
  // EndRavinta), then tears the application down (its settings reach the registry).
  ~CRavintaCtrl() override;

  // Makes a new application for `host` (an earlier one is torn down first); always TRUE.
  BOOL ConnectToHalvory(IUnknown* host) override;
  // Opens (or shows again) the main window in `mode`; an assembly forces mode 3. Always TRUE.
  BOOL StartRavinta(long mode);
  void AboutBox();

  // The type library declares AboutBox and ConnectToHalvory only.
  const halvory::com::InterfaceDescription* GetTypeLibDescription() const override;
  void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;

  // The main window while it lives (it deletes itself when destroyed, also without the
  // control, when the last document closes); null otherwise.
  CWnd* GetMainWindow() const;

  DECLARE_DISPATCH_MAP()

 private:
  CWnd* m_pMainWindow = nullptr;
};

class CRavintaPropPage final : public COlePropertyPage {
  DECLARE_DYNCREATE(CRavintaPropPage)

 public:
  static constexpr UINT kTemplateId = 200;
  static constexpr UINT kCaptionId = 200;
  CRavintaPropPage() : COlePropertyPage(kTemplateId, kCaptionId) {}
};
