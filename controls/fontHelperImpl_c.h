// The suite's dialog font, chosen by the user's language and the host's "Use English language"
// setting, given to a dialog and its direct children. Dialogs and pages take it as a second
// base class.
#pragma once

#include "platform/mfc/CFont.h"
#include "platform/mfc/CString.h"

class CWnd;

class fontHelper_c {
 public:
  virtual void ApplyFont(CWnd* dialog) = 0;
  virtual ~fontHelper_c() = default;
};

class fontHelperImpl_c : public fontHelper_c {
 public:
  fontHelperImpl_c() = default;
  fontHelperImpl_c(const fontHelperImpl_c&) = delete;
  fontHelperImpl_c& operator=(const fontHelperImpl_c&) = delete;
  ~fontHelperImpl_c() override;

  // Creates the font anew (an 8-point font of GetDialogFontName) and sets it, with a redraw, on
  // the dialog and its direct children (their own children keep their fonts). Nothing for a
  // null window.
  void ApplyFont(CWnd* dialog) override;
  // Sets the font already created on the dialog and its direct children.
  void ApplyFontToWindow(CWnd* dialog);
  CFont& GetFont() { return m_font; }

 private:
  CFont m_font;
};

// The host's "Use English language" setting, read once per process: -1 while its key cannot be
// opened (it is read again next time), 0 when the value is missing, else the value.
int IsEnglishLanguage();
// Forgets the value read (tests that change the setting).
void ResetEnglishLanguageCache();
// "Tahoma" on a Japanese system whose host does not use English (setting 0), else "Segoe UI".
CString GetDialogFontName();
