// The application object: start and end, which documents it wraps as the host opens and
// makes them, lookups, view names and the comparison list.
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>

#include <filesystem>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "framework/BstrArg.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/lang/ResourceLibrary.h"
#include "platform/win/RequestLog.h"

namespace fs = std::filesystem;

namespace halvory::test {
namespace {

class AppTest : public NuvantaTest {};

TEST_F(AppTest, StartWithoutTheLanguageFileMakesNothing) {
  Open(CopySample("bracket.crvprt"));
  fs::remove(fs::path(InstallFolder()) / "lang" / "english" / "NuvantaCvResu.json");
  m_pTheApp = new CAddInApp(m_host.Get());
  EXPECT_FALSE(m_pTheApp->Start());
  EXPECT_EQ(m_pTheApp->GetAppSettings(), nullptr);
  EXPECT_EQ(m_pTheApp->GetCommonSettings(), nullptr);
  EXPECT_EQ(m_pTheApp->GetSelMgr(), nullptr);
  EXPECT_TRUE(m_pTheApp->GetAllDoc()->empty());
  ASSERT_EQ(m_agent.MessageBoxTexts().size(), 1u);
  EXPECT_EQ(m_agent.MessageBoxTexts()[0], "Nuvanta: Resource DLL could not be found.");
  // No sink: a document opened now is not wrapped.
  Open(CopySample("pin.crvprt"));
  EXPECT_TRUE(m_pTheApp->GetAllDoc()->empty());
  delete m_pTheApp;
  m_pTheApp = nullptr;
}

TEST_F(AppTest, StartNeedsTheApplicationPointer) {
  CAddInApp app(m_host.Get());
  EXPECT_FALSE(app.Start());
  EXPECT_FALSE(app.Terminate());
  EXPECT_EQ(app.GetAppSettings(), nullptr);
  EXPECT_TRUE(m_agent.MessageBoxTexts().empty());
}

// Referenced parts open invisible with their assembly, drawings are not compared, a
// restricted document is never wrapped, and a document is wrapped once.
TEST_F(AppTest, WrapsVisiblePartsAndAssembliesOnly) {
  host::HostDocument* assembly = OpenAssemblySample();
  host::HostDocument* drawing = Open(CopySample("bracket.crvdrw"));
  ASSERT_TRUE(StartTool());
  ASSERT_EQ(m_pTheApp->GetAllDoc()->size(), 1u);
  CAddInDoc* wrapped = WrapperOf(assembly);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_TRUE(wrapped->IsAssembly());
  EXPECT_EQ(WrapperOf(drawing), nullptr);
  // Opening a referenced part by path shows it: now it is wrapped, under the opened path.
  host::HostDocument* bracket = Open((fs::path(m_dir.Path()) / "bracket.crvprt").string());
  ASSERT_NE(WrapperOf(bracket), nullptr);
  EXPECT_EQ(WrapperOf(bracket)->GetPath().str(), (fs::path(m_dir.Path()) / "bracket.crvprt").string());
  EXPECT_FALSE(WrapperOf(bracket)->IsAssembly());
  ASSERT_EQ(m_pTheApp->GetAllDoc()->size(), 2u);

  // A document wrapped already gives no second wrapper (the reference is let go).
  bracket->AddRef();
  EXPECT_EQ(m_pTheApp->iCreateDoc(bracket->AsModelDoc(), "again"), nullptr);
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 2u);

  // A document in the host's restricted state is not wrapped.
  platform::requestlog::InjectAnswer("IModelDoc2::IsOpenedViewOnly", -1);
  Open(WriteBoxPart("restricted.crvprt", 0.01, 0.02, 0.03));
  platform::requestlog::ClearInjections();
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 2u);

  // Closing drops the wrapper.
  m_pTheApp->CloseDoc(WrapperOf(bracket));
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 1u);
}

// Wrappers are found by a path's file name: titled with the extension (a saved part) or
// without it (an imported model takes its file's stem).
TEST_F(AppTest, FindDocByTitleWithOrWithoutExtension) {
  Open(CopySample("bracket.crvprt"));
  const std::string brep = (fs::path(m_dir.Path()) / "cube.brep").string();
  ASSERT_TRUE(BRepTools::Write(BRepPrimAPI_MakeBox(0.01, 0.01, 0.01).Shape(), brep.c_str()));
  Open(brep);
  ASSERT_TRUE(StartTool());
  ASSERT_EQ(m_pTheApp->GetAllDoc()->size(), 2u);
  CAddInDoc* bracket = m_pTheApp->GetAllDoc()->front();
  CAddInDoc* cube = m_pTheApp->GetAllDoc()->back();
  ASSERT_EQ(bracket->GetTitle().str(), "bracket.crvprt");
  ASSERT_EQ(cube->GetTitle().str(), "cube");
  struct Case {
    const char* path;
    CAddInDoc* expected;
  };
  const Case cases[] = {
      {"/elsewhere/bracket.crvprt", bracket}, {"/elsewhere/BRACKET.CRVPRT", bracket}, {"bracket", nullptr},
      {"/x/cube.crvprt", cube},               {"/x/CUBE", cube},                       {"/x/cube.brep", cube},
      {"/x/brack.crvprt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(m_pTheApp->FindDoc(CString(c.path)), c.expected);
  }
}

TEST_F(AppTest, ViewNamesComeFromTheLanguageFile) {
  ASSERT_TRUE(StartTool());
  const int strings[] = {171, 168, 173, 174, 175, 169, 172, 176, 170};
  HINSTANCE library = m_pTheApp->GetResourceHandle();
  ASSERT_NE(library, nullptr);
  for (int id = 1; id <= 9; ++id) {
    SCOPED_TRACE(id);
    std::string expected;
    ASSERT_TRUE(platform::LoadResourceString(library, unsigned(strings[id - 1]), expected));
    CString idText;
    idText.Format("%ld", long(id));
    CString name = "unchanged";
    m_pTheApp->GetViewNameFromViewID(idText, name);
    EXPECT_EQ(name.str(), expected);
    CString back = "unchanged";
    m_pTheApp->GetViewIDFromViewName(name, back);
    EXPECT_EQ(back, idText);
  }
  CString missing = "unchanged";
  m_pTheApp->GetViewNameFromViewID("10", missing);
  EXPECT_EQ(missing.str(), "unchanged");
}

// A new document comes with application event 2: it is wrapped under its own name, not under
// the path of the file opened before it.
TEST_F(AppTest, NewDocumentIsWrappedUnderItsOwnName) {
  ASSERT_TRUE(StartTool());
  host::HostDocument* opened = Open(CopySample("pin.crvprt"));
  ASSERT_NE(WrapperOf(opened), nullptr);
  com::ComPtr<IModelDoc2> made;
  ASSERT_EQ(m_host->NewDocument(1, made.Put()), S_OK);
  com::ComPtr<IModelDoc> model;
  made->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(model.Put()));
  CAddInDoc* wrapper = m_pTheApp->FindDoc(model.Get());
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->GetPath(), wrapper->GetTitle());
  EXPECT_NE(wrapper->GetPath().str(), opened->Path());
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 2u);
}

TEST_F(AppTest, ComparisonListAndClosingADocumentOfAComparison) {
  host::HostDocument* a = Open(CopySample("bracket.crvprt"));
  host::HostDocument* b = Open(CopySample("pin.crvprt"));
  host::HostDocument* c = Open(WriteBoxPart("box.crvprt", 0.01, 0.01, 0.01));
  ASSERT_TRUE(StartTool());
  CAddInApp::DocList unused;
  EXPECT_EQ(m_pTheApp->GetUnUsedPartDocs(unused), 3);
  EXPECT_FALSE(m_pTheApp->IsDiffListEmpty());

  CDiffSet* set = new CDiffSet(WrapperOf(a), WrapperOf(b));
  m_pTheApp->AddDiffSet(set);
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), set);
  EXPECT_TRUE(m_pTheApp->IsDiffListEmpty());
  EXPECT_EQ(m_pTheApp->FindDiffSetContaining(WrapperOf(b)), set);
  EXPECT_EQ(m_pTheApp->FindDiffSetContaining(WrapperOf(c)), nullptr);
  EXPECT_EQ(m_pTheApp->FindDiffSetContaining(nullptr), nullptr);
  unused.clear();
  ASSERT_EQ(m_pTheApp->GetUnUsedPartDocs(unused), 1);
  EXPECT_EQ(unused.front(), WrapperOf(c));

  // A set not in the list is left alone.
  CDiffSet stranger(WrapperOf(a), WrapperOf(c));
  CDiffSet* strangerPointer = &stranger;
  m_pTheApp->DeleteDiffSet(strangerPointer);
  EXPECT_EQ(strangerPointer, &stranger);
  EXPECT_EQ(m_pTheApp->GetDiffSets().size(), 1u);

  // The host closing document 2 takes the comparison with it.
  IModelDoc* closed = b->AsModelDoc();
  m_host->CloseDoc(BstrArg(CString(b->Title().c_str())));
  EXPECT_EQ(m_pTheApp->FindDoc(closed), nullptr);
  EXPECT_TRUE(m_pTheApp->GetDiffSets().empty());
  EXPECT_EQ(m_pTheApp->GetCurrentDiffSet(), nullptr);
  EXPECT_EQ(m_pTheApp->GetAllDoc()->size(), 2u);
}

TEST_F(AppTest, BlockingFollowsTheHostsBlockingState) {
  host::HostDocument* a = Open(CopySample("bracket.crvprt"));
  host::HostDocument* b = Open(CopySample("pin.crvprt"));
  ASSERT_TRUE(StartTool());
  EXPECT_FALSE(m_pTheApp->IsActiveDocMenuLocked());
  b->AsModelDoc()->SetBlockingState(5);
  m_pTheApp->BlockAllOpenDocuments();
  long state = 0;
  a->AsModelDoc()->GetBlockingState(&state);
  EXPECT_EQ(state, 2);
  b->AsModelDoc()->GetBlockingState(&state);
  EXPECT_EQ(state, 5);  // a document blocked already keeps its state
  EXPECT_TRUE(m_pTheApp->IsActiveDocMenuLocked());
  m_pTheApp->UnBlockAllOpenDocuments();
  for (host::HostDocument* d : {a, b}) {
    d->AsModelDoc()->GetBlockingState(&state);
    EXPECT_EQ(state, 0);
  }
  EXPECT_FALSE(m_pTheApp->IsActiveDocMenuLocked());
}

TEST_F(AppTest, HostExitEndsTheApplication) {
  Open(CopySample("bracket.crvprt"));
  ASSERT_TRUE(StartTool());
  m_host->Shutdown();
  EXPECT_EQ(m_pTheApp, nullptr);
  bool exists = false;
  EXPECT_GT(RegistryValueCount(std::string("Software\\Corvane\\CORVANE 2020\\Halvory\\Nuvanta"), exists), 0);
}

}  // namespace
}  // namespace halvory::test
