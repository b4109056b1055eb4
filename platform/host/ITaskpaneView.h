// A task pane of the host's window: a tab with a bitmap and a tool tip that holds one control,
// created by its ProgID through the class registry.
#pragma once

#include "platform/com/ComBase.h"

struct ITaskpaneView : IUnknown {
  HALVORY_IID("{3B8D5F71-6A2C-4E9D-B104-7C2E9A5D3F60}")
  // Creates the control by ProgID (the second text is a licence key, empty for ours) and
  // places it in the pane; `control` receives its IUnknown. A pane holds one control: a
  // second call fails. Null with a failure when the class is not registered or does not load.
  virtual HRESULT AddControl(BSTR progId, BSTR licenseKey, IUnknown** control) = 0;
  // Removes the pane from the window and lets go of its control; `ok` false when it was
  // already deleted.
  virtual HRESULT DeleteView(VARIANT_BOOL* ok) = 0;
  // The control the pane holds (null when none).
  virtual HRESULT GetControl(IUnknown** control) = 0;
};
