// Component result records on a real assembly: the appearances that would hide the result
// colour taken off (each part document once), the colour shown, and everything put back by
// the final clean-up, a lightweight component made lightweight again; the names of the
// assembly tree's rows; where a component row's callout points; a component's vertex read
// where the assembly places it.
#include <array>
#include <cmath>

#include "platform/com/ClassRegistry.h"
#include "platform/host/IAssemblyDoc.h"
#include "platform/host/IBody2.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IVertex.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmPMPageMirelle.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlResultNodes.h"
#include "tools/symmetry/qmmrlSelections.h"
#include "tools/symmetry/qmmrlTreeNodes.h"
#include "tools/symmetry/tests/SymmetryFixture.h"
#include "treecontrol/KetrovaIds.h"

namespace halvory::test {

using com::ComPtr;

namespace {

using ComponentAppearance = std::array<double, 9>;

// Returns the component's own appearance, nine numbers. The array is filled with -1 first, so a
// call that writes nothing still reads as "none": colour parts lie between 0 and 1, and a first
// element of -1 can't be a real one.
ComponentAppearance OwnOfComponent(IComponent2* c) {
  ComponentAppearance a;
  a.fill(-1.0);
  c->IGetMaterialPropertyValues2(a.data());
  return a;
}

// Reads the appearance of the part document behind the component, again with -1 for none. A
// document or extension that can't be reached leaves the fill untouched, so "no appearance" and
// "no document" look the same to the caller.
ComponentAppearance DocumentAppearanceOf(IComponent2* c) {
  ComponentAppearance a;
  a.fill(-1.0);
  ComPtr<IModelDoc2> doc;
  c->GetModelDoc2(doc.Put());
  ComPtr<IModelDocExtension> extension;
  if (doc) doc->GetExtension(extension.Put());
  if (extension) extension->GetMaterialPropertyValues(1, nullptr, a.data());
  return a;
}

}  // namespace

class SymmetryComponentTest : public SymmetryTest {
 protected:
  // A new assembly placing the part `n` times; the components in m_components.
  host::HostDocument* Assemble(const std::string& part, int n) {
    // The placements go 0.2 apart along x from the origin: for n = 3 they stand at 0, 0.2 and 0.4.
    // The first is therefore unmoved, which the vertex test uses as its reference.
    ComPtr<IModelDoc2> created;
    m_host->NewDocument(host::kDocAssembly, created.Put());
    ComPtr<IAssemblyDoc> assembly;
    created->QueryInterface(IID_OF(IAssemblyDoc), reinterpret_cast<void**>(assembly.Put()));
    for (int i = 0; i < n; ++i) {
      ComPtr<IComponent2> component;
      BSTR path = SysAllocStringFrom(part), configuration = SysAllocStringFrom("");
      EXPECT_EQ(assembly->AddComponent5(path, configuration, 0.2 * i, 0, 0, component.Put()), S_OK);
      SysFreeString(path);
      SysFreeString(configuration);
      // The copy holds a reference of its own, so the component outlives this loop. The index in
      // m_components is the order of placement.
      m_components.push_back(component);
    }
    // Steps down from the interface to the host class that implements it, which works only because
    // the document lives in this process. The pointer carries no reference; the host keeps the
    // document until the test closes it.
    return static_cast<host::HostDocument*>(static_cast<IAssemblyDoc*>(assembly.Get()));
  }
  std::vector<ComPtr<IComponent2>> m_components;
};

TEST_F(SymmetryComponentTest, RecordsNeutraliseTheDocumentOnceAndTheCleanUpPutsEverythingBack) {
  ASSERT_EQ(StartTool(), 0);
  host::HostDocument* assembly = Assemble(WritePart("one.crvprt", 1, 0), 2);
  ASSERT_EQ(m_components.size(), 2u);
  IComponent2* first = m_components[0].Get();
  IComponent2* second = m_components[1].Get();
  // The part document has an appearance, the first component one of its own, the second is
  // lightweight.
  const ComponentAppearance document{0.1, 0.2, 0.3, 1, 1, 0.5, 0.4, 0, 0.25};
  const ComponentAppearance own{0.9, 0.1, 0.1, 1, 1, 0.5, 0.4, 0, 0};
  {
    // The inner block lets go of the document and its extension before the components are changed
    // further.
    ComPtr<IModelDoc2> doc;
    first->GetModelDoc2(doc.Put());
    ComPtr<IModelDocExtension> extension;
    doc->GetExtension(extension.Put());
    extension->SetMaterialPropertyValues(document.data(), 1, nullptr);
  }
  first->ISetMaterialPropertyValues2(own.data());
  long result = 0;
  // Set after the appearances are in place. A lightweight component has to be resolved before its
  // document can be reached, and the record must remember to undo that.
  second->SetSuppression2(host::kComponentLightweight, &result);

  auto* records = new COMPONENTNODE[2];
  records[0].SetKind(COMPONENT_SYMMETRIC);
  records[1].SetKind(COMPONENT_UNSYMMETRIC);
  // The order decides who keeps the document's appearance. The first record finds one, saves it
  // and removes it; the second finds none left in the shared document and saves nothing, hence 1
  // and 0 below.
  records[0].Attach(first);
  records[1].Attach(second);
  EXPECT_EQ(NeutralisedDocumentCount(), 1) << "the shared part document changes once";
  EXPECT_EQ(records[0].documentSaved, 1);
  EXPECT_EQ(records[1].documentSaved, 0);
  EXPECT_EQ(DocumentAppearanceOf(first)[0], -1.0) << "the document's appearance is removed";
  EXPECT_EQ(OwnOfComponent(first)[0], -1.0) << "and the component's own";
  long state = -1;
  second->GetSuppression(&state);
  EXPECT_EQ(state, host::kComponentFullyResolved) << "resolved to reach its document";

  // The colours of the kinds, and the restores of a row click.
  qmmrlOptions* options = g_pToolApp->GetSettings();
  for (int i = 0; i < 2; ++i) {
    records[i].Highlight();
    ComponentAppearance want{};
    ResultColourAppearance(i == 0 ? options->SymmetricComponentColor : options->UnSymmetricComponentColor, want.data());
    // Compared exactly, all nine numbers, since both sides come from the same conversion of the
    // same option.
    EXPECT_EQ(OwnOfComponent(records[i].component), want) << i;
  }
  // Restore takes off the highlight only. The document stays neutralised and the second component
  // stays resolved until RestoreModel.
  records[0].Restore();
  records[1].Restore();
  EXPECT_EQ(OwnOfComponent(first), own);
  // This component had no appearance of its own to go back to, and its document's is still
  // removed, so it shows a plain colour meanwhile, 202/255 or about 0.79 for red.
  EXPECT_NEAR(OwnOfComponent(second)[0], 202.0 / 255.0, 1e-12) << "the plain component colour";

  // The final clean-up: all as before, the lightweight component lightweight again.
  records[0].RestoreModel();
  // The count drops to zero with the first record alone, as that one holds the document's saved
  // appearance; the second has not been cleaned up yet.
  EXPECT_EQ(NeutralisedDocumentCount(), 0);
  EXPECT_EQ(DocumentAppearanceOf(first), document);
  EXPECT_EQ(OwnOfComponent(first), own);
  records[1].RestoreModel();
  EXPECT_EQ(OwnOfComponent(second)[0], -1.0);
  second->GetSuppression(&state);
  EXPECT_EQ(state, host::kComponentLightweight);
  // Here the test owns the array, and deletes it after both records have put back what they saved
  // and before the components' assembly is closed.
  delete[] records;
  m_host->CloseDocument(assembly);
}

TEST_F(SymmetryComponentTest, APartDocumentWithoutAnAppearanceIsLeftAlone) {
  ASSERT_EQ(StartTool(), 0);
  host::HostDocument* assembly = Assemble(WritePart("plain.crvprt", 1, 0), 1);
  COMPONENTNODE record;
  record.Attach(m_components[0].Get());
  // With nothing saved, RestoreModel has nothing to write back. Writing a default instead would
  // leave the part with an appearance it never had.
  EXPECT_EQ(record.documentSaved, 0);
  EXPECT_EQ(NeutralisedDocumentCount(), 0);
  record.RestoreModel();
  EXPECT_EQ(DocumentAppearanceOf(m_components[0].Get())[0], -1.0) << "none is made";
  m_host->CloseDocument(assembly);
}

// Each segment gets "@" and the name of its owner, the first one the root's. The owner's instance
// number is cut at its last hyphen: B-2 becomes B, Sub-Frame-2 becomes Sub-Frame. An owner without
// a number, like Plate, leaves nothing after the "@".
TEST(SymmetryComponentText, RowsNameEachSegmentWithItsOwner) {
  struct Case {
    const char* full;
    const char* root;
    const char* text;
  } const cases[] = {
      {"A-1/B-2/C-1", "Top", "A-1@Top/B-2@A/C-1@B"},
      {"Bracket-1", "Top", "Bracket-1@Top"},
      {"Plate/Screw-3", "Frame", "Plate@Frame/Screw-3@"},
      {"Sub-Frame-2/Pin-1", "Top", "Sub-Frame-2@Top/Pin-1@Sub-Frame"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qmPMPageMirelle::ComponentPathText(CString(c.full), CString(c.root)).str(), c.text) << c.full;
}

// A point on the box counts as inside, and so does one beyond it by as little as 1e-9; at 1e-8 it
// is outside. One coordinate out of range is enough, as in the case with z at 3 + 1e-6.
TEST(SymmetryComponentText, TheCalloutPointsAtTheBoxWhenTheOriginLiesBeyondIt) {
  const double box[6] = {0, 0, 0, 1, 2, 3};
  // The same box with its corners exchanged. The answer must not depend on which corner comes
  // first, so every case runs against both.
  const double flipped[6] = {1, 2, 3, 0, 0, 0};
  struct Case {
    double origin[3];
    bool outside;
  } const cases[] = {
      {{0.5, 1, 1.5}, false},         {{1, 2, 3}, false},          {{1 + 1e-9, 0, 0}, false},
      {{1 + 1e-8, 0, 0}, true},       {{0, -1e-8, 0}, true},       {{0, 0, 3 + 1e-6}, true},
      {{0, 0, -1e-10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qmmrlComponentNode::IsOriginOutside(box, c.origin), c.outside) << c.origin[0] << " " << c.origin[1];
    EXPECT_EQ(qmmrlComponentNode::IsOriginOutside(flipped, c.origin), c.outside) << "bounds in either order";
  }
}

// A vertex picked in an assembly is read where the assembly places its component.
TEST_F(SymmetryComponentTest, AComponentsVertexIsReadAtItsAssemblyPosition) {
  ASSERT_EQ(StartTool(), 0);
  const std::string part = WritePart("block.crvprt", 1, 0);
  host::HostDocument* assembly = Assemble(part, 2);
  IComponent2* moved = m_components[1].Get();
  double t[16];
  moved->GetTransform(t);
  // A quarter turn about z and a shift.
  const double turned[16] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0.5, 0.25, -0.1, 1, 0, 0, 0};
  VARIANT_BOOL ok = VARIANT_FALSE;
  // Replaces the whole placement. The 0.2 shift from Assemble is gone afterwards, so the expected
  // points are built from `turned` alone.
  moved->SetTransform(turned, &ok);
  ASSERT_TRUE(ok);
  // Collects the vertices of the component's first solid body. The body is asked of the component,
  // not of the part document, so that it carries the place in the assembly. Any failure gives an
  // empty list, which the caller asserts against.
  auto vertexPoints = [](IComponent2* component) {
    ComPtr<IComponentBodies> placed;
    component->QueryInterface(IID_OF(IComponentBodies), reinterpret_cast<void**>(placed.Put()));
    ComPtr<IEnumBodies2> bodies;
    placed->EnumBodies(host::kBodySolid, bodies.Put());
    IBody2* body = nullptr;
    long got = 0;
    std::vector<std::array<double, 3>> points;
    if (bodies->Next(1, &body, &got) != S_OK || !body) return points;
    ComPtr<IBody2Ex> topology;
    body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(topology.Put()));
    long n = 0;
    if (topology) topology->GetVertexCount(&n);
    // The count comes first because IGetVertices fills an array the caller has sized. The entries
    // are raw pointers with a reference each, released one by one in the loop, as the body is
    // after it.
    std::vector<IVertex*> vertices(size_t(n), nullptr);
    if (n > 0) topology->IGetVertices(n, vertices.data());
    for (IVertex* v : vertices) {
      std::array<double, 3> p{};
      qmmrlSelections::GetSelectionPoint(kMrlSelVertex, v, p.data());
      points.push_back(p);
      v->Release();
    }
    body->Release();
    return points;
  };
  const auto local = vertexPoints(m_components[0].Get());
  const auto placed = vertexPoints(moved);
  // Without this, two empty lists would agree in size and the comparison would pass without
  // looking at a single point.
  ASSERT_FALSE(local.empty());
  ASSERT_EQ(local.size(), placed.size());
  // Pairs the points by index, which holds because both components place the same part and list
  // its vertices in the same order.
  for (size_t i = 0; i < local.size(); ++i) {
    // Row vectors: p' = p R + d, with the first component placed at the origin.
    const auto& p = local[i];
    // With this matrix the point (1, 0, 0) goes to (0.5, -0.75, -0.1): the turn gives (0, -1, 0)
    // and the shift is added. A transposed matrix would turn it to +1 in y, so the wrong
    // convention can't pass.
    const double want[3] = {p[0] * turned[0] + p[1] * turned[3] + p[2] * turned[6] + turned[9],
                            p[0] * turned[1] + p[1] * turned[4] + p[2] * turned[7] + turned[10],
                            p[0] * turned[2] + p[1] * turned[5] + p[2] * turned[8] + turned[11]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(placed[i][k], want[k], 1e-9) << i << " " << k;
  }
  m_host->CloseDocument(assembly);
}

}  // namespace halvory::test

namespace halvory::test {

// The assembly page's tree from component records: the rows, each component named with its
// owner, the colours shown, and a row click selecting the component by that name with a
// callout; closing puts the appearances back.
TEST_F(SymmetryComponentTest, TheAssemblyTreeNamesItsComponentsAndARowClickSelectsOne) {
  // The tree control is created through its registered class, so the registration has to come
  // before CreateTreeDriver.
  ASSERT_EQ(com::RegisterInprocServer(CLSID_Ketrova, kKetrovaProgId, "Ketrova Control",
                                      HALVORY_INSTALL_DIR "/libKetrova.ocx.so"),
            S_OK);
  ASSERT_EQ(StartTool(), 0);
  host::HostDocument* assembly = Assemble(WritePart("one.crvprt", 1, 0), 3);
  MirelleCommand();
  qmmrlDoc* tool = ActiveToolDoc();
  ASSERT_NE(tool, nullptr);
  qmPMPageMirelle* page = tool->GetPage();
  ASSERT_NE(page, nullptr);
  // The records are made by hand and no check is run, so the test creates the tree itself before
  // filling it.
  ASSERT_TRUE(page->CreateTreeDriver());
  // a[i] and b[i] are the two halves of one pair. The arrays are handed to the page and, unlike in
  // the first test, are not deleted here.
  auto* a = new COMPONENTNODE[1];
  auto* b = new COMPONENTNODE[1];
  auto* single = new COMPONENTNODE[1];
  a[0].Attach(m_components[0].Get());
  b[0].Attach(m_components[1].Get());
  single[0].SetKind(COMPONENT_UNSYMMETRIC);
  single[0].Attach(m_components[2].Get());
  // The first count is the number of pairs, not of components: 1 stands for a[0] and b[0]
  // together.
  page->FillAssemblyResults(a, b, 1, single, 1);

  CKetrovaCtrlDriver* tree = page->GetTreeDriver();
  const auto& roots = page->GetRootRows();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(tree->GetItemText(roots[0]).str(), "Mirror pairs of components (1)");
  EXPECT_EQ(tree->GetItemText(roots[1]).str(), "Components without a partner (1)");
  EXPECT_EQ(tool->GetSymmetricPairCount(), 1);
  EXPECT_EQ(tool->GetUnsymmetricComponentCount(), 1);
  const LONGLONG pair = tree->GetChild(roots[0]);
  EXPECT_EQ(tree->GetItemText(pair).str(), "Pair 1") << "a space before an assembly's pair number";
  // Cuts the extension at the last dot, so a title with other dots keeps them. Without any dot,
  // rfind gives npos and substr returns the whole title.
  const std::string root = assembly->Title().substr(0, assembly->Title().rfind('.'));
  // The levels are group, pair, component. GetChild gives the first row below, and GetNext moves
  // to its neighbour on the same level.
  const LONGLONG first = tree->GetChild(pair);
  EXPECT_EQ(tree->GetItemText(first).str(), "one-1@" + root);
  EXPECT_EQ(tree->GetItemText(tree->GetNext(first)).str(), "one-2@" + root);
  // Painted in the colours of their kinds.
  ComponentAppearance symmetric{}, unsymmetric{};
  ResultColourAppearance(g_pToolApp->GetSettings()->SymmetricComponentColor, symmetric.data());
  ResultColourAppearance(g_pToolApp->GetSettings()->UnSymmetricComponentColor, unsymmetric.data());
  EXPECT_EQ(OwnOfComponent(m_components[0].Get()), symmetric);
  EXPECT_EQ(OwnOfComponent(m_components[2].Get()), unsymmetric);
  // Both halves of the pair and the single component are highlighted, three in all, before any row
  // is clicked.
  EXPECT_EQ(page->HighlightedComponents().size(), 3u);

  // A row click: highlights off, the component selected by its row's name with the callout.
  auto* node = dynamic_cast<qmmrlComponentNode*>(tree->GetNode(first));
  ASSERT_NE(node, nullptr);
  node->Activate();
  // The click clears the highlights of all three components, not just of the clicked one, so that
  // the selection stands out alone.
  EXPECT_TRUE(page->HighlightedComponents().empty());
  ASSERT_EQ(assembly->Selection().size(), 1u);
  EXPECT_EQ(assembly->Selection()[0].object.Get(), static_cast<IUnknown*>(m_components[0].Get()));
  EXPECT_NE(assembly->Selection()[0].callout.Get(), nullptr);

  // Closing: the records' clean-up leaves no appearance of the check.
  ASSERT_TRUE(m_host->PropertyPages().Pages().back()->UserClose(2));
  // These components had no appearance of their own before the check, so -1 is their original
  // state and any other value would be left over from a highlight.
  for (const auto& c : m_components) EXPECT_EQ(OwnOfComponent(c.Get())[0], -1.0);
  EXPECT_EQ(NeutralisedDocumentCount(), 0);
  // The assembly is closed last: the clean-up writes to its components, so it has to be finished
  // while they still exist.
  m_host->CloseDocument(assembly);
}

}  // namespace halvory::test
