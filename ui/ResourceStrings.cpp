#include "ui/ResourceStrings.h"

#include "platform/lang/ResourceLibrary.h"

namespace {

halvory::ui::ToolLanguageProvider g_provider = nullptr;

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
      g_provider ? g_provider() : halvory::ui::ToolLanguage{};
  ResourceScope scope(language.resources);
  return language.languageFolder + LoadResString(id);
}
