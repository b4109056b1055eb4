/*
 * Plays short scripts through cvhost's script runner and checks the success flag, the printed
 * output and the error text. RunScript gives each script a new host, so nothing carries over from
 * one to the next; tests that need to look inside the host or call the program's entry point set
 * up their own. Scripts reach the sample models through the variable "samples", and the add-in
 * tests load a library whose path is fixed at build time. Errors are expected in the form file,
 * line, message, with "test.cvs" as the file name handed to the runner.
 */
#include "apps/cvhost/ScriptRunner.h"
#include "platform/host/app/HostObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace halvory::test {
namespace {

namespace fs = std::filesystem;

// Runs a script text through a fresh host; answers (success, output, errors).
struct ScriptResult {
  // False as soon as a command of the script failed; err then holds the message with its line.
  bool ok;
  std::string out, err;
};

// The text is a whole script, each command ended by a newline. The runner holds references to the
// host and both streams, so it lives in an inner block and is gone before any of them; the host is
// shut down inside that block, and the streams are read after it.
ScriptResult RunScript(const std::string& text) {
  auto app = host::CreateHostApplication();
  std::ostringstream out, err;
  bool ok;
  {
    cvhost::ScriptRunner runner(*app, out, err);
    // Has to be set before RunText, which puts the folder in place of ${samples} in the script's
    // words.
    runner.SetVariable("samples", HALVORY_SAMPLES_DIR);
    ok = runner.RunText(text, "test.cvs");
    app->Shutdown();
  }
  return {ok, out.str(), err.str()};
}

// A script that must fail and what it must leave on the error stream.
struct BadScript {
  const char* name;
  const char* text;
  const char* error;  // exact message of stderr
};

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, StopWithTheLineNumber) {
  ScriptResult r = RunScript(GetParam().text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    ::testing::Values(
        BadScript{"UnknownCommand", "echo a\n\nfrobnicate now\necho never\n", "test.cvs:3: unknown command \"frobnicate\" (see help)\n"},
        BadScript{"MissingArgument", "open\n", "test.cvs:1: usage: open <path> [configuration] [unit mm|cm|m|inch|foot]\n"},
        BadScript{"UnknownUnit", "open ${samples}/bracket.crvprt unit furlong\n",
                  "test.cvs:1: \"furlong\" is not mm, cm, m, inch or foot\n"},
        BadScript{"TooManyWords", "open ${samples}/bracket.crvprt Plain unit mm more\n", "test.cvs:1: usage: open <path> [configuration] [unit mm|cm|m|inch|foot]\n"},
        BadScript{"TooManyArguments", "# comment\nrebuild now\n", "test.cvs:2: usage: rebuild\n"},
        BadScript{"OpenQuote", "echo \"unclosed\n", "test.cvs:1: a quoted word is not closed\n"},
        BadScript{"NoDocument", "save\n", "test.cvs:1: no document is active\n"},
        BadScript{"NoAddIn", "command OnTolvane\n", "test.cvs:1: no add-in loaded\n"},
        BadScript{"NoAddInCall", "call GetToolInterface 3\n", "test.cvs:1: no add-in loaded\n"},
        BadScript{"BadMark", "open ${samples}/bracket.crvprt\nselect feature Holes x\n",
                  "test.cvs:2: the mark \"x\" is not a whole number\n"},
        BadScript{"BadAnswer", "answer maybe\n", "test.cvs:1: \"maybe\" is not ok, cancel, yes or no\n"},
        BadScript{"ControlsWithoutDialog", "control 1001 text\n", "test.cvs:1: controls were set but no \"dialog\" line follows them\n"},
        BadScript{"UnknownConfiguration", "open ${samples}/bracket.crvprt\nconfiguration Nope\n",
                  "test.cvs:2: \"Nope\" is not a configuration of bracket.crvprt\n"},
        BadScript{"BadParameterValue", "open ${samples}/bracket.crvprt\nset-parameter Fillet1 Radius wide\n",
                  "test.cvs:2: \"wide\" is not a number\n"},
        BadScript{"ExpectDocuments", "open ${samples}/pin.crvprt\nexpect-documents 2\n", "test.cvs:2: expected 2 open documents, found 1\n"},
        BadScript{"UnloadWithoutAddIn", "unload\n", "test.cvs:1: no add-in loaded\n"},
        BadScript{"PressNotANumber", "press first\n", "test.cvs:1: \"first\" is not an item id\n"},
        BadScript{"PressWithoutGroup", "press 4\n", "test.cvs:1: no command group has an item 4\n"},
        BadScript{"PrintUnknown", "print everything\n",
                  "test.cvs:1: print knows state, journal, features, mass, messages, status, selection, commands, panes, "
                  "tools and page, not \"everything\"\n"},
        BadScript{"PrintPageWithoutPage", "print page\n", "test.cvs:1: no property-manager page is open\n"},
        BadScript{"PageWithoutPage", "page press 404\n", "test.cvs:1: no property-manager page is open\n"},
        BadScript{"PageWithoutAction", "page\n", "test.cvs:1: usage: page check|number|press|option|slide|help|close ...\n"},
        BadScript{"PageOptionWithoutPage", "page option 7\n", "test.cvs:1: no property-manager page is open\n"},
        BadScript{"PageSlideWithoutPosition", "page slide 30\n", "test.cvs:1: usage: page slide <id> <position>\n"},
        BadScript{"PictureWithoutFile", "picture\n", "test.cvs:1: usage: picture <file.png|.jpg|.bmp>\n"},
        BadScript{"PictureWithoutDocument", "picture out.png\n", "test.cvs:1: no document is active\n"},
        BadScript{"MassWithoutDocument", "print mass\n", "test.cvs:1: no document is active\n"},
        BadScript{"RefusalThatDidNotCome", "open ${samples}/bracket.crvprt\nexpect-refusal set-parameter Fillet1 Radius 0.005\n",
                  "test.cvs:2: \"set-parameter\" was not refused\n"},
        BadScript{"RefusalOfNothing", "expect-refusal\n", "test.cvs:1: usage: expect-refusal <command> [arguments...]\n"}),
    [](const ::testing::TestParamInfo<BadScript>& i) { return std::string(i.param.name); });

// Only the start of the message and the file's name are checked; the reason between them is left
// open.
TEST(ScriptRunner, OpenFailureNamesTheFile) {
  ScriptResult r = RunScript("open ${samples}/absent.crvprt\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.err.find("test.cvs:1: open failed: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("absent.crvprt"), std::string::npos) << r.err;
}

// A BREP file states no unit: "open <file> unit <name>" takes its numbers in that unit, for
// that file only, and the document keeps it as its length unit.
TEST(ScriptRunner, OpenTakesTheUnitOfAFileThatStatesNone) {
  // The test reads a model from the Open CASCADE data folder, so that data has to be installed;
  // without it the first ASSERT ends the test.
  const std::string bottle = "/usr/share/opencascade/data/occ/bottle.brep";
  struct Case {
    const char* words;
    long unit;
    double metres;
  };
  // The words added to the command, the unit the document must then hold, and the metres in one
  // such unit. The row without words gives the unit used when the command names none, metres.
  const Case cases[] = {{"", 2, 1.0}, {" unit mm", 0, 0.001}, {" unit cm", 1, 0.01}, {" unit inch", 3, 0.0254},
                        {" unit foot", 4, 0.3048}};
  // Filled by the first row and compared by the rest. The host answers in metres, so dividing by
  // the unit's metres must give the same number each time: a file height of 70 read as cm is 0.7
  // m, and 0.7 / 0.01 is 70 again.
  double numbers = 0;  // the bottle's height in the file's own numbers
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    auto app = host::CreateHostApplication();
    std::ostringstream out, err;
    {
      cvhost::ScriptRunner runner(*app, out, err);
      ASSERT_TRUE(runner.RunText("open " + bottle + c.words + "\n", "test.cvs")) << err.str();
      host::HostDocument* d = app->Active();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Model().lengthUnit, c.unit);
      // The unit named in the command must not stay behind as the host's own setting, which is
      // still 2 after each open.
      EXPECT_EQ(app->UnitlessImportUnit(), 2);
      ASSERT_EQ(d->Bodies().size(), 1u);
      double box[6] = {};
      ASSERT_EQ(d->Bodies()[0]->IGetBodyBox(box), S_OK);
      // The box lists its low corner and then its high one, so elements 2 and 5 are the two z
      // values.
      const double height = (box[5] - box[2]) / c.metres;
      if (numbers == 0) numbers = height;
      EXPECT_NEAR(height, numbers, 1e-5 * numbers);  // the box stands off by the tolerance
      app->Shutdown();
    }
  }
  // Catches a box without height, for which the comparisons above would pass whatever the unit.
  EXPECT_GT(numbers, 1.0);
}

// One script walks through opening with a configuration, selecting, suppressing and the journal,
// and the output is searched for one trace of each that prints something. The answer is set
// without a message box following it, which does not fail the script.
TEST(ScriptRunner, WalksChangesAndPrintsState) {
  ScriptResult r = RunScript(
      "open ${samples}/bracket.crvprt Plain\n"
      "select feature \"Holes\" 2 append\n"
      "suppress Holes\n"
      "print features\n"
      "record \"' a line\"\n"
      "print journal\n"
      "answer yes\n"
      "print state\n");
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_NE(r.out.find("  Holes (HoleWzd) suppressed:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("journal: 1 lines\n  ' a line\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("* part \"bracket.crvprt\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("configuration=Plain"), std::string::npos) << r.out;
}

// The active part's mass properties, as the host's request answers them, to 12 digits; a
// refusal the script expects is printed with the host's reason and the script goes on.
TEST(ScriptRunner, PrintsMassAndGoesOnAfterAnExpectedRefusal) {
  // The expected text is not written out here: a second host opens the same file and is asked
  // directly, and the script's output must contain its numbers formatted alike. That host sees the
  // model as saved, so it matches the first "print mass", made before any change. The two refusals
  // differ in kind: a radius of 0.03 cannot be built, -1 is outside the range of the value.
  ScriptResult r = RunScript(
      "open ${samples}/bracket.crvprt\n"
      "print mass\n"
      "expect-refusal set-parameter Fillet1 Radius 0.03\n"
      "expect-refusal set-parameter Fillet1 Radius -1\n"
      "set-parameter Fillet1 Radius 0.005\n"
      "print mass\n");
  ASSERT_TRUE(r.ok) << r.err;
  auto app = host::CreateHostApplication();
  long errors = 0, warnings = 0;
  std::string reason;
  host::HostDocument* doc = app->Open(HALVORY_SAMPLES_DIR "/bracket.crvprt", 0, host::kOpenSilent, "", errors, warnings, reason);
  ASSERT_NE(doc, nullptr) << reason;
  com::ComPtr<IModelDocExtension> ext;
  doc->GetExtension(ext.Put());
  double v[12] = {};
  long status = -1;
  ext->GetMassProperties(0, &status, v);
  ASSERT_EQ(status, 0);
  char expected[200];
  // The answer holds the centre of mass in elements 0 to 2, the volume in 3 and the area in 4, so
  // the order printed is not the order of the array.
  std::snprintf(expected, sizeof expected, "mass of bracket.crvprt:\n  volume %.12g m3\n  area %.12g m2\n  centre of mass %.12g %.12g %.12g m\n",
                v[3], v[4], v[0], v[1], v[2]);
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  double box[6] = {};
  ASSERT_EQ(doc->Bodies().front()->IGetBodyBox(box), S_OK);
  std::snprintf(expected, sizeof expected, "  box %.12g %.12g %.12g to %.12g %.12g %.12g m\n", box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  // Independent of the host's text: the sample is 80 mm along x and 40 mm along z.
  EXPECT_NEAR(box[3] - box[0], 0.08, 1e-6);
  EXPECT_NEAR(box[5] - box[2], 0.04, 1e-6);
  EXPECT_NE(r.out.find("refused as expected: the definition of \"Fillet1\" was not changed: the feature cannot be made with the new "
                       "one (error 4)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("refused as expected: the definition of \"Fillet1\" was not changed: a value is out of the range its type "
                       "takes\n"),
            std::string::npos)
      << r.out;
  // The change after the refusals was made: a second, different, volume.
  const size_t first = r.out.find("  volume "), second = r.out.find("  volume ", first + 1);
  // The search for the second volume starts one character after the first, so a single printed
  // volume is not found twice.
  ASSERT_NE(second, std::string::npos);
  // Thirty characters cover the nine of the label and the digits after it, enough to tell the two
  // volumes apart.
  EXPECT_NE(r.out.substr(first, 30), r.out.substr(second, 30));
  app->CloseDocument(doc);
  app->Shutdown();
}

// Control characters with a short C escape use it and others become \x with two capital hex
// digits, DEL included. Bytes of UTF-8 letters pass unchanged. The space after \x07 in the literal
// matters: without it the compiler would read the d and e of "del" as more hex digits.
TEST(ScriptRunner, ControlCharactersOfNamesArePrintedEscaped) {
  struct Case {
    const char* text;
    const char* printed;
  } const cases[] = {{"plain name", "plain name"}, {"a\tb", "a\\tb"}, {"line\nbreak\r", "line\\nbreak\\r"},
                     {"bell\x07 del\x7f", "bell\\x07 del\\x7F"}, {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}};
  for (const Case& c : cases) EXPECT_EQ(cvhost::Printable(c.text), c.printed) << c.printed;
}

TEST(ScriptRunner, CommandsAndCallsReachTheAddIn) {
  ScriptResult r = RunScript(
      "addin " HALVORY_TEST_ADDIN "\n"
      "call Ping 3\n"
      "command Ping\n"
      "call Missing\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.out.find("Ping -> pong 3\n"), std::string::npos) << r.out;
  // "command" passes no argument: the add-in's method refuses the call.
  EXPECT_NE(r.err.find("test.cvs:3: \"Ping\" failed (0x8002000E)"), std::string::npos) << r.err;
}

// The script is meant to fail, on its last line: the call after "unload" must find no add-in. The
// pane count printed just before the unload line shows that none was open at that point.
TEST(ScriptRunner, AnUnloadedAddInIsGone) {
  ScriptResult r = RunScript(
      "addin " HALVORY_TEST_ADDIN "\n"
      "print panes\n"
      "unload\n"
      "call Ping 1\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.out.find("task panes: 0\nunloaded " HALVORY_TEST_ADDIN "\n"), std::string::npos) << r.out;
  // Neither the host's object nor the library's own export is reached once it went.
  EXPECT_EQ(r.err, "test.cvs:4: no add-in loaded\n");
}

// Exit codes as a shell sees them: 2 for a wrong command line, 1 for a script that cannot be run,
// 0 for success. The first argument is the program's name, as in main, and the count passed has to
// match the array.
TEST(ScriptRunner, ProgramExitCodes) {
  std::ostringstream out, err;
  const char* usage[] = {"cvhost", "--bogus"};
  EXPECT_EQ(cvhost::RunCvhost(2, const_cast<char**>(usage), out, err), 2);
  // The option is known but its path is absent, which counts as wrong usage and not as a failed
  // script.
  const char* missing[] = {"cvhost", "--script"};
  EXPECT_EQ(cvhost::RunCvhost(2, const_cast<char**>(missing), out, err), 2);
  std::string bad = (fs::temp_directory_path() / "no-such-script.cvs").string();
  const char* noScript[] = {"cvhost", "--script", bad.c_str()};
  EXPECT_EQ(cvhost::RunCvhost(3, const_cast<char**>(noScript), out, err), 1);
  // A model's path without any option is a valid command line too.
  std::string model = std::string(HALVORY_SAMPLES_DIR) + "/pin.crvprt";
  const char* good[] = {"cvhost", model.c_str()};
  // The streams are shared by all four calls, so the text shown on a failure here also holds the
  // messages of the earlier ones.
  EXPECT_EQ(cvhost::RunCvhost(2, const_cast<char**>(good), out, err), 0) << err.str();
}

}  // namespace
}  // namespace halvory::test
