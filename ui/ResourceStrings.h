// Texts and localised file paths named by string resource numbers of a tool's language
// resource library.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/UiTypes.h"

namespace halvory::ui {

// What the tool's application object knows about its language: its resource library and
// its language folder (ending with a separator).
struct ToolLanguage {
  HINSTANCE resources = nullptr;
  CString languageFolder;
};

// The tool may register where its language is found; without a provider the deliverable's
// application object (framework/CvToolApp.h) answers, and without either the language folder
// is empty and strings come from the current resource module.
using ToolLanguageProvider = ToolLanguage (*)();
void SetToolLanguageProvider(ToolLanguageProvider provider);

}  // namespace halvory::ui

// String `id` of the class library's current resource module; empty when missing.
CString LoadResString(int id);
// The tool's language folder followed by string `id` of its language library.
CString GetLanguageFilePath(int id);
