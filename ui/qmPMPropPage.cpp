/*
 * Makes a tool's page in the host and passes the host's notifications on to that page. The page
 * creates one handler, hands the handler's dispatch interface to the host, and from then on the
 * host calls the embedded XDispatch, which finds its outer handler and goes through Forward to a
 * virtual callback of the page. The two objects point at each other: the page holds a counted
 * reference on the handler, while the handler's pointer back is uncounted and is cut by DetachPage
 * when the page dies.
 */
#include "ui/qmPMPropPage.h"

#include "platform/host/ICorvane.h"

// ---- qmPMPropPage --------------------------------------------------------------------------

qmPMPropPage::qmPMPropPage(ICorvane* app, const CString& title, int options)
    : m_strTitle(title), m_nOptions(options) {
  // A tool's override of Create is not run from here, because the derived part does not exist yet.
  // A tool that calls Create again afterwards gets an immediate return from this base version if
  // the host page was already made.
  qmPMPropPage::Create(app);
  LoadSpinIncrements(app);
  if (m_strTitle.IsEmpty()) m_strTitle = "Property Page";
}

qmPMPropPage::~qmPMPropPage() {
  if (m_pPage) {
    m_pPage->Release();
    m_pPage = nullptr;
  }
  if (m_pHandler) {
    // The host may still hold the handler: it must never reach this page again.
    m_pHandler->DetachPage();
    m_pHandler->ExternalRelease();
    m_pHandler = nullptr;
  }
  ReleaseStatusBar();
}

void qmPMPropPage::Create(ICorvane* app) {
  // Keeps a second call from overwriting, and so leaking, the page reference already held.
  if (m_pPage) return;
  // A failed creation may be retried: the handler of the first attempt is reused.
  if (!m_pHandler) m_pHandler = new qmPMPropPageHandler(this);
  // TRUE takes an extra reference, given back by the Release at the end. The reference the handler
  // was born with belongs to the page and is given back in the destructor.
  IDispatch* dispatch = m_pHandler->GetIDispatch(TRUE);
  if (!dispatch) return;
  IPropertyManagerPage2Handler3* events = nullptr;
  // Only checks that the handler answers for the event interface; the host is given the dispatch
  // pointer itself.
  dispatch->QueryInterface(IID_OF(IPropertyManagerPage2Handler3), reinterpret_cast<void**>(&events));
  if (events) {
    if (app) {
      BSTR title = SysAllocStringFrom(m_strTitle.view());
      long errors = 0;
      // Success shows only in m_pPage: the result and the error code are dropped. While m_pPage
      // stays null, Show, CloseOk, CloseCancel and SetTitleBitmap do nothing.
      app->CreatePropertyManagerPage(title, m_nOptions, dispatch, &errors, &m_pPage);
      SysFreeString(title);
    }
    events->Release();
  }
  dispatch->Release();
}

void qmPMPropPage::Show() {
  if (!m_pPage) return;
  long status = 0;
  m_pPage->Show(&status);
}

void qmPMPropPage::CloseOk() {
  // -1 is COM's VARIANT_TRUE; CloseCancel passes 0, VARIANT_FALSE.
  if (m_pPage) m_pPage->Close(-1);
}

void qmPMPropPage::CloseCancel() {
  if (m_pPage) m_pPage->Close(0);
}

bool qmPMPropPage::SetTitleBitmap(HMODULE module, long id) {
  if (!m_pPage || !module) return false;
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Both the call and the host's own answer must be good; ok starts as false, so an answer left
  // unwritten counts as failure.
  return SUCCEEDED(m_pPage->SetTitleBitmap(module, id, &ok)) && ok != VARIANT_FALSE;
}

void qmPMPropPage::LoadSpinIncrements(ICorvane* app) {
  // Written before the null test, so a call without an application resets the steps to these
  // defaults. The angle is pi/180, one degree in radians.
  m_dLinearIncrement = 0.01;
  m_dLinearIncrementInch = 0.00254;
  m_dAngleIncrement = 0.017453292519943295;
  if (!app) return;
  app->GetUserPreferenceDoubleValue(halvory::host::kPrefAngleIncrement, &m_dAngleIncrement);
  app->GetUserPreferenceDoubleValue(halvory::host::kPrefLengthIncrement, &m_dLinearIncrement);
  app->GetUserPreferenceDoubleValue(halvory::host::kPrefLengthIncrementInch, &m_dLinearIncrementInch);
}

void qmPMPropPage::ReleaseStatusBar() {
  if (!m_pStatusBar) return;
  m_pStatusBar->Release();
  // Clearing the slot makes a repeated call harmless and lets StatusBarSlot be filled again.
  m_pStatusBar = nullptr;
}

// ---- qmPMPropPageHandler -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(qmPMPropPageHandler, CCmdTarget)

BEGIN_MESSAGE_MAP(qmPMPropPageHandler, CCmdTarget)
END_MESSAGE_MAP()

BEGIN_INTERFACE_MAP(qmPMPropPageHandler, CCmdTarget)
  INTERFACE_PART(qmPMPropPageHandler, IID_OF(IPropertyManagerPage2Handler3), Dispatch)
END_INTERFACE_MAP()

qmPMPropPageHandler::qmPMPropPageHandler() : qmPMPropPageHandler(nullptr) {}

// EnableAutomation has to run before Create asks this object for its IDispatch.
qmPMPropPageHandler::qmPMPropPageHandler(qmPMPropPage* page) : m_pPage(page) { EnableAutomation(); }

// Returns S_OK whatever the callback did, so a callback with an answer must hand it out through a
// captured variable, as OnClose does.
template <class F>
HRESULT qmPMPropPageHandler::Forward(F&& call) {
  if (!m_pPage) return E_FAIL;
  // A callback may destroy the page, and with it the page's reference on this handler.
  ExternalAddRef();
  // m_pPage must not be used after this call. If the page held the only reference, the count goes
  // from 1 to 2 above, back to 1 when the callback deletes the page, and to 0 in the release
  // below, which deletes the handler.
  call(*m_pPage);
  ExternalRelease();
  return S_OK;
}

// The prologue recovers the outer handler from the embedded part, so the host's references and the
// page's share one count.
ULONG qmPMPropPageHandler::XDispatch::AddRef() {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->ExternalAddRef();
}

ULONG qmPMPropPageHandler::XDispatch::Release() {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->ExternalRelease();
}

HRESULT qmPMPropPageHandler::XDispatch::QueryInterface(REFIID riid, void** ppv) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->ExternalQueryInterface(&riid, ppv);
}

HRESULT qmPMPropPageHandler::XDispatch::OnClose(long reason) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  if (!pThis->m_pPage) return E_FAIL;
  // Kept on the stack because the handler itself may be gone once Forward returns.
  int keepOpen = 0;
  pThis->Forward([&](qmPMPropPage& page) {
    switch (reason) {
      // Reason 1 is the only one whose callback can influence the answer; a reason not listed,
      // such as 3, calls nothing and yields 0.
      case 1: keepOpen = page.OnCloseReason1(); break;
      case 2: page.OnCloseReason2(); break;
      case 4: page.OnCloseReason4(); break;
      case 5: page.OnCloseReason5(); break;
      default: break;
    }
  });
  // Reduces the page's int to S_FALSE (1) or S_OK (0). A page returning 7 gives 1, and a negative
  // value cannot reach the host as a failure code.
  return keepOpen ? 1 : 0;
}

HRESULT qmPMPropPageHandler::XDispatch::AfterClose() {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([](qmPMPropPage& page) { page.OnAfterClose(); });
}

// The host's pointer goes straight to the page, whose override writes the answer there; the base
// callback leaves it untouched.
HRESULT qmPMPropPageHandler::XDispatch::OnHelp(SHORT* handled) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnHelp(handled); });
}

// Narrowing the id to int loses nothing, since long is also 32 bits wide on Windows.
HRESULT qmPMPropPageHandler::XDispatch::OnGroupExpand(long id, SHORT expanded) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnGroupExpand(int(id), expanded); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnGroupCheck(long id, SHORT checked) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnGroupCheck(int(id), checked); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnCheckboxCheck(long id, SHORT checked) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnCheckBoxChanged(int(id), checked); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnOptionCheck(long id) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnOptionChanged(int(id)); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnButtonPress(long id) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnButtonPressed(int(id)); });
}

// The string is passed on uncopied and stays the caller's, so an override that needs it later must
// copy it and must not free it.
HRESULT qmPMPropPageHandler::XDispatch::OnTextboxChanged(long id, BSTR text) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnTextChanged(int(id), text); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnNumberboxChanged(long id, double value) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnNumberChanged(int(id), value); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnComboboxSelectionChanged(long id, long item) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnComboSelectionChanged(int(id), int(item)); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnListboxSelectionChanged(long id, long item) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnListSelectionChanged(int(id), int(item)); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnControlEvent(long id) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnControlEvent(int(id)); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnSelectionboxListChanged(long id, long count) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnSelectionListChanged(int(id), int(count)); });
}

// Has no page callback, so the answer is E_FAIL with or without a page attached.
HRESULT qmPMPropPageHandler::XDispatch::OnTabClicked(long) { return E_FAIL; }

HRESULT qmPMPropPageHandler::XDispatch::OnSelectionboxFocusChanged(long) { return E_FAIL; }

HRESULT qmPMPropPageHandler::XDispatch::OnComboboxEditChanged(long id, BSTR text) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnComboEditChanged(int(id), text); });
}

// Accepts without asking the page, so the answer stays S_OK even after DetachPage.
HRESULT qmPMPropPageHandler::XDispatch::OnSubmitSelection(long, SHORT, IUnknown*) { return S_OK; }

// The host's argument is dropped; the page learns only that the event happened.
HRESULT qmPMPropPageHandler::XDispatch::AfterActivation(IUnknown*) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([](qmPMPropPage& page) { page.OnPageEvent(); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnUndo(IUnknown*) { return E_FAIL; }

HRESULT qmPMPropPageHandler::XDispatch::OnRedo(IUnknown*) { return E_FAIL; }

HRESULT qmPMPropPageHandler::XDispatch::OnSelectionboxCalloutCreated(long, IUnknown*, long) { return E_FAIL; }

HRESULT qmPMPropPageHandler::XDispatch::OnSelectionboxCalloutDestroyed(long, IUnknown*) { return E_FAIL; }

// The page's slider callback is pure virtual, so a concrete page must implement it even if it has
// no slider.
HRESULT qmPMPropPageHandler::XDispatch::OnSliderPositionChanged(long id, double value) {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([=](qmPMPropPage& page) { page.OnSliderChanged(int(id), value); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnHelpTopic() {
  METHOD_PROLOGUE(qmPMPropPageHandler, Dispatch)
  return pThis->Forward([](qmPMPropPage& page) { page.OnHelpTopic(); });
}

HRESULT qmPMPropPageHandler::XDispatch::OnListboxRightClick(long, SHORT) { return E_FAIL; }

HRESULT qmPMPropPageHandler::XDispatch::OnNumberboxTrackingCompleted(long, SHORT) { return E_FAIL; }
