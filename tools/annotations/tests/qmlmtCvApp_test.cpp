// The library's exports: start-up, the command's messages, the enable states, the tool object,
// and the library loaded by the registered add-in on the first press of its command.
#include <sstream>

#include "apps/cvhost/ScriptRunner.h"
#include "coordination/qmcvAdminInterface.h"
#include "framework/BstrArg.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IView.h"
#include "tools/annotations/LumetraExports.h"
#include "tools/annotations/qmlmtCvApp.h"
#include "tools/annotations/tests/AnnotationsFixture.h"

namespace halvory::test {
namespace {

using LmtApp = AnnotationsTest;

// Calls the exports without StartTool, so no application object exists. The command must answer
// with its one message and both states must be 0, without creating the application on the way.
TEST_F(LmtApp, TheCommandBeforeInitSaysOnlyThatTheAppIsNotLoaded) {
  ASSERT_EQ(GetLmtAppObject(), nullptr);
  g_OnLumetra();
  EXPECT_EQ(Messages(), std::vector<std::string>{"App not loaded"});
  EXPECT_EQ(UpdateMenuState(), 0);
  EXPECT_EQ(UpdateButtonState(), 0);
}

TEST_F(LmtApp, TheCommandWithoutADocumentShowsString1079Only) {
  ASSERT_NE(StartTool(), nullptr);
  g_OnLumetra();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Open a part, assembly or drawing to find and replace annotation text."});
  // The command has to give up before it journals anything.
  EXPECT_TRUE(m_app->Journal().empty()) << "no journal line without a document";
}

TEST_F(LmtApp, StartingWrapsTheOpenDocumentsWithToolDocuments) {
  // Both samples are open before the tool starts, so their tool documents must come from start-up
  // and not from a later open event.
  OpenSample("annotated.crvprt");
  OpenSample("annotated.crvdrw");
  qmlmtCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetModuleBaseName(), "Lumetra");
  size_t toolDocs = 0;
  for (CCvModelDoc* wrapper : app->GetDocList()) toolDocs += GetLmtToolDoc(wrapper) != nullptr;
  // A lower bound, so further documents in the list do not fail the test.
  EXPECT_GE(toolDocs, 2u);
  EXPECT_NE(GetLmtToolDoc(app->GetActiveDoc()), nullptr);
  g_OnLumetra();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(app->GetLanguageFilePath(2), CString(HALVORY_LANGUAGE_DIR "/english/Lumetra.chm"));
  // An id without text falls back to the bare file name, without the language directory.
  EXPECT_EQ(app->GetLanguageFilePath(99999), "Lumetra.chm") << "string 1103 for an id without text";
}

// The enable decision over what the host reports.
struct EnableCase {
  const char* name;
  // Filled by position in the table below, so a change in the order of the fields of
  // LmtEnableFacts changes what the rows mean.
  LmtEnableFacts facts;
  int menu, button;
};

TEST_F(LmtApp, EnableStatesAsATable) {
  // Annotations decide only the button; the menu stays on without them. An edited sketch turns
  // both off for a part (1) or an assembly (2) but not for a drawing (3). A lock, a running tool
  // or any other document type turns both off.
  const EnableCase cases[] = {
      {"part without annotations", {false, false, false, 1, false}, 1, 0},
      {"part with annotations", {false, false, false, 1, true}, 1, 1},
      {"part while a sketch is edited", {false, false, true, 1, true}, 0, 0},
      {"assembly whose annotations lie in a component", {false, false, false, 2, true}, 1, 1},
      {"assembly while a sketch is edited", {false, false, true, 2, true}, 0, 0},
      {"drawing while a sketch is edited", {false, false, true, 3, true}, 1, 1},
      {"drawing without annotations", {false, false, false, 3, false}, 1, 0},
      {"locked", {true, false, false, 1, true}, 0, 0},
      {"a tool running", {false, true, false, 3, true}, 0, 0},
      {"no document", {true, false, false, -1, false}, 0, 0},
      {"another document type", {false, false, false, 4, true}, 0, 0},
  };
  for (const EnableCase& c : cases) {
    EXPECT_EQ(LmtMenuState(c.facts), c.menu) << c.name;
    EXPECT_EQ(LmtButtonState(c.facts), c.button) << c.name;
  }
}

TEST_F(LmtApp, EnableStatesOfTheHostsDocuments) {
  qmlmtCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  struct Row {
    const char* sample;
    int menu, button;
  };
  const Row rows[] = {
      {"bracket.crvprt", 1, 0},  // a part without annotations
      {"annotated.crvprt", 1, 1},
      {"annotated.crvasm", 1, 1},
      {"annotated.crvdrw", 1, 1},
      {"bracket.crvdrw", 1, 1},
  };
  // The samples stay open. Each one opened becomes the active document, which is the one the
  // exports judge.
  for (const Row& r : rows) {
    OpenSample(r.sample);
    EXPECT_EQ(UpdateMenuState(), r.menu) << r.sample;
    EXPECT_EQ(UpdateButtonState(), r.button) << r.sample;
  }
  // Another tool at work.
  GetAdmin()->SetToolRunning(3);
  // The annotated drawing is still active, so these zeros come from the running tool alone.
  EXPECT_EQ(UpdateMenuState(), 0);
  EXPECT_EQ(UpdateButtonState(), 0);
  GetAdmin()->ReSetToolRunning(3);
  EXPECT_EQ(UpdateButtonState(), 1);
}

TEST_F(LmtApp, AnAssemblyWhoseAnnotationsLieInAComponentIsSearchable) {
  ASSERT_NE(StartTool(), nullptr);
  // A plain pointer whose reference is released by hand at the end; the other interfaces are held
  // by ComPtr and release themselves.
  IModelDoc2* doc = nullptr;
  m_app->NewDocument(2, &doc);
  ASSERT_NE(doc, nullptr);
  com::ComPtr<IAssemblyDoc> assembly;
  doc->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(assembly.Put()));
  EXPECT_EQ(UpdateButtonState(), 0) << "an empty assembly";
  com::ComPtr<IComponent2> component;
  ASSERT_EQ(assembly->AddComponent5(BstrArg(CString(HALVORY_BINARY_DIR "/samples/annotated.crvprt")), BstrArg(CString("")),
                                    0, 0, 0, component.Put()),
            S_OK);
  // The assembly has no annotations of its own, so the button turns on only if the components are
  // searched too.
  EXPECT_EQ(UpdateMenuState(), 1);
  EXPECT_EQ(UpdateButtonState(), 1);
  doc->Release();
}

TEST_F(LmtApp, ADrawingWithNotesOnlyOnItsViewsIsSearchable) {
  ASSERT_NE(StartTool(), nullptr);
  IModelDoc2* doc = nullptr;
  m_app->NewDocument(3, &doc);
  ASSERT_NE(doc, nullptr);
  com::ComPtr<IDrawingDoc> drawing;
  doc->QueryInterface(IID_OF(IDrawingDoc), reinterpret_cast<void**>(drawing.Put()));
  com::ComPtr<IView> view;
  ASSERT_EQ(drawing->CreateDrawViewFromModelView(BstrArg(CString(HALVORY_BINARY_DIR "/samples/bracket.crvprt")),
                                                 BstrArg(CString("*Front")), 0.1, 0.1, view.Put()),
            S_OK);
  // The part shown in the view has no annotations either, so the note inserted next is the only
  // thing that can turn the button on.
  EXPECT_EQ(UpdateButtonState(), 0) << "no annotation anywhere";
  com::ComPtr<IAnnotation> note;
  ASSERT_EQ(view->InsertNote(BstrArg(CString("ON THE VIEW")), 0.1, 0.1, note.Put()), S_OK);
  EXPECT_EQ(UpdateButtonState(), 1);
  doc->Release();
}

TEST_F(LmtApp, TheToolObjectMakesTheApplicationWhenThereIsNone) {
  OpenSample("annotated.crvprt");
  // Starts as a non-null pointer that is no COM object, so the export has to overwrite it for the
  // comparison with the second request to hold.
  IDispatch* object = reinterpret_cast<IDispatch*>(this);
  EXPECT_EQ(GetToolObject(m_app.Get(), &object), 0);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(GetLmtApp(), nullptr);
  qmlmtCvApp* made = GetLmtApp();
  IDispatch* again = nullptr;
  EXPECT_EQ(GetToolObject(m_app.Get(), &again), 0);
  EXPECT_EQ(GetLmtApp(), made) << "the same application again";
  EXPECT_EQ(again, object) << "the same object, with one more reference";
  EXPECT_EQ(HasAutomationObject(), qmcvAdminInterface::HasAutomationObjects());
  // Both pointers are the same object with two references, so the counts are 1 and then 0.
  EXPECT_EQ(again->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
}

TEST_F(LmtApp, AFailedInitOfTheToolObjectLeavesNoApplication) {
  setenv("HALVORY_HOST_LANGUAGE", "nowhere", 1);
  // Non-null on purpose: the call returns 0 here as it does on success, so only a null written by
  // the export shows the failure.
  IDispatch* object = reinterpret_cast<IDispatch*>(this);
  EXPECT_EQ(GetToolObject(m_app.Get(), &object), 0);
  // The variable belongs to the whole process. It is cleared before any fatal check can leave the
  // test, or later tests would start in the missing language.
  unsetenv("HALVORY_HOST_LANGUAGE");
  EXPECT_EQ(object, nullptr);
  // The application made for this request is removed again, unlike after a failed InitUserDLL3,
  // which keeps its object.
  EXPECT_EQ(GetLmtAppObject(), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string(HALVORY_INSTALL_DIR) +
                                                 "/lang/nowhere/LumetraCvResu.dll : Resource dll could not be loaded"});
}

TEST_F(LmtApp, AnInitThatFailedKeepsTheCommandAndTheStatesOff) {
  setenv("HALVORY_HOST_LANGUAGE", "nowhere", 1);
  // An annotated part is open, so the zeros below come from the failed start and not from a lack
  // of annotations.
  OpenSample("annotated.crvprt");
  EXPECT_EQ(InitUserDLL3(m_app.Get()), 0);
  unsetenv("HALVORY_HOST_LANGUAGE");
  // The object exists although its start failed, so a non-null pointer alone does not mean that
  // the tool can be used.
  ASSERT_NE(GetLmtAppObject(), nullptr);
  EXPECT_EQ(UpdateMenuState(), 0);
  EXPECT_EQ(UpdateButtonState(), 0);
  g_OnLumetra();
  // Only the last message is compared, because the failed start can put its own message before it.
  EXPECT_EQ(Messages().back(), "App not loaded");
}

TEST_F(LmtApp, ClosingADocumentDropsItsToolDocument) {
  host::HostDocument* part = OpenSample("annotated.crvprt");
  qmlmtCvApp* app = StartTool();
  ASSERT_NE(app, nullptr);
  const size_t before = app->GetDocList().size();
  ASSERT_NE(GetLmtToolDoc(app->GetActiveDoc()), nullptr);
  part->Close();
  // Exactly one entry goes, so the wrapper leaves the list together with its document.
  EXPECT_EQ(app->GetDocList().size(), before - 1);
}

// The state of the annotation command's item in each "print commands" block, in order.
std::vector<std::string> CommandStates(const std::string& text) {
  std::vector<std::string> states;
  const std::string item = "  7 Annotation Find/Replace [OnLumetra] ";
  // The state is the rest of the line after the item: "  7 Annotation Find/Replace [OnLumetra]
  // greyed" gives "greyed". On a last line without a line break the length is too large and substr
  // stops at the end of the text.
  for (size_t at = text.find(item); at != std::string::npos; at = text.find(item, at + 1))
    states.push_back(text.substr(at + item.size(), text.find('\n', at) - at - item.size()));
  return states;
}

TEST_F(LmtApp, TheRegisteredAddInLoadsTheLibraryOnTheFirstPress) {
  std::ostringstream out, err;
  {
    cvhost::ScriptRunner runner(*m_app, out, err);
    runner.SetVariable("halvory", HALVORY_INSTALL_DIR);
    runner.SetVariable("samples", HALVORY_BINARY_DIR "/samples");
    // Commands are printed four times: with the drawing before and after the press, then with the
    // part without annotations and with the annotated part. That order gives the four states
    // expected below, with the third one greyed.
    const std::string script(
        "register ${halvory}/Ostrelo.dll\n"
        "addin Halvory.HalvoryApp\n"
        "open ${samples}/annotated.crvdrw\n"
        "print commands\n"
        "press 7\n"
        "print tools\n"
        "print commands\n"
        "open ${samples}/bracket.crvprt\n"
        "print commands\n"
        "open ${samples}/annotated.crvprt\n"
        "print commands\n"
        "print messages\n");
    ASSERT_TRUE(runner.RunText(script, "lumetra.cvs")) << err.str() << out.str();
  }
  const std::string text = out.str();
  // Before the press the loader decides; afterwards the library answers.
  EXPECT_EQ(CommandStates(text), (std::vector<std::string>{"enabled", "enabled", "greyed", "enabled"})) << text;
  // Searched as one string across the line break, so the tool list has to follow the press
  // directly and already name Lumetra.
  EXPECT_NE(text.find("pressed Annotation Find/Replace\ntools: Zembrol Lumetra"), std::string::npos) << text;
}

}  // namespace
}  // namespace halvory::test
