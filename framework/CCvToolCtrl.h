// What the tools' task pane controls share. The loader connects a control to the host (dispatch
// id 1, ConnectToHalvory), starts it (dispatch id 2) and listens to its end event (event id 1);
// the tool's closing command 32769 (a dialog's cancel, a result window's close) fires that
// event, after which the loader may have let the control go.
#pragma once

#include "platform/mfc/COleControl.h"
#include "platform/mfc/CWinApp.h"

// A control module's object: its application name (AfxGetAppName, the caption of its plain
// message boxes) is the host's, in capitals.
class CCvToolModuleApp : public CWinApp {
 public:
  BOOL InitInstance() override;
};

class CCvToolCtrl : public COleControl {
  DECLARE_DYNAMIC(CCvToolCtrl)

 public:
  static constexpr DISPID kDispConnect = 1;
  static constexpr DISPID kDispStart = 2;
  static constexpr DISPID kEventEnd = 1;
  static constexpr UINT kCommandEnd = 32769;

  // Makes the tool's application for the host.
  virtual BOOL ConnectToHalvory(IUnknown* host) = 0;

  // The closing command fires the end event; TRUE (and nothing more) when the control went
  // with it.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // ConnectToHalvory: the host as an interface pointer (anything else connects to none), the
  // answer as a flag.
  DECLARE_DISPATCH_MAP()

 protected:
  // Moves `child` over the control's bounds while it has a window.
  static void FitChild(CWnd* child, const CRect& bounds);
  // The controls' dispatch map with the connect method (dispatch id 1) under `connectName`, the
  // name the control's type library gives it.
  static halvory::platform::DispatchMap ToolDispatchMap(std::string_view connectName);
};

// The controls' property page, which sets nothing (template and caption 200).
class CCvToolPropPage : public COlePropertyPage {
  DECLARE_DYNAMIC(CCvToolPropPage)

 public:
  static constexpr UINT kTemplateId = 200;
  static constexpr UINT kCaptionId = 200;
  CCvToolPropPage() : COlePropertyPage(kTemplateId, kCaptionId) {}
};
