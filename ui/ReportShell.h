// Hands a report page to the shell. Kept apart from the class-library headers, which declare
// the show-state constants of their own.
#pragma once

#include <string>

namespace halvory::ui {

void OpenReportPage(const std::string& path);

}  // namespace halvory::ui

namespace halvory::ui {

// Opens a topic of an HTML Help file.
void OpenHelpTopic(const std::string& helpFile, unsigned command, unsigned long topic);

}  // namespace halvory::ui
