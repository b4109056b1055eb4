// Event table of the assembly document sink.
#include "framework/CCvAssemblyDoc.h"
#include "framework/cvxEvents.h"

using Args = std::vector<halvory::com::Variant>;

namespace {

// The application may delete the document wrapper during this call, and this sink with it, so
// nothing here touches sink afterwards.
bool AssemblyDestroy(cvxAssemblyEvents& sink, Args&) { return NotifyDocumentDestroyed(sink.GetOwner()); }
// The owner's int is inverted: an answer of 0 reports true, while 1 or any other value reports
// false.
bool AssemblyEvent3(cvxAssemblyEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnAssemblyEvent3()); }
bool AssemblyEvent5(cvxAssemblyEvents& sink, Args&) { return NegatedEventResult(sink.GetOwner()->OnAssemblyEvent5()); }
bool AssemblyEvent11(cvxAssemblyEvents& sink, Args&) {
  return NegatedEventResult(sink.GetOwner()->OnAssemblyEvent11());
}
// Serves ids 14 and 15, which report false without reaching the owner.
bool AssemblyIgnored(cvxAssemblyEvents&, Args&) { return false; }
// The indexes and the lVal and bstrVal members follow the {VT_I4, VT_BSTR} listed for id 18 below;
// change the table entry and this handler together.
bool AssemblyEvent18(cvxAssemblyEvents& sink, Args& args) {
  return NegatedEventResult(sink.GetOwner()->OnAssemblyEvent18(args[0].lVal, CString(halvory::com::ToString(args[1].bstrVal))));
}
bool AssemblyEvent20(cvxAssemblyEvents& sink, Args& args) {
  return NegatedEventResult(sink.GetOwner()->OnAssemblyEvent20(args[0].lVal, CString(halvory::com::ToString(args[1].bstrVal))));
}
bool AssemblyEvent21(cvxAssemblyEvents& sink, Args&) {
  return NegatedEventResult(sink.GetOwner()->OnAssemblyEvent21());
}
bool AssemblyEvent33(cvxAssemblyEvents& sink, Args&) {
  return NegatedEventResult(sink.GetOwner()->OnAssemblyEvent33());
}

}  // namespace

// Each entry ties a dispatch id to its argument types and handler. Handlers index args without
// checking its size, so the listed types must cover every argument they read.
BEGIN_EVENTSINK_MAP(cvxAssemblyEvents, CControlItem)
  ON_SINK_EVENT(2, ({}), AssemblyDestroy)
  ON_SINK_EVENT(3, ({}), AssemblyEvent3)
  ON_SINK_EVENT(5, ({}), AssemblyEvent5)
  ON_SINK_EVENT(11, ({}), AssemblyEvent11)
  ON_SINK_EVENT(14, ({VT_DISPATCH, VT_I4}), AssemblyIgnored)
  ON_SINK_EVENT(15, ({VT_DISPATCH, VT_I4}), AssemblyIgnored)
  ON_SINK_EVENT(18, ({VT_I4, VT_BSTR}), AssemblyEvent18)
  ON_SINK_EVENT(20, ({VT_I4, VT_BSTR}), AssemblyEvent20)
  ON_SINK_EVENT(21, ({}), AssemblyEvent21)
  ON_SINK_EVENT(33, ({}), AssemblyEvent33)
END_EVENTSINK_MAP()
