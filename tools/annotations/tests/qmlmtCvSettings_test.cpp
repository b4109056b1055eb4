// The tool's registry key: its defaults, what a run leaves in it and what survives.
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/qmlmtCvSettings.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using LmtSettings = AnnotationsTest;

// The value -1 stands for "nothing stored", which differs from the tool's own default of 0.
struct Stored {
  CString version;
  int filter = -1;
  int options = -1;
};

// What the registry holds now, read through a fresh key whose defaults cannot pass for values.
Stored ReadStored() {
  qmlmtCvSettings key;
  key.SetValue("ToolVersion", CString("unset"));
  key.SetValue("Filter", -1);
  key.SetValue("Search Options", -1);
  key.LoadFromRegistry();
  Stored s;
  key.GetValue("ToolVersion", s.version);
  key.GetValue("Filter", s.filter);
  key.GetValue("Search Options", s.options);
  return s;
}

// Ends the tool as the host's shutdown would, which is when the settings are written. It asks for
// the application object rather than GetLmtApp, because the latter is null when the start has
// failed.
void EndTool() {
  if (qmlmtCvApp* app = GetLmtAppObject()) app->OnAppDestroyNotify();
}

// The key is never loaded here, so the values read are those its constructor sets.
TEST_F(LmtSettings, TheKeyItsValuesAndTheirDefaults) {
  qmlmtCvSettings key;
  EXPECT_EQ(key.GetName(), "Lumetra");
  EXPECT_EQ(key.GetPath(), "Software\\Corvane\\CORVANE 2016\\Halvory\\Lumetra");
  CString version;
  int filter = -1, options = -1;
  key.GetValue("ToolVersion", version);
  key.GetValue("Filter", filter);
  key.GetValue("Search Options", options);
  EXPECT_EQ(version, "1.0");
  EXPECT_EQ(filter, 0);
  EXPECT_EQ(options, 0);
}

// ReadStored gives -1 while no key exists and 0 afterwards, which shows that the zeros were really
// written and are not defaults.
TEST_F(LmtSettings, AFirstRunStartsFromZeroAndLeavesTheWholeKey) {
  EXPECT_EQ(ReadStored().filter, -1) << "no key before the first run";
  qmlmtCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetFilter(), 0);
  EXPECT_EQ(app->GetOptions(), 0);
  EndTool();
  Stored s = ReadStored();
  EXPECT_EQ(s.version, "1.0");
  EXPECT_EQ(s.filter, 0);
  EXPECT_EQ(s.options, 0);
}

TEST_F(LmtSettings, AnotherVersionMarkSurvivesAndTheStoredSearchIsRead) {
  {
    qmlmtCvSettings key;
    // A version other than the default 1.0, so that a tool overwriting the mark would be noticed.
    key.SetValue("ToolVersion", CString("0.9 beta"));
    key.SetValue("Filter", 1 | 128 | 1024);
    key.SetValue("Search Options", 6);
    key.SaveToRegistry();
  }
  qmlmtCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetFilter(), 1 | 128 | 1024);
  EXPECT_EQ(app->GetOptions(), 6);
  EndTool();
  Stored s = ReadStored();
  EXPECT_EQ(s.version, "0.9 beta");
  EXPECT_EQ(s.filter, 1 | 128 | 1024) << "no page stored anything: what Init read";
  EXPECT_EQ(s.options, 6);
}

TEST_F(LmtSettings, TerminateWritesWhatThePageStoredLast) {
  qmlmtCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  const CString finds[5] = {"ab", "cd"};
  const CString replaces[5] = {"x"};
  app->StoreSearchSettings("ab", 2, 4, finds, replaces);
  // The second call replaces the first: options 1 | 4 = 5 and filter 256 are what the registry
  // must hold at the end, not 2 and 4.
  app->StoreSearchSettings("cd", 1 | 4, 256, finds, replaces);
  EXPECT_EQ(app->IsSameSearch("cd", 5, 256), 1);
  EXPECT_EQ(app->IsSameSearch("CD", 5, 256), 0) << "the find text keeps its case";
  EXPECT_EQ(app->IsSameSearch("cd", 4, 256), 0);
  // The history counts from zero, so index 1 is the second text handed in.
  EXPECT_EQ(app->GetFindHistory(1), "cd");
  EndTool();
  Stored s = ReadStored();
  EXPECT_EQ(s.filter, 256);
  EXPECT_EQ(s.options, 5);
}

TEST_F(LmtSettings, WithoutItsLanguageLibraryNothingIsReadOrWritten) {
  {
    qmlmtCvSettings key;
    key.SetValue("Filter", 8);
    key.SaveToRegistry();
  }
  // The variable is set only around the start. The check between is an EXPECT, which does not
  // leave the test, so the variable is removed even when it fails.
  setenv("HALVORY_HOST_LANGUAGE", "nowhere", 1);
  EXPECT_EQ(InitUserDLL3(m_app.Get()), 0);
  unsetenv("HALVORY_HOST_LANGUAGE");
  ASSERT_NE(GetLmtAppObject(), nullptr);
  EXPECT_EQ(GetLmtApp(), nullptr);
  EXPECT_EQ(GetLmtAppObject()->GetSettings(), nullptr);
  EndTool();
  // Neither the start nor the end touched the key: written defaults would have turned the 8 into
  // 0.
  EXPECT_EQ(ReadStored().filter, 8);
}

}  // namespace
}  // namespace halvory::test
