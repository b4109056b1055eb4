/*
 * Turns a text, an icon and a button choice into one platform message box request and returns the
 * current user agent's answer unchanged.
 */
#include "platform/host/app/HostUserAgent.h"

#include "platform/host/HostTypes.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::host {

long AskUserAgent(const std::string& text, long icon, long buttons) {
  platform::MessageBoxRequest request;
  request.text = text;
  request.caption = "Corvane";
  UINT type = MB_OK;
  switch (buttons) {
    case kMsgOkCancel: type = MB_OKCANCEL; break;
    case kMsgYesNo: type = MB_YESNO; break;
    case kMsgYesNoCancel: type = MB_YESNOCANCEL; break;
    default: type = MB_OK; break;
  }
  // The icon bits are added to the button choice. An unknown icon shows as information, just as
  // unknown buttons become OK alone.
  switch (icon) {
    case kMsgWarning: type |= MB_ICONWARNING; break;
    case kMsgError: type |= MB_ICONERROR; break;
    case kMsgQuestion: type |= MB_ICONQUESTION; break;
    default: type |= MB_ICONINFORMATION; break;
  }
  request.type = type;
  // The host's answers use the same numbers as the platform's buttons (OK 1, Cancel 2,
  // Yes 6, No 7).
  return platform::CurrentUserAgent().AnswerMessageBox(request);
}

}  // namespace halvory::host
