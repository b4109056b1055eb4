// Display states 0 and 6, the view and extension flags, the render value and the shown state
// of a part's bodies.
#include <gtest/gtest.h>

#include "platform/com/ConnectionPoint.h"
#include "platform/host/HostEvents.h"
#include "platform/host/IBody2.h"
#include "platform/host/IModelView.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {

using com::ComPtr;
using namespace halvory::host;

TEST_F(HostTest, ViewDisplayStatesFlagsAndRenderValue) {
  HostDocument* doc = OpenSample("pin.crvprt");
  ComPtr<IModelView> view;
  doc->GetActiveView(view.Put());
  ASSERT_TRUE(view);
  // The preset 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a state that was not written fails
  // either comparison.
  auto state = [&](long s) {
    VARIANT_BOOL on = 7;
    EXPECT_EQ(view->GetDisplayState(s, &on), S_OK) << s;
    return on;
  };
  // Shaded at start; 0 and 6 off; 2..5 exclusive and independent of 0 and 6.
  EXPECT_EQ(state(5), VARIANT_TRUE);
  EXPECT_EQ(state(0), VARIANT_FALSE);
  EXPECT_EQ(state(6), VARIANT_FALSE);
  VARIANT_BOOL ok = 0;
  EXPECT_EQ(view->ToggleDisplayState(6, &ok), S_OK);
  EXPECT_EQ(view->ToggleDisplayState(0, &ok), S_OK);
  // Setting mode 3 turns 5 off, as one of the exclusive states, and must leave 6 and 0 as they
  // were just toggled.
  view->SetDisplayMode(3, &ok);
  EXPECT_EQ(state(6), VARIANT_TRUE);
  EXPECT_EQ(state(0), VARIANT_TRUE);
  EXPECT_EQ(state(3), VARIANT_TRUE);
  EXPECT_EQ(state(5), VARIANT_FALSE);
  view->ToggleDisplayState(6, &ok);
  EXPECT_EQ(state(6), VARIANT_FALSE);
  // An exclusive state cannot be toggled, since turning it off would leave no mode chosen. It is
  // changed through SetDisplayMode.
  EXPECT_EQ(view->ToggleDisplayState(3, &ok), E_INVALIDARG);
  EXPECT_EQ(ok, VARIANT_FALSE);
  VARIANT_BOOL out = 0;
  EXPECT_EQ(view->GetDisplayState(7, &out), E_INVALIDARG);

  VARIANT_BOOL flag = 0;
  view->GetDynamicHighlight(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  view->SetDynamicHighlight(VARIANT_FALSE);
  view->GetDynamicHighlight(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);

  long render = -1;
  view->GetRenderMode(&render);
  EXPECT_EQ(render, 0);
  EXPECT_EQ(view->SetRenderMode(5), S_OK);
  view->GetRenderMode(&render);
  EXPECT_EQ(render, 5);
  // The refused value must not replace the 5 set before.
  EXPECT_EQ(view->SetRenderMode(16), E_INVALIDARG);
  view->GetRenderMode(&render);
  EXPECT_EQ(render, 5);

  ComPtr<IModelDocExtension> ext;
  doc->GetExtension(ext.Put());
  ASSERT_TRUE(ext);
  ext->GetDisplayDecals(&flag);
  EXPECT_EQ(flag, VARIANT_TRUE);
  ext->SetDisplayDecals(VARIANT_FALSE);
  ext->GetDisplayDecals(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);

  // Feature modes: 1 always, 4 for a feature the document has; nothing else.
  const struct {
    long mode;
    const char* feature;
    VARIANT_BOOL done;
  } modes[] = {{4, "Shaft", VARIANT_TRUE}, {1, "", VARIANT_TRUE}, {4, "NoSuchFeature", VARIANT_FALSE},
               {4, "", VARIANT_FALSE}, {2, "Shaft", VARIANT_FALSE}};
  // The answer is S_OK for each of these rows, and the outcome is told in done alone. The preset 5
  // shows whether done was written.
  for (const auto& m : modes) {
    VARIANT_BOOL done = 5;
    EXPECT_EQ(ext->SetFeatureMode(m.mode, Bstr(m.feature), &done), S_OK);
    EXPECT_EQ(done, m.done) << m.mode << " " << m.feature;
  }
  // The mode would be accepted, so the null output is what is refused.
  EXPECT_EQ(ext->SetFeatureMode(1, nullptr, nullptr), E_POINTER);
}

TEST_F(HostTest, HidingAndShowingAPartBodyRaisesEvent29AndIsSaved) {
  const std::string path = CopySample("bracket.crvprt", m_dir);
  HostDocument* doc = Open(path);
  ASSERT_TRUE(doc);
  ComPtr<IBody2> body = doc->Bodies().at(0);
  int events = 0;
  // Attach takes over the reference that new created, so the sink is freed with its last holder.
  // The function counts one kind of event and lets the others pass; it refers to the local
  // counter, so the sink must not be called after the test ends.
  auto sink = ComPtr<com::EventSink>::Attach(new com::EventSink(kPartEventsIID, [&](com::DispatchCall& call) {
    if (call.Id() == kDocEventSuppressionChange) ++events;
    return S_OK;
  }));
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  ASSERT_EQ(com::ConnectSink(static_cast<IModelDoc*>(doc), kPartEventsIID, static_cast<IDispatch*>(sink.Get()), point,
                             cookie),
            S_OK);
  VARIANT_BOOL shown = 0;
  EXPECT_EQ(doc->GetBodyVisible(body.Get(), &shown), S_OK);
  EXPECT_EQ(shown, VARIANT_TRUE);
  // The first call changes the state and raises the event. The second finds nothing to change and
  // says so with S_FALSE, which leaves the count at 1.
  EXPECT_EQ(doc->HideBody(body.Get()), S_OK);
  EXPECT_EQ(doc->HideBody(body.Get()), S_FALSE);  // hidden already: no event
  EXPECT_EQ(events, 1);
  doc->GetBodyVisible(body.Get(), &shown);
  EXPECT_EQ(shown, VARIANT_FALSE);
  long visible = -1;
  ComPtr<IEnumBodies2> bodies;
  // VARIANT_TRUE asks for visible bodies alone. The part's hidden body is left out, so Next finds
  // nothing and visible becomes 0.
  doc->EnumBodies3(kBodyAll, VARIANT_TRUE, bodies.Put());
  IBody2* next = nullptr;
  long fetched = 0;
  visible = bodies->Next(1, &next, &fetched) == S_OK ? fetched : 0;
  // A body handed out by Next carries a reference for the caller.
  if (next) next->Release();
  EXPECT_EQ(visible, 0);

  // A body of another document is none of this part's.
  HostDocument* other = OpenSample("pin.crvprt");
  EXPECT_EQ(doc->GetBodyVisible(other->Bodies().at(0).Get(), &shown), E_INVALIDARG);
  EXPECT_EQ(doc->HideBody(nullptr), E_INVALIDARG);

  long errors = 0, warnings = 0;
  VARIANT_BOOL saved = 0;
  doc->Save3(0, &errors, &warnings, &saved);
  EXPECT_EQ(saved, VARIANT_TRUE);
  // The sink is disconnected before the document goes, using the cookie that ConnectSink gave.
  point->Unadvise(cookie);
  m_app->CloseDocument(doc);
  HostDocument* again = Open(path);
  // The reopened document has its own body objects, so the body is fetched anew; one from the
  // closed document would not be this part's.
  ComPtr<IBody2> reread = again->Bodies().at(0);
  again->GetBodyVisible(reread.Get(), &shown);
  EXPECT_EQ(shown, VARIANT_FALSE);
  EXPECT_EQ(again->ShowBody(reread.Get()), S_OK);
  again->GetBodyVisible(reread.Get(), &shown);
  EXPECT_EQ(shown, VARIANT_TRUE);
}

}  // namespace halvory::test
