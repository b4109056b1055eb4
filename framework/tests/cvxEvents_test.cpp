// The host event sinks: connection, dispatch by id, the result variant, and sinks deleted
// inside their own event.
#include "framework/cvxEvents.h"

#include "framework/CCvModelDoc.h"
#include "framework/tests/FrameworkFixture.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/win/RequestLog.h"

namespace halvory::test::fw {
namespace {

namespace rl = platform::requestlog;

// Calls a sink as the host does, with the arguments in the caller's order.
HRESULT Invoke(IDispatch* sink, DISPID id, std::vector<com::Variant> args, VARIANT* result) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
  return sink->Invoke(id, IID_OF(IUnknown), 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

class HostEventSinkTest : public FrameworkTest {};

TEST_F(HostEventSinkTest, ResultVariantCarriesTheNegatedAnswer) {
  StartApp();
  OpenSample("bracket.crvprt");
  IDispatch* sink = m_cvApp->AppSinkDispatch();
  ASSERT_NE(sink, nullptr);
  struct Case {
    const char* what;
    DISPID id;
    VARTYPE preset;
    VARTYPE after;
    VARIANT_BOOL value;
  } cases[] = {
      {"handled event: the operation answered 1", host::kAppEventActiveDocChange, VT_EMPTY, VT_BOOL, VARIANT_FALSE},
      {"VT_NULL result is left alone", host::kAppEventActiveDocChange, VT_NULL, VT_NULL, 0},
      {"unknown id: nothing runs, false", 77, VT_I4, VT_BOOL, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    com::Variant result;
    result.vt = c.preset;
    EXPECT_EQ(Invoke(sink, c.id, {}, &result), S_OK);
    EXPECT_EQ(result.vt, c.after);
    if (c.after == VT_BOOL) {
      EXPECT_EQ(result.boolVal, c.value);
    }
  }
  EXPECT_EQ(Invoke(sink, host::kAppEventActiveDocChange, {}, nullptr), S_OK);
  // A file-open event with an argument that is not text fails as a conversion.
  com::Variant result;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_R8, 0, 1);
  EXPECT_NE(Invoke(sink, host::kAppEventFileOpen, {com::Variant::Array(psa, VT_R8)}, &result), S_OK);
  EXPECT_EQ(Invoke(sink, host::kAppEventFileOpen, {}, &result), DISP_E_PARAMNOTFOUND);
}

TEST_F(HostEventSinkTest, ActiveDocumentChangeMakesTheCurrentDocumentFollowTheHost) {
  OpenSample("bracket.crvprt");
  OpenSample("pin.crvprt");
  StartApp();
  ASSERT_EQ(CurrentTitle(), "pin.crvprt");
  long errors = 0;
  IModelDoc2* doc = nullptr;
  m_app->ActivateDoc3(Bstr("bracket.crvprt"), VARIANT_TRUE, &errors, &doc);
  doc->Release();
  EXPECT_EQ(CurrentTitle(), "bracket.crvprt");
}

TEST_F(HostEventSinkTest, ConnectReportsWhetherTheSourceOffersEvents) {
  StartApp();
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  IFeature* feature = nullptr;
  doc->FirstFeature(&feature);
  ASSERT_NE(feature, nullptr);
  {
    cvxViewEvents noEvents(nullptr);
    EXPECT_EQ(noEvents.Connect(feature), 0);  // no class information: nothing advised
    EXPECT_EQ(noEvents.GetConnectionPoint(), nullptr);
    EXPECT_EQ(noEvents.Connect(nullptr), 0);
  }  // deleting it touches no connection point
  feature->Release();
  {
    cvxViewEvents sink(nullptr);
    EXPECT_EQ(sink.Connect(doc->AsModelDoc()), 1);
    EXPECT_NE(sink.GetConnectionPoint(), nullptr);
    EXPECT_NE(sink.GetCookie(), 0u);
    sink.Disconnect();
    sink.Disconnect();
    EXPECT_EQ(sink.GetConnectionPoint(), nullptr);
    EXPECT_EQ(sink.GetRefCount(), 1);  // the host gave back every reference it took
  }
}

TEST_F(HostEventSinkTest, NestedHandlerAnswersItsInterfaces) {
  StartApp();
  IDispatch* sink = m_cvApp->AppSinkDispatch();
  for (const IID& iid : {IID_OF(IUnknown), IID_OF(IDispatch), host::kAppEventsIID}) {
    IUnknown* answer = nullptr;
    EXPECT_EQ(sink->QueryInterface(iid, reinterpret_cast<void**>(&answer)), S_OK);
    EXPECT_EQ(answer, static_cast<IUnknown*>(sink));
    answer->Release();
  }
  IUnknown* none = nullptr;
  EXPECT_EQ(sink->QueryInterface(host::kPartEventsIID, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
  UINT count = 9;
  EXPECT_EQ(sink->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(sink->GetIDsOfNames(IID_OF(IUnknown), nullptr, 0, 0, nullptr), E_NOTIMPL);
}

TEST_F(HostEventSinkTest, ViewEventsReachTheViewWrapper) {
  StartApp();
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  CCvModelDoc* wrapper = m_cvApp->GetCurrentDoc();
  ASSERT_NE(wrapper, nullptr);
  // The opened part shows one view already. Part event 4 while the document answers no
  // active view, and event 14 with no view object, add nothing.
  const std::size_t shown = wrapper->GetViewList().size();
  rl::InjectFailure("IModelDoc::GetActiveView", E_FAIL, 1);
  doc->Fire(host::kDocEventActiveViewChange);
  doc->Fire(host::kDocEventViewNew, {com::Variant::Dispatch(nullptr)});
  EXPECT_EQ(wrapper->GetViewList().size(), shown);

  IModelView* hostView = nullptr;
  doc->CreateModelView(&hostView);  // the host announces it: part events 14 and 4
  ASSERT_NE(hostView, nullptr);
  ASSERT_EQ(wrapper->GetViewList().size(), shown + 1);
  CCvGraphicsView* view = wrapper->FindView(hostView);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetModelView(), hostView);

  // View event 2 hands exactly the host's 13 numbers over.
  m_record.viewChanges.clear();
  const double scale = 2.5;
  hostView->SetScale(scale);
  ASSERT_FALSE(m_record.viewChanges.empty());
  double expected[13] = {};
  hostView->GetViewState(expected);
  EXPECT_EQ(m_record.viewChanges.back(), std::vector<double>(expected, expected + 13));

  // Event 14 with an object that is not a view adds nothing.
  doc->Fire(host::kDocEventViewNew, {com::Variant::Dispatch(m_cvApp->AppSinkDispatch())});
  EXPECT_EQ(wrapper->GetViewList().size(), shown + 1);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(view->GetViewWindow()), view);

  // The host destroys the view: view event 3 removes and deletes the wrapper with its sink.
  hostView->Release();
  m_app->CloseDoc(Bstr("bracket.crvprt"));
  EXPECT_EQ(m_cvApp->GetDocList().size(), 0u);
}

TEST_F(HostEventSinkTest, DocumentDestroyEventDeletesTheWrapperDuringTheCall) {
  StartApp();
  host::HostDocument* doc = OpenSample("bracket.crvdrw");
  ASSERT_EQ(m_cvApp->GetDocList().size(), 1u);
  doc->Fire(host::kDocEventDestroy);  // the wrapper and its sink go inside this call
  EXPECT_EQ(m_cvApp->GetDocList().size(), 0u);
  EXPECT_EQ(m_cvApp->GetCurrentDoc(), nullptr);
  doc->Fire(host::kDocEventDestroy);  // nobody listens any more
}


// ---- The document sinks' event tables ------------------------------------------------------

// What the hooks of the recording wrappers heard, and what they answer.
struct HookLog {
  std::vector<std::string> calls;
  int answer = 1;
  int Heard(std::string call) {
    calls.push_back(std::move(call));
    return answer;
  }
};

class HookPartDoc : public CCvPartDoc {
 public:
  HookPartDoc(IModelDoc* doc, HookLog& log) : CCvPartDoc(doc), m_log(log) {}
  int OnPartEvent1() override { return m_log.Heard("part 1"); }
  int OnPartEvent3() override { return m_log.Heard("part 3"); }
  int OnPartEvent5() override { return m_log.Heard("part 5"); }
  int OnPartEvent27() override { return m_log.Heard("part 27"); }
  int OnPartEvent29() override { return m_log.Heard("part 29"); }
  IDispatch* Sink() { return m_pPartEvents->GetEventHandler(); }

 private:
  HookLog& m_log;
};

class HookAssemblyDoc : public CCvAssemblyDoc {
 public:
  HookAssemblyDoc(IModelDoc* doc, HookLog& log) : CCvAssemblyDoc(doc, false), m_log(log) {}
  int OnAssemblyEvent3() override { return m_log.Heard("assembly 3"); }
  int OnAssemblyEvent5() override { return m_log.Heard("assembly 5"); }
  int OnAssemblyEvent11() override { return m_log.Heard("assembly 11"); }
  int OnAssemblyEvent18(long value, CString text) override {
    return m_log.Heard("assembly 18 " + std::to_string(value) + " " + text.str());
  }
  int OnAssemblyEvent20(long value, CString text) override {
    return m_log.Heard("assembly 20 " + std::to_string(value) + " " + text.str());
  }
  int OnAssemblyEvent21() override { return m_log.Heard("assembly 21"); }
  int OnAssemblyEvent33() override { return m_log.Heard("assembly 33"); }
  IDispatch* Sink() { return m_pAssemblyEvents->GetEventHandler(); }

 private:
  HookLog& m_log;
};

class HookDrawingDoc : public CCvDrawingDoc {
 public:
  HookDrawingDoc(IModelDoc* doc, HookLog& log) : CCvDrawingDoc(doc), m_log(log) {}
  int OnDrawingEvent5() override { return m_log.Heard("drawing 5"); }
  int OnDrawingEvent24() override { return m_log.Heard("drawing 24"); }
  IDispatch* Sink() { return m_pDrawingEvents->GetEventHandler(); }

 private:
  HookLog& m_log;
};

class HookApp : public CCvApp {
 public:
  explicit HookApp(HookLog& log) : m_log(log) {}
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override { return new HookPartDoc(doc, m_log); }
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override { return new HookAssemblyDoc(doc, m_log); }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc* doc) const override { return new HookDrawingDoc(doc, m_log); }

 private:
  HookLog& m_log;
};

// Each document sink routes its ids to the owner's hooks, converting the arguments; a
// "negated" entry reports false when the hook answered nonzero and true when it answered 0,
// the others always report false. Ids outside a table call nothing.
TEST_F(HostEventSinkTest, DocumentSinksRouteEveryIdOfTheirTables) {
  HookLog log;
  HookApp* app = new HookApp(log);
  app->Init(m_app.Get());
  OpenSample("bracket.crvprt");
  OpenSample("bracket-pin.crvasm");
  OpenSample("bracket.crvdrw");
  IDispatch* part = nullptr;
  IDispatch* assembly = nullptr;
  IDispatch* drawing = nullptr;
  for (CCvModelDoc* doc : app->GetDocList()) {
    if (auto* p = dynamic_cast<HookPartDoc*>(doc); p && doc->GetTitle() == "bracket.crvprt") part = p->Sink();
    if (auto* a = dynamic_cast<HookAssemblyDoc*>(doc)) assembly = a->Sink();
    if (auto* d = dynamic_cast<HookDrawingDoc*>(doc)) drawing = d->Sink();
  }
  ASSERT_NE(part, nullptr);
  ASSERT_NE(assembly, nullptr);
  ASSERT_NE(drawing, nullptr);

  const com::Variant noObject = com::Variant::Dispatch(nullptr);
  struct Row {
    IDispatch* sink;
    DISPID id;
    std::vector<com::Variant> args;
    const char* heard;  // empty: no hook runs
    bool negated;
  } rows[] = {
      {part, 1, {}, "part 1", false},
      {part, 3, {}, "part 3", true},
      {part, 5, {}, "part 5", true},
      {part, 27, {}, "part 27", true},
      {part, 29, {}, "part 29", true},
      {part, 6, {}, "", false},
      {assembly, 3, {}, "assembly 3", true},
      {assembly, 5, {}, "assembly 5", true},
      {assembly, 11, {}, "assembly 11", true},
      {assembly, 14, {noObject, com::Variant::Int(1)}, "", false},
      {assembly, 15, {noObject, com::Variant::Int(1)}, "", false},
      // Arguments are converted to the table's types: a text number becomes the long.
      {assembly, 18, {com::Variant::Text("7"), com::Variant::Text("Pin-1")}, "assembly 18 7 Pin-1", true},
      {assembly, 20, {com::Variant::Int(-3), com::Variant::Text("")}, "assembly 20 -3 ", true},
      {assembly, 21, {}, "assembly 21", true},
      {assembly, 33, {}, "assembly 33", true},
      {assembly, 1, {}, "", false},
      {drawing, 5, {}, "drawing 5", true},
      {drawing, 24, {}, "drawing 24", true},
      {drawing, 3, {}, "", false},
  };
  for (int answer : {1, 0}) {
    log.answer = answer;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string("id ") + std::to_string(row.id) + " heard '" + row.heard + "' answer " +
                   std::to_string(answer));
      log.calls.clear();
      com::Variant result;
      EXPECT_EQ(Invoke(row.sink, row.id, row.args, &result), S_OK);
      if (*row.heard) {
        EXPECT_EQ(log.calls, std::vector<std::string>{row.heard});
      } else {
        EXPECT_TRUE(log.calls.empty());
      }
      const bool reported = row.negated && answer == 0;
      EXPECT_EQ(result.vt, VT_BOOL);
      EXPECT_EQ(result.boolVal, reported ? VARIANT_TRUE : VARIANT_FALSE);
    }
  }
  app->Terminate();
}

// View event 3 removes and deletes exactly the wrapper of that view (with its sink) and takes
// its window out of the view map; the document and its other views stay.
TEST_F(HostEventSinkTest, ViewDestroyEventRemovesOnlyThatView) {
  StartApp();
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  CCvModelDoc* wrapper = m_cvApp->GetCurrentDoc();
  ASSERT_NE(wrapper, nullptr);
  const std::size_t before = wrapper->GetViewList().size();
  IModelView* first = nullptr;
  IModelView* second = nullptr;
  doc->CreateModelView(&first);
  doc->CreateModelView(&second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::size_t shown = wrapper->GetViewList().size();
  ASSERT_EQ(shown, before + 2);
  CCvGraphicsView* view = wrapper->FindView(second);
  ASSERT_NE(view, nullptr);
  CCvGraphicsView* kept = wrapper->FindView(first);
  ASSERT_NE(kept, nullptr);
  const long window = view->GetViewWindow();
  ASSERT_EQ(CCvGraphicsView::FromViewWindow(window), view);

  ASSERT_EQ(doc->ActiveView(), second) << "the new view is the active one";
  doc->ActiveView()->Fire(host::kViewEventDestroy);
  EXPECT_EQ(wrapper->GetViewList().size(), shown - 1);
  EXPECT_EQ(wrapper->FindView(second), nullptr);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(window), nullptr);
  EXPECT_EQ(wrapper->FindView(first), kept);
  EXPECT_EQ(CCvGraphicsView::FromViewWindow(kept->GetViewWindow()), kept);
  EXPECT_EQ(m_cvApp->GetDocList().size(), 1u);
  // The view's events reach nobody any more.
  doc->ActiveView()->Fire(host::kViewEventDestroy);
  EXPECT_EQ(wrapper->GetViewList().size(), shown - 1);
  first->Release();
  second->Release();
}

}  // namespace
}  // namespace halvory::test::fw
