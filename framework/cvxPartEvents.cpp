// Event table of the part document sink.
#include "framework/CCvPartDoc.h"
#include "framework/cvxEvents.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelView.h"

using Args = std::vector<halvory::com::Variant>;

namespace {

// Unlike ids 3, 5, 27 and 29, the owner's answer is dropped here and false is always reported.
bool PartEvent1(cvxPartEvents& sink, Args&) {
  sink.GetOwner()->OnPartEvent1();
  return false;
}
bool PartDestroy(cvxPartEvents& sink, Args&) { return NotifyDocumentDestroyed(sink.GetOwner()); }
bool PartEvent3(cvxPartEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnPartEvent3()); }
// Takes no view from the event itself but asks the model for its active one. view stays null when
// the document has no model or the model supplies none, and then nothing is added.
bool PartActiveView(cvxPartEvents& sink, Args&) {
  CCvPartDoc* doc = sink.GetOwner();
  IModelView* view = nullptr;
  if (IModelDoc* model = doc->GetModelDoc()) model->GetActiveView(&view);
  if (view) doc->AddView(view);
  return false;
}
bool PartEvent5(cvxPartEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnPartEvent5()); }
// The event carries a plain IDispatch, which may be null or another kind of object; only one that
// answers for IModelView reaches AddView.
bool PartViewNew(cvxPartEvents& sink, Args& args) {
  IDispatch* object = args[0].pdispVal;
  IModelView* view = nullptr;
  if (object &&
      SUCCEEDED(object->QueryInterface(IID_OF(IModelView), reinterpret_cast<void**>(&view))) && view)
    sink.GetOwner()->AddView(view);
  return false;
}
bool PartEvent27(cvxPartEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnPartEvent27()); }
bool PartEvent29(cvxPartEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnPartEvent29()); }

}  // namespace

// Ids 4 and 14 both end in AddView, so the same view may be offered to the document more than
// once.
BEGIN_EVENTSINK_MAP(cvxPartEvents, CControlItem)
  ON_SINK_EVENT(1, ({}), PartEvent1)
  ON_SINK_EVENT(2, ({}), PartDestroy)
  ON_SINK_EVENT(3, ({}), PartEvent3)
  ON_SINK_EVENT(4, ({}), PartActiveView)
  ON_SINK_EVENT(5, ({}), PartEvent5)
  ON_SINK_EVENT(14, ({VT_DISPATCH}), PartViewNew)
  ON_SINK_EVENT(27, ({}), PartEvent27)
  ON_SINK_EVENT(29, ({}), PartEvent29)
END_EVENTSINK_MAP()
