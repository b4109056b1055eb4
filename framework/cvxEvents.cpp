// Event tables of the application, drawing and view sinks. The part and assembly sinks keep
// theirs beside their document classes (cvxPartEvents.cpp, cvxAssemblyEvents.cpp).
#include "framework/cvxEvents.h"

#include <algorithm>

#include "framework/CCvApp.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvGraphicsView.h"
#include "framework/CCvModelDoc.h"

using halvory::com::Variant;
using Args = std::vector<Variant>;

namespace {

// ---- Application -----------------------------------------------------------------------------

bool AppFileOpen(cvxAppEvents& sink, Args& args) {
  // The BSTR is turned into a CString here, so the application never handles the event's own
  // string.
  return NegatedEventResult(sink.GetOwner()->OnDocOpenNotify(CString(halvory::com::ToString(args[0].bstrVal))));
}
bool AppFileNew(cvxAppEvents& sink, Args& args) {
  return NegatedEventResult(sink.GetOwner()->OnDocNewNotify(args[0].pdispVal, args[1].lVal));
}
// This event can end the application object, so the handler only inverts the returned int and uses
// neither sink nor owner after the call.
bool AppDestroy(cvxAppEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnAppDestroyNotify()); }
bool AppActiveDocChange(cvxAppEvents& sink, Args&) {
  return NegatedEventResult(sink.GetOwner()->OnActiveDocChangeNotify());
}

// ---- Drawing -------------------------------------------------------------------------------

bool DrawingDestroy(cvxDrawingEvents& sink, Args&) { return NotifyDocumentDestroyed(sink.GetOwner()); }
bool DrawingEvent5(cvxDrawingEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnDrawingEvent5()); }
bool DrawingEvent24(cvxDrawingEvents& sink, Args&) {
  return NegatedEventResult(sink.GetOwner()->OnDrawingEvent24());
}

// ---- Model view ------------------------------------------------------------------------------

double g_viewChangeValues[13] = {};

// Listed in the table but never passed to the owner.
bool ViewRepaint(cvxViewEvents&, Args&) { return false; }

bool ViewChange(cvxViewEvents& sink, Args& args) {
  // The host sends 13 numbers; a shorter or foreign array must not be read past its end.
  const VARIANT& v = args[0];
  // Only a one-dimensional array of doubles passes. The type test compares everything except the
  // VT_ARRAY bit, so a by-reference array is turned away too.
  if ((v.vt & VT_ARRAY) && (v.vt & ~VT_ARRAY) == VT_R8 && v.parray && SafeArrayGetDim(v.parray) == 1) {
    // These start values describe an empty range: if the bounds cannot be read, count is -1 - 0 +
    // 1 = 0 and nothing is copied.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    const LONG count = std::min<LONG>(13, upper - lower + 1);
    for (LONG i = 0; i < count; ++i) {
      // SafeArrayGetElement expects an index counted from the array's own lower bound. With bounds
      // 1 to 13, count is 13 and i = 0 reads element 1 into slot 0.
      LONG index = lower + i;
      SafeArrayGetElement(v.parray, &index, &g_viewChangeValues[i]);
    }
  }
  // The owner is called even when no array was accepted, and then receives the numbers left from
  // an earlier event, or zeros before the first.
  sink.GetOwner()->OnViewChange(g_viewChangeValues);
  return false;
}

bool ViewDestroy(cvxViewEvents& sink, Args&) {
  // The view is held in a local because removing it may delete both view and sink; neither is used
  // after RemoveView.
  CCvGraphicsView* view = sink.GetOwner();
  if (CCvModelDoc* doc = view->GetDocument()) doc->RemoveView(view);
  return false;
}

bool ViewEvent5(cvxViewEvents& sink, Args&) {
  sink.GetOwner()->OnViewEvent5();
  return false;
}

}  // namespace

// Points to one static array shared by the views, so it is never null, but a later view change
// overwrites it. Copy the numbers to keep them.
const double* GetLastViewChangeValues() { return g_viewChangeValues; }

// The application is fetched before the notification, since doc may be gone once
// OnDocDestroyNotify returns. An answer of 0 gives true, nonzero gives false.
bool NotifyDocumentDestroyed(CCvModelDoc* doc) {
  CCvApp* app = doc->GetApp();
  return app ? NegatedEventResult(app->OnDocDestroyNotify(doc)) : false;
}

BEGIN_EVENTSINK_MAP(cvxAppEvents, CControlItem)
  ON_SINK_EVENT(1, ({VT_BSTR}), AppFileOpen)
  ON_SINK_EVENT(2, ({VT_DISPATCH, VT_I4}), AppFileNew)
  ON_SINK_EVENT(3, ({}), AppDestroy)
  ON_SINK_EVENT(4, ({}), AppActiveDocChange)
END_EVENTSINK_MAP()

BEGIN_EVENTSINK_MAP(cvxDrawingEvents, CControlItem)
  ON_SINK_EVENT(2, ({}), DrawingDestroy)
  ON_SINK_EVENT(5, ({}), DrawingEvent5)
  ON_SINK_EVENT(24, ({}), DrawingEvent24)
END_EVENTSINK_MAP()

BEGIN_EVENTSINK_MAP(cvxViewEvents, CControlItem)
  ON_SINK_EVENT(1, ({VT_I4}), ViewRepaint)
  ON_SINK_EVENT(2, ({VT_VARIANT}), ViewChange)
  ON_SINK_EVENT(3, ({}), ViewDestroy)
  ON_SINK_EVENT(5, ({}), ViewEvent5)
END_EVENTSINK_MAP()
