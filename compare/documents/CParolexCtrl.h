// The document compare control: the loader puts it into a host task pane by its ProgID, connects
// it to the host (dispatch id 1, ConnectToHalvory), starts it (dispatch id 2, StartParolex, or 3,
// StartTool with a tool type) and listens to its event EndParolex. The control only creates,
// shows, switches and tears down: the launcher (template 102) first, later the result dialog of
// the current comparison, switched by the commands those windows send it (32769 closes; 32770
// with 1 in the high word shows the results, with 424 switches between launcher and results,
// with any other value closes). Every comparison state lives in the application (g_pPRXApp).
#pragma once

#include <utility>

#include "framework/CCvToolCtrl.h"
#include "framework/CResHandleScope.h"
#include "ui/ResourceStrings.h"

class CDialogOpenPartFiles;

inline constexpr const char* kParolexProgId = "PAROLEX.ParolexCtrl.28";
inline constexpr const char* kParolexPropPageProgId = "PAROLEX.ParolexPropPage.1";
inline constexpr GUID CLSID_Parolex = halvory::com::Guid("{D0BEE0F3-0F12-4EE4-999C-E8E5063DAAB4}");
inline constexpr GUID CLSID_ParolexPropPage = halvory::com::Guid("{4F5B6548-0FBD-4DA8-9DA6-6141A8271D95}");
inline constexpr GUID LIBID_ParolexLib = halvory::com::Guid("{3BBC4F5D-7E56-4B94-81C1-F870FFC55529}");
inline constexpr GUID DIID__DParolex = halvory::com::Guid("{9AB3888A-50A4-4ADB-B29E-2856039BCC56}");
inline constexpr GUID DIID__DParolexEvents = halvory::com::Guid("{9C415967-BB93-4258-AEE0-E3B61C3DCA13}");
inline constexpr WORD kParolexLibMajor = 1;
inline constexpr WORD kParolexLibMinor = 0;
// Activate when visible, set the client site first, inside-out, cannot link inside, recompose
// on resize.
inline constexpr DWORD kParolexMiscStatus = 0x20191;
inline constexpr const char* kParolexTypeName = "Parolex Control";
inline constexpr const char* kParolexPropPageTypeName = "Parolex Property Page";
inline constexpr UINT kParolexToolboxBitmap = 1;

// What the type library declares of the two interfaces (dispatch id 3 as "StartTool"; the
// control's own table names it "StartTools").
const halvory::com::InterfaceDescription& ParolexDispatchDescription();
const halvory::com::InterfaceDescription& ParolexEventsDescription();

// The language library's string for an error code of the launcher and the run: 1 -> 186,
// 2 -> 3, 3 -> 184, 4 -> 181, 6 -> 182, 7 -> 665, 12 -> 2894; 0 for any other code.
int ErrorMessageStringId(int code);
// The text of that string, used as a format with the further arguments; empty for a code
// without a string.
template <class... Args>
CString FormatErrorMessage(int code, Args&&... args) {
  CString text;
  const int id = ErrorMessageStringId(code);
  if (id == 0) return text;
  CResHandleScope resources;
  text.Format(LoadResString(id).GetString(), std::forward<Args>(args)...);
  return text;
}

class CParolexApp : public CCvToolModuleApp {};

class CParolexCtrl : public CCvToolCtrl {
  DECLARE_DYNCREATE(CParolexCtrl)

 public:
  static constexpr DISPID kEventEndParolex = kEventEnd;
  static constexpr DISPID kDispStartTool = 3;
  static constexpr UINT kCommandSwitch = 32770;
  static constexpr int kSwitchShowResults = 1;
  static constexpr int kSwitchToggle = 424;
  static constexpr int kMessageComparisonHeld = 1099;

  CParolexCtrl();
  // Without a close before, the application goes with the control.
  ~CParolexCtrl() override;

  // Makes the tool's application (or re-binds the one there is) for the host; always TRUE, also
  // when the object is not the host (the application then has no host).
  BOOL ConnectToHalvory(IUnknown* host) override;
  // Shows the launcher for the tool type; FALSE (message 1099) while a comparison is current.
  BOOL StartTool(long toolType);
  // 1 shows the results, 424 switches between launcher and results, anything else closes.
  void OnToolCommand(int code);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  const halvory::com::InterfaceDescription* GetTypeLibDescription() const override;
  void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;

  CWnd* GetCurrentWindow() const { return m_pCurrentWnd; }
  CWnd* GetLauncher() const { return m_pLauncher; }
  bool IsShowingResults() const { return m_bShowingResults; }

  DECLARE_DISPATCH_MAP()

 private:
  void CloseTool();
  // The result dialog of the current comparison; null without one.
  static CWnd* ResultDialog();
  static void Hide(CWnd* window);

  CWnd* m_pCurrentWnd = nullptr;
  CWnd* m_pLauncher = nullptr;
  bool m_bShowingResults = false;
};

class CParolexPropPage final : public CCvToolPropPage {
  DECLARE_DYNCREATE(CParolexPropPage)
};
