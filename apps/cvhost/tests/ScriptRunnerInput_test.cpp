// The user's Escape or click at a chosen message pump of a running command: the command stops at
// that pump and nowhere else.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/ICorvane.h"
#include "platform/mfc/MessageQueue.h"

namespace halvory::test {
namespace {

#ifdef HALVORY_PUMP_ADDIN

// The host's objects are gone once a run ends, so what the tests compare is copied out here, the
// frame's handle as a plain number.
struct InputRun {
  bool ok;
  std::string out, err;
  long frame;  // the host frame's window handle
};

InputRun RunWithPumpAddIn(const std::string& text) {
  auto app = host::CreateHostApplication();
  InputRun r{};
  com::ComPtr<IFrame> frame;
  app->GetFrame(frame.Put());
  frame->GetHWnd(&r.frame);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(GetForegroundWindow()), r.frame) << "the frame is in front at start";
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*app, out, err);
    r.ok = runner.RunText("addin " HALVORY_PUMP_ADDIN "\n" + text, "input.cvs");
    app->Shutdown();
  }
  // The queue belongs to the process and not to one host, so messages left by this run would
  // otherwise be met by the next.
  platform::ClearMessageQueue();
  r.out = out.str();
  r.err = err.str();
  return r;
}

struct InputCase {
  const char* name;
  const char* script;
  const char* out;  // what the script printed
};

class PlannedInput : public ::testing::TestWithParam<InputCase> {};

// The add-in pumps once per item and counts the item only after looking for a cancel. Input at
// pump n therefore leaves n - 1 items done: Escape at pump 3 gives "done 2 of 10", and at pump 1
// "done 0 of 10".
TEST_P(PlannedInput, TheCommandStopsAtThatPump) {
  const InputRun r = RunWithPumpAddIn(GetParam().script);
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
}

// In the last row the first command pumps twice before the plan is made. Counting starts at the
// at-pump line, so pump 2 is the second item of the later run, which ends with "done 1 of 4".
INSTANTIATE_TEST_SUITE_P(
    Table, PlannedInput,
    ::testing::Values(
        InputCase{"NoInputRunsThrough", "call Run 5 1\n", "Run -> done 5 of 5\n"},
        InputCase{"EscapeInAModalRun", "at-pump 3 escape\ncall Run 10 1\n",
                  "message pump 3: Escape\nRun -> done 2 of 10\n"},
        InputCase{"EscapeInAPlainRun", "at-pump 1 escape\ncall Run 10 0\n", "message pump 1: Escape\nRun -> done 0 of 10\n"},
        InputCase{"CancelClickedInAModalRun", "at-pump 2 click 10\ncall Run 10 1\n",
                  "message pump 2: click \"10\"\nRun -> done 1 of 10\n"},
        InputCase{"CancelClickedInAPlainRun", "at-pump 4 click 10\ncall Run 10 0\n",
                  "message pump 4: click \"10\"\nRun -> done 3 of 10\n"},
        InputCase{"OnlyThatCommandStops", "at-pump 2 escape\ncall Run 3 1\ncall Run 3 1\n",
                  "message pump 2: Escape\nRun -> done 1 of 3\nRun -> done 3 of 3\n"},
        InputCase{"PumpsCountFromThePlan", "call Run 2 1\nat-pump 2 escape\ncall Run 4 0\n",
                  "Run -> done 2 of 2\nmessage pump 2: Escape\nRun -> done 1 of 4\n"}),
    [](const ::testing::TestParamInfo<InputCase>& i) { return std::string(i.param.name); });

// Five steps give five pumps, so a plan for pump 7 is still waiting when the script ends. The
// command itself finishes and prints its result; the script fails afterwards, with the line of the
// plan.
TEST(PlannedInput, InputWhosePumpNeverCameFailsTheScript) {
  InputRun r = RunWithPumpAddIn("at-pump 7 escape\ncall Run 5 1\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.out, "Run -> done 5 of 5\n");
  EXPECT_EQ(r.err, "input.cvs:2: message pump 7 never came: the commands after line 2 pumped 5 times\n");
  r = RunWithPumpAddIn("at-pump 1 click Nothing\ncall Run 2 1\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "input.cvs:2: at message pump 1 no button \"Nothing\" could be clicked\n");
  r = RunWithPumpAddIn("at-pump 0 escape\n");
  EXPECT_EQ(r.err, "input.cvs:2: the message pump \"0\" is not a whole number from 1 on\n");
  r = RunWithPumpAddIn("at-pump 2 press\n");
  EXPECT_EQ(r.err, "input.cvs:2: usage: at-pump <n> escape|click <id or text>\n");
}

// The add-in answers the handle as an integer, so it is compared as decimal text with the one the
// host's frame gave before the add-in was loaded.
TEST(PlannedInput, TheAddInsMainWindowIsTheHostsFrame) {
  const InputRun r = RunWithPumpAddIn("call MainWindow\n");
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "MainWindow -> " + std::to_string(r.frame) + "\n");
}

#endif

}  // namespace
}  // namespace halvory::test
