// The library's exports and options: start-up with and without its language file, the nine
// registry values, the enable state of the command and the command's wrappers.
#include <filesystem>
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IModelDoc.h"
#include "tools/bends/FolquinExports.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/qmFolquinSettings.h"
#include "tools/bends/tests/BendsFixture.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

using FlqApp = BendsTest;

// The nine values as the registry holds them, read through a key whose defaults cannot pass
// for stored values.
struct FlqStored {
  // These starting values are marks: a field that still holds its mark was not found in the
  // registry.
  CString sheetFormat = "unset";
  short fileNameOption = -1;
  int pdf = -1, zvdrw = -1, dontAsk = -1, perBody = -1, allInOne = -1, saveOutput = -1, memory = -1;
};

// Puts a mark into each of the nine values and then loads the key, so that only stored values
// replace the marks. Loading first would let the marks overwrite what was read.
FlqStored ReadFlqStored() {
  qmFolquinSettings key;
  key.SetValue("Sheet format", CString("unset"));
  // This value is held as a short, unlike the whole numbers below, so it is set and read with that
  // type.
  key.SetValue("DrwFileNameOption", short(-1));
  for (const char* name : {"Pdf", "Zvdrw", "Dont ask again", "One drawing per body", "All bodies in one drawing",
                           "Save output files", "Memory Factor"})
    key.SetValue(name, -1);
  key.LoadFromRegistry();
  FlqStored s;
  key.GetValue("Sheet format", s.sheetFormat);
  key.GetValue("DrwFileNameOption", s.fileNameOption);
  key.GetValue("Pdf", s.pdf);
  key.GetValue("Zvdrw", s.zvdrw);
  key.GetValue("Dont ask again", s.dontAsk);
  key.GetValue("One drawing per body", s.perBody);
  key.GetValue("All bodies in one drawing", s.allInOne);
  key.GetValue("Save output files", s.saveOutput);
  key.GetValue("Memory Factor", s.memory);
  return s;
}

// Ends the tool as the host does at the end of its session, which is when the options go back to
// the registry. Does nothing when no application is there.
void EndFlqTool() {
  if (qmFolquinApp* app = GetFlqApp()) app->OnAppDestroyNotify();
}

TEST_F(FlqApp, TheKeyAndItsNineValues) {
  qmFolquinSettings key;
  EXPECT_EQ(key.GetName(), "FolquinDrawing");
  EXPECT_EQ(key.GetPath(), "Software\\Corvane\\CORVANE 2020\\Halvory\\FolquinDrawing");
}

// A start and an end of the tool over a registry prepared as each row says.
struct FlqSettingsCase {
  const char* name;
  std::function<void(qmFolquinSettings&)> stored;  // null: no key before the start
  bool language;                                   // the language file is there
  std::function<void(qmFolquinOptions&)> change;   // what the run does to the options
  qmFolquinOptions expectedOptions;                // right after the start
  FlqStored expectedStored;                        // in the registry after the end
};

// Starts from the default options, so a row names only what differs from them.
qmFolquinOptions FlqOptions(std::function<void(qmFolquinOptions&)> f) {
  qmFolquinOptions o;
  f(o);
  return o;
}

// Starts from what a first start and end leave in the registry, with one drawing per body at 1 and
// the memory factor at 10; a row then changes only its own values.
FlqStored FlqValues(std::function<void(FlqStored&)> f) {
  FlqStored s;
  s.sheetFormat = "";
  s.fileNameOption = 0;
  s.pdf = s.zvdrw = s.dontAsk = s.allInOne = s.saveOutput = 0;
  s.perBody = 1;
  s.memory = 10;
  f(s);
  return s;
}

TEST_F(FlqApp, TheOptionsComeFromTheRegistryAndGoBackAtTheEnd) {
  const FlqStored untouched;  // every value still its "unset" mark: nothing was written
  // The value "Save output files" passes in neither direction: stored as 1 it leaves the option at
  // 0 and is still 1 afterwards, and an option set to 1 during the run leaves 0 in the registry.
  const FlqSettingsCase cases[] = {
      {"first start", nullptr, true, nullptr, qmFolquinOptions{}, FlqValues([](FlqStored&) {})},
      {"save output files stored 1",
       [](qmFolquinSettings& k) { k.SetValue("Save output files", 1); },
       true,
       nullptr,
       qmFolquinOptions{},
       FlqValues([](FlqStored& s) { s.saveOutput = 1; })},
      {"file name option 2 kept",
       [](qmFolquinSettings& k) { k.SetValue("DrwFileNameOption", short(2)); },
       true,
       nullptr,
       FlqOptions([](qmFolquinOptions& o) { o.drwFileNameOption = 2; }),
       FlqValues([](FlqStored& s) { s.fileNameOption = 2; })},
      {"every value stored",
       [](qmFolquinSettings& k) {
         // The values set here differ from the defaults, including the two that do not start at 0:
         // one drawing per body becomes 0 and the memory factor 25. A value that was not loaded
         // would therefore show.
         k.SetValue("Sheet format", CString("/formats/a3.crvdrt"));
         k.SetValue("DrwFileNameOption", short(1));
         k.SetValue("Pdf", 1);
         k.SetValue("Zvdrw", 1);
         k.SetValue("Dont ask again", 1);
         k.SetValue("One drawing per body", 0);
         k.SetValue("All bodies in one drawing", 1);
         k.SetValue("Memory Factor", 25);
       },
       true,
       nullptr,
       FlqOptions([](qmFolquinOptions& o) {
         // The "Dont ask again" value is checked only in the registry, where the 1 stored before
         // the start must survive the run.
         o.sheetFormat = "/formats/a3.crvdrt";
         o.drwFileNameOption = 1;
         o.pdf = o.zvdrw = 1;
         o.drawingPerBody = 0;
         o.combinedDrawing = 1;
         o.memoryFactor = 25;
       }),
       FlqValues([](FlqStored& s) {
         s.sheetFormat = "/formats/a3.crvdrt";
         s.fileNameOption = 1;
         s.pdf = s.zvdrw = s.dontAsk = s.allInOne = 1;
         s.perBody = 0;
         s.memory = 25;
       })},
      {"options changed in the run reach the registry",
       nullptr,
       true,
       [](qmFolquinOptions& o) {
         // The change is made on the application's own options after the start, so it can reach
         // the registry only through the write at the end.
         o.sheetFormat = "/formats/b.crvdrt";
         o.combinedDrawing = 1;
         o.saveOutputFiles = 1;
       },
       qmFolquinOptions{},
       FlqValues([](FlqStored& s) {
         s.sheetFormat = "/formats/b.crvdrt";
         s.allInOne = 1;
       })},
      {"no language file: nothing read or written", nullptr, false, nullptr, qmFolquinOptions{}, untouched},
  };
  for (const FlqSettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the row before left behind; without this, a row with nothing stored would not
    // be a first start.
    RegDeleteKey(HKEY_CURRENT_USER, qmFolquinSettings().GetPath());
    if (c.stored) {
      qmFolquinSettings key;
      c.stored(key);
      key.SaveToRegistry();
    }
    // Sends the tool to a language folder that does not exist. The variable is cleared right after
    // the start, so the following rows find their file again.
    if (!c.language) setenv("HALVORY_HOST_LANGUAGE", "nowhere", 1);
    qmFolquinApp* app = StartTool();
    unsetenv("HALVORY_HOST_LANGUAGE");
    ASSERT_NE(app, nullptr);
    // The settings object exists only when the language file was loaded, which is why nothing is
    // read or written without it.
    EXPECT_EQ(app->GetSettings() != nullptr, c.language);
    const qmFolquinOptions& o = *app->GetOptions();
    const qmFolquinOptions& e = c.expectedOptions;
    EXPECT_EQ(o.sheetFormat, e.sheetFormat);
    EXPECT_EQ(o.drwFileNameOption, e.drwFileNameOption);
    EXPECT_EQ(o.pdf, e.pdf);
    EXPECT_EQ(o.zvdrw, e.zvdrw);
    EXPECT_EQ(o.drawingPerBody, e.drawingPerBody);
    EXPECT_EQ(o.combinedDrawing, e.combinedDrawing);
    EXPECT_EQ(o.saveOutputFiles, 0) << "never read from the registry";
    EXPECT_EQ(o.memoryFactor, e.memoryFactor);
    if (c.change) c.change(*app->GetOptions());
    EndFlqTool();
    EXPECT_EQ(GetFlqApp(), nullptr);
    // With nothing stored and no language file, the key itself must be absent, which the marks
    // alone could not show.
    if (!c.stored && !c.language) {
      qmFolquinSettings probe;
      HKEY key = nullptr;
      EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, probe.GetPath(), 0, KEY_READ, &key), ERROR_SUCCESS) << "no key made";
      if (key) RegCloseKey(key);
    }
    // Read only after the tool has ended, since the options are written at that point.
    const FlqStored s = ReadFlqStored();
    const FlqStored& x = c.expectedStored;
    EXPECT_EQ(s.sheetFormat, x.sheetFormat);
    EXPECT_EQ(s.fileNameOption, x.fileNameOption);
    EXPECT_EQ(s.pdf, x.pdf);
    EXPECT_EQ(s.zvdrw, x.zvdrw);
    EXPECT_EQ(s.dontAsk, x.dontAsk);
    EXPECT_EQ(s.perBody, x.perBody);
    EXPECT_EQ(s.allInOne, x.allInOne);
    EXPECT_EQ(s.saveOutput, x.saveOutput);
    EXPECT_EQ(s.memory, x.memory);
  }
  // The whole list is compared, so the row without a language file must give exactly one message
  // and the other rows none.
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string(HALVORY_INSTALL_DIR) +
                                                 "/lang/nowhere/FolquinCvResu.dll : Resource dll could not be loaded"});
}

TEST_F(FlqApp, TheEnableRuleAsATable) {
  struct Row {
    const char* name;
    FlqEnableFacts facts;
    int state;
  };
  // Only document type 1 with all three flags false enables the command. The last three rows raise
  // one flag each, so each flag is shown to be enough on its own.
  const Row rows[] = {
      {"part", {1, false, false, false}, 1},
      {"assembly", {2, false, false, false}, 0},
      {"drawing", {3, false, false, false}, 0},
      {"no document", {-1, true, false, false}, 0},
      {"locked part", {1, true, false, false}, 0},
      {"a tool running", {1, false, true, false}, 0},
      {"a sketch edited", {1, false, false, true}, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(FlqEnableState(r.facts), r.state) << r.name;
}

TEST_F(FlqApp, TheEnableStateOfTheHostsDocuments) {
  EXPECT_EQ(OnUpdateFolquin(), 0) << "no application yet";
  ASSERT_NE(StartTool(), nullptr);
  EXPECT_EQ(OnUpdateFolquin(), 0) << "no document";
  struct Row {
    const char* sample;
    int state;
  };
  // The part comes last because the checks after the loop need it to be the active document.
  const Row rows[] = {{"bracket-pin.crvasm", 0}, {"bracket.crvdrw", 0}, {"sheetmetal.crvprt", 1}};
  for (const Row& r : rows) {
    host::HostDocument* doc = OpenSample(r.sample);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(OnUpdateFolquin(), r.state) << r.sample;
  }
  // The part active: blocked, then another tool at work.
  IModelDoc* active = nullptr;
  m_app->GetActiveDoc(&active);
  ASSERT_NE(active, nullptr);
  active->SetBlockingState(3);
  EXPECT_EQ(OnUpdateFolquin(), 0) << "blocked";
  // The block is lifted before the next check, so that only the running tool can account for the 0
  // there.
  active->ResetBlockingState();
  active->Release();
  GetAdmin()->SetToolRunning(3);
  EXPECT_EQ(OnUpdateFolquin(), 0) << "a tool running";
  GetAdmin()->ReSetToolRunning(3);
  // The command is enabled again once both causes are gone, which shows that they alone had
  // disabled it.
  EXPECT_EQ(OnUpdateFolquin(), 1);
}

TEST_F(FlqApp, ASecondCommandReplacesBothWrappers) {
  OnFolquin();  // no application: nothing happens
  qmFolquinApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  ASSERT_NE(OpenSample("sheetmetal.crvprt"), nullptr);
  OnFolquin();
  EXPECT_FALSE(app->IsAutomationMode());
  auto* first = dynamic_cast<qmFolquinCvDoc*>(app->GetActiveDoc());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(app->GetPartEvents(), nullptr);
  EXPECT_EQ(first->GetBodyCount(), 1);
  // Comparing pointers would not do, because the new wrapper may be given the address of the old
  // one.
  first->m_nRunNumber = 77;  // a mark the new wrapper cannot carry
  // Set by hand so that the second press has something to clear.
  app->SetAutomationInitDone(true);
  // This press destroys the first wrapper, so the pointer to it must not be used from here on.
  OnFolquin();
  auto* second = dynamic_cast<qmFolquinCvDoc*>(app->GetActiveDoc());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_nRunNumber, 0u);
  EXPECT_EQ(second->GetBodyCount(), 1);
  EXPECT_EQ(app->GetDocList().size(), 1u) << "the first wrapper went";
  EXPECT_NE(app->GetPartEvents(), nullptr);
  EXPECT_FALSE(app->IsAutomationInitDone());
  EXPECT_TRUE(Messages().empty());
}

// The state of the bend sequence command's item in each "print commands" block, in order.
std::vector<std::string> FlqCommandStates(const std::string& text) {
  std::vector<std::string> states;
  const std::string item = " 16 Bend Sequence [OnFolquin] ";
  // Takes the text between the item and the end of its line. On a last line without a line break,
  // the search gives npos and the rest of the text is taken.
  for (size_t at = text.find(item); at != std::string::npos; at = text.find(item, at + 1))
    states.push_back(text.substr(at + item.size(), text.find('\n', at) - at - item.size()));
  return states;
}

TEST_F(FlqApp, TheHostLoadsTheLibraryAsAnAddInOnTheFirstPress) {
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*m_app, out, err);
    runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
    runner.SetVariable("samples", HALVORY_BINARY_DIR "/samples");
    // The commands are printed once for each document opened: the drawing, the part after the
    // press, and the drawing again. The tools are printed after the press, since the press is what
    // loads the library.
    const std::string script(
        "register ${halvory}/Ostrelo.dll\n"
        "addin Halvory.HalvoryApp\n"
        "open ${samples}/bracket.crvdrw\n"
        "print commands\n"
        "open ${samples}/sheetmetal.crvprt\n"
        "press 16\n"
        "print tools\n"
        "print commands\n"
        "open ${samples}/bracket.crvdrw\n"
        "print commands\n"
        "print messages\n");
    ASSERT_TRUE(runner.RunText(script, "folquin.cvs")) << err.str() << out.str();
  }
  const std::string text = out.str();
  // The states follow the active document both ways: the command is enabled for the part and
  // greyed again when the drawing comes back.
  EXPECT_EQ(FlqCommandStates(text), (std::vector<std::string>{"greyed", "enabled", "greyed"})) << text;
  // The page that the press opens shows its bends in the tree control Ketrova.
  EXPECT_NE(text.find("tools: Zembrol Ketrova Folquin"), std::string::npos) << text;
}

std::string FlqAppText(int id) {
  CResHandleScope scope;
  return LoadResString(id).str();
}

// Counts overlapping matches too, since the search resumes one character further on: "aa" is found
// twice in "aaa".
size_t FlqCount(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(FlqApp, TheSampleScriptPressesTheCommandOnEverySample) {
  // This process's own copy of the tool, for its strings; the script loads the library.
  ASSERT_NE(StartTool(), nullptr);
  // The runner lives in a block of its own, so it is gone before its output is examined.
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*m_app, out, err);
    runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
    runner.SetVariable("samples", HALVORY_BINARY_DIR "/samples");
    runner.SetVariable("tmp", m_folder / "");
    ASSERT_TRUE(runner.RunFile(HALVORY_SOURCE_DIR "/samples/bends.cvs")) << err.str() << out.str();
  }
  const std::string text = out.str();
  // Splits the output at a line the script prints between its two halves. Without that phrase,
  // substr would throw, so the script and this test have to keep the same wording.
  const std::string messages = text.substr(text.find("checked the sheet-metal samples"));
  // The sheet-metal samples run without a word; the rest say what stops them.
  EXPECT_EQ(FlqCount(text.substr(0, text.size() - messages.size()), "message:"), 0u) << text;
  // The expected text is loaded from the tool's own strings by number, so the test follows a
  // change of wording in the language file.
  EXPECT_EQ(FlqCount(messages, FlqAppText(128)), 3u) << text;
  // The saved screw, the screw saved through the chooser and the crank arm saved so; the crank
  // arm left unsaved stops after the question.
  EXPECT_EQ(FlqCount(messages, FlqAppText(134)), 3u) << text;
  // Searched in the whole output, so a problem in either half of the script fails the test.
  EXPECT_EQ(FlqCount(text, "problem:"), 0u) << text;
  EXPECT_TRUE(std::filesystem::exists(m_folder / "screw.crvprt")) << "saved through the chooser";
  EXPECT_TRUE(std::filesystem::exists(m_folder / "crankarm.crvprt")) << "saved through the chooser";
}

}  // namespace
}  // namespace halvory::test
