// What the assembly document checks before its page opens: lightweight components resolved
// (the user's selection kept), too few visible bodies, and a question when there are very many.
#include <string>
#include <vector>

#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/mfc/UserAgent.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;

// Assembles documents from written part files, runs the tool's command on them and checks three
// outcomes: whether a page opened, whether the tool still wraps the document, and what the user
// was told or asked. Assemble fills m_components in placing order, so a test can hide, suppress or
// lighten a component by index between assembling and MirelleCommand. The host lives through all
// cases of a test, so page counts are compared with one taken just before the command. Each case
// closes its page, if one opened, and then its document.
class SymmetryAssemblyTest : public SymmetryTest {
 protected:
  // A new assembly placing each part once; answers it (the active document).
  host::HostDocument* Assemble(const std::vector<std::string>& parts) {
    ComPtr<IModelDoc2> created;
    m_host->NewDocument(host::kDocAssembly, created.Put());
    ComPtr<IAssemblyDoc> assembly;
    created->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(assembly.Put()));
    for (const std::string& part : parts) {
      ComPtr<IComponent2> component;
      BSTR path = SysAllocStringFrom(part), configuration = SysAllocStringFrom("");
      EXPECT_EQ(assembly->AddComponent5(path, configuration, 0, 0, 0, component.Put()), S_OK);
      SysFreeString(path);
      SysFreeString(configuration);
      // Appends, so a test clears the list before assembling again; otherwise index 0 would still
      // name a component of the previous case's document.
      m_components.push_back(component);
    }
    // The cast is unchecked and holds because this host made the document. The local pointers drop
    // their references on return, so the caller gets a borrowed pointer, to be used only until
    // CloseDocument.
    return static_cast<host::HostDocument*>(static_cast<IAssemblyDoc*>(assembly.Get()));
  }
  int Pages() {
    int n = 0;
    // A page that was closed can still be in the host's list, so the length of the list would
    // count too many.
    for (const auto& page : m_host->PropertyPages().Pages()) n += page->Closed() ? 0 : 1;
    return n;
  }
  bool Wrapped(host::HostDocument* doc) {
    for (CCvModelDoc* wrapper : g_pToolApp->GetDocList())
      if (wrapper->GetModelDoc() == doc->AsModelDoc()) return true;
    return false;
  }
  std::vector<ComPtr<IComponent2>> m_components;
};

// Fewer than two bodies left once suppressed and hidden components are taken away: message 411
// (kind 2, buttons 2), no page, the wrapper stays.
TEST_F(SymmetryAssemblyTest, TooFewVisibleBodiesGiveTheMessageAndNoPage) {
  const std::string one = WritePart("one.crvprt", 1, 0);
  const std::string two = WritePart("two.crvprt", 2, 0);
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    int hide;      // component hidden, -1 none
    int suppress;  // component suppressed, -1 none
    bool page;
  } cases[] = {
      {"one body", {one}, -1, -1, false},
      {"two components, one hidden", {one, one}, 1, -1, false},
      {"two components, one suppressed", {one, one}, -1, 0, false},
      {"two bodies of one component", {two}, -1, -1, true},
      {"two components", {one, one}, -1, -1, true},
  };
  ASSERT_EQ(StartTool(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_components.clear();
    host::HostDocument* doc = Assemble(c.parts);
    // The test for -1 must come before the conversion, which would turn -1 into a huge index. With
    // {one, one} and hide 1, two bodies less one hidden leaves one, so the message is due.
    if (c.hide >= 0) m_components[size_t(c.hide)]->SetVisibility(VARIANT_FALSE);
    long result = 0;
    if (c.suppress >= 0) m_components[size_t(c.suppress)]->SetSuppression2(host::kComponentSuppressed, &result);
    const size_t messages = m_host->Messages().size();
    const int pages = Pages();
    MirelleCommand();
    qmmrlDoc* tool = ActiveToolDoc();
    // The wrapper is expected in the refused cases too, and both branches below call through this
    // pointer.
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(Wrapped(doc));
    if (c.page) {
      EXPECT_EQ(Pages(), pages + 1);
      EXPECT_EQ(m_host->Messages().size(), messages);
      tool->ClosePage();
    } else {
      EXPECT_EQ(Pages(), pages);
      EXPECT_EQ(tool->GetPage(), nullptr);
      // Stops the test here if no message came, since back() on an empty list is undefined.
      ASSERT_EQ(m_host->Messages().size(), messages + 1);
      const auto& shown = m_host->Messages().back();
      EXPECT_NE(shown.text.find("at least two"), std::string::npos) << shown.text;
      EXPECT_EQ(shown.icon, 2);
      EXPECT_EQ(shown.buttons, 2);
    }
    m_host->CloseDocument(doc);
  }
}

// More than 50 solid bodies: the user is asked first; No drops the wrapper and opens nothing.
TEST_F(SymmetryAssemblyTest, ManyBodiesAskTheUserFirst) {
  // 51 is the smallest count above the limit of 50, and a single component is enough to reach it.
  const std::string many = WritePart("many.crvprt", 51, 0);
  ASSERT_EQ(StartTool(), 0);
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
    m_components.clear();
    host::HostDocument* doc = Assemble({many});
    platform::ScriptedUserAgent agent;
    agent.ExpectMessageBox(answer, "more than 50 solid bodies");
    const int pages = Pages();
    {
      // The scripted agent is installed for the command alone; its recorded texts are read after
      // the block, while the agent itself still exists.
      platform::ScopedUserAgent scope(agent);
      MirelleCommand();
    }
    EXPECT_EQ(agent.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(Wrapped(doc), answer == IDYES);
    EXPECT_EQ(Pages(), pages + (answer == IDYES ? 1 : 0));
    // Only after Yes is there a page to close; after No the wrapper is gone.
    if (answer == IDYES) ActiveToolDoc()->ClosePage();
    m_host->CloseDocument(doc);
  }
}

// Lightweight components are resolved before the page opens, the user's selection selected
// again; when the user declines, the wrapper is dropped and no page opens.
TEST_F(SymmetryAssemblyTest, LightweightComponentsAreResolvedFirst) {
  const std::string one = WritePart("one.crvprt", 1, 0);
  ASSERT_EQ(StartTool(), 0);
  for (long answer : {long(host::kAnswerNo), long(host::kAnswerYes)}) {
    SCOPED_TRACE(answer == host::kAnswerNo ? "declined" : "resolved");
    m_components.clear();
    host::HostDocument* doc = Assemble({one, one});
    long result = 0;
    // Only the second component is made lightweight, so the count read below is 1 when the user
    // declines and 0 once resolved.
    m_components[1]->SetSuppression2(host::kComponentLightweight, &result);
    ASSERT_TRUE(doc->SelectByName("Front Plane", "PLANE", false, 0));
    int asked = 0;
    const int pages = Pages();
    // The handler holds references to `asked` and `answer`, locals of this pass, so it has to be
    // removed before the pass ends.
    m_host->SetMessageHandler([&](const std::string&, long, long) {
      ++asked;
      return answer;
    });
    MirelleCommand();
    m_host->SetMessageHandler(nullptr);
    EXPECT_EQ(asked, 1);
    // Starts at -1 so that a call that writes nothing cannot pass for a count of 0.
    long lightweight = -1;
    doc->GetLightWeightComponentCount(&lightweight);
    ASSERT_EQ(doc->Selection().size(), 1u) << "the selection is kept";
    EXPECT_EQ(doc->Selection()[0].type, host::kSelRefPlane);
    if (answer == host::kAnswerNo) {
      EXPECT_EQ(lightweight, 1);
      EXPECT_FALSE(Wrapped(doc));
      EXPECT_EQ(Pages(), pages);
    } else {
      EXPECT_EQ(lightweight, 0);
      ASSERT_TRUE(Wrapped(doc));
      EXPECT_EQ(Pages(), pages + 1);
      qmmrlDoc* tool = ActiveToolDoc();
      ASSERT_EQ(tool->GetSelections().GetItems().size(), 1u);
      EXPECT_EQ(tool->GetDefinedBy(), kReferencePlane) << "the plane reached the page";
      tool->ClosePage();
    }
    m_host->CloseDocument(doc);
  }
}

}  // namespace halvory::test
