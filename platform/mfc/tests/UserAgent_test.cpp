/*
 * Checks how message boxes and file, folder and colour dialogs are answered by the current user
 * agent, with nobody at the screen. A test installs an agent for its scope, queues the answers it
 * wants if the agent is scripted, and then calls the ordinary dialog functions. These take the
 * answers in order, and the test compares their results with the agent's list of events and, for a
 * scripted agent, its list of problems. The agent is declared before its scope object, so the
 * scope ends first and the agent outlives its time as the current one.
 */
#include "platform/mfc/UserAgent.h"

#include <gtest/gtest.h>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/tests/TestResources.h"

namespace halvory::test {
namespace {

using namespace halvory::platform;

// The default-button bits pick a button by position: MB_YESNO with MB_DEFBUTTON2 takes the second
// of Yes and No, so IDNO. Icon bits leave the answer alone.
TEST(UserAgent, DefaultAnswerIsTheDefaultButtonOfTheType) {
  struct Case {
    UINT type;
    int expected;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNOCANCEL | MB_ICONWARNING, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first
  };
  DefaultUserAgent agent;
  ScopedUserAgent scope(agent);
  for (const auto& c : cases) EXPECT_EQ(::MessageBox(nullptr, "q", "t", c.type), c.expected) << std::hex << c.type;
  // The default agent also records each box it answers.
  EXPECT_EQ(agent.Events().size(), std::size(cases));
}

TEST(UserAgent, ScriptedMessageBoxesAreAnsweredInOrderAndRecorded) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // The name is the caption of boxes that give none, checked below in events 0 and 3.
  SetAppName("Halvory");
  agent.ExpectMessageBox(IDNO, "Save").ExpectMessageBox(IDOK).ExpectMessageBox(IDYES);
  EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNO), IDNO);
  EXPECT_EQ(::MessageBox(nullptr, "Done.", "Report", MB_OK | MB_ICONINFORMATION), IDOK);
  // IDYES is not a button of an OK box: the default answers and the mismatch is reported.
  EXPECT_EQ(AfxMessageBox("Only OK"), IDOK);
  // Nothing left in the script: default answer, reported.
  CWnd wnd;
  ASSERT_TRUE(wnd.Create(nullptr, "w", 0, CRect(), nullptr, 0));
  EXPECT_EQ(wnd.MessageBox("Extra", nullptr, MB_OKCANCEL), IDOK);

  // ASSERT, since the lines below index up to the fourth event.
  ASSERT_EQ(agent.Events().size(), 4u);
  EXPECT_EQ(agent.Events()[0].caption, "Halvory");
  EXPECT_EQ(agent.Events()[1].caption, "Report");
  EXPECT_EQ(agent.Events()[3].caption, "Halvory");
  EXPECT_EQ(agent.Events()[1].type, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(agent.MessageBoxTexts(), (std::vector<std::string>{"Save changes?", "Done.", "Only OK", "Extra"}));
  // The third box uses up the IDYES entry although it cannot take it. That leaves the script empty
  // for the fourth box, so there are two different problems and not two mismatches.
  ASSERT_EQ(agent.Problems().size(), 2u);
  EXPECT_NE(agent.Problems()[0].find("not a button"), std::string::npos);
  EXPECT_NE(agent.Problems()[1].find("unexpected message box"), std::string::npos);
  // The name outlives this test, so it is cleared for those that follow.
  SetAppName("");
}

TEST(UserAgent, MessageBoxFromStringTable) {
  CurrentResources resources(R"({"strings": {"710": "The model has no bodies."}})");
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectMessageBox(IDOK);
  EXPECT_EQ(AfxMessageBox(710u, MB_OK), IDOK);
  // A missing string shows nothing and answers 0.
  EXPECT_EQ(AfxMessageBox(711u, MB_OK), 0);
  EXPECT_NE(LastResourceError().find("string 711"), std::string::npos);
  // One text only: the box for the missing string 711 never reached the agent.
  EXPECT_EQ(agent.MessageBoxTexts(), std::vector<std::string>{"The model has no bodies."});
}

TEST(UserAgent, FileAndFolderChoices) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  // The file path has no extension, so that the dialog has to add one; nullopt stands for a
  // cancelled choice.
  agent.ExpectFile(std::string("/data/out/report")).ExpectFile(std::nullopt).ExpectFolder(std::string("/data/in"));

  CFileDialog save(FALSE, "html", "report.html", OFN_OVERWRITEPROMPT, "Pages (*.html)|*.html||");
  save.m_ofn.lpstrTitle = "Save report";
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), "/data/out/report.html");  // the default extension is added
  EXPECT_EQ(save.GetFileName(), "report.html");
  EXPECT_EQ(save.GetFileExt(), "html");
  EXPECT_EQ(save.GetFileTitle(), "report");
  EXPECT_EQ(save.GetFolderPath(), "/data/out");

  CFileDialog open(TRUE);
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  EXPECT_TRUE(open.GetPathName().IsEmpty());

  auto folder = CurrentUserAgent().ChooseFolder({"Select Folder", "/data"});
  // ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, "/data/in");
  ASSERT_EQ(agent.Events().size(), 3u);
  // For a file dialog the event's text is the title set through m_ofn.
  EXPECT_EQ(agent.Events()[0].text, "Save report");
  EXPECT_EQ(agent.Events()[1].answer, IDCANCEL);
  EXPECT_TRUE(agent.Problems().empty());

  // The default agent cancels file and folder choices.
  ResetUserAgent();
  // The reset has put the built-in agent in place although `scope` is still alive, so this request
  // does not reach the scripted one.
  EXPECT_FALSE(CurrentUserAgent().ChooseFolder({}));
}

TEST(UserAgent, ColourDialogOpensOnItsColourAndKeepsItOnCancel) {
  ScriptedUserAgent agent;
  ScopedUserAgent scope(agent);
  agent.ExpectColour(RGB(1, 2, 3)).ExpectColour(std::nullopt);

  CColorDialog chosen(RGB(200, 100, 50));
  ASSERT_EQ(chosen.DoModal(), IDOK);
  EXPECT_EQ(chosen.GetColor(), RGB(1, 2, 3));
  // The high byte of a colour value is not a colour: the dialog opens on the colour alone.
  CColorDialog cancelled(0xFF00FF00);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetColor(), COLORREF(0x0000FF00));

  ASSERT_EQ(agent.Events().size(), 2u);
  EXPECT_EQ(agent.Events()[0].kind, UserAgentEvent::Kind::ColourDialog);
  EXPECT_EQ(agent.Events()[0].answer, IDOK);
  EXPECT_EQ(agent.Events()[0].colour, RGB(1, 2, 3));
  EXPECT_EQ(agent.Events()[1].answer, IDCANCEL);
  // A cancelled dialog's event carries the colour it opened on, already without the high byte.
  EXPECT_EQ(agent.Events()[1].colour, COLORREF(0x0000FF00));
  EXPECT_TRUE(agent.Problems().empty());

  // An unscripted colour dialog is cancelled and reported.
  CColorDialog unscripted(RGB(9, 9, 9));
  EXPECT_EQ(unscripted.DoModal(), IDCANCEL);
  EXPECT_EQ(unscripted.GetColor(), RGB(9, 9, 9));
  // The list was empty just above, so this one problem comes from the unscripted dialog.
  EXPECT_EQ(agent.Problems().size(), 1u);

  // The default agent cancels.
  ResetUserAgent();
  CColorDialog byDefault(RGB(4, 5, 6));
  EXPECT_EQ(byDefault.DoModal(), IDCANCEL);
  EXPECT_EQ(byDefault.GetColor(), RGB(4, 5, 6));
}

TEST(UserAgent, SetAndResetTheCurrentAgent) {
  ResetUserAgent();
  UserAgent* builtIn = &CurrentUserAgent();
  ScriptedUserAgent a;
  ScriptedUserAgent b;
  UserAgent* previous = SetUserAgent(&a);
  // SetUserAgent answers null, not the built-in agent's address, when no other agent had been set.
  EXPECT_EQ(previous, nullptr);
  {
    ScopedUserAgent scope(b);
    EXPECT_EQ(&CurrentUserAgent(), &b);
  }
  // Leaving the scope brings back the agent that was current before it, not the built-in one.
  EXPECT_EQ(&CurrentUserAgent(), &a);
  // Resetting here also keeps the current agent from pointing at `a` once the test returns.
  ResetUserAgent();
  EXPECT_EQ(&CurrentUserAgent(), builtIn);
}

}  // namespace
}  // namespace halvory::test
