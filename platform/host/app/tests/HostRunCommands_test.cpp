// The application's balloon tip (shown, replaced, hidden, each recorded) and its run-command
// call: command 620 saves the active document, through the save-as chooser when it was never
// saved; -1 runs nothing; other commands are recorded.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::test {
namespace {

using com::ComPtr;
// A BSTR for the length of a call (the fixture's; other test files of the program have their own).
using Words = ::halvory::test::Bstr;
namespace fs = std::filesystem;

// A scripted agent that also keeps the file choosers' requests.
class ChooserAgent final : public platform::ScriptedUserAgent {
 public:
  std::optional<std::string> ChooseFile(const platform::FileDialogRequest& request) override {
    requests.push_back(request);
    return ScriptedUserAgent::ChooseFile(request);
  }
  std::vector<platform::FileDialogRequest> requests;
};

bool RunHostCommand(host::HostApplication* app, long command, const std::string& title) {
  VARIANT_BOOL ok = 5;
  EXPECT_EQ(app->RunCommand(command, Words(title), &ok), S_OK);
  EXPECT_TRUE(ok == VARIANT_TRUE || ok == VARIANT_FALSE);
  return ok == VARIANT_TRUE;
}

TEST_F(HostTest, BalloonTipsReplaceOneAnotherAndAreHiddenOnce) {
  EXPECT_EQ(m_app->HideBubbleTooltip(), S_OK);  // none shown: nothing to hide
  ASSERT_EQ(m_app->ShowBubbleTooltipAt2(120, 340, 6, Words("Volume"), Words("No volume result"), 2, nullptr, nullptr, 0, 0,
                                        nullptr, 0),
            S_OK);
  ASSERT_EQ(m_app->ShowBubbleTooltipAt2(10, 20, 0, Words("Bends"), Words("Bends left out"), 2, Words("tip.bmp"),
                                        Words("More"), 5, 7, Words("HideBends"), 1),
            S_OK);
  ASSERT_TRUE(m_app->ShownBalloon());
  EXPECT_EQ(m_app->ShownBalloon()->title, "Bends");
  EXPECT_EQ(m_app->HideBubbleTooltip(), S_OK);
  EXPECT_FALSE(m_app->ShownBalloon());

  const auto& events = m_app->BalloonEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_FALSE(events[0].show);
  EXPECT_FALSE(events[0].tip);
  ASSERT_TRUE(events[1].show && events[1].tip);
  const auto& first = *events[1].tip;
  EXPECT_EQ(std::tie(first.x, first.y, first.anchor, first.icon), std::make_tuple(120L, 340L, 6L, 2L));
  EXPECT_EQ(first.text, "No volume result");
  EXPECT_EQ(first.pictureFile, "");
  const auto& second = *events[2].tip;
  EXPECT_EQ(std::tie(second.pictureFile, second.linkText, second.hideKey),
            std::make_tuple(std::string("tip.bmp"), std::string("More"), std::string("HideBends")));
  EXPECT_EQ(std::tie(second.linkCommand, second.linkArgument, second.options), std::make_tuple(5L, 7L, 1L));
  // The hide names the tip it hid: the second, which replaced the first.
  EXPECT_FALSE(events[3].show);
  ASSERT_TRUE(events[3].tip);
  EXPECT_EQ(events[3].tip->title, "Bends");
}

TEST_F(HostTest, RunCommandsOtherThanSavingAreRecordedOnly) {
  EXPECT_FALSE(RunHostCommand(m_app.Get(), 620, ""));  // no active document
  EXPECT_TRUE(RunHostCommand(m_app.Get(), -1, ""));
  EXPECT_TRUE(RunHostCommand(m_app.Get(), 4711, "Options"));
  const auto& runs = m_app->RunCommands();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].outcome, "not saved: no active document");
  EXPECT_EQ(runs[2].command, 4711);
  EXPECT_EQ(runs[2].title, "Options");
  EXPECT_EQ(m_app->Documents().size(), 0u);
  VARIANT_BOOL* none = nullptr;
  EXPECT_EQ(m_app->RunCommand(-1, nullptr, none), E_POINTER);
}

// A saved document is written to its own file; a never-saved one asks the save-as chooser (with
// the command's title, or "Save As"), takes the chosen file (the document type's extension
// added when missing) and becomes that file; a cancel writes nothing and answers false.
TEST_F(HostTest, SaveCommandSavesTheActiveDocumentAskingForAFileWhenItHasNone) {
  ChooserAgent agent;
  platform::ScopedUserAgent scope(agent);
  const std::string copy = CopySample("bracket.crvprt", m_dir);
  host::HostDocument* opened = Open(copy);
  ASSERT_TRUE(opened);
  fs::last_write_time(copy, fs::last_write_time(copy) - std::chrono::hours(1));
  const auto before = fs::last_write_time(copy);
  EXPECT_TRUE(RunHostCommand(m_app.Get(), 620, ""));
  EXPECT_GT(fs::last_write_time(copy), before);
  EXPECT_TRUE(agent.requests.empty());

  struct Case {
    const char* title;
    std::optional<std::string> chosen;  // nothing: cancel
    const char* written;                // the file that must exist afterwards, or ""
  } cases[] = {
      {"", std::nullopt, ""},
      {"Save the part", m_dir.File("first.crvprt"), "first.crvprt"},
      {"", m_dir.File("second"), "second.crvprt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen ? *c.chosen : "cancel");
    IModelDoc2* made = nullptr;
    ASSERT_EQ(m_app->NewDocument(host::kDocPart, &made), S_OK);
    ComPtr<IModelDoc2> part = ComPtr<IModelDoc2>::Attach(made);
    host::HostDocument* doc = m_app->Active();
    ASSERT_TRUE(doc);
    const std::string title = doc->Title();
    agent.ExpectFile(c.chosen);
    const size_t filesBefore = std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator());
    EXPECT_EQ(RunHostCommand(m_app.Get(), 620, c.title), c.chosen.has_value());
    ASSERT_FALSE(agent.requests.empty());
    const platform::FileDialogRequest& request = agent.requests.back();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, *c.title ? c.title : "Save As");
    EXPECT_EQ(request.fileName, title + ".crvprt");
    EXPECT_EQ(request.filter, "Parts (*.crvprt)|*.crvprt||");
    const auto& run = m_app->RunCommands().back();
    if (!c.chosen) {
      EXPECT_EQ(run.outcome, "not saved: the user cancelled the save-as chooser");
      EXPECT_EQ(doc->Path(), "");
      EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), long(filesBefore));
      continue;
    }
    const std::string written = m_dir.File(c.written);
    EXPECT_EQ(doc->Path(), written);
    EXPECT_EQ(doc->Title(), c.written);
    EXPECT_EQ(run.outcome, "saved " + written);
    host::DocumentModel read;
    EXPECT_TRUE(host::ReadDocumentFile(written, read).ok);
    EXPECT_EQ(read.type, host::kDocPart);
  }
  EXPECT_TRUE(agent.Problems().empty());
  EXPECT_EQ(agent.Pending(), 0u);
}

}  // namespace
}  // namespace halvory::test
