// The parameter paint control: the loader puts it into a host task pane, connects it to the
// host (dispatch id 1, ConnectToDabrino), starts it (dispatch id 2, Init) and listens to its
// event EndDabrino. The control makes the tool's application on connect; on Init it makes the
// paint dialog inside itself and opens the paint set from the host's selection. It is the set's
// view, forwarding to the dialog. The close command 32769 and Escape close the set and fire
// EndDabrino.
#pragma once

#include <vector>

#include "framework/CCvToolCtrl.h"
#include "paint/control/qmdbrCvSet.h"

class qmdbrMainDlg;

inline constexpr const char* kDabrinoProgId = "DABRINO.DabrinoCtrl.28";
inline constexpr const char* kDabrinoPropPageProgId = "DABRINO.DabrinoPropPage.1";
inline constexpr GUID CLSID_Dabrino = halvory::com::Guid("{6FBCA8D5-934F-4D6A-85E9-9C981CD3BBD6}");
inline constexpr GUID CLSID_DabrinoPropPage = halvory::com::Guid("{B08ACA59-EBDD-4E68-8B79-FF87F6ED4F95}");
inline constexpr GUID LIBID_DabrinoLib = halvory::com::Guid("{98C8C0F5-FD29-466C-B115-20128415E60E}");
inline constexpr GUID DIID__DDabrino = halvory::com::Guid("{EF636B8A-36C1-497F-9A92-2AEA55B711FB}");
inline constexpr GUID DIID__DDabrinoEvents = halvory::com::Guid("{FDA7D1E4-4BB7-4464-B518-60C66644AFE4}");
inline constexpr WORD kDabrinoLibMajor = 28;
inline constexpr WORD kDabrinoLibMinor = 0;

// What the type library declares of the two interfaces.
const halvory::com::InterfaceDescription& DabrinoDispatchDescription();
const halvory::com::InterfaceDescription& DabrinoEventsDescription();

class CDabrinoCtrl : public CCvToolCtrl, public qmdbrPaintView {
  DECLARE_DYNCREATE(CDabrinoCtrl)

 public:
  static constexpr DISPID kDispInit = kDispStart;
  static constexpr DISPID kEventEndDabrino = kEventEnd;
  static constexpr UINT kCommandClose = kCommandEnd;

  CDabrinoCtrl();
  // Tears the tool's application down (the paint set goes, the settings reach the registry).
  ~CDabrinoCtrl() override;
  // The dialog goes before the control.
  void OnFinalRelease() override;

  // ConnectToDabrino: makes a new application for `host` when it is the host application; false
  // otherwise (nothing is made).
  BOOL ConnectToHalvory(IUnknown* host) override;
  // Makes the paint dialog (template 201) inside the control, opens the paint set and fills it
  // from the host's selection; a second call changes nothing, a dialog that cannot be made ends
  // it without a set.
  void Init();

  const halvory::com::InterfaceDescription* GetTypeLibDescription() const override;
  // Keeps the dialog on the control's bounds.
  void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
  // The close command closes the set first (while busy, once the change has ended).
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Escape closes the set and fires EndDabrino before any child window sees it.
  BOOL PreTranslateMessage(MSG* msg) override;

  // True when no set is open or it was closed; false while busy (the set stays) or when the
  // flag is set without a set.
  bool ClosePaintSet();
  // The paint set while it is open (null after EndDabrino).
  qmdbrCvSet* GetPaintSet() const { return m_pSet; }
  qmdbrMainDlg* GetDialog() const { return m_pDialog; }

  // The set's view: each operation forwards to the dialog (false, or nothing done, without one).
  bool IsSourceRowActive() override;
  bool SelectTargetRow(int row) override;
  bool RefreshLists() override;
  bool RemoveTargetRow(int row) override;
  bool ShowCurrentSelection() override;
  bool SetTargetCount(int count) override;
  bool SetParamCount(int role, int count) override;
  bool SetSourceText(const CString& text) override;
  bool SetTargetTexts(std::vector<CString> texts) override;
  bool SetParamNameText(const CString& text) override;
  bool SetParamValueText(const CString& text) override;
  bool SetHasSource(short flag);
  bool SetParamVisible(short flag);
  bool SetParamColor(int colour);
  bool SetParamHasColor(short flag);
  bool SetParamIsAppearance(short flag);

  // What the dialog asks of the set through the control.
  void RemoveFromPaintSet(bool source, int row);
  void QueryParamCount(int role, int row);
  void QueryParamColor(int role, int index, int row);

  DECLARE_DISPATCH_MAP()

 private:
  bool OpenPaintSet();
  // Closes the set (or, while busy, once the change ends) and fires EndDabrino.
  void CloseAndEnd();
  // While a change runs: the close command comes back once it has ended (true); else false.
  bool CloseWhenIdle();

  qmdbrMainDlg* m_pDialog = nullptr;
  CString m_resourcePath;
  qmdbrCvSet* m_pSet = nullptr;
};

class CDabrinoPropPage final : public CCvToolPropPage {
  DECLARE_DYNCREATE(CDabrinoPropPage)
};
