#include "ui/ResourceStrings.h"

#include "framework/CCvApp.h"
#include "framework/CCvModulePaths.h"
#include "framework/CvToolApp.h"
#include "platform/lang/ResourceLibrary.h"

namespace {

halvory::ui::ToolLanguageProvider g_provider = nullptr;

// Without a provider of its own the tool's language is its application object's, when the
// deliverable has one.
halvory::ui::ToolLanguage ApplicationLanguage() {
  CCvApp* app = GetToolApp();
  if (!app) return {};
  return {app->GetResourceHandle(), CCvModulePaths(app).GetLanguageFolder()};
}

// Makes the tool's language library the current resource module for a scope.
class ResourceScope {
 public:
  explicit ResourceScope(HINSTANCE resources) : m_previous(AfxGetResourceHandle()) {
    if (resources) AfxSetResourceHandle(resources);
  }
  ~ResourceScope() { AfxSetResourceHandle(m_previous); }
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace

namespace halvory::ui {

void SetToolLanguageProvider(ToolLanguageProvider provider) { g_provider = provider; }

}  // namespace halvory::ui

CString LoadResString(int id) {
  CString text;
  if (id < 0 || !text.LoadString(UINT(id))) return CString();
  return text;
}

CString GetLanguageFilePath(int id) {
  const halvory::ui::ToolLanguage language =
      g_provider ? g_provider() : ApplicationLanguage();
  ResourceScope scope(language.resources);
  return language.languageFolder + LoadResString(id);
}
