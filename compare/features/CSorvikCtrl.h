// The feature compare control: the loader puts it into a host task pane by its ProgID, connects
// it to the host (dispatch id 1, ConnectToHalvory), starts it (dispatch id 2, StartSorvik) and
// listens to its event EndSorvik. The control makes the tool's application on connect and on
// start shows the open-files dialog as a child window filling it; after a comparison the result
// window takes the dialog's place. The command 32769 (the dialog's cancel, the result window's
// close) and Escape fire EndSorvik, and the loader then lets the pane go.
#pragma once

#include <vector>

#include "framework/CCvToolCtrl.h"
#include "platform/mfc/CWinApp.h"

inline constexpr const char* kSorvikProgId = "SORVIK.SorvikCtrl.28";
inline constexpr const char* kSorvikPropPageProgId = "SORVIK.SorvikPropPage.1";
inline constexpr GUID CLSID_Sorvik = halvory::com::Guid("{6F3A16D7-3067-437C-817E-DD389753D5B4}");
inline constexpr GUID CLSID_SorvikPropPage = halvory::com::Guid("{8E181238-4317-4517-B9A3-75EC5B87B0FC}");
inline constexpr GUID LIBID_SorvikLib = halvory::com::Guid("{81FCA66C-072B-4229-AFC0-565CF6933B1A}");
inline constexpr GUID DIID__DSorvik = halvory::com::Guid("{18E0C051-3F3C-4E9B-90BA-0558BED1B94F}");
inline constexpr GUID DIID__DSorvikEvents = halvory::com::Guid("{61D8E354-8280-43DF-8C5C-763FABCAB00D}");
inline constexpr WORD kSorvikLibMajor = 1;
inline constexpr WORD kSorvikLibMinor = 0;

// What the type library declares of the two interfaces.
const halvory::com::InterfaceDescription& SorvikDispatchDescription();
const halvory::com::InterfaceDescription& SorvikEventsDescription();

// The module object: its application name is the host's, in capitals.
class CSorvikApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};

class CSorvikCtrl : public CCvToolCtrl {
  DECLARE_DYNCREATE(CSorvikCtrl)

 public:
  static constexpr DISPID kEventEndSorvik = kEventEnd;
  static constexpr UINT kOpenFilesTemplate = 102;
  static constexpr int kMessageComparisonOpen = 353;
  static constexpr int kMessageCaption = 1236;

  CSorvikCtrl();
  // Frees the hosted dialog and every dialog it replaced, then ends the application (its
  // settings reach the registry).
  ~CSorvikCtrl() override;

  // Makes a new application for `host`; an earlier one is ended first, so that it no longer
  // hears the host. Always TRUE.
  BOOL ConnectToHalvory(IUnknown* host) override;
  // Shows the open-files dialog; FALSE (message 353) while a comparison is held.
  BOOL StartSorvik();

  const halvory::com::InterfaceDescription* GetTypeLibDescription() const override;
  void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
  // Escape ends the tool before any child window sees it.
  BOOL PreTranslateMessage(MSG* msg) override;

  CDialog* GetHostedDialog() const { return m_pHostedDialog; }
  // The dialog shown in the control from now on; the one it replaces is freed once no handler
  // of it runs any more.
  void SetHostedDialog(CDialog* dialog);
  std::size_t GetReplacedDialogCount() const { return m_replaced.size(); }

  DECLARE_DISPATCH_MAP()
  DECLARE_MESSAGE_MAP()

 protected:
  LRESULT OnFreeReplaced(WPARAM, LPARAM);
  void FreeReplaced();
  static void FreeDialog(CDialog* dialog);

 private:
  CDialog* m_pHostedDialog = nullptr;
  std::vector<CDialog*> m_replaced;
};

class CSorvikPropPage final : public COlePropertyPage {
  DECLARE_DYNCREATE(CSorvikPropPage)

 public:
  static constexpr UINT kTemplateId = 200;
  static constexpr UINT kCaptionId = 200;
  CSorvikPropPage() : COlePropertyPage(kTemplateId, kCaptionId) {}
};
