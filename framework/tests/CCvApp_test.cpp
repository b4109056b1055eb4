// The application object against the stand-in host: the wrapper list follows the host's
// real events, and the lookups, Terminate and the edge cases of the document list.
#include "framework/CCvApp.h"

#include <functional>

#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvModelDoc.h"
#include "framework/tests/FrameworkFixture.h"
#include "platform/win/RequestLog.h"

namespace halvory::test::fw {
namespace {

namespace rl = platform::requestlog;

// The helpers act on the host object m_app, not on the application object m_cvApp, so a change
// seen in m_cvApp after one of them came through an event.
class CCvAppTest : public FrameworkTest {
 protected:
  // The host hands out a counted reference, which is given back at once so that the tests
  // comparing reference counts see no extra one. If the call fails, the assertion leaves the
  // helper before doc, still null, is used.
  void NewDocument(long type) {
    IModelDoc2* doc = nullptr;
    ASSERT_EQ(m_app->NewDocument(type, &doc), S_OK);
    doc->Release();
  }
  // The result and the error value are ignored on purpose: tests judge by the wrappers afterwards,
  // and a null doc is simply not released.
  void Activate(const std::string& title) {
    long errors = 0;
    IModelDoc2* doc = nullptr;
    m_app->ActivateDoc3(Bstr(title), VARIANT_TRUE, &errors, &doc);
    if (doc) doc->Release();
  }
  void Close(const std::string& title) { ASSERT_EQ(m_app->CloseDoc(Bstr(title)), S_OK) << title; }
  int Wrappers() const { return int(m_cvApp->GetDocList().size()); }
};

// Each step acts on the host; the wrappers and the current document follow its events.
TEST_F(CCvAppTest, WrapperListFollowsHostEventsForEveryDocumentType) {
  StartApp(true, true);
  struct Step {
    const char* what;
    std::function<void()> act;
    int wrappers;
    const char* current;
  };
  // The steps build on each other and can't be reordered. Which document follows a closed one
  // depends on opening order, not on activation: when bracket.crvdrw closes, bracket-pin.crvasm
  // was activated after Draw1, yet Draw1 becomes current because it was opened last.
  const Step steps[] = {
      {"open part", [&] { OpenSample("bracket.crvprt"); }, 1, "bracket.crvprt"},
      {"new part", [&] { NewDocument(1); }, 2, "Part1"},
      {"open assembly (its pin opens invisibly)", [&] { OpenSample("bracket-pin.crvasm"); }, 3,
       "bracket-pin.crvasm"},
      {"new assembly", [&] { NewDocument(2); }, 4, "Assembly1"},
      {"open drawing", [&] { OpenSample("bracket.crvdrw"); }, 5, "bracket.crvdrw"},
      {"new drawing", [&] { NewDocument(3); }, 6, "Draw1"},
      {"activate the part", [&] { Activate("bracket.crvprt"); }, 6, "bracket.crvprt"},
      {"activate the assembly", [&] { Activate("bracket-pin.crvasm"); }, 6, "bracket-pin.crvasm"},
      {"activate the drawing", [&] { Activate("bracket.crvdrw"); }, 6, "bracket.crvdrw"},
      {"close an assembly that is not current", [&] { Close("Assembly1"); }, 5, "bracket.crvdrw"},
      // The host then activates its most recent visible document.
      {"close the current drawing", [&] { Close("bracket.crvdrw"); }, 4, "Draw1"},
      {"close a part that is not current", [&] { Close("bracket.crvprt"); }, 3, "Draw1"},
      {"close the current new drawing", [&] { Close("Draw1"); }, 2, "bracket-pin.crvasm"},
      {"close the current assembly", [&] { Close("bracket-pin.crvasm"); }, 1, "Part1"},
      {"close the last part", [&] { Close("Part1"); }, 0, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Wrappers(), step.wrappers);
    EXPECT_EQ(CurrentTitle(), step.current);
    for (CCvModelDoc* doc : m_cvApp->GetDocList()) {
      // The assembly makes the host load pin.crvprt without showing it, so the host has one
      // document more than the wrapper list.
      EXPECT_NE(doc->GetTitle(), "pin.crvprt");
      // Each document is wrapped by the factory of its type.
      const bool ofItsType = doc->GetDocKind() == 0   ? dynamic_cast<TestPartDoc*>(doc) != nullptr
                             : doc->GetDocKind() == 1 ? dynamic_cast<TestAssemblyDoc*>(doc) != nullptr
                             : doc->GetDocKind() == 2 ? dynamic_cast<TestDrawingDoc*>(doc) != nullptr
                                                      : false;
      // Kinds 0, 1 and 2 are part, assembly and drawing; any other kind fails here, since no
      // factory should have made such a wrapper.
      EXPECT_TRUE(ofItsType) << doc->GetTitle().str();
    }
  }
  EXPECT_TRUE(m_record.currentClearedOnDestroy);
  // The titles stand in the order of the six close steps, so each wrapper went with its own
  // document and none was left over for a later clean-up.
  EXPECT_EQ(m_record.destroyed, (std::vector<std::string>{"Assembly1", "bracket.crvdrw", "bracket.crvprt",
                                                          "Draw1", "bracket-pin.crvasm", "Part1"}));
}

TEST_F(CCvAppTest, InvisibleAndLockedDocumentsAreNeverWrapped) {
  StartApp();
  host::HostDocument* hidden = OpenSample("bracket.crvprt");
  host::HostDocument* locked = OpenSample("pin.crvprt");
  m_cvApp->Terminate();  // start again with the flags set before anything is wrapped
  hidden->SetVisibleFlag(false);
  locked->SetReadOnly(true);
  // This start meets two documents that are already open, so the empty list shows that the
  // start-up pass refuses both of them.
  StartApp();
  EXPECT_EQ(Wrappers(), 0);
  for (host::HostDocument* doc : {hidden, locked}) {
    // SetCurrentDoc takes over the reference it is given, even when it refuses the document. With
    // a count of 2, AddRef makes it 3 and the call has to bring it back to 2.
    const ULONG refs = doc->RefCount();
    doc->AsModelDoc()->AddRef();
    EXPECT_EQ(m_cvApp->SetCurrentDoc(doc->AsModelDoc()), nullptr);
    EXPECT_EQ(doc->RefCount(), refs) << "the reference handed over was not released";
  }
  Activate("pin.crvprt");  // the host's active document is locked: still no wrapper
  EXPECT_EQ(Wrappers(), 0);
  EXPECT_EQ(m_cvApp->GetCurrentDoc(), nullptr);
}

TEST_F(CCvAppTest, AddOpenDocsWrapsVisibleDocumentsAndEndsWithTheLastResult) {
  OpenSample("bracket.crvprt");
  OpenSample("pin.crvprt");
  host::HostDocument* last = OpenSample("housing.crvprt");
  // The hidden document must be the last one opened. Its null result is what remains as the
  // current document, although two documents were wrapped before it.
  last->SetVisibleFlag(false);
  StartApp();
  EXPECT_EQ(Wrappers(), 2);
  EXPECT_EQ(m_cvApp->GetCurrentDoc(), nullptr);
  EXPECT_EQ(m_cvApp->FindDoc(last->AsModelDoc()), nullptr);
}

TEST_F(CCvAppTest, DrawingsOfADeliverableThatDoesNotFollowThemStayUnwrapped) {
  StartApp(/*followDrawings=*/false);
  OpenSample("bracket.crvprt");
  EXPECT_EQ(CurrentTitle(), "bracket.crvprt");
  NewDocument(3);
  // The count stays at 1 for the part, but the current document becomes null instead of staying on
  // the part that is no longer active.
  EXPECT_EQ(Wrappers(), 1);
  EXPECT_EQ(CurrentTitle(), "");
  // A new-document event with the drawing active also leaves the current document null.
  m_app->Documents().front()->AsModelDoc()->AddRef();
  // The part is made current by hand while the drawing stays active in the host. Without this the
  // current document would already be null and the check after the event would prove nothing.
  m_cvApp->SetCurrentDoc(m_app->Documents().front()->AsModelDoc());
  EXPECT_EQ(m_cvApp->OnDocNewNotify(nullptr, 3), 1);
  EXPECT_EQ(CurrentTitle(), "");

  // Closing the document that was never wrapped changes nothing, also while the wrapped part
  // is current.
  Activate("bracket.crvprt");
  ASSERT_EQ(CurrentTitle(), "bracket.crvprt");
  Close("Draw1");
  EXPECT_EQ(Wrappers(), 1);
  EXPECT_EQ(CurrentTitle(), "bracket.crvprt");
}

TEST_F(CCvAppTest, TwoEventsForOneDocumentYieldOneWrapper) {
  StartApp();
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  CCvModelDoc* first = m_cvApp->GetCurrentDoc();
  ASSERT_NE(first, nullptr);
  // The count is taken once the wrapper exists, so it includes whatever the wrapper holds. The two
  // repeated events and the direct call below must leave it unchanged.
  const ULONG refs = doc->RefCount();
  m_cvApp->OnDocOpenNotify("bracket.crvprt");
  m_cvApp->OnActiveDocChangeNotify();
  doc->AsModelDoc()->AddRef();
  EXPECT_EQ(m_cvApp->SetCurrentDoc(doc->AsModelDoc()), first);
  EXPECT_EQ(Wrappers(), 1);
  EXPECT_EQ(doc->RefCount(), refs);
}

TEST_F(CCvAppTest, WithoutAnActiveDocumentFileOpenClearsAndActiveChangeKeeps) {
  StartApp();
  OpenSample("bracket.crvprt");
  CCvModelDoc* current = m_cvApp->GetCurrentDoc();
  ASSERT_NE(current, nullptr);
  rl::InjectFailure("ICorvane::GetActiveDoc");
  // The order matters: the active-change handler keeps the current document and the open handler
  // clears it, so the keeping one has to run first.
  EXPECT_EQ(m_cvApp->OnActiveDocChangeNotify(), 1);
  EXPECT_EQ(m_cvApp->GetCurrentDoc(), current);
  // GetActiveDoc asks the host each time and does not fall back on the current document, which is
  // still set here.
  EXPECT_EQ(m_cvApp->GetActiveDoc(), nullptr);
  EXPECT_EQ(m_cvApp->OnDocOpenNotify("x"), 1);
  EXPECT_EQ(m_cvApp->GetCurrentDoc(), nullptr);
  rl::ClearInjections();
  // Clearing the current document does not unlist its wrapper.
  EXPECT_EQ(Wrappers(), 1);
}

TEST_F(CCvAppTest, TerminateCallsTheOverriddenNotificationOncePerWrapperHeadFirst) {
  OpenSample("bracket.crvprt");
  NewDocument(2);
  OpenSample("bracket.crvdrw");
  std::vector<ULONG> refs;
  // These counts are read before the application starts, so they hold no share of any wrapper and
  // serve as the level to return to after Terminate.
  for (const auto& d : m_app->Documents()) refs.push_back(d->RefCount());
  StartApp(true, true);
  ASSERT_EQ(Wrappers(), 3);
  m_cvApp->Terminate();
  EXPECT_EQ(m_record.live, 0);
  EXPECT_EQ(m_record.destroyCalls, 3);
  // The wrappers go in list order, which is the order in which the documents were opened.
  EXPECT_EQ(m_record.destroyed, (std::vector<std::string>{"bracket.crvprt", "Assembly1", "bracket.crvdrw"}));
  // Every host reference went back and no sink is left: later events reach nobody.
  for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(m_app->Documents()[i]->RefCount(), refs[i]);
  Close("bracket.crvdrw");
  m_app->Fire(host::kAppEventActiveDocChange);
}

// A deliverable whose OnDocDestroyNotify forgets the base call: Terminate still ends, and
// every wrapper goes exactly once.
class ForgetfulApp : public TestApp {
 public:
  using TestApp::TestApp;
  int OnDocDestroyNotify(CCvModelDoc*) override {
    ++calls;
    return 1;
  }
  // Being static, the counter can be read whatever happens to the application object, but it also
  // carries over between tests and has to be set to zero before use.
  static inline int calls = 0;
};

TEST_F(CCvAppTest, TerminateEndsWhenTheOverrideForgetsTheBaseCall) {
  OpenSample("bracket.crvprt");
  OpenSample("bracket.crvdrw");
  std::vector<ULONG> refs;
  for (const auto& d : m_app->Documents()) refs.push_back(d->RefCount());
  ForgetfulApp::calls = 0;
  // The test needs its own application class, so it does Init and AddOpenDocs itself instead of
  // calling StartApp.
  auto* app = new ForgetfulApp(m_record);
  m_cvApp = app;
  app->Init(m_app.Get());
  app->AddOpenDocs();
  ASSERT_EQ(app->GetDocList().size(), 2u);
  app->Terminate();
  EXPECT_EQ(m_record.live, 0);
  // The override removes nothing from the list, yet it is called once for each of the two wrappers
  // and not again for the same one.
  EXPECT_EQ(ForgetfulApp::calls, 2);
  for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(m_app->Documents()[i]->RefCount(), refs[i]);
}

// OnDocDestroyNotify with a wrapper that is not in the list leaves it alone; only the current
// document is forgotten when it is that wrapper.
TEST_F(CCvAppTest, DestroyNotifyOfAnUnlistedWrapperLeavesIt) {
  StartApp();
  OpenSample("bracket.crvprt");
  CCvModelDoc* listed = m_cvApp->GetCurrentDoc();
  ASSERT_NE(listed, nullptr);
  // The stranger lives on the stack, so a handler that deleted it would break the test. Without a
  // model its kind is 3, outside the 0 to 2 of real documents.
  CCvPartDoc stranger(nullptr);
  EXPECT_EQ(m_cvApp->OnDocDestroyNotify(&stranger), 1);
  EXPECT_EQ(Wrappers(), 1);
  EXPECT_EQ(m_cvApp->GetCurrentDoc(), listed);
  EXPECT_EQ(stranger.GetDocKind(), 3) << "the stranger is still alive";
}

TEST_F(CCvAppTest, AppDestroyEventTerminatesTheApplication) {
  StartApp(true, true);
  OpenSample("bracket.crvprt");
  m_app->Shutdown();
  EXPECT_EQ(m_record.live, 0);
  EXPECT_EQ(m_record.destroyed, std::vector<std::string>{"bracket.crvprt"});
}

TEST_F(CCvAppTest, LookupsByPointerPathAndTitle) {
  StartApp();
  host::HostDocument* part = OpenSample("bracket.crvprt");
  CCvModelDoc* wrapper = m_cvApp->GetCurrentDoc();
  ASSERT_NE(wrapper, nullptr);
  // Only the IModelDoc pointer identifies a document.
  EXPECT_EQ(m_cvApp->FindDoc(part->AsModelDoc()), wrapper);
  // This is the same host object seen through another interface. FindDoc compares addresses, so
  // the other pointer finds nothing.
  EXPECT_EQ(m_cvApp->FindDoc(reinterpret_cast<IModelDoc*>(part->AsModelDoc2())), nullptr);

  CString path = wrapper->GetPathName();
  CString upper = path;
  upper.MakeUpper();
  // An empty configuration accepts whatever the document has, a given one must match, and letter
  // case is ignored in both texts. So the upper-case path with "default" is found, but the right
  // path with "Other" is not.
  struct Case {
    CString path, configuration;
    bool found;
  } byPath[] = {{path, "", true}, {upper, "default", true}, {path, "Other", false}, {path + "x", "", false}};
  for (const Case& c : byPath)
    EXPECT_EQ(m_cvApp->FindDocByPath(c.path, c.configuration) == wrapper, c.found) << c.path << " " << c.configuration;

  // Only the file name counts: the folder is cut off and letter case ignored, so a path to a
  // folder that doesn't exist still finds the wrapper.
  for (const char* p : {"/elsewhere/BRACKET.crvprt", "bracket.CRVPRT", "/x/Bracket.crvprt"})
    EXPECT_EQ(m_cvApp->FindDocByTitle(p), wrapper) << p;
  EXPECT_EQ(m_cvApp->FindDocByTitle("/x/pin.crvprt"), nullptr);

  EXPECT_EQ(m_cvApp->GetActiveDoc(), wrapper);
  EXPECT_EQ(m_cvApp->GetCorvaneApp(), static_cast<ICorvane*>(m_app.Get()));
  EXPECT_EQ(m_cvApp->GetQMAdmin(), GetAdmin());
}

TEST_F(CCvAppTest, GetActiveDocNeverCreatesAWrapper) {
  OpenSample("bracket.crvprt");
  TestApp* app = new TestApp(m_record);
  m_cvApp = app;
  app->Init(m_app.Get());  // without AddOpenDocs the open part stays unknown
  // The part is active in the host, but the lookup only searches existing wrappers, so it gives
  // null and the list stays empty.
  EXPECT_EQ(app->GetActiveDoc(), nullptr);
  EXPECT_EQ(app->GetDocList().size(), 0u);
}

}  // namespace
}  // namespace halvory::test::fw
