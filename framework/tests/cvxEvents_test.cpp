// The host event sinks: connection, dispatch by id, the result variant, and sinks deleted
// inside their own event.
#include "framework/cvxEvents.h"

#include "framework/CCvModelDoc.h"
#include "framework/tests/FrameworkFixture.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/host/RequestLog.h"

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

}  // namespace
}  // namespace halvory::test::fw
