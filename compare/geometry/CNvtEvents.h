// The geometry compare tool's sinks of host events: the application's (documents opened and
// made, the host going) and each compared document's (closing, active view, save-as).
// Every handler answers 0 to the host.
#pragma once

#include "framework/CControlItem.h"
#include "platform/mfc/CString.h"

class CAddInApp;
class CAddInDoc;

class CNvtAppEvents : public CControlItem {
 public:
  explicit CNvtAppEvents(CAddInApp* owner) : m_pOwner(owner) {}
  ~CNvtAppEvents() override = default;
  CAddInApp* GetOwner() const { return m_pOwner; }
  // The file name of the last open event (1 or 16), kept for a later new-document event.
  CString& RememberedName() { return m_strName; }
  DECLARE_EVENTSINK_MAP()

 private:
  CAddInApp* m_pOwner;
  CString m_strName;
};

class CNvtPartEvents : public CControlItem {
 public:
  explicit CNvtPartEvents(CAddInDoc* owner) : m_pOwner(owner) {}
  ~CNvtPartEvents() override = default;
  CAddInDoc* GetOwner() const { return m_pOwner; }
  DECLARE_EVENTSINK_MAP()

 private:
  CAddInDoc* m_pOwner;
};
