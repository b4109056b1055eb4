// cvhost's window, menu, file and page-typing commands refuse what cannot be done, naming the
// line (the script over a real control and dialog is cvhost_run_windows).
#include <gtest/gtest.h>

#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/CDialog.h"

namespace halvory::test {
namespace {

struct BadWindowScript {
  const char* name;
  const char* text;
  const char* error;
};

class WindowScriptErrors : public ::testing::TestWithParam<BadWindowScript> {};

TEST_P(WindowScriptErrors, StopWithTheLineNumber) {
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  bool ok = true;
  {
    cvhost::ScriptRunner runner(*app, out, err);
    ok = runner.RunText(GetParam().text, "test.cvs");
    app->Shutdown();
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(err.str(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowScriptErrors,
    ::testing::Values(
        BadWindowScript{"NoWindowChosen", "window print\n",
                        "test.cvs:1: no window to act on (window pane|dialog|next first)\n"},
        BadWindowScript{"NoPane", "window pane\n", "test.cvs:1: no task pane is open\n"},
        BadWindowScript{"BadPaneNumber", "window pane 0\n", "test.cvs:1: usage: window pane [n]\n"},
        BadWindowScript{"NoSuchDialog", "window dialog Options\n", "test.cvs:1: no visible window is called \"Options\"\n"},
        BadWindowScript{"UnknownAction", "window frob\n",
                        "test.cvs:1: window knows pane, dialog, next, print, choose, type, press, check, option, page, "
                        "key, click, right-click, double-click and hover, not \"frob\"\n"},
        BadWindowScript{"UnknownKey", "window key 1001 pause\n",
                        "test.cvs:1: usage: window key <id>|focus escape|return|tab|delete|f1|f2|up|down|left|right|"
                        "space\n"},
        BadWindowScript{"RowWithoutNumber", "window click 1008 row\n",
                        "test.cvs:1: usage: window click <id> [row <n>|item <n>]\n"},
        BadWindowScript{"MenuNotANumber", "menu mark\n", "test.cvs:1: usage: menu <command id>|cancel\n"},
        BadWindowScript{"FileWithoutPath", "file\n", "test.cvs:1: usage: file <path> [configuration]|cancel\n"},
        BadWindowScript{"TypeWithoutPage", "page type 5 text\n", "test.cvs:1: no property-manager page is open\n"},
        BadWindowScript{"TypeWithoutText", "page type 5\n", "test.cvs:1: usage: page type <id> <text>\n"},
        // Actions for the next dialog wait for its "dialog" line like the other dialog commands.
        BadWindowScript{"NextWithoutDialogLine", "window next\nwindow press 1\n",
                        "test.cvs:2: controls were set but no \"dialog\" line follows them\n"}),
    [](const ::testing::TestParamInfo<BadWindowScript>& i) { return std::string(i.param.name); });

// A file chooser of the class library answered by the script: the path, or a cancel.
TEST(WindowScript, FileAnswersTheNextFileChooser) {
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*app, out, err);
    ASSERT_TRUE(runner.RunText("file /models/a.crvprt Plain\nfile cancel\n", "test.cvs")) << err.str();
    BSTR title = SysAllocString(""), initial = SysAllocString(""), filter = SysAllocString("");
    long options = 0;
    BSTR configuration = nullptr, display = nullptr, path = nullptr;
    ASSERT_EQ(app->GetOpenFileName2(title, initial, filter, &options, &configuration, &display, &path), S_OK);
    EXPECT_EQ(com::ToString(path), "/models/a.crvprt");
    EXPECT_EQ(com::ToString(configuration), "Plain");
    SysFreeString(path);
    SysFreeString(configuration);
    SysFreeString(display);
    CFileDialog chooser(TRUE);
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    for (BSTR b : {title, initial, filter}) SysFreeString(b);
    app->Shutdown();
  }
}

}  // namespace
}  // namespace halvory::test
