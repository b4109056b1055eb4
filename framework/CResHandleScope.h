// Makes the deliverable's language resource library the class library's current resource
// source for the length of a scope, and hands back what was current before. Scopes nest:
// each restores what it found. The first scope of the deliverable also remembers the source
// it found (the host's own) as the outermost one.
#pragma once

#include "platform/mfc/UiTypes.h"

class CResHandleScope {
 public:
  CResHandleScope();
  // The same with the given library in place of the framework's application's: for a
  // deliverable whose application object is not the framework's.
  explicit CResHandleScope(HINSTANCE library);
  ~CResHandleScope();
  CResHandleScope(const CResHandleScope&) = delete;
  CResHandleScope& operator=(const CResHandleScope&) = delete;

  // Makes the application's resource library current, remembering nothing.
  static void SwitchToTool();
  // Makes the outermost remembered source current again (it stays remembered).
  static void RestoreOutermost();

 private:
  HINSTANCE m_hPrevious;
};
