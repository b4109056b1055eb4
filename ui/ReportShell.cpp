#include "ui/ReportShell.h"

#include "platform/win/Shell.h"

namespace halvory::ui {

void OpenReportPage(const std::string& path) {
  // The shell's answer is not examined: a report that cannot be shown is still written.
  ShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace halvory::ui

namespace halvory::ui {

void OpenHelpTopic(const std::string& helpFile, unsigned command, unsigned long topic) {
  HtmlHelp(nullptr, helpFile.c_str(), command, topic);
}

}  // namespace halvory::ui
