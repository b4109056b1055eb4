// What a symmetry document does between the command and the page closing besides the display
// record: its two callouts, the selection records it keeps on the document's selection events,
// the page's body hand-off on body events, and the visibility of component bodies in assemblies.
#include <string>
#include <vector>

#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISurface.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/HostCallout.h"
#include "platform/win/RequestLog.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlOptions.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

namespace rl = platform::requestlog;
using com::ComPtr;

namespace {

// The types of the selection records, oldest first.
std::vector<int> RecordTypes(qmmrlDoc* doc) {
  std::vector<int> types;
  for (const qmmrlSelectionItem& item : doc->GetSelections().GetItems()) types.push_back(item.type);
  return types;
}

bool IsPlanar(IUnknown* object) {
  ComPtr<IFace2> face;
  object->QueryInterface(IID_OF(IFace2), reinterpret_cast<void**>(face.Put()));
  ComPtr<ISurface> surface;
  if (face) face->IGetSurface(surface.Put());
  VARIANT_BOOL plane = VARIANT_FALSE;
  if (surface) surface->IsPlane(&plane);
  return plane != 0;
}

// The first vertex of the document's first body, selected as the user picks it.
void SelectFirstVertex(host::HostDocument* doc, bool append) {
  ComPtr<IBody2Ex> body;
  doc->Bodies()[0]->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(body.Put()));
  IVertex* vertex = nullptr;
  body->IGetVertices(1, &vertex);
  ASSERT_NE(vertex, nullptr);
  ComPtr<IEntity> entity;
  vertex->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
  VARIANT_BOOL done = VARIANT_FALSE;
  entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, 0, &done);
  vertex->Release();
}

std::vector<ComPtr<IBody2>> ComponentBodies(host::HostDocument* assembly) {
  std::vector<ComPtr<IBody2>> out;
  ComPtr<IComponent2> component;
  static_cast<IAssemblyDoc*>(assembly)->GetComponents(VARIANT_TRUE, 1, component.Put());
  ComPtr<IComponentBodies> bodies;
  if (component) component->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(bodies.Put()));
  ComPtr<IEnumBodies2> e;
  if (bodies) bodies->EnumBodies(host::kBodyAll, e.Put());
  IBody2* body = nullptr;
  long got = 0;
  while (e && e->Next(1, &body, &got) == S_OK && body) {
    out.push_back(ComPtr<IBody2>(body));
    body->Release();
    body = nullptr;
  }
  return out;
}

std::vector<bool> ShownInAssembly(host::HostDocument* assembly, const std::vector<ComPtr<IBody2>>& bodies) {
  std::vector<bool> shown;
  for (const auto& body : bodies) {
    VARIANT_BOOL v = VARIANT_FALSE;
    static_cast<IAssemblyDoc*>(assembly)->GetBodyVisible(body.Get(), &v);
    shown.push_back(v != 0);
  }
  return shown;
}

}  // namespace

// Start makes the plain callout and the callout with the tool's handler from the document's
// selection manager; a callout the host still holds outlives the document and its handler
// keeps answering.
TEST_F(SymmetryTest, StartMakesTheTwoCalloutsAndTheHandlerOutlivesTheDocument) {
  OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(tool->GetPlainCallout(), nullptr);
  ASSERT_NE(tool->GetHandlerCallout(), nullptr);
  auto* plain = static_cast<host::HostCallout*>(tool->GetPlainCallout());
  auto* rows = static_cast<host::HostCallout*>(tool->GetHandlerCallout());
  EXPECT_FALSE(plain->HasHandler());
  EXPECT_EQ(plain->Label(), "Entity");
  EXPECT_EQ(plain->TextFrame(), 2);
  EXPECT_EQ(plain->LeaderStyle(), 1);
  EXPECT_FALSE(plain->SkipColon());
  EXPECT_TRUE(rows->HasHandler());
  ASSERT_EQ(rows->Rows(), 1);
  EXPECT_EQ(rows->RowText(0), "Entity");
  EXPECT_EQ(rows->TextFrame(), 2);
  EXPECT_EQ(rows->LeaderStyle(), 1);
  EXPECT_TRUE(rows->SkipColon());

  // The host keeps showing the callout after the page and the document are gone.
  ComPtr<ICallout> kept(tool->GetHandlerCallout());
  ASSERT_EQ(tool->ClosePage(), 1);
  EXPECT_TRUE(rows->UserEditRow(0, "Typed")) << "the handler lets the edit stand";
  EXPECT_EQ(rows->RowText(0), "Typed");
}

// A selection made before the command reaches the page: the newest pick chooses the mode.
TEST_F(SymmetryTest, APreselectionChoosesTheDefinedByMode) {
  struct Case {
    const char* what;
    void (*select)(host::HostDocument*);
    int mode;
    std::vector<int> records;
  };
  const std::vector<Case> cases = {
      {"a planar face", [](host::HostDocument* d) { d->SelectByName("Boss0:1", "FACE", false, 0); }, 1, {2}},
      {"a reference plane", [](host::HostDocument* d) { d->SelectByName("Front Plane", "PLANE", false, 0); }, 0, {4}},
      {"a vertex after a plane",
       [](host::HostDocument* d) {
         d->SelectByName("Front Plane", "PLANE", false, 0);
         SelectFirstVertex(d, true);
       },
       2,
       {4, 3}},
      {"a body only", [](host::HostDocument* d) { d->SelectByName("Box0", "BODY", false, 0); }, 0, {}},
  };
  const std::string path = WritePart("box.crvprt", 1, 0);
  ASSERT_EQ(StartTool(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pToolApp->GetSettings()->DefinedBy = 0;
    host::HostDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    c.select(doc);
    MirelleCommand();
    qmmrlDoc* tool = ActiveToolDoc();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(RecordTypes(tool), c.records);
    EXPECT_EQ(tool->GetDefinedBy(), c.mode);
    EXPECT_FALSE(tool->GetPage()->IsReady());
    tool->ClosePage();
    m_host->CloseDocument(doc);
  }
}

// Once the page is open, selection events refresh the records but leave the page alone; the
// tool's own selections (the flag cleared first) change nothing and re-arm the flag.
TEST_F(SymmetryTest, SelectionEventsRefreshTheRecordsExceptForTheToolsOwn) {
  host::HostDocument* doc = OpenSample("bracket.crvprt");
  ASSERT_EQ(StartTool(), 0);
  g_pToolApp->GetSettings()->DefinedBy = 0;
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(RecordTypes(tool).empty());

  ASSERT_TRUE(doc->SelectByName("Base:1", "FACE", false, 0));
  ASSERT_TRUE(IsPlanar(doc->Selection()[0].object.Get()));
  EXPECT_EQ(RecordTypes(tool), std::vector<int>{2});
  EXPECT_EQ(tool->GetDefinedBy(), 0) << "the page follows its own boxes once open";

  // The same face again adds nothing; a hole's cylindrical face is no reference.
  ASSERT_TRUE(doc->SelectByName("Base:1", "FACE", true, 0));
  ASSERT_TRUE(doc->SelectByName("Holes:1", "FACE", true, 0));
  ASSERT_FALSE(IsPlanar(doc->Selection().back().object.Get()));
  EXPECT_EQ(RecordTypes(tool), std::vector<int>{2});

  g_followSelection = 0;
  ASSERT_TRUE(doc->SelectByName("Front Plane", "PLANE", false, 0));
  EXPECT_EQ(RecordTypes(tool), std::vector<int>{2}) << "the tool's own selection";
  EXPECT_EQ(g_followSelection, 1);
  ASSERT_TRUE(doc->SelectByName("Top Plane", "PLANE", true, 0));
  EXPECT_EQ(RecordTypes(tool), (std::vector<int>{4, 4}));
}

// A body hidden or shown by the user makes the page put the chosen body back into its box; the
// tool's own hiding does not.
TEST_F(SymmetryTest, ABodyEventPutsTheChosenBodyBackIntoTheBodyBox) {
  host::HostDocument* doc = Open(WritePart("bodies.crvprt", 3, 0));
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  IBody2* chosen = doc->Bodies()[0].Get();
  chosen->AddRef();
  tool->SetBody(chosen);
  doc->ClearSelection2(VARIANT_TRUE);

  QMFpArray<IBody2*> third;
  third.Add(doc->Bodies()[2].Get());
  tool->ShowBodies(third, false);
  EXPECT_TRUE(doc->Selection().empty()) << "the tool's own hiding";
  EXPECT_FALSE(tool->GetPage()->IsBodySelectedByProgram());

  ASSERT_EQ(doc->HideBody(doc->Bodies()[1].Get()), S_OK);
  ASSERT_EQ(doc->Selection().size(), 1u);
  EXPECT_EQ(doc->Selection()[0].object.Get(), static_cast<IUnknown*>(chosen));
  EXPECT_EQ(doc->Selection()[0].mark, 128);
  EXPECT_TRUE(tool->GetPage()->IsBodySelectedByProgram());
  EXPECT_EQ(g_followSelection, 1);
}

// Hiding and showing many bodies switches the feature tree off for the while.
TEST_F(SymmetryTest, ShowBodiesSwitchesTheFeatureTreeOffForTheWhile) {
  host::HostDocument* doc = Open(WritePart("tree.crvprt", 2, 0));
  ASSERT_EQ(StartTool(), 0);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  QMFpArray<IBody2*> both;
  for (const auto& body : doc->Bodies()) both.Add(body.Get());
  rl::Scope log;
  tool->ShowBodies(both, false);
  const std::vector<std::string> names = rl::Names();
  std::vector<std::string> wanted = {"IFeatureManager::SetTreeUpdating", "IFeatureManager::SetTreeWindowRefresh",
                                     "IPartDoc::HideBody", "IPartDoc::HideBody", "IFeatureManager::SetTreeUpdating",
                                     "IFeatureManager::SetTreeWindowRefresh"};
  std::vector<std::string> seen;
  for (const std::string& n : names)
    if (n.rfind("IFeatureManager::Set", 0) == 0 || n == "IPartDoc::HideBody") seen.push_back(n);
  EXPECT_EQ(seen, wanted);
  EXPECT_TRUE(doc->FeatureManager()->TreeUpdating());
  EXPECT_TRUE(doc->FeatureManager()->TreeWindowRefresh());
  rl::Clear();
  QMFpArray<IBody2*> none;
  tool->ShowBodies(none, true);
  EXPECT_TRUE(rl::Names().empty()) << "an empty list asks nothing";
}

// In an assembly the component's surface body is hidden for the check and shown again when the
// page closes; a body the user hid in the component stays hidden.
TEST_F(SymmetryTest, AnAssemblyRecordsAndRestoresItsComponentBodies) {
  const std::string part = WritePart("mixed.crvprt", 2, 1);
  ComPtr<IModelDoc2> created;
  m_host->NewDocument(host::kDocAssembly, created.Put());
  ComPtr<IAssemblyDoc> assembly;
  created->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(assembly.Put()));
  ComPtr<IComponent2> component;
  BSTR path = SysAllocStringFrom(part), configuration = SysAllocStringFrom("");
  ASSERT_EQ(assembly->AddComponent5(path, configuration, 0, 0, 0, component.Put()), S_OK);
  SysFreeString(path);
  SysFreeString(configuration);
  auto* doc = static_cast<host::HostDocument*>(static_cast<IAssemblyDoc*>(assembly.Get()));
  const std::vector<ComPtr<IBody2>> bodies = ComponentBodies(doc);
  ASSERT_EQ(bodies.size(), 3u);
  ASSERT_EQ(assembly->HideBody(bodies[1].Get()), S_OK);
  const std::vector<bool> before = {true, false, true};
  ASSERT_EQ(ShownInAssembly(doc, bodies), before);

  ASSERT_EQ(StartTool(), 0);
  rl::Scope log;
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(ShownInAssembly(doc, bodies), (std::vector<bool>{true, false, false}));
  const std::vector<std::string> started = rl::Names();
  EXPECT_EQ(std::count(started.begin(), started.end(), "IAssemblyDoc::HideBody"), 1);
  EXPECT_EQ(tool->GetSolidBodyCount(), 2);
  EXPECT_TRUE(tool->IsMultiBody());

  tool->RestoreBodyStates(true);
  EXPECT_EQ(ShownInAssembly(doc, bodies), (std::vector<bool>{true, false, false}));
  tool->RestoreBodyStates(false);
  EXPECT_EQ(ShownInAssembly(doc, bodies), before);
}

}  // namespace halvory::test
