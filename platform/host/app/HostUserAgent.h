// Message boxes of the host, answered by the process's user agent (platform/mfc).
#pragma once

#include <string>

namespace halvory::host {

// Shows a message box (MessageIcon, MessageButtons of HostTypes.h) to the current user agent
// and answers a MessageAnswer.
long AskUserAgent(const std::string& text, long icon, long buttons);

}  // namespace halvory::host
