/*
 * Exercises CHelpDispatcher from the request for help to the place where it ends up. ShowHelp gets
 * a host pointer and a cookie from the loader module, then calls the add-in registered under that
 * cookie through the host. If that call brings no true answer, the help file is opened here and
 * the platform's request log shows it. HelpAddIn plays the add-in, while TestLoaderFolder plays
 * the loader and counts how often it is asked. The dispatcher is one shared instance that keeps
 * its binding, so tests must release it to start unbound.
 */
#include "framework/CHelpDispatcher.h"

#include <gtest/gtest.h>

#include "framework/CCvModulePaths.h"
#include "framework/tests/AppServicesFixture.h"
#include "framework/tests/TestLoaderFolder.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Shell.h"

namespace halvory::test {
namespace {

// The loader's automation object as the host's call-back request reaches it: records the
// arguments of "HelpErrCallback" and answers what the test chose.
class HelpAddIn final : public com::DispatchObject<HelpAddIn, IDispatch> {
 public:
  // Returned as the call's result; false makes the dispatcher open the help file itself.
  bool m_bAnswer = true;
  int m_nCalls = 0;
  long m_lFirst = 0, m_lTopic = 0;
  std::string m_strFile, m_strFourth;

  static const com::DispatchTable<HelpAddIn>& GetDispatchTable() {
    static const auto table = [] {
      com::DispatchTable<HelpAddIn> t;
      t.Method(7, "HelpErrCallback", {VT_I4, VT_BSTR, VT_I4, VT_BSTR}, [](HelpAddIn& self, com::DispatchCall& call) {
        ++self.m_nCalls;
        LONG first = 0, topic = 0;
        call.GetInt(0, first);
        call.GetText(1, self.m_strFile);
        call.GetInt(2, topic);
        call.GetText(3, self.m_strFourth);
        self.m_lFirst = first;
        self.m_lTopic = topic;
        call.SetResultBool(self.m_bAnswer);
        return S_OK;
      });
      return t;
    }();
    return table;
  }
};

class HelpDispatcherTest : public AppServicesTest {
 protected:
  // The base set-up comes first because it provides m_host. Releasing the instance drops a host
  // and cookie bound by an earlier test, which would otherwise be used here.
  void SetUp() override {
    AppServicesTest::SetUp();
    CHelpDispatcher::ReleaseInstance();
    platform::ClearHelpRequests();
    m_addIn = com::ComPtr<HelpAddIn>::Attach(new HelpAddIn);
    // Fills m_cookie, so a TestLoaderFolder that is to hand out the cookie must be built after
    // this call.
    m_host->SetAddInCallbackInfo(BstrArg("Halvory.HalvoryApp"), 0, m_addIn.Get(), &m_cookie);
  }
  void TearDown() override {
    CHelpDispatcher::ReleaseInstance();
    platform::ClearHelpRequests();
    AppServicesTest::TearDown();
    // Released after the base tear-down, so the add-in still exists while the host it was
    // registered with is taken down.
    m_addIn.Reset();
  }
  int Show(UINT topic = 1077) {
    return CHelpDispatcher::GetInstance()->ShowHelp(topic, "/help/tool.chm", HH_HELP_CONTEXT);
  }

  com::ComPtr<HelpAddIn> m_addIn;
  long m_cookie = 0;
};

TEST_F(HelpDispatcherTest, TheLoaderShowsHelpThroughTheHostsCallBack) {
  TestLoaderFolder loader(m_folder / "X", m_host.Get(), int(m_cookie));
  EXPECT_EQ(Show(1043), 1);
  EXPECT_EQ(m_addIn->m_nCalls, 1);
  EXPECT_EQ(m_addIn->m_lFirst, 1);
  EXPECT_EQ(m_addIn->m_strFile, "/help/tool.chm");
  EXPECT_EQ(m_addIn->m_lTopic, 1043);
  EXPECT_EQ(m_addIn->m_strFourth, "");
  EXPECT_TRUE(platform::HelpRequests().empty()) << "the loader took the request";
}

// Result 1 covers this route too: it tells that help was shown, not who showed it.
TEST_F(HelpDispatcherTest, UnansweredRequestsOpenTheHelpFileHere) {
  struct Case {
    const char* name;
    bool answer;
    bool knownCookie;
  } cases[] = {{"loader answers false", false, true}, {"host knows no such cookie", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would reuse the cookie bound in the first and never see 4711.
    CHelpDispatcher::ReleaseInstance();
    platform::ClearHelpRequests();
    m_addIn->m_bAnswer = c.answer;
    TestLoaderFolder loader(m_folder / "X", m_host.Get(), c.knownCookie ? int(m_cookie) : 4711);
    EXPECT_EQ(Show(1031), 1);
    auto requests = platform::HelpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].engine, "HtmlHelp");
    EXPECT_EQ(requests[0].file, "/help/tool.chm");
    EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(requests[0].context, 1031u);
  }
}

// Opening the file here needs a bound host and cookie first. With no loader, or with a null host
// from it, ShowHelp answers 0 and the request log stays empty.
TEST_F(HelpDispatcherTest, MissingLoaderOrAnswersShowNothing) {
  ASSERT_EQ(GetModuleHandle(kLoaderModuleName), nullptr);
  EXPECT_EQ(Show(), 0);
  {
    TestLoaderFolder loader(m_folder / "X", nullptr, int(m_cookie));
    EXPECT_EQ(Show(), 0);
  }
  EXPECT_EQ(m_addIn->m_nCalls, 0);
  EXPECT_TRUE(platform::HelpRequests().empty());
}

TEST_F(HelpDispatcherTest, CookieZeroIsAskedForAgainEachTime) {
  TestLoaderFolder loader(m_folder / "X", m_host.Get(), 0);
  EXPECT_EQ(Show(), 0);
  EXPECT_EQ(Show(), 0);
  // Calls(true) counts requests for the cookie, Calls(false) those for the host pointer.
  EXPECT_EQ(loader.Calls(true), 2);
  // The host pointer was good and stays bound.
  EXPECT_EQ(loader.Calls(false), 1);
  // No release is needed: a zero cookie is not kept, so the next call picks up the new one.
  loader.Set(m_host.Get(), int(m_cookie));
  EXPECT_EQ(Show(), 1);
  EXPECT_EQ(m_addIn->m_nCalls, 1);
}

TEST_F(HelpDispatcherTest, BindingLastsUntilReleaseInstance) {
  TestLoaderFolder loader(m_folder / "X", m_host.Get(), int(m_cookie));
  EXPECT_EQ(Show(), 1);
  // Kept: the loader is not asked again, even though it now answers nothing.
  loader.Set(nullptr, 0);
  EXPECT_EQ(Show(), 1);
  EXPECT_EQ(loader.Calls(false), 1);
  EXPECT_EQ(loader.Calls(true), 1);
  CHelpDispatcher::ReleaseInstance();
  // Bound again: the loader is asked and its empty answer shows nothing.
  EXPECT_EQ(Show(), 0);
  EXPECT_EQ(loader.Calls(false), 2);
  // The null host was not kept either, so this call binds without another release.
  loader.Set(m_host.Get(), int(m_cookie));
  EXPECT_EQ(Show(), 1);
  // Four calls to Show, but the one answered with 0 never reached the add-in, which leaves 3.
  EXPECT_EQ(m_addIn->m_nCalls, 3);
}

// The loader would answer null and zero here, so success can only come from the preset values, and
// both counters stay at 0.
TEST_F(HelpDispatcherTest, TheLoaderPresetsItsOwnHostAndCookie) {
  TestLoaderFolder loader(m_folder / "X", nullptr, 0);
  CHelpDispatcher::SetCorvanePtr(m_host.Get());
  CHelpDispatcher::SetAddinCookie(int(m_cookie));
  EXPECT_EQ(Show(), 1);
  EXPECT_EQ(loader.Calls(false), 0);
  EXPECT_EQ(loader.Calls(true), 0);
  EXPECT_EQ(m_addIn->m_nCalls, 1);
}

TEST_F(HelpDispatcherTest, InstanceIsOneUntilReleased) {
  CHelpDispatcher* first = CHelpDispatcher::GetInstance();
  EXPECT_EQ(CHelpDispatcher::GetInstance(), first);
  CHelpDispatcher::ReleaseInstance();
  CHelpDispatcher::ReleaseInstance();  // twice is harmless
  // Only non-null is checked, since a new object may get the address of the old one.
  EXPECT_NE(CHelpDispatcher::GetInstance(), nullptr);
}

// These two calls need neither loader nor cookie, and the log lists their requests in call order.
TEST_F(HelpDispatcherTest, HelpEnginesAreCalledDirectly) {
  CHelpDispatcher* help = CHelpDispatcher::GetInstance();
  EXPECT_EQ(help->ShowHtmlHelp(0, "/help/loader.chm", 1077), 1);
  EXPECT_EQ(help->ShowWinHelp("Thickness", "/help/old.hlp", HELP_KEY), 1);
  auto requests = platform::HelpRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].engine, "HtmlHelp");
  EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(requests[0].context, 1077u);
  EXPECT_EQ(requests[1].engine, "WinHelp");
  EXPECT_EQ(requests[1].topic, "Thickness");
}

}  // namespace
}  // namespace halvory::test
