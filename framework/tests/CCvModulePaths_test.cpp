/*
 * Checks two things: the paths worked out from the loader's folder and the host's language, and
 * how the application loads, replaces and frees a resource library found through them. A test
 * first puts a TestLoaderFolder below its own folder, then builds the paths or asks m_app to load.
 * A library is asked for under a .dll path, but its content is the JSON file of the same stem
 * beside it, so tests write or remove that file to steer the outcome. The host's language is set
 * through an environment variable, and tests that leave it unset count on English.
 */
#include "framework/CCvModulePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "framework/CResHandleScope.h"
#include "framework/tests/AppServicesFixture.h"
#include "framework/tests/TestLoaderFolder.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

class ModulePathsTest : public AppServicesTest {
 protected:
  void TearDown() override {
    // The variable belongs to the whole process. Left set, it would reach later tests that expect
    // English without choosing a language.
    unsetenv("HALVORY_HOST_LANGUAGE");
    AppServicesTest::TearDown();
  }
};

struct LoaderPlace {
  const char* loaderFolder;    // below the test's folder
  const char* language;        // the host's language
  const char* languageFolder;  // expected; "<root>" stands for the test's folder
  const char* installRoot;     // expected; empty when the loader folder has no "/I386"
};

// Only the first "<root>" is replaced. "<root>/Y" with root "/tmp/t" gives "/tmp/t/Y", while a
// text without the key comes back unchanged, so "/lang/english/" and the empty string are compared
// as written.
std::string Expand(const std::string& text, const std::string& root) {
  const std::string key = "<root>";
  auto at = text.find(key);
  return at == std::string::npos ? text : text.substr(0, at) + root + text.substr(at + key.size());
}

TEST_F(ModulePathsTest, PathsFollowTheLoaderFolderAndTheHostLanguage) {
  // The two expected folders are cut at different names. "Y/I386/CRVHALVORY" keeps "Y/I386" for
  // the language folder, which is cut before CRVHALVORY, but only "Y" for the install root, which
  // is cut before "/I386".
  const LoaderPlace places[] = {
      {"X/CRVHALVORY", "english", "<root>/X/lang/english/", ""},
      // The cut is found whatever its case; the part before it keeps its own case.
      {"Inst/CrvHalvory/bin", "german", "<root>/Inst/lang/german/", ""},
      {"Y/I386/CRVHALVORY", "english", "<root>/Y/I386/lang/english/", "<root>/Y"},
      // Without the install folder's name the language folder has nothing before it.
      {"plain", "english", "/lang/english/", ""},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.loaderFolder);
    setenv("HALVORY_HOST_LANGUAGE", p.language, 1);
    // Must stand before the paths object is built, which reads it. It goes away at the end of the
    // pass, so each row sees its own folder alone.
    TestLoaderFolder loader(m_folder / p.loaderFolder);
    CCvModulePaths paths(m_app);
    EXPECT_EQ(paths.GetLoaderFolder().str(), loader.Folder());
    EXPECT_EQ(paths.GetResourceDllName().str(), "AbcCvResu.dll");
    // The library path starts from the loader folder itself, not from the cut language folder: the
    // first row gives "X/CRVHALVORY/lang/english/AbcCvResu.dll" here but "X/lang/english/" below.
    EXPECT_EQ(paths.GetResourceDllPath().str(),
              loader.Folder() + "lang/" + p.language + "/AbcCvResu.dll");
    EXPECT_EQ(paths.GetLanguageFolder().str(), Expand(p.languageFolder, m_folder.Path()));
    EXPECT_EQ(paths.GetInstallRoot().str(), Expand(p.installRoot, m_folder.Path()));
    EXPECT_EQ(paths.GetModuleName().str(), "Abcu");
    EXPECT_EQ(paths.GetBuildSuffix().str(), "u");
  }
}

TEST_F(ModulePathsTest, WithoutTheLoaderTheHostProgramsFolderStandsIn) {
  // Precondition: a loader module still registered would be found first and the fallback never
  // reached.
  ASSERT_EQ(GetModuleHandle(kLoaderModuleName), nullptr);
  const std::string program = halvory::platform::ModuleFileName(GetModuleHandle(nullptr));
  // parent_path() drops the closing separator, which the expected folder has, so it is put back.
  const std::string folder = std::filesystem::path(program).parent_path().string() + "/";
  CCvModulePaths paths(m_app);
  EXPECT_EQ(paths.GetLoaderFolder().str(), folder);
  EXPECT_EQ(paths.GetResourceDllPath().str(), folder + "lang/english/AbcCvResu.dll");
}

// ---- The language resource library ---------------------------------------------------------

void WriteTextFile(const std::string& path, const std::string& text) {
  // An output stream does not create missing folders, so they are made first; existing ones are no
  // error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // caller asks for a load.
  std::ofstream(path) << text;
}

TEST_F(ModulePathsTest, ResourceLibraryLoadsFromTheLanguageFolderBesideTheLoader) {
  TestLoaderFolder loader(m_folder / "X/CRVHALVORY");
  WriteTextFile(loader.Folder() + "lang/english/AbcCvResu.json", R"({"strings": {"5": "Check"}})");
  ASSERT_TRUE(m_app->LoadResourceDll());
  ASSERT_NE(m_app->GetResourceHandle(), nullptr);
  CResHandleScope scope;
  CString text;
  EXPECT_TRUE(text.LoadString(5));
  EXPECT_EQ(text.str(), "Check");
  // A string the library lacks is an empty answer, not a crash.
  EXPECT_FALSE(text.LoadString(6));
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ModulePathsTest, MissingOrBrokenResourceLibraryIsReportedWithItsPath) {
  // Three ways to fail that must end in the same message: no file, JSON that breaks off inside an
  // object, and valid JSON whose top level is an array instead of an object.
  struct Case {
    const char* name;
    const char* content;  // null: no file at all
  } cases[] = {{"missing", nullptr}, {"malformed", "{\"strings\": "}, {"wrong shape", "[1, 2]"}};
  TestLoaderFolder loader(m_folder / "X/CRVHALVORY");
  const std::string path = loader.Folder() + "lang/english/AbcCvResu.dll";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the pass before wrote. In the first pass there is nothing to remove, which
    // remove() answers with false rather than an exception.
    std::filesystem::remove(loader.Folder() + "lang/english/AbcCvResu.json");
    if (c.content) WriteTextFile(loader.Folder() + "lang/english/AbcCvResu.json", c.content);
    platform::ScriptedUserAgent agent;
    agent.ExpectMessageBox(IDOK);
    // Declared after the agent, so it is destroyed first and never refers to an agent that is
    // gone.
    platform::ScopedUserAgent use(agent);
    EXPECT_FALSE(m_app->LoadResourceDll());
    EXPECT_EQ(m_app->GetResourceHandle(), nullptr);
    ASSERT_EQ(agent.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(agent.MessageBoxTexts()[0], path + " : Resource DLL could not be found.");
  }
}

TEST_F(ModulePathsTest, LoadingTwiceKeepsOneLoad) {
  TestLoaderFolder loader(m_folder / "X/CRVHALVORY");
  WriteTextFile(loader.Folder() + "lang/english/AbcCvResu.json", R"({"strings": {"5": "Check"}})");
  ASSERT_TRUE(m_app->LoadResourceDll());
  ASSERT_TRUE(m_app->LoadResourceDll());
  HINSTANCE library = m_app->GetResourceHandle();
  // One free has to be enough after two loads. Had the second load counted again, the library
  // would still be known below.
  m_app->FreeResourceDll();
  EXPECT_FALSE(halvory::platform::IsResourceLibrary(library));
}

// A tool's own library replaces the one held; one that cannot be loaded is said under the name
// the tool shows and leaves the held one in place.
TEST_F(ModulePathsTest, AToolsLibraryReplacesTheHeldOneOrIsSaidAndLeavesIt) {
  TestLoaderFolder loader(m_folder / "X/CRVHALVORY");
  WriteTextFile(loader.Folder() + "lang/english/AbcCvResu.json", R"({"strings": {"5": "Check"}})");
  WriteTextFile(loader.Folder() + "lang/english/ToolResu.json", R"({"strings": {"5": "Tool"}})");
  const std::string tool = loader.Folder() + "lang/english/ToolResu.dll";
  struct Case {
    const char* name;
    std::string path;
    const char* shown;
    bool loaded;
    const char* string5;  // what string 5 reads afterwards
  };
  // The shown name of the last row cannot be derived from its empty path, so the message must take
  // it from the second argument.
  const Case cases[] = {
      {"the tool's library", tool, "ToolResu.dll", true, "Tool"},
      {"a missing library", loader.Folder() + "lang/english/Missing.dll", "Missing.dll", false, "Check"},
      {"no path at all", "", "lang/english/Refused.dll", false, "Check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(m_app->LoadResourceDll());
    HINSTANCE held = m_app->GetResourceHandle();
    platform::ScriptedUserAgent agent;
    if (!c.loaded) agent.ExpectMessageBox(IDOK);
    platform::ScopedUserAgent use(agent);
    EXPECT_EQ(m_app->LoadToolResourceLibrary(CString(c.path), CString(c.shown)), c.loaded);
    // The scripted answer must have been used up, so a failed load that stayed silent is noticed.
    EXPECT_EQ(agent.Pending(), 0u);
    if (c.loaded) {
      EXPECT_TRUE(agent.MessageBoxTexts().empty());
      EXPECT_FALSE(halvory::platform::IsResourceLibrary(held)) << "the replaced library is freed";
    } else {
      ASSERT_EQ(agent.MessageBoxTexts().size(), 1u);
      EXPECT_EQ(agent.MessageBoxTexts()[0], std::string(c.shown) + " : Resource dll could not be loaded");
      EXPECT_EQ(m_app->GetResourceHandle(), held);
    }
    {
      CResHandleScope scope;
      CString text;
      EXPECT_TRUE(text.LoadString(5));
      EXPECT_EQ(text.str(), c.string5);
    }
    // Frees whichever library the pass ended with, the tool's or the standard one, so the next
    // pass starts with none held.
    m_app->FreeResourceDll();
  }
  // The same library twice keeps one load: freeing it once lets it go.
  ASSERT_TRUE(m_app->LoadToolResourceLibrary(CString(tool), CString("ToolResu.dll")));
  ASSERT_TRUE(m_app->LoadToolResourceLibrary(CString(tool), CString("ToolResu.dll")));
  HINSTANCE library = m_app->GetResourceHandle();
  m_app->FreeResourceDll();
  EXPECT_FALSE(halvory::platform::IsResourceLibrary(library));
}

TEST_F(ModulePathsTest, CurrentLanguageIsTheHostsAndEmptyWithoutHost) {
  setenv("HALVORY_HOST_LANGUAGE", "french", 1);
  EXPECT_EQ(m_app->GetCurrentLanguage().str(), "french");
  // This application has no host, so its language is empty even though the variable still says
  // "french".
  ServicesTestApp detached;
  EXPECT_TRUE(detached.GetCurrentLanguage().IsEmpty());
}

}  // namespace
}  // namespace halvory::test
