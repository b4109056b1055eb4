// The handler the symmetry tool gives the host with its callout of one row. The host asks it
// about edits of the callout's rows; the tool lets every edit stand.
#pragma once

#include "platform/host/ICallout.h"
#include "platform/mfc/CCmdTarget.h"

class qmCalloutHandler : public CCmdTarget {
  DECLARE_DYNCREATE(qmCalloutHandler)

 public:
  qmCalloutHandler();

  BEGIN_INTERFACE_PART(Handler, ICvCalloutHandler)
    HRESULT OnStringValueChanged(ICallout* callout, long row, BSTR text, VARIANT_BOOL* accepted) override;
  END_INTERFACE_PART(Handler)

  DECLARE_INTERFACE_MAP()
  DECLARE_MESSAGE_MAP()
};
