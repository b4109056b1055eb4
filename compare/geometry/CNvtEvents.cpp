/*
 * Turns host events into calls on the add-in's application and document objects. The event maps at
 * the end tie an event number and its argument types to a handler above them, which gets the sink
 * and the arguments in the listed order. Application handlers work through the global application
 * pointer and skip that work when it is null, while document handlers go straight to the sink's
 * owner. The open events leave a file name in the application sink, and the new-document handler
 * empties it once it has a visible document to wrap.
 */
#include "compare/geometry/CNvtEvents.h"

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "framework/BstrArg.h"
#include "platform/host/IModelDoc.h"

using Args = std::vector<halvory::com::Variant>;

namespace {

// ---- Application ---------------------------------------------------------------------------

bool AppFileOpen(CNvtAppEvents& sink, Args& args) {
  // The name is stored before the application is told, so it is kept even when there is no
  // application to tell.
  sink.RememberedName() = CString(halvory::com::ToString(args[0].bstrVal));
  if (m_pTheApp) m_pTheApp->OnDocumentOpenNotify(sink.RememberedName());
  return false;
}

bool AppFileOpenName(CNvtAppEvents& sink, Args& args) {
  sink.RememberedName() = CString(halvory::com::ToString(args[0].bstrVal));
  return false;
}

// The new document comes with the event. It is wrapped under its own name: the remembered
// one belongs to the last opened file, which a new document here never is.
bool AppFileNew(CNvtAppEvents& sink, Args& args) {
  IDispatch* object = args[0].pdispVal;
  IModelDoc* doc = nullptr;
  // Success leaves this handler with a reference of its own to the document, which is why the path
  // for an invisible document has to release it.
  if (!m_pTheApp || !object ||
      FAILED(object->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc))) || !doc)
    return false;
  VARIANT_BOOL visible = VARIANT_FALSE;
  doc->GetVisible(&visible);
  if (!visible) {
    // The name stays for a later event.
    doc->Release();
    return false;
  }
  BSTR path = nullptr;
  doc->GetPathName(&path);
  CString name = TakeBstr(path);
  // A document that was never saved has no path, so its window title serves as the name.
  if (name.IsEmpty()) {
    BSTR title = nullptr;
    doc->GetTitle(&title);
    name = TakeBstr(title);
  }
  sink.RememberedName().Empty();
  m_pTheApp->iCreateDoc(doc, name);
  return false;
}

bool AppDestroy(CNvtAppEvents&, Args&) {
  if (m_pTheApp) m_pTheApp->OnAppExitNotify();
  return false;
}

bool AppActiveDocChange(CNvtAppEvents&, Args&) { return false; }

// ---- Documents -----------------------------------------------------------------------------

bool PartDestroy(CNvtPartEvents& sink, Args&) {
  sink.GetOwner()->OnDocumentDestroy();
  return false;
}

bool PartActiveView(CNvtPartEvents& sink, Args&) {
  sink.GetOwner()->OnActiveViewChange();
  return false;
}

bool PartSaveAs(CNvtPartEvents& sink, Args& args) {
  // The name is the second argument: the map below lists a number first and the string after it.
  sink.GetOwner()->OnFileSaveAs(CString(halvory::com::ToString(args[1].bstrVal)));
  return false;
}

bool Nothing(CNvtPartEvents&, Args&) { return false; }

}  // namespace

// The handlers index their arguments by position, so a changed type list here needs the same
// change in its handler.
BEGIN_EVENTSINK_MAP(CNvtAppEvents, CControlItem)
  ON_SINK_EVENT(1, ({VT_BSTR}), AppFileOpen)
  ON_SINK_EVENT(16, ({VT_BSTR, VT_I4}), AppFileOpenName)
  ON_SINK_EVENT(2, ({VT_DISPATCH, VT_I4}), AppFileNew)
  ON_SINK_EVENT(3, ({}), AppDestroy)
  ON_SINK_EVENT(4, ({}), AppActiveDocChange)
END_EVENTSINK_MAP()

BEGIN_EVENTSINK_MAP(CNvtPartEvents, CControlItem)
  ON_SINK_EVENT(1, ({}), Nothing)
  ON_SINK_EVENT(2, ({}), PartDestroy)
  ON_SINK_EVENT(3, ({}), Nothing)
  ON_SINK_EVENT(4, ({}), PartActiveView)
  ON_SINK_EVENT(5, ({}), Nothing)
  ON_SINK_EVENT(19, ({}), Nothing)
  ON_SINK_EVENT(26, ({}), Nothing)
  ON_SINK_EVENT(31, ({VT_I4, VT_BSTR}), PartSaveAs)
END_EVENTSINK_MAP()
