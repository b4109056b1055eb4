// Clicks on the result tree's nodes over a real part: the highlight and note managers select,
// note and colour entities in the stand-in host.
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>

#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/HostCallout.h"
#include "platform/host/app/HostPropertyManager.h"
#include "platform/win/RequestLog.h"
#include "tools/geometrycheck/TolvaneExports.h"
#include "tools/geometrycheck/checks/DrtResults.h"
#include "tools/geometrycheck/qmPMPropPageTlvResults.h"
#include "tools/geometrycheck/qmtlvCvApp.h"
#include "tools/geometrycheck/qmtlvCvDoc.h"
#include "tools/geometrycheck/qmtlvHighlightMgr.h"
#include "tools/geometrycheck/qmtlvLibInterface.h"
#include "tools/geometrycheck/qmtlvTreeNode.h"
#include "tools/geometrycheck/tests/GeometryCheckFixture.h"

namespace halvory::test {
namespace tlvnodes {

// A wedge whose sharp end meets at 10 degrees: knife edges along it, knife vertices at its ends.
TopoDS_Shape Wedge() {
  const double a = 10.0 * M_PI / 180.0;
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(0.05, 0, 0),
                                     gp_Pnt(0.05 * std::cos(a), 0.05 * std::sin(a), 0), true);
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, 0.01)).Shape();
}

class TlvNodes : public GeometryCheckTest {
 protected:
  // The wedge opened with the page shown and a run of the knife checks made.
  qmtlvCvDoc* OpenWedge() {
    if (!StartTool()) return nullptr;
    const std::string path = m_folder / "wedge.brep";
    EXPECT_TRUE(BRepTools::Write(Wedge(), path.c_str()));
    long errors = 0, warnings = 0;
    std::string reason;
    m_part = m_app->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    EXPECT_NE(m_part, nullptr) << reason;
    g_OnTolvane();
    qmtlvCvDoc* doc = ActiveWrapper();
    if (!doc || !doc->GetResultsPage()) return nullptr;
    SetTlvCurrentResultsPage(doc->GetResultsPage());
    doc->BeginSession();
    TlvCheckSelection& s = *GetTlvApp()->GetCheckSelection();
    s = TlvCheckSelection{};
    s.knifeEdgeOn = s.knifeVertexOn = s.shortEdgeOn = 1;
    s.knifeEdgeAngle = s.knifeVertexAngle = 30;
    s.shortEdgeThreshold = 0.02;
    QMFpArray<IBody2*> bodies;
    doc->CollectBodies(bodies);
    EXPECT_EQ(doc->GetLibInterface()->Run(bodies), 0);
    for (int i = 0; i < bodies.GetSize(); ++i) bodies[i]->Release();
    return doc;
  }
  std::vector<IUnknown*> SelectedObjects() const {
    std::vector<IUnknown*> objects;
    for (const host::SelectionEntry& e : m_part->Selection()) objects.push_back(e.object.Get());
    return objects;
  }
  static IUnknown* Unknown(IUnknown* p) {
    IUnknown* u = nullptr;
    p->QueryInterface(IID_OF(IUnknown), reinterpret_cast<void**>(&u));
    if (u) u->Release();  // the host keeps the object alive
    return u;
  }

  host::HostDocument* m_part = nullptr;
};

TEST_F(TlvNodes, TheHighlightColourComesFromTheHostsPreference) {
  qmtlvCvDoc* doc = OpenWedge();
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* what;
    long preference;  // -1: the request fails
    double red, green, blue;
  };
  const Case cases[] = {{"the host's default", 255, 1, 0, 0},
                        {"green", 0xFF00, 0, 1, 0},
                        {"a mix", 0x336699, 0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0},
                        {"unreadable keeps red", -1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::requestlog::Scope log;
    VARIANT_BOOL ok = 0;
    if (c.preference >= 0) m_app->SetUserPreferenceIntegerValue(105, c.preference, &ok);
    else platform::requestlog::InjectFailure("ICorvane::GetUserPreferenceIntegerValue");
    qmtlvCvHighlightMgr highlights(doc);
    double r = -1, g = -1, b = -1;
    highlights.GetColor(r, g, b);
    EXPECT_DOUBLE_EQ(r, c.red);
    EXPECT_DOUBLE_EQ(g, c.green);
    EXPECT_DOUBLE_EQ(b, c.blue);
  }
  doc->EndSession();
}

TEST_F(TlvNodes, SelectionsAppendAndClearingEmptiesTheSelection) {
  qmtlvCvDoc* doc = OpenWedge();
  ASSERT_NE(doc, nullptr);
  qmtlvCvHighlightMgr* highlights = doc->GetHighlightMgr();
  ASSERT_NE(highlights, nullptr);
  const TlvResultView<DrtShortEdge> edges = doc->GetLibInterface()->GetSortedShortEdges();
  ASSERT_GE(edges.size(), 3u);
  std::vector<IUnknown*> expected;
  for (int i = 0; i < 3; ++i) {
    IEdge* edge = nullptr;
    edges[std::size_t(i)]->GetEdge(edge);
    highlights->SelectEdge(edge);
    if (std::find(expected.begin(), expected.end(), Unknown(edge)) == expected.end()) expected.push_back(Unknown(edge));
  }
  EXPECT_EQ(SelectedObjects(), expected);
  platform::requestlog::Scope log;
  highlights->ClearSelection();
  EXPECT_TRUE(m_part->Selection().empty());
  const std::vector<std::string> names = platform::requestlog::Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "IModelDoc::GraphicsRedraw2"), 1);
  doc->EndSession();
}

TEST_F(TlvNodes, TheNoteShowsAtTheEntityAndWithoutANoteTheEntityIsStillSelected) {
  qmtlvCvDoc* doc = OpenWedge();
  ASSERT_NE(doc, nullptr);
  qmtlvCvAnnotMgr* notes = doc->GetAnnotMgr();
  ASSERT_NE(notes, nullptr);
  auto* callout = static_cast<host::HostCallout*>(notes->GetNote());
  ASSERT_NE(callout, nullptr);
  EXPECT_EQ(callout->Label(), "Entity");
  EXPECT_EQ(callout->TextFrame(), 2);
  EXPECT_TRUE(callout->SkipColon());

  const TlvResultView<DrtShortEdge> edges = doc->GetLibInterface()->GetSortedShortEdges();
  ASSERT_GE(edges.size(), 2u);
  IEdge* first = nullptr;
  IEdge* second = nullptr;
  edges[0]->GetEdge(first);
  edges[1]->GetEdge(second);
  EXPECT_EQ(notes->ShowNote("Length: 2", nullptr), 0);
  EXPECT_TRUE(m_part->Selection().empty());
  EXPECT_EQ(notes->ShowNote("Length: 2", first), 1);
  ASSERT_EQ(m_part->Selection().size(), 1u);
  EXPECT_EQ(m_part->Selection()[0].object.Get(), Unknown(first));
  EXPECT_EQ(m_part->Selection()[0].callout.Get(), notes->GetNote());
  EXPECT_EQ(callout->Label(), "Length: 2");

  // The host gives no note: the entity is selected plainly, added to the selection.
  {
    platform::requestlog::Scope log;
    platform::requestlog::InjectFailure("ISelectionMgr::CreateCallout");
    qmtlvCvAnnotMgr plain(doc);
    EXPECT_EQ(plain.GetNote(), nullptr);
    EXPECT_EQ(plain.ShowNote("Length: 3", second), 1);
  }
  EXPECT_EQ(SelectedObjects(), (std::vector<IUnknown*>{Unknown(first), Unknown(second)}));
  doc->EndSession();
}

TEST_F(TlvNodes, AKnifeVertexDrawsItsEdgesUntilTheNextClick) {
  qmtlvCvDoc* doc = OpenWedge();
  ASSERT_NE(doc, nullptr);
  const TlvResultView<DrtSkewVertexAngle> vertices = doc->GetLibInterface()->GetSortedKnifeVertices();
  const TlvResultView<DrtSkewEdgeAngle> knives = doc->GetLibInterface()->GetSortedKnifeEdges();
  ASSERT_FALSE(vertices.empty());
  ASSERT_FALSE(knives.empty());
  auto* vertexNode = new qmtlvVertexNode(0, "Vertex 1", vertices[0]);
  ASSERT_NE(vertexNode->GetEdge1(), nullptr);
  ASSERT_NE(vertexNode->GetEdge2(), nullptr);
  for (IEdge* edge : {vertexNode->GetEdge1(), vertexNode->GetEdge2()}) {
    IVertex* start = nullptr;
    IVertex* end = nullptr;
    IVertex* vertex = nullptr;
    edge->IGetStartVertex(&start);
    edge->IGetEndVertex(&end);
    vertices[0]->GetVertex(vertex);
    EXPECT_TRUE(start == vertex || end == vertex) << "an edge that does not end at the vertex";
    if (start) start->Release();
    if (end) end->Release();
  }
  VARIANT_BOOL ok = 0;
  m_app->SetUserPreferenceIntegerValue(105, 0xFF0000, &ok);  // blue
  doc->GetHighlightMgr()->ResetColor();
  vertexNode->OnClick();
  ASSERT_EQ(m_part->ColouredEdges().size(), 2u);
  for (const host::ColouredEdge& c : m_part->ColouredEdges())
    EXPECT_EQ(c.colour, (std::array<double, 3>{0, 0, 1}));
  EXPECT_EQ(doc->GetHighlightMgr()->GetCurrentVertexNode(), vertexNode);
  IVertex* vertex = nullptr;
  vertices[0]->GetVertex(vertex);
  const std::vector<IUnknown*> selected = SelectedObjects();
  EXPECT_NE(std::find(selected.begin(), selected.end(), Unknown(vertex)), selected.end());
  EXPECT_EQ(static_cast<host::HostCallout*>(doc->GetAnnotMgr()->GetNote())->Label(), vertexNode->GetNoteText().str());

  // A click on a knife edge draws the vertex's edges back first and notes the edge.
  qmtlvEdgeNode edgeNode(0, "Edge 1", nullptr, knives[0], nullptr, 0);
  edgeNode.OnClick();
  EXPECT_TRUE(m_part->ColouredEdges().empty());
  EXPECT_FALSE(vertexNode->AreEdgesShown());
  IEdge* knife = nullptr;
  knives[0]->GetEdge(knife);
  ASSERT_EQ(m_part->Selection().size(), 1u);
  EXPECT_EQ(m_part->Selection()[0].object.Get(), Unknown(knife));
  EXPECT_EQ(static_cast<host::HostCallout*>(doc->GetAnnotMgr()->GetNote())->Label(), edgeNode.GetNoteText().str());

  // A node that goes while its edges are shown leaves no dangling current node behind.
  vertexNode->OnClick();
  delete vertexNode;
  EXPECT_TRUE(m_part->ColouredEdges().empty());
  EXPECT_EQ(doc->GetHighlightMgr()->GetCurrentVertexNode(), nullptr);
  doc->GetHighlightMgr()->ClearSelection();
  doc->EndSession();
}

TEST_F(TlvNodes, ItemTextsNotesAndDescriptionsInTheDocumentsUnits) {
  qmtlvCvDoc* doc = OpenWedge();
  ASSERT_NE(doc, nullptr);
  IModelDoc2* model = doc->GetModelDoc2();
  qmCvAngleUnit angle(model);
  qmCvLengthUnit length(model);
  model->Release();
  const TlvResultView<DrtSkewEdgeAngle> knives = doc->GetLibInterface()->GetSortedKnifeEdges();
  ASSERT_FALSE(knives.empty());
  IEdge* edge = nullptr;
  knives[0]->GetEdge(edge);
  struct Case {
    double degrees;
    double shown;  // degrees
  };
  for (const Case& c : {Case{190, 0}, Case{135, 45}, Case{170, 10}}) {
    SCOPED_TRACE(c.degrees);
    DrtSkewEdgeAngle knife;
    knife.SetEdge(edge);
    knife.SetAngle(c.degrees);
    qmtlvEdgeNode node(0, "Edge 5", nullptr, &knife, nullptr, 0);
    const CString value = angle.FormatValue(c.shown * 3.14159265358979 / 180, true, false);
    EXPECT_FALSE(value.IsEmpty());
    EXPECT_EQ(node.GetLabel(), "Edge 5: " + value);
    EXPECT_EQ(node.GetNoteText(), "Angle: " + value);
    EXPECT_EQ(node.GetDescription(), "Knife edges" + node.GetLabel() + ", angle " + value);
  }
  DrtShortEdge shortEdge;
  shortEdge.SetEdge(edge);
  shortEdge.SetLength(0.0025);
  qmtlvEdgeNode shortNode(0, "Edge 2", &shortEdge, nullptr, nullptr, 1);
  EXPECT_EQ(shortNode.GetLabel(), "Edge 2: " + length.FormatValue(0.0025, true, false));
  DrtDiscontinuousEdge broken;
  broken.SetEdge(edge);
  qmtlvEdgeNode brokenNode(0, "Edge 3", nullptr, nullptr, &broken, 2);
  EXPECT_EQ(brokenNode.GetLabel(), "Edge 3");
  EXPECT_EQ(brokenNode.GetNoteText(), "Discontinuous edge");
  DrtSmallFace small;
  small.SetArea(2e-6);
  qmtlvFaceNode faceNode(0, "Face 1", nullptr, &small, nullptr, 1);
  EXPECT_EQ(faceNode.GetLabel(), "Face 1: " + length.FormatArea(2e-6));
  EXPECT_NE(faceNode.GetLabel().str().find("^2"), std::string::npos) << faceNode.GetLabel().str();
  EXPECT_EQ(faceNode.GetEntityUnknown(), nullptr) << "a result without a face";
  faceNode.ShowNote();  // nothing to note: nothing happens
  EXPECT_TRUE(m_part->Selection().empty());

  struct Group {
    const char* label;
    const char* description;
  };
  const Group groups[] = {{"Short edges(3)", "Edges shorter than the length: 3"},
                          {"Knife vertices(0)", "Vertices whose edges meet at a sharp angle: 0"},
                          {"Short edges", "Edges shorter than the length: none"},
                          {"Short edges(", "Edges shorter than the length: "},
                          {"Short edges (3)", ""},
                          {"Other(2)", ""}};
  for (const Group& g : groups)
    EXPECT_EQ(qmtlvTreeNode(0, g.label).GetDescription().str(), std::string(g.description)) << g.label;
  doc->EndSession();
}

TEST_F(TlvNodes, APageThatGoesIsNoLongerTheNodesPage) {
  qmtlvCvDoc* doc = OpenWedge();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(GetTlvCurrentResultsPage(), nullptr);
  for (host::HostPropertyPage* page : m_app->PropertyPages().Pages())
    if (page->Shown() && !page->Closed()) {
      ASSERT_TRUE(page->UserClose(host::kPageCloseCancel));
    }
  EXPECT_EQ(GetTlvCurrentResultsPage(), nullptr);
  // A node made now reaches no page: its text stays its own.
  qmtlvTreeNode group(5, "Short edges (1)");
  group.SetText("changed");
  group.OnClick();
  EXPECT_EQ(group.GetLabel(), "Short edges (1)");
}

}  // namespace tlvnodes
}  // namespace halvory::test
