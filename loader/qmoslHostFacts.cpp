// The enable rules' facts, read from the running host through the application object.
#include "coordination/qmcvAdminInterface.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvPartDoc.h"
#include "loader/qmoslApp.h"
#include "loader/qmoslEnableRules.h"
#include "platform/com/ComBase.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IView.h"

using halvory::com::ComPtr;

namespace {

// Empty without an application, a host object or an active document. Callers test the pointer,
// because the result of GetActiveDoc is not looked at.
ComPtr<IModelDoc> ActiveDoc(qmoslApp* app) {
  ComPtr<IModelDoc> doc;
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  if (host) host->GetActiveDoc(doc.Put());
  return doc;
}

// Runs `test` on a short-lived part wrapper of the active document.
template <class R, class F>
R WithPart(qmoslApp* app, R none, F test) {
  // `none` is the answer without a document. The document's type is not checked here: the rules
  // ask a part question only after Type() has answered 1, and a new caller must do the same.
  ComPtr<IModelDoc> doc = ActiveDoc(app);
  if (!doc) return none;
  CCvPartDoc part(doc.Detach());  // the wrapper takes over the reference
  // The wrapper dies on return, so the result must be a plain value that does not refer to it.
  return test(part);
}

// A null document and a document without annotations both leave `first` empty and answer false.
bool HasAnnotation(IModelDoc2* doc) {
  ComPtr<IAnnotation> first;
  if (doc) doc->GetFirstAnnotation(first.Put());
  return bool(first);
}

// Runs `test` on a short-lived assembly wrapper of the active document.
template <class F>
bool WithAssembly(qmoslApp* app, F test) {
  // Works like WithPart, with false as the fixed answer when there is no document; the rules come
  // here only after Type() has answered 2.
  ComPtr<IModelDoc> doc = ActiveDoc(app);
  if (!doc) return false;
  CCvAssemblyDoc assembly(doc.Detach(), false);
  return test(assembly);
}

}  // namespace

bool qmoslHostFacts::Running(long id) {
  // A missing coordination object counts as no tool running, so it does not disable a command by
  // itself.
  qmcvAdminInterface* admin = m_app ? m_app->GetQMAdmin() : nullptr;
  return admin && admin->GetToolRunning(id);
}
bool qmoslHostFacts::AnyDocActive() { return m_app && m_app->IsAnyDocActive() != 0; }
int qmoslHostFacts::Type() { return m_app ? m_app->GetActiveDocType() : -1; }
// A null application counts as locked, whereas the other yes/no facts around it turn false. That
// makes the shared free() test fail.
bool qmoslHostFacts::Locked() { return !m_app || m_app->IsActiveDocLocked(); }
bool qmoslHostFacts::Sketch() { return m_app && m_app->IsSketchActive() != 0; }
bool qmoslHostFacts::ActiveAssemblyEmpty() { return m_app && m_app->IsActiveAssemblyEmpty() != 0; }

bool qmoslHostFacts::PartIsEmpty() {
  // No document counts as an empty part, so the Tolvane rule, which needs a part that is not
  // empty, fails.
  return WithPart(m_app, true, [](CCvPartDoc& p) { return p.IsEmpty(); });
}
int qmoslHostFacts::PartSolidBodyCount() {
  return WithPart(m_app, 0, [](CCvPartDoc& p) { return p.GetSolidBodyCount(); });
}
int qmoslHostFacts::PartSheetBodyCount() {
  return WithPart(m_app, 0, [](CCvPartDoc& p) { return p.GetSheetBodyCount(); });
}
bool qmoslHostFacts::PartHasSolidFeatures() {
  return WithPart(m_app, false, [](CCvPartDoc& p) { return p.HasSolidFeatures(); });
}
bool qmoslHostFacts::PartHasUnsuppressedSolidFeatures() {
  return WithPart(m_app, false, [](CCvPartDoc& p) { return p.HasUnsuppressedSolidFeatures(); });
}
bool qmoslHostFacts::PartHasAnnotation() {
  // No part wrapper is needed here, since the first annotation is read from the IModelDoc2
  // interface.
  ComPtr<IModelDoc> doc = ActiveDoc(m_app);
  return HasAnnotation(doc.As<IModelDoc2>().Get());
}

bool qmoslHostFacts::AssemblyHasSolidBodies() {
  return WithAssembly(m_app, [](CCvAssemblyDoc& a) { return a.HasSolidBodies(); });
}
bool qmoslHostFacts::AssemblyHasUnsuppressedSolidFeatures() {
  return WithAssembly(m_app, [](CCvAssemblyDoc& a) { return a.HasUnsuppressedSolidFeatures(); });
}
bool qmoslHostFacts::AssemblyHasAnnotations() {
  return WithAssembly(m_app, [](CCvAssemblyDoc& a) { return a.HasAnnotations(true); });
}

bool qmoslHostFacts::DrawingFirstViewHasAnnotation() {
  ComPtr<IModelDoc> doc = ActiveDoc(m_app);
  ComPtr<IDrawingDoc> drawing = doc.As<IDrawingDoc>();
  // Null when the active document does not offer the drawing interface.
  if (!drawing) return false;
  ComPtr<IView> view;
  drawing->GetFirstView(view.Put());
  if (!view) return false;
  // Starting at 0 makes a call that fails without writing the count answer false.
  long count = 0;
  view->GetAnnotationCount(&count);
  return count > 0;
}
