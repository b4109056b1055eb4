/*
 * Tests string lookup against two small JSON resource libraries that hold different text under id
 * 5. The fixture loads both and remembers the current resource handle. Each test makes one library
 * current, or none, and compares what LoadResString and GetLanguageFilePath answer. The resource
 * handle and the language provider are state shared by the whole process, so TearDown resets both
 * before it frees the libraries.
 */
#include "ui/ResourceStrings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/lang/ResourceLibrary.h"
#include "ui/tests/ReportTestSupport.h"

namespace halvory::test {
namespace {

using halvory::ui::ToolLanguage;

// The provider is passed as a plain function, so the test hands it the library and folder through
// this global.
ToolLanguage g_language;
ToolLanguage CurrentToolLanguage() { return g_language; }

class ResourceStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder / "tool.json") << R"({"language": "english",
      "strings": {"376": "HalvoryHelp.chm", "5": "Tool text"}})";
    std::ofstream(folder / "other.json") << R"({"language": "english",
      "strings": {"5": "Other text"}})";
    tool = halvory::platform::LoadResourceLibrary(folder / "tool.json");
    other = halvory::platform::LoadResourceLibrary(folder / "other.json");
    ASSERT_NE(tool, nullptr) << halvory::platform::LastResourceError();
    ASSERT_NE(other, nullptr);
    previous = AfxGetResourceHandle();
  }
  void TearDown() override {
    // g_language still holds the tool handle after the test, so the provider goes before the
    // library is freed.
    halvory::ui::SetToolLanguageProvider(nullptr);
    AfxSetResourceHandle(previous);
    halvory::platform::FreeResourceLibrary(tool);
    halvory::platform::FreeResourceLibrary(other);
  }
  TestFolder folder;
  HINSTANCE tool = nullptr;
  HINSTANCE other = nullptr;
  HINSTANCE previous = nullptr;
};

TEST_F(ResourceStrings, LoadResStringReadsTheCurrentModule) {
  AfxSetResourceHandle(other);
  EXPECT_EQ(LoadResString(5), "Other text");
  EXPECT_EQ(LoadResString(376), "");
  EXPECT_EQ(LoadResString(-1), "");
  AfxSetResourceHandle(tool);
  EXPECT_EQ(LoadResString(5), "Tool text");
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(LoadResString(5), "");
}

TEST_F(ResourceStrings, LanguageFilePathReadsTheToolsLibraryAndRestoresTheModule) {
  g_language = ToolLanguage{tool, "/opt/halvory/lang/english/"};
  halvory::ui::SetToolLanguageProvider(&CurrentToolLanguage);
  AfxSetResourceHandle(other);
  // Id 376 is absent from the current library, so this file name can come from the tool's library
  // alone.
  EXPECT_EQ(GetLanguageFilePath(376), "/opt/halvory/lang/english/HalvoryHelp.chm");
  EXPECT_EQ(AfxGetResourceHandle(), other);
  // A string the library lacks leaves the bare folder.
  EXPECT_EQ(GetLanguageFilePath(999), "/opt/halvory/lang/english/");
  EXPECT_EQ(AfxGetResourceHandle(), other);
}

TEST_F(ResourceStrings, WithoutApplicationTheCurrentModuleAnswers) {
  AfxSetResourceHandle(other);
  EXPECT_EQ(GetLanguageFilePath(5), "Other text");
}

}  // namespace
}  // namespace halvory::test
