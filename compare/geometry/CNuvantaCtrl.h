// The geometry compare control: the loader puts it into a host task pane by its ProgID, connects
// it to the host (dispatch id 1, ConnectToHalvory), starts it (dispatch id 2, StartNuvanta) and
// listens to its event EndNuvanta. Connecting makes the tool's application (m_pTheApp); starting
// shows the compare dialog (template 102) as a child window that fills the control, and after a
// comparison the result dialog takes its place (ShowResultDialog). The command 32769 (the compare
// dialog's Cancel, the result dialog's close) and Escape fire EndNuvanta; the loader then lets
// the pane go, and the control's destruction ends the application.
#pragma once

#include "compare/geometry/NuvantaExport.h"
#include "framework/CCvToolCtrl.h"
#include "platform/mfc/CWinApp.h"

class CNVTDialogOpenPartFiles;

inline constexpr const char* kNuvantaProgId = "NUVANTA.NuvantaCtrl.28";
inline constexpr const char* kNuvantaPropPageProgId = "NUVANTA.NuvantaPropPage.1";
inline constexpr GUID CLSID_Nuvanta = halvory::com::Guid("{2790C316-DB50-4C07-B1B2-158CC51C1A94}");
inline constexpr GUID CLSID_NuvantaPropPage = halvory::com::Guid("{F6C5D01C-3147-4BBD-80DE-CD86746871A0}");
inline constexpr GUID LIBID_NuvantaLib = halvory::com::Guid("{24A92E17-6C06-410C-BE2F-FBAE249BD631}");
inline constexpr GUID DIID__DNuvanta = halvory::com::Guid("{0B36D0A0-E339-408A-9544-8FA6E9A6717C}");
inline constexpr GUID DIID__DNuvantaEvents = halvory::com::Guid("{DF4E2D30-ED43-4978-BF65-3BF6C4A9268E}");
inline constexpr WORD kNuvantaLibMajor = 1;
inline constexpr WORD kNuvantaLibMinor = 0;
// Activate when visible, set the client site first, inside-out, cannot link inside, recompose
// on resize.
inline constexpr DWORD kNuvantaMiscStatus = 0x20191;
// The module's own texts: the type names of the control and of its property page.
inline constexpr const char* kNuvantaTypeName = "Nuvanta Control";
inline constexpr const char* kNuvantaPropPageTypeName = "Nuvanta Property Page";
inline constexpr UINT kNuvantaToolboxBitmap = 1;

// What the type library declares of the two interfaces.
const halvory::com::InterfaceDescription& NuvantaDispatchDescription();
const halvory::com::InterfaceDescription& NuvantaEventsDescription();

// The module object: its application name is the host's, in capitals.
class CNuvantaApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};

class CNuvantaCtrl : public CCvToolCtrl {
  DECLARE_DYNCREATE(CNuvantaCtrl)

 public:
  static constexpr DISPID kEventEndNuvanta = kEventEnd;
  static constexpr UINT kCompareTemplate = 102;
  static constexpr int kMessageComparisonHeld = 241;
  // The result dialog's button that brings the compare dialog back.
  static constexpr int kResultNewComparison = 1152;

  CNuvantaCtrl();
  // Frees the compare dialog and the result dialog (each once), then ends the application.
  ~CNuvantaCtrl() override;

  // Makes and starts the tool's application for the host; FALSE (nothing kept) when the object
  // is not the host or the application does not start (its language file missing).
  BOOL ConnectToHalvory(IUnknown* host) override;
  // Shows the compare dialog; FALSE (message 241) while a comparison is held.
  BOOL StartNuvanta();
  // The result dialog of the current comparison in the compare dialog's place.
  void ShowResultDialog();

  const halvory::com::InterfaceDescription* GetTypeLibDescription() const override;
  void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
  // Escape unblocks the documents and ends the tool before any child window sees it.
  BOOL PreTranslateMessage(MSG* msg) override;

  CWnd* GetCurrentChild() const { return m_pCurrentChild; }
  CNVTDialogOpenPartFiles* GetCompareDialog() const { return m_pCompareDlg; }
  CWnd* GetResultDialog() const { return m_pResultDlg; }

  DECLARE_DISPATCH_MAP()

 private:
  CWnd* m_pCurrentChild = nullptr;
  CNVTDialogOpenPartFiles* m_pCompareDlg = nullptr;
  CWnd* m_pResultDlg = nullptr;
};

class CNuvantaPropPage final : public COlePropertyPage {
  DECLARE_DYNCREATE(CNuvantaPropPage)

 public:
  static constexpr UINT kTemplateId = 200;
  static constexpr UINT kCaptionId = 200;
  CNuvantaPropPage() : COlePropertyPage(kTemplateId, kCaptionId) {}
};
