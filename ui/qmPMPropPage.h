// The base of every tool's property-manager page, and the handler object through which the
// host reports what happens on the page. The page asks the host to create the host page with
// the handler; the handler turns each host notification into one of the page's callbacks.
//
// The host counts references on the handler. A page destroyed while the host still holds its
// handler cuts the handler loose: the handler then answers E_FAIL and calls nothing, and goes
// when the host lets it go.
#pragma once

#include "platform/host/IPropertyManagerPage2.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"

struct ICorvane;
struct IStatusBar;
class qmPMPropPageHandler;

class qmPMPropPage : public CObject {
 public:
  qmPMPropPage(ICorvane* app, const CString& title, int options);
  ~qmPMPropPage() override;

  // Builds the page in the host (tools override it to add their controls as well).
  virtual void Create(ICorvane* app);
  virtual void Show();
  virtual void OnAfterClose() {}
  virtual int OnCloseReason1() { return 0; }
  virtual void OnCloseReason2() {}
  virtual void OnCloseReason5() {}
  virtual void OnCloseReason4() {}
  virtual void OnHelpTopic() {}
  virtual void OnHelp(short* handled) {}
  virtual void OnGroupExpand(int id, short expanded) {}
  virtual void OnGroupCheck(int id, short checked) {}
  virtual void OnCheckBoxChanged(int id, short checked) {}
  virtual void OnOptionChanged(int id) {}
  virtual void OnButtonPressed(int id) {}
  virtual void OnTextChanged(int id, BSTR text) {}
  virtual void OnNumberChanged(int id, double value) {}
  virtual void OnComboSelectionChanged(int id, int index) {}
  virtual void OnListSelectionChanged(int id, int index) {}
  virtual void OnSelectionListChanged(int id, int count) {}
  virtual void OnSliderChanged(int id, double value) = 0;
  virtual void OnControlEvent(int id) {}
  virtual void OnComboEditChanged(int id, BSTR text) {}
  virtual void CloseOk();
  virtual void CloseCancel();
  virtual void OnPageEvent() {}

  // Spin steps: defaults, then the host's preferences where it gives them.
  void LoadSpinIncrements(ICorvane* app);
  void ReleaseStatusBar();
  // Gives the host page bitmap `id` of `module` as its title bitmap; false without a page, a
  // module or the bitmap (best effort: callers report nothing).
  bool SetTitleBitmap(HMODULE module, long id);

  IPropertyManagerPage2* GetHostPage() const { return m_pPage; }
  qmPMPropPageHandler* GetHandler() const { return m_pHandler; }
  const CString& GetTitle() const { return m_strTitle; }
  int GetOptions() const { return m_nOptions; }
  double GetLinearIncrement() const { return m_dLinearIncrement; }
  double GetLinearIncrementInch() const { return m_dLinearIncrementInch; }
  double GetAngleIncrement() const { return m_dAngleIncrement; }
  // The status bar kept while the page is open (CCvApp::SetStatusBarText fills it).
  IStatusBar*& StatusBarSlot() { return m_pStatusBar; }

 protected:
  IPropertyManagerPage2* m_pPage = nullptr;
  qmPMPropPageHandler* m_pHandler = nullptr;
  IStatusBar* m_pStatusBar = nullptr;
  CString m_strTitle;
  int m_nOptions;
  double m_dLinearIncrement = 0.01;
  double m_dLinearIncrementInch = 0.00254;
  double m_dAngleIncrement = 0.017453292519943295;
};

class qmPMPropPageHandler : public CCmdTarget {
  DECLARE_DYNCREATE(qmPMPropPageHandler)

 public:
  qmPMPropPageHandler();
  explicit qmPMPropPageHandler(qmPMPropPage* page);

  qmPMPropPage* GetPage() const { return m_pPage; }
  // The page is going: later events answer E_FAIL.
  void DetachPage() { m_pPage = nullptr; }

  BEGIN_INTERFACE_PART(Dispatch, IPropertyManagerPage2Handler3)
    HRESULT OnClose(long reason) override;
    HRESULT AfterClose() override;
    HRESULT OnHelp(SHORT* handled) override;
    HRESULT OnGroupExpand(long id, SHORT expanded) override;
    HRESULT OnGroupCheck(long id, SHORT checked) override;
    HRESULT OnCheckboxCheck(long id, SHORT checked) override;
    HRESULT OnOptionCheck(long id) override;
    HRESULT OnButtonPress(long id) override;
    HRESULT OnTextboxChanged(long id, BSTR text) override;
    HRESULT OnNumberboxChanged(long id, double value) override;
    HRESULT OnComboboxSelectionChanged(long id, long item) override;
    HRESULT OnListboxSelectionChanged(long id, long item) override;
    HRESULT OnControlEvent(long id) override;
    HRESULT OnSelectionboxListChanged(long id, long count) override;
    HRESULT OnTabClicked(long id) override;
    HRESULT OnSelectionboxFocusChanged(long id) override;
    HRESULT OnComboboxEditChanged(long id, BSTR text) override;
    HRESULT OnSubmitSelection(long id, SHORT type, IUnknown* selection) override;
    HRESULT AfterActivation(IUnknown* page) override;
    HRESULT OnUndo(IUnknown* page) override;
    HRESULT OnRedo(IUnknown* page) override;
    HRESULT OnSelectionboxCalloutCreated(long id, IUnknown* callout, long n) override;
    HRESULT OnSelectionboxCalloutDestroyed(long id, IUnknown* callout) override;
    HRESULT OnSliderPositionChanged(long id, double value) override;
    HRESULT OnHelpTopic() override;
    HRESULT OnListboxRightClick(long id, SHORT item) override;
    HRESULT OnNumberboxTrackingCompleted(long id, SHORT done) override;
  END_INTERFACE_PART(Dispatch)

  DECLARE_INTERFACE_MAP()
  DECLARE_MESSAGE_MAP()

 private:
  template <class F>
  HRESULT Forward(F&& call);

  qmPMPropPage* m_pPage;
};
