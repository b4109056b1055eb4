// Callouts at selections, the sketch open for editing, the feature tree's two switches and the
// visibility of component bodies in assemblies.
#include <cmath>
#include <string>
#include <vector>

#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"
#include "platform/host/ICallout.h"
#include "platform/host/ISketch.h"
#include "platform/host/app/HostCallout.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/mfc/CCmdTarget.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using namespace host;

// A handler as an add-in writes one: a command target answering the handler interface.
class TestHandler : public CCmdTarget {
 public:
  // In MFC an object hands out an IDispatch only after automation is enabled, and the tests pass
  // the handler to the host as an IDispatch.
  TestHandler() { EnableAutomation(); }
  VARIANT_BOOL answer = VARIANT_TRUE;  // written unless `leaveAnswer`
  bool leaveAnswer = false;
  // One "row=text" entry for each question from the host, in order, such as "0=refused". It is
  // filled whatever the answer is.
  std::vector<std::string> asked;

  // The macro embeds a nested object, XHandler, that the host calls as the handler interface. It
  // only declares the three IUnknown methods, which is why they are defined after the class.
  BEGIN_INTERFACE_PART(Handler, ICvCalloutHandler)
    HRESULT OnStringValueChanged(ICallout*, long row, BSTR text, VARIANT_BOOL* accepted) override {
      // m_pOuter is the command target this part is embedded in. The cast is unchecked and holds
      // because the part exists only inside a TestHandler.
      auto* self = static_cast<TestHandler*>(m_pOuter);
      self->asked.push_back(std::to_string(row) + "=" + com::ToString(text));
      // When this is skipped, `*accepted` keeps what the caller stored before the call, which lets
      // a test see what silence from a handler means.
      if (!self->leaveAnswer) *accepted = self->answer;
      return S_OK;
    }
  END_INTERFACE_PART(Handler)
  DECLARE_INTERFACE_MAP()
};

// The part has no reference count of its own. All three methods forward to the outer target, so
// the handler has one count and one identity whichever interface is held; a separate count could
// let the target die while the part is still in use.
ULONG TestHandler::XHandler::AddRef() { return m_pOuter->ExternalAddRef(); }
ULONG TestHandler::XHandler::Release() { return m_pOuter->ExternalRelease(); }
HRESULT TestHandler::XHandler::QueryInterface(REFIID riid, void** ppv) {
  return m_pOuter->ExternalQueryInterface(&riid, ppv);
}

// Links the interface id to the embedded part, which is how ExternalQueryInterface finds it.
// Without the entry the host would refuse the handler just as it refuses PlainTarget.
BEGIN_INTERFACE_MAP(TestHandler, CCmdTarget)
  INTERFACE_PART(TestHandler, IID_OF(ICvCalloutHandler), Handler)
END_INTERFACE_MAP()

// An automation object that is no callout handler.
class PlainTarget : public CCmdTarget {
 public:
  // Enabled so that there is an IDispatch to pass: the host then has to refuse the object for
  // lacking the handler interface, not for being null.
  PlainTarget() { EnableAutomation(); }
};

ComPtr<ISelectionMgr> SelectionOf(HostDocument* doc) {
  ComPtr<ISelectionMgr> selection;
  doc->AsModelDoc2()->GetSelectionManager(selection.Put());
  return selection;
}

// Reads the first body without a check, so it is meant for documents that have at least one.
ComPtr<IFace2> FirstFaceOf(HostDocument* doc) {
  ComPtr<IFace2> face;
  doc->Bodies()[0]->IGetFirstFace(face.Put());
  return face;
}

// A callout made without a handler has a label and display settings but no rows. It is followed
// from creation through its settings to the selection entry that carries it.
TEST_F(HostTest, CalloutsKeepTheirDisplayAndRowsAndShowAtTheirSelection) {
  HostDocument* part = OpenSample("bracket.crvprt");
  ComPtr<ISelectionMgr> selection = SelectionOf(part);
  ComPtr<ICallout> plain;
  ASSERT_EQ(selection->CreateCallout(plain.Put()), S_OK);
  long rows = -1;
  plain->GetRowCount(&rows);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(plain->SetRowText(0, Bstr("x")), E_INVALIDARG) << "a plain callout has no rows";
  EXPECT_EQ(plain->SetLabel(Bstr("Entity")), S_OK);

  // Display values: the frame 0..3 and the leader 0..2; others refused, the old value kept.
  struct Case {
    const char* what;
    HRESULT (ICallout::*set)(long);
    HRESULT (ICallout::*get)(long*);
    long value;
    HRESULT expected;
    long after;
  };
  // The cases share one callout and build on each other, so their order matters. Frame 2 is stored
  // first; then 4 and -1 are refused and the getter still has to say 2.
  const std::vector<Case> cases = {
      {"box frame", &ICallout::SetTextFrame, &ICallout::GetTextFrame, 2, S_OK, 2},
      {"frame 4", &ICallout::SetTextFrame, &ICallout::GetTextFrame, 4, E_INVALIDARG, 2},
      {"frame -1", &ICallout::SetTextFrame, &ICallout::GetTextFrame, -1, E_INVALIDARG, 2},
      {"no leader", &ICallout::SetLeaderStyle, &ICallout::GetLeaderStyle, 0, S_OK, 0},
      {"leader 3", &ICallout::SetLeaderStyle, &ICallout::GetLeaderStyle, 3, E_INVALIDARG, 0},
      {"straight leader", &ICallout::SetLeaderStyle, &ICallout::GetLeaderStyle, 1, S_OK, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The inner parentheses are needed, because a call binds tighter than the member pointer
    // operator.
    EXPECT_EQ((plain.Get()->*c.set)(c.value), c.expected);
    long now = -9;
    (plain.Get()->*c.get)(&now);
    EXPECT_EQ(now, c.after);
  }

  // Selecting a face with the callout shows it there; selecting it again without one keeps it,
  // and the next selection replacing it drops it.
  ComPtr<IFace2> face = FirstFaceOf(part);
  ComPtr<IEntity> entity = face.As<IEntity>();
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(entity->SelectWithNote(0, 0, plain.Get(), &done), S_OK);
  ASSERT_EQ(part->Selection().size(), 1u);
  ASSERT_TRUE(part->Selection()[0].callout);
  // Describe is reached through the host's own class. The static_cast checks nothing and holds
  // because this callout was made by the host's selection manager.
  auto* shown = static_cast<HostCallout*>(part->Selection()[0].callout.Get());
  EXPECT_EQ(shown->Describe(), "Entity:");
  entity->Select4(VARIANT_TRUE, 0, &done);
  EXPECT_EQ(part->Selection()[0].callout.Get(), plain.Get());
  plain->SetSkipColon(VARIANT_TRUE);
  // The colon goes without a new selection: `shown` and `plain` are one object, so a change to the
  // callout takes effect where it is shown.
  EXPECT_EQ(shown->Describe(), "Entity");
  part->SelectByName("Base", "FACE", false, 0);
  ASSERT_EQ(part->Selection().size(), 1u);
  // The name may lead to the face that was selected already, and then the callout may stay. The
  // check therefore applies only when another face has taken its place.
  if (part->Selection()[0].object.Get() != static_cast<IUnknown*>(face.Get())) {
    EXPECT_FALSE(part->Selection()[0].callout);
  }
}

// A note shown at an entity stays a note of the part: one per note object, moved to the entity
// it is shown at and given its text each time, walked with the part's other annotations.
TEST_F(HostTest, ANoteShownAtAnEntityIsKeptAsANoteOfThePart) {
  HostDocument* part = OpenSample("bracket.crvprt");
  // Counts are taken relative to the annotations the sample already holds, so the test does not
  // depend on their number.
  const size_t before = part->Model().annotations.size();
  ComPtr<ISelectionMgr> selection = SelectionOf(part);
  ComPtr<ICallout> note, other;
  ASSERT_EQ(selection->CreateCallout(note.Put()), S_OK);
  ASSERT_EQ(selection->CreateCallout(other.Put()), S_OK);
  ComPtr<IFace2> face = FirstFaceOf(part);
  // Goes from the face to one of its edges and on to that edge's start vertex. The vertex gives an
  // exact point to compare with, the edge a curve the note has to lie on.
  ComPtr<IEnumEdges> edges;
  ASSERT_EQ(face->EnumEdges(edges.Put()), S_OK);
  ComPtr<IEdge> edge;
  long fetched = 0;
  ASSERT_EQ(edges->Next(1, edge.Put(), &fetched), S_OK);
  ComPtr<IVertex> vertex;
  ASSERT_EQ(edge->IGetStartVertex(vertex.Put()), S_OK);
  double corner[3] = {};
  vertex->IGetPoint(corner);

  VARIANT_BOOL done = VARIANT_FALSE;
  note->SetLabel(Bstr("Angle: 10"));
  ASSERT_EQ(vertex.As<IEntity>()->SelectWithNote(0, 0, note.Get(), &done), S_OK);
  // The new note is looked for at the back of the list. The count is asserted first, because
  // without an addition back() would be one of the sample's own annotations.
  ASSERT_EQ(part->Model().annotations.size(), before + 1);
  // Copied, not referenced: it has to keep the first name for the comparison after the note has
  // been shown a second time.
  const std::string name = part->Model().annotations.back().name;
  EXPECT_EQ(part->Model().annotations.back().kind, 6);
  EXPECT_EQ(part->Model().annotations.back().text, "Angle: 10");
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(part->Model().annotations.back().position[size_t(i)], corner[i]);
  for (size_t i = 0; i < before; ++i) EXPECT_NE(part->Model().annotations[i].name, name) << "a name of its own";

  // Shown again at the edge: the same note, moved onto the edge, with the new text.
  note->SetLabel(Bstr("Length: 4mm"));
  ASSERT_EQ(edge.As<IEntity>()->SelectWithNote(0, 0, note.Get(), &done), S_OK);
  ASSERT_EQ(part->Model().annotations.size(), before + 1);
  // A reference into the annotation list. Use it only before the next note is added below, since a
  // growing vector may move its elements.
  const AnnotationRecord& kept = part->Model().annotations.back();
  EXPECT_EQ(kept.name, name);
  EXPECT_EQ(kept.text, "Length: 4mm");
  // Where along the edge the note goes is left open. If the closest point on the edge is the
  // note's own position, the note lies on it. The test reads the first three values and not the
  // fourth.
  double nearest[4] = {};
  ASSERT_EQ(edge->IGetClosestPointOn(kept.position[0], kept.position[1], kept.position[2], nearest), S_OK);
  EXPECT_NEAR(std::hypot(nearest[0] - kept.position[0], nearest[1] - kept.position[1], nearest[2] - kept.position[2]),
              0.0, 1e-9) << "on the edge";

  // Another note object keeps a note of its own; a plain selection makes none.
  other->SetLabel(Bstr("Area: 2mm^2"));
  ASSERT_EQ(face.As<IEntity>()->SelectWithNote(0, 0, other.Get(), &done), S_OK);
  edge.As<IEntity>()->Select4(VARIANT_TRUE, 0, &done);
  // Three selections carried a callout, but they came from two note objects, so two records were
  // added.
  ASSERT_EQ(part->Model().annotations.size(), before + 2);
  EXPECT_EQ(part->Model().annotations.back().text, "Area: 2mm^2");
  size_t walked = 0;
  ComPtr<IAnnotation> annotation;
  // Walks through the interface, which shows that callers can reach the new notes and that they
  // are not merely present in the model.
  static_cast<IModelDoc2*>(part)->GetFirstAnnotation(annotation.Put());
  while (annotation) {
    ++walked;
    ComPtr<IAnnotation> next;
    annotation->GetNext(next.Put());
    // Moves on and lets go of the current annotation. `next` has been fetched by then, and a null
    // one ends the walk.
    annotation = next;
  }
  EXPECT_EQ(walked, before + 2);
}

TEST_F(HostTest, ACalloutWithAHandlerAsksItAboutEditsOfEditableRows) {
  HostDocument* part = OpenSample("bracket.crvprt");
  ComPtr<ISelectionMgr> selection = SelectionOf(part);
  // A new command target starts with one reference, which the test gives up further down. After
  // that this raw pointer stays usable only because the callout holds a reference.
  auto* handler = new TestHandler;
  ComPtr<ICallout> callout;
  // GetIDispatch(FALSE) hands out the pointer without adding a reference, so there is nothing to
  // release after these calls. The refusals cover a row count of zero, a missing handler and an
  // object of the wrong sort.
  EXPECT_EQ(selection->CreateCalloutWithHandler(0, handler->GetIDispatch(FALSE), callout.Put()), E_INVALIDARG);
  EXPECT_EQ(selection->CreateCalloutWithHandler(1, nullptr, callout.Put()), E_INVALIDARG);
  auto* other = new PlainTarget;
  EXPECT_EQ(selection->CreateCalloutWithHandler(1, other->GetIDispatch(FALSE), callout.Put()), E_INVALIDARG)
      << "an object that is no handler";
  other->ExternalRelease();
  // Two rows, numbered 0 and 1, so the target point for row 2 below is the first one out of range.
  ASSERT_EQ(selection->CreateCalloutWithHandler(2, handler->GetIDispatch(FALSE), callout.Put()), S_OK);
  // The callout keeps the handler alive after the add-in lets go of it.
  handler->ExternalRelease();
  auto* host = static_cast<HostCallout*>(callout.Get());
  callout->SetRowText(0, Bstr("Entity"));
  callout->SetTargetPoint(1, 0.5, -1, 2);
  EXPECT_EQ(callout->SetTargetPoint(2, 0, 0, 0), E_INVALIDARG);
  double at[3] = {};
  VARIANT_BOOL set = VARIANT_FALSE;
  // Row 1 was given a point and row 0 was not. The flag tells them apart, so the coordinates mean
  // something only when it is true.
  callout->GetTargetPoint(1, at, &set);
  EXPECT_EQ(set, VARIANT_TRUE);
  EXPECT_EQ(at[2], 2.0);
  callout->GetTargetPoint(0, at, &set);
  EXPECT_EQ(set, VARIANT_FALSE);
  // Rows are joined by " | ". Row 0 shows its text and colon; row 1 has no text, so its colon
  // stands alone, followed by its target point after the @.
  EXPECT_EQ(host->Describe(), "Entity: | : @(0.5, -1, 2)");

  EXPECT_FALSE(host->UserEditRow(0, "typed")) << "rows are read-only until made editable";
  callout->SetRowEditable(0, VARIANT_TRUE);
  struct Case {
    VARIANT_BOOL answer;
    bool leave;
    bool kept;
    const char* text;
  };
  // In the third case the handler would say no but never writes its answer. The text is kept all
  // the same, so an untouched flag counts as consent.
  for (const Case& c : {Case{VARIANT_FALSE, false, false, "refused"}, Case{VARIANT_TRUE, false, true, "accepted"},
                        Case{VARIANT_FALSE, true, true, "left as preset"}}) {
    SCOPED_TRACE(c.text);
    handler->answer = c.answer;
    handler->leaveAnswer = c.leave;
    // The text a refusal has to leave in place. In the first case that is "Entity", which must
    // survive the attempt to type "refused".
    const std::string before = host->RowText(0);
    EXPECT_EQ(host->UserEditRow(0, c.text), c.kept);
    EXPECT_EQ(host->RowText(0), c.kept ? std::string(c.text) : before);
    // The handler is asked in all three cases, with the row and the typed text, even when that
    // text is then dropped.
    EXPECT_EQ(handler->asked.back(), std::string("0=") + c.text);
  }
}

TEST_F(HostTest, ASelectedSketchOpensForEditingUntilTheEditEnds) {
  HostDocument* part = OpenSample("bracket.crvprt");
  IModelDoc2* doc2 = part->AsModelDoc2();
  ComPtr<IUnknown> sketch;
  EXPECT_EQ(part->GetActiveSketch(sketch.Put()), S_FALSE);
  // Starts as true, so the false expected below has to be written by the call.
  VARIANT_BOOL ok = VARIANT_TRUE;
  // Nothing selected, then a feature that is no sketch: nothing opens.
  EXPECT_EQ(doc2->EditSketch(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  ASSERT_TRUE(part->SelectByName("Base", "BODYFEATURE", false, 0));
  doc2->EditSketch(&ok);
  EXPECT_EQ(ok, VARIANT_FALSE);

  ASSERT_TRUE(part->SelectByName("Sketch2", "SKETCH", false, 0));
  // Takes no name or object: the selection made just before decides which sketch opens.
  doc2->EditSketch(&ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  ASSERT_EQ(part->GetActiveSketch(sketch.Put()), S_OK);
  ComPtr<ISketch> asSketch = sketch.As<ISketch>();
  ASSERT_TRUE(asSketch) << "the active sketch answers the sketch interface";
  BSTR name = nullptr;
  asSketch->GetName(&name);
  EXPECT_EQ(Take(name), "Sketch2");

  doc2->EndSketchEdit(&ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(part->GetActiveSketch(sketch.Put()), S_FALSE);
  // Ending an edit twice is no failure of the call; the flag tells that nothing was closed.
  doc2->EndSketchEdit(&ok);
  EXPECT_EQ(ok, VARIANT_FALSE) << "no sketch was open";
}

TEST_F(HostTest, TheFeatureTreeSwitchesStartOnAndFollowTheirSetters) {
  HostDocument* part = OpenSample("bracket.crvprt");
  ComPtr<IFeatureManager> tree;
  part->AsModelDoc2()->GetFeatureManager(tree.Put());
  // Both start as false, the opposite of what is expected, so a getter that writes nothing is
  // noticed.
  VARIANT_BOOL updating = VARIANT_FALSE, refresh = VARIANT_FALSE;
  tree->GetTreeUpdating(&updating);
  tree->GetTreeWindowRefresh(&refresh);
  EXPECT_EQ(updating, VARIANT_TRUE);
  EXPECT_EQ(refresh, VARIANT_TRUE);
  tree->SetTreeUpdating(VARIANT_FALSE);
  // Set through the interface and read from the host's own object, which shows that the setter
  // reaches the state behind it.
  EXPECT_FALSE(part->FeatureManager()->TreeUpdating());
  EXPECT_TRUE(part->FeatureManager()->TreeWindowRefresh()) << "the switches are separate";
  tree->SetTreeWindowRefresh(VARIANT_FALSE);
  tree->GetTreeWindowRefresh(&refresh);
  EXPECT_EQ(refresh, VARIANT_FALSE);
}

// Collects the bodies of a component as owning pointers. The list is empty when the component does
// not answer the bodies interface or gives no enumerator, so callers check for that before using
// an index.
std::vector<ComPtr<IBody2>> BodiesOf(IComponent2* component) {
  std::vector<ComPtr<IBody2>> out;
  ComPtr<IComponentBodies> bodies;
  component->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(bodies.Put()));
  ComPtr<IEnumBodies2> e;
  if (bodies) bodies->EnumBodies(kBodyAll, e.Put());
  IBody2* body = nullptr;
  long got = 0;
  while (e && e->Next(1, &body, &got) == S_OK && body) {
    // The list entry takes a reference of its own, so the one handed out by Next is released right
    // after. Clearing `body` makes the loop end if a later Next gives nothing.
    out.push_back(ComPtr<IBody2>(body));
    body->Release();
    body = nullptr;
  }
  return out;
}

// Meant for bodies reached through a component of this assembly. Others get E_INVALIDARG, which is
// recorded here as a test failure, so the foreign body below is checked with a direct call.
bool Shown(HostDocument* doc, IBody2* body) {
  VARIANT_BOOL visible = VARIANT_FALSE;
  EXPECT_EQ(static_cast<IAssemblyDoc*>(doc)->GetBodyVisible(body, &visible), S_OK);
  return visible != 0;
}

TEST_F(HostTest, ComponentBodiesAreHiddenAndShownInTheirComponentAndKeptInTheFile) {
  HostDocument* assembly = OpenSample("bracket-pin.crvasm");
  IAssemblyDoc* doc = static_cast<IAssemblyDoc*>(assembly);
  // The order of the children matters: index 0 is the bracket and index 1 the pin, both here and
  // after reopening.
  auto children = Children(Root(assembly).Get());
  ASSERT_EQ(children.size(), 2u);
  auto bracket = BodiesOf(children[0].Get());
  auto pin = BodiesOf(children[1].Get());
  ASSERT_FALSE(bracket.empty());
  ASSERT_FALSE(pin.empty());
  EXPECT_TRUE(Shown(assembly, bracket[0].Get()));
  // A body of no component of this assembly.
  HostDocument* pinPart = m_app->FindDocument(m_dir.File("pin.crvprt"));
  ASSERT_NE(pinPart, nullptr);
  VARIANT_BOOL visible = VARIANT_FALSE;
  // This body comes straight from the pin's part document and not through a component, so the
  // assembly has no visibility to report for it.
  EXPECT_EQ(doc->GetBodyVisible(pinPart->Bodies()[0].Get(), &visible), E_INVALIDARG);

  EXPECT_EQ(doc->HideBody(pin[0].Get()), S_OK);
  EXPECT_EQ(doc->HideBody(pin[0].Get()), S_FALSE) << "hidden already";
  EXPECT_FALSE(Shown(assembly, pin[0].Get()));
  EXPECT_TRUE(Shown(assembly, bracket[0].Get())) << "the other component keeps its bodies";
  EXPECT_TRUE(pinPart->Model().bodies[0].hidden == false) << "the part itself is untouched";

  // A hidden component hides its bodies; showing the body there does not show the component.
  children[0]->SetVisibility(VARIANT_FALSE);
  EXPECT_FALSE(Shown(assembly, bracket[0].Get()));
  // The bracket's body was never hidden itself, so there is nothing to change and the answer is
  // S_FALSE. A body shows only if neither it nor its component is hidden.
  EXPECT_EQ(doc->ShowBody(bracket[0].Get()), S_FALSE);
  EXPECT_FALSE(Shown(assembly, bracket[0].Get()));
  // Shown again before saving, so that the pin's body is the one thing left hidden in the file.
  children[0]->SetVisibility(VARIANT_TRUE);

  // Saved and opened again, the pin's body stays hidden in its component.
  long errors = 0, warnings = 0;
  VARIANT_BOOL ok = VARIANT_FALSE;
  assembly->AsModelDoc2()->Save3(0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  const std::string path = assembly->Path();
  m_app->CloseDocument(assembly);
  HostDocument* again = Open(path);
  ASSERT_NE(again, nullptr);
  auto reopened = Children(Root(again).Get());
  // Components and bodies are fetched anew, because the earlier ones belong to the closed
  // document.
  auto pinAgain = BodiesOf(reopened[1].Get());
  ASSERT_FALSE(pinAgain.empty());
  EXPECT_FALSE(Shown(again, pinAgain[0].Get()));
  // S_OK means something changed, so the hidden state really was loaded: a body that is not hidden
  // itself gave S_FALSE above.
  EXPECT_EQ(static_cast<IAssemblyDoc*>(again)->ShowBody(pinAgain[0].Get()), S_OK);
  EXPECT_TRUE(Shown(again, pinAgain[0].Get()));
}

}  // namespace
}  // namespace halvory::test
