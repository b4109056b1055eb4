// The bends of sheet-metal bodies: which features are read, and the order the walk from the
// fixed face gives, checked against the same walk computed on the bodies' OCCT shapes.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS_Iterator.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "framework/BstrArg.h"
#include "platform/host/IBody2.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/IModeler.h"
#include "platform/host/IPartDoc.h"
#include "platform/host/app/DocumentModel.h"
#include "platform/host/geometry/BodyStore.h"
#include "tools/bends/CQMBendPart.h"
#include "tools/bends/qmFolquinApp.h"
#include "tools/bends/qmFolquinCvDoc.h"
#include "tools/bends/tests/BendsFixture.h"

namespace halvory::test {
namespace {

using com::ComPtr;
using BendBody = BendsTest;

// ---- the walk on the OCCT shape ----------------------------------------------------------------

// A host body's shape as OCCT reads its BREP text, with its faces and the faces of each edge.
struct OcctSheet {
  TopoDS_Shape shape;
  // The map counts from 1, and its indices stand for the faces in all the helpers below; 0 means
  // that a face is not in the shape.
  TopTools_IndexedMapOfShape faces;
  // Keys match whatever the orientation of the edge, so an edge met in one face's wire also finds
  // the face on its other side, where it runs the opposite way.
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
};

// The body goes through text, so the OCCT shape shares no object with the host's body. A host face
// therefore has no direct counterpart here and must be matched by its geometry, which OcctFaceOf
// does.
OcctSheet ReadOcctSheet(IBody2* body) {
  OcctSheet s;
  std::string text, why;
  EXPECT_EQ(platform::BodyToBrepText(body, &text, &why), S_OK) << why;
  std::istringstream in(text);
  BRep_Builder builder;
  BRepTools::Read(s.shape, in, builder);
  TopExp::MapShapes(s.shape, TopAbs_FACE, s.faces);
  TopExp::MapShapesAndAncestors(s.shape, TopAbs_EDGE, TopAbs_FACE, s.edgeFaces);
  return s;
}

// The OCCT face of a host face: the one of equal area and box.
int OcctFaceOf(const OcctSheet& s, IFace2* face) {
  double area = 0, box[6] = {};
  face->GetArea(&area);
  face->IGetBox(box);
  for (int i = 1; i <= s.faces.Extent(); ++i) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(s.faces(i), props);
    // The area is compared before the costlier box. The tolerance is relative for areas above 1
    // and nearly fixed below: an area of 4 may differ by about 4e-9, one of 0.01 by about 1e-9.
    if (std::abs(props.Mass() - area) > 1e-9 * std::max(1.0, area) + 1e-12) continue;
    Bnd_Box b;
    // The two false flags leave triangulation and shape tolerances out of the box. With tolerances
    // added, the box would grow beyond the geometry and could miss the 1e-6 limit below.
    BRepBndLib::AddOptimal(s.faces(i), b, Standard_False, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    // The largest deviation among the six box coordinates decides, so one side that is off is
    // enough to reject the face.
    const double d = std::max({std::abs(x0 - box[0]), std::abs(y0 - box[1]), std::abs(z0 - box[2]), std::abs(x1 - box[3]),
                               std::abs(y1 - box[4]), std::abs(z1 - box[5])});
    if (d < 1e-6) return i;
  }
  // No face matched. Callers can use 0 as a plain "none", because the map has no such index.
  return 0;
}

// Projects the point onto the face's surface to get its parameters there and takes the normal from
// the first derivatives. The orientation of the face is not applied, so two faces that continue
// each other smoothly may give opposite normals; callers have to compare without the sign.
gp_Dir OcctNormalAt(const TopoDS_Face& face, const gp_Pnt& p) {
  BRepAdaptor_Surface surface(face, Standard_False);
  GeomAPI_ProjectPointOnSurf project(p, BRep_Tool::Surface(face));
  double u = 0, v = 0;
  project.LowerDistanceParameters(u, v);
  BRepLProp_SLProps props(surface, u, v, 1, 1e-9);
  return props.IsNormalDefined() ? props.Normal() : gp_Dir(0, 0, 1);
}

// The faces across the tangent edges of face i (normals parallel or opposite at the edge's
// middle): the outer wire first, then the others, each edge in the wire's order on the face.
std::vector<int> OcctTangentFaces(const OcctSheet& s, int i) {
  std::vector<int> out;
  const TopoDS_Face& face = TopoDS::Face(s.faces(i));
  // The outer wire is put first because the order of the neighbours decides the order of the walk.
  // The loop below adds the inner wires and skips this one, whatever its orientation.
  const TopoDS_Wire outer = BRepTools::OuterWire(face);
  std::vector<TopoDS_Wire> wires;
  if (!outer.IsNull()) wires.push_back(outer);
  for (TopoDS_Iterator it(face); it.More(); it.Next())
    if (it.Value().ShapeType() == TopAbs_WIRE && !it.Value().IsSame(outer)) wires.push_back(TopoDS::Wire(it.Value()));
  // Each wire is replaced by the one the face itself holds, so that the explorer runs through its
  // edges with the orientation they have on this face.
  for (TopoDS_Wire w : wires) {
    for (TopoDS_Iterator it(face); it.More(); it.Next())
      if (it.Value().IsSame(w)) w = TopoDS::Wire(it.Value());
    for (BRepTools_WireExplorer e(w, face); e.More(); e.Next()) {
      // A degenerated edge has no curve in space, so it has no middle point at which to compare
      // normals.
      if (BRep_Tool::Degenerated(e.Current())) continue;
      BRepAdaptor_Curve curve(e.Current());
      const gp_Pnt mid = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
      const gp_Dir n = OcctNormalAt(face, mid);
      // The key is present for each edge met here, since the map was built from the same shape as
      // the face.
      for (TopTools_ListIteratorOfListOfShape it(s.edgeFaces.FindFromKey(e.Current())); it.More(); it.Next()) {
        const int j = s.faces.FindIndex(it.Value());
        // The edge's list names the face being left as well, and that is not a neighbour.
        if (j == i) continue;
        // The absolute value accepts both parallel and opposite normals. Perpendicular faces give
        // a product of 0 and fail by 1; the limit of 1e-9 admits an angle of about 4.5e-5 rad.
        if (std::abs(std::abs(n.Dot(OcctNormalAt(TopoDS::Face(it.Value()), mid))) - 1) < 1e-9) out.push_back(j);
      }
    }
  }
  // A neighbour that shares two tangent edges with the face appears twice, so the size of the
  // result counts tangent edges and not distinct faces.
  return out;
}

// The walk from the fixed face over OCCT's topology; the final order of the bends (indices of
// `bendFaces`), or the tree order when the walk misses one.
std::vector<size_t> OcctWalkOrder(const OcctSheet& s, int fixed, const std::vector<std::set<int>>& bendFaces) {
  // A bend is placed once and then passed over. Since each deeper call follows a newly placed
  // bend, the recursion ends even when the walk comes back to a face it has seen.
  std::vector<bool> placed(bendFaces.size(), false);
  std::vector<size_t> walk;
  std::function<void(int)> from = [&](int f) {
    for (int g : OcctTangentFaces(s, f)) {
      // Looks for the first unplaced bend that owns face g. Running off the end means that g
      // belongs to no bend or only to one already placed, and the walk does not go on through it.
      size_t b = 0;
      while (b < bendFaces.size() && (placed[b] || !bendFaces[b].count(g))) ++b;
      if (b == bendFaces.size()) continue;
      placed[b] = true;
      // The bend is recorded before the walk goes beyond it, so a bend near the fixed face stands
      // ahead of those reached through it.
      walk.push_back(b);
      // Goes on to the flat faces on the far side of the bend, not back to f. A face with a single
      // tangent edge has only the one that leads back to this bend, so there is nothing further to
      // find from it.
      for (int h : OcctTangentFaces(s, g))
        if (h != f && OcctTangentFaces(s, h).size() != 1) from(h);
    }
  };
  // Without a fixed face the walk stays empty, and a body with bends falls through to the tree
  // order.
  if (fixed) from(fixed);
  // A complete walk is reversed, so the farthest bends come first: a walk of 0, 1 gives 1, 0. A
  // walk that reached none of three bends gives 0, 1, 2.
  std::vector<size_t> order;
  if (walk.size() == bendFaces.size())
    order.assign(walk.rbegin(), walk.rend());
  else
    for (size_t b = 0; b < bendFaces.size(); ++b) order.push_back(b);
  return order;
}

// ---- helpers -------------------------------------------------------------------------------------

ComPtr<IModelDoc2> ActiveModelDoc2(host::HostApplication* app) {
  ComPtr<IModelDoc2> doc;
  app->GetActiveDoc2(doc.Put());
  return doc;
}

// The result stays null when the active document offers no part interface.
ComPtr<IFeature> FlqFeatureNamed(host::HostApplication* app, const char* name) {
  ComPtr<IModelDoc2> doc = ActiveModelDoc2(app);
  ComPtr<IPartDoc> part = doc.As<IPartDoc>();
  ComPtr<IFeature> f;
  if (part) part->FeatureByName(BstrArg(CString(name)), f.Put());
  return f;
}

}  // namespace

namespace {

TEST_F(BendBody, TheBodiesOfAPartAndTheirFeatures) {
  ASSERT_NE(StartTool(), nullptr);
  struct Row {
    const char* sample;
    long result, others;
    std::vector<std::vector<std::string>> bends;  // per body, in sequence order
  };
  // In the last column, {{}} stands for one body without bends and {} for no body at all.
  const Row rows[] = {
      // The second sheet is a body of its own, not sheet metal; the flat pattern lists its bends,
      // which the walk on the first sheet cannot reach: the tree order stays.
      {"bends-two-sheets.crvprt", 1, 1, {{"FlatBend1", "FlatBend2", "FlatBend3"}}},
      {"bends-processed.crvprt", 1, 0, {{}}},
      {"crankarm.crvprt", 0, 1, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sample);
    ASSERT_NE(OpenSample(r.sample), nullptr);
    long others = 0;
    CQMBendPart part = CollectActive(&others);
    EXPECT_EQ(others, r.others);
    ASSERT_EQ(part.GetBodies().size(), r.bends.size());
    // The index runs along with the bodies; the size check just above keeps it within the row's
    // list.
    size_t i = 0;
    for (const CQMBendBody& body : part.GetBodies()) EXPECT_EQ(BendNames(body.GetBends()), r.bends[i++]);
  }
}

TEST_F(BendBody, TheLaterOfTwoFlatPatternsIsRead) {
  ASSERT_NE(StartTool(), nullptr);
  ASSERT_NE(OpenChanged("sheetmetal.crvprt", "two-flat-patterns.crvprt",
                        [](host::DocumentModel& m) {
                          // The copy keeps the face tags of the first pattern's bends, so both
                          // patterns describe the same faces and only the names can tell which one
                          // was read.
                          host::FeatureRecord second = m.features.back();  // the flat pattern
                          second.name = "Flat-Pattern2";
                          second.id = 9000;
                          long id = 9001;
                          // Each copied bend gets a name and an id of its own, the ids running
                          // from 9001 up, so that none repeats one of the first pattern.
                          for (auto& sub : second.subFeatures) {
                            sub.name = "Later" + sub.name;
                            sub.id = id++;
                          }
                          m.features.push_back(second);
                        }),
            nullptr);
  CQMBendPart part = CollectActive();
  ASSERT_EQ(part.GetBodies().size(), 1u);
  const CQMBendBody& body = part.GetBodies().front();
  EXPECT_EQ(body.GetFlatPattern().GetName(), "Flat-Pattern2");
  ASSERT_EQ(body.GetBends().size(), 4u);
  for (const CQMBendFeature& bend : body.GetBends()) EXPECT_EQ(bend.GetName().Left(5), "Later");
}

TEST_F(BendBody, ABendWithoutFacesIsNotListed) {
  ASSERT_NE(StartTool(), nullptr);
  // A fifth bend in the flat pattern's list of a part of four bends owns no face.
  ASSERT_NE(OpenChanged("sheetmetal.crvprt", "five-bends.crvprt",
                        [](host::DocumentModel& m) {
                          // The extra bend is a copy of an existing one. Apart from its new name
                          // and id, only the missing faces set it apart, so nothing else can
                          // explain why it is left out.
                          host::FeatureRecord extra = m.features.back().subFeatures.back();
                          extra.name = "FlatBend5";
                          extra.id = 9100;
                          extra.faceTags.clear();
                          m.features.back().subFeatures.push_back(extra);
                        }),
            nullptr);
  CQMBendPart part = CollectActive();
  ASSERT_EQ(part.GetBodies().size(), 1u);
  // The names are sorted because the walk rearranges the bends, and this test asks only which of
  // them are listed.
  std::vector<std::string> names = BendNames(part.GetBodies().front().GetBends());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FlatBend1", "FlatBend2", "FlatBend3", "FlatBend4"}));
}

TEST_F(BendBody, TheFlatPatternComesBeforeAFlattenBendsFeature) {
  ASSERT_NE(StartTool(), nullptr);
  ASSERT_NE(OpenSample("sheetmetal.crvprt"), nullptr);
  ASSERT_NE(WrapActive(), nullptr);
  ComPtr<IModelDoc2> doc = ActiveModelDoc2(m_app.Get());
  ComPtr<IPartDoc> part = doc.As<IPartDoc>();
  VARIANT bodies;
  VariantInit(&bodies);
  part->GetBodies2(0, VARIANT_FALSE, &bodies);
  ASSERT_TRUE(bodies.vt & VT_ARRAY);
  LONG index = 0;
  // SafeArrayGetElement hands out the interface with a reference of its own. Attach takes that
  // reference over, so the body outlives the clearing of the array below.
  IUnknown* first = nullptr;
  SafeArrayGetElement(bodies.parray, &index, &first);
  ComPtr<IBody2> body = ComPtr<IUnknown>::Attach(first).As<IBody2>();
  VariantClear(&bodies);
  ComPtr<IFeature> flat = FlqFeatureNamed(m_app.Get(), "Flat-Pattern1");
  ComPtr<IFeature> sheet = FlqFeatureNamed(m_app.Get(), "Sheet-Metal1");
  // The base flange's own bends stand in as the bends of a flatten-bends feature.
  ComPtr<IFeature> flatten = FlqFeatureNamed(m_app.Get(), "Base-Flange1");
  // Given both features, the body takes its bends from the flat pattern alone; the two lists are
  // not merged.
  CQMBendBody both(body.Get(), flat.Get(), nullptr, sheet.Get(), flatten.Get());
  std::vector<std::string> names = BendNames(both.GetBends());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FlatBend1", "FlatBend2", "FlatBend3", "FlatBend4"}));
  CQMBendBody alone(body.Get(), nullptr, nullptr, sheet.Get(), flatten.Get());
  names = BendNames(alone.GetBends());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SketchBend1", "SketchBend2"}));
  // With neither feature the body has no bends, yet it still answers its name.
  CQMBendBody none(body.Get(), nullptr, nullptr, sheet.Get(), nullptr);
  EXPECT_TRUE(none.GetBends().empty());
  EXPECT_EQ(none.GetName(), "Body1");
}

TEST_F(BendBody, TheChainGivesTheFarBendFirst) {
  ASSERT_NE(StartTool(), nullptr);
  ASSERT_NE(OpenSample("bends-suppressed-bend.crvprt"), nullptr);
  CQMBendPart part = CollectActive();
  ASSERT_EQ(part.GetBodies().size(), 1u);
  CQMBendBody& body = part.GetBodies().front();
  // FlatBend1 lies next to the fixed face and is met first. The sequence is the walk reversed, so
  // FlatBend2 leads it.
  EXPECT_EQ(BendNames(body.GetWalkOrder()), (std::vector<std::string>{"FlatBend1", "FlatBend2"}));
  EXPECT_EQ(BendNames(body.GetBends()), (std::vector<std::string>{"FlatBend2", "FlatBend1"}));
  for (const CQMBendFeature& bend : body.GetBends()) EXPECT_EQ(bend.GetPlaced(), 1);
  // The bends fall by their distance from the fixed face.
  IFace2* fixed = body.FindFixedFace();
  ASSERT_NE(fixed, nullptr);
  OcctSheet s = ReadOcctSheet(body.GetBody());
  const int f = OcctFaceOf(s, fixed);
  // FindFixedFace hands over a reference that the caller has to release.
  fixed->Release();
  ASSERT_GT(f, 0);
  // Starts beyond any real distance, so the first bend passes. Each later bend must then be no
  // farther from the fixed face than the one before it, measured at the nearest of its faces.
  double last = 1e9;
  for (const CQMBendFeature& bend : body.GetBends()) {
    double nearest = 1e9;
    for (IFace2* face : bend.GetFaces()) {
      BRepExtrema_DistShapeShape d(s.faces(f), s.faces(OcctFaceOf(s, face)));
      nearest = std::min(nearest, d.Value());
    }
    EXPECT_LE(nearest, last) << bend.GetName().str();
    last = nearest;
  }
}

TEST_F(BendBody, TheWalkOnTheOcctShapeGivesTheToolsOrder) {
  ASSERT_NE(StartTool(), nullptr);
  for (const char* sample : {"sheetmetal.crvprt", "bentplate.crvprt", "bends-two-sheets.crvprt",
                             "bends-suppressed-bend.crvprt", "bends-step-named.crvprt"}) {
    SCOPED_TRACE(sample);
    ASSERT_NE(OpenSample(sample), nullptr);
    CQMBendPart part = CollectActive();
    ASSERT_FALSE(part.GetBodies().empty());
    for (CQMBendBody& body : part.GetBodies()) {
      OcctSheet s = ReadOcctSheet(body.GetBody());
      IFace2* fixed = body.FindFixedFace();
      // A missing fixed face becomes 0, which makes OcctWalkOrder answer with the tree order.
      const int f = fixed ? OcctFaceOf(s, fixed) : 0;
      if (fixed) fixed->Release();
      // The bends in tree order, each as its OCCT faces.
      std::vector<std::string> tree;
      std::vector<std::set<int>> faces;
      std::vector<const CQMBendFeature*> byTree;
      for (const CQMBendFeature& b : body.GetBends()) byTree.push_back(&b);
      // Tree order is the names' order in the flat pattern.
      std::sort(byTree.begin(), byTree.end(), [](auto* a, auto* b) { return a->GetName() < b->GetName(); });
      for (const CQMBendFeature* b : byTree) {
        tree.push_back(b->GetName().str());
        std::set<int> own;
        // Faces of another body are not in this shape: such a bend cannot be reached.
        for (IFace2* face : b->GetFaces())
          if (const int j = OcctFaceOf(s, face)) own.insert(j);
        // The entry is added even when it is empty, so that the same index names one bend in both
        // lists. An empty set can never be reached, which leaves the walk incomplete.
        faces.push_back(own);
      }
      std::vector<std::string> expected;
      for (size_t i : OcctWalkOrder(s, f, faces)) expected.push_back(tree[i]);
      EXPECT_EQ(BendNames(body.GetBends()), expected) << body.GetName().str();
      // Every bend of a single sheet is reached; the two-sheet part keeps its tree order.
      const bool oneSheet = std::string(sample) != "bends-two-sheets.crvprt";
      // The walk order holds only the bends that were reached, so comparing the sizes tells a
      // complete walk from one that fell back to the tree order.
      EXPECT_EQ(body.GetWalkOrder().size() == body.GetBends().size(), oneSheet) << BendNames(body.GetBends()).size();
    }
  }
}

TEST_F(BendBody, TheLargerFaceOfAFixedEdge) {
  ASSERT_NE(StartTool(), nullptr);
  ComPtr<IModeler> modeler;
  m_app->GetModeler(modeler.Put());
  ASSERT_TRUE(modeler);
  struct Row {
    const char* name;
    double x, y, z;  // extents
    bool firstOnEqual;
  };
  // The second box has faces of 8, 12 and 24, and faces that meet at an edge always differ in area
  // there. In the cube all areas are 1, so each edge is a tie.
  const Row rows[] = {{"cube: equal areas give the first face", 1, 1, 1, true},
                      {"box: the larger face", 2, 4, 6, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const double values[9] = {0, 0, 0, 0, 0, 1, r.x, r.y, r.z};
    ComPtr<IBody2> box;
    ASSERT_EQ(modeler->ICreateBodyFromBox(values, box.Put()), S_OK);
    ComPtr<IBody2Ex> topology = box.As<IBody2Ex>();
    ASSERT_TRUE(topology);
    long count = 0;
    topology->GetEdgeCount(&count);
    ASSERT_EQ(count, 12);
    // Each edge comes with a reference, released at the end of its turn in the loop.
    std::vector<IEdge*> edges(size_t(count), nullptr);
    topology->IGetEdges(count, edges.data());
    for (IEdge* edge : edges) {
      IFace2 *a = nullptr, *b = nullptr;
      edge->IGetTwoAdjacentFaces2(&a, &b);
      double areaA = 0, areaB = 0;
      a->GetArea(&areaA);
      b->GetArea(&areaB);
      IFace2* larger = CQMBendBody::GetLargerAdjacentFace(edge);
      ASSERT_NE(larger, nullptr);
      VARIANT_BOOL same = VARIANT_FALSE;
      // On a tie the comparison picks a, the first adjacent face, which is the rule the cube
      // checks once more below. IsSame compares the faces themselves, not the pointers.
      larger->IsSame(areaA >= areaB ? a : b, &same);
      EXPECT_TRUE(same);
      if (r.firstOnEqual) {
        EXPECT_DOUBLE_EQ(areaA, areaB);
        larger->IsSame(a, &same);
        EXPECT_TRUE(same);
      }
      // The larger face carries a reference of its own besides those of a and b, so all three are
      // released.
      larger->Release();
      a->Release();
      b->Release();
      edge->Release();
    }
  }
  EXPECT_EQ(CQMBendBody::GetLargerAdjacentFace(nullptr), nullptr);
}

TEST_F(BendBody, ParallelNormalsAsATable) {
  struct Row {
    const char* name;
    std::array<double, 3> u, v;
    int parallel;
  };
  // Length plays no part, and a zero vector has no direction to be parallel to. The cosine in the
  // last two rows falls short of 1 by about 5e-9 and 5e-11, one on each side of the 1e-10 limit.
  const Row rows[] = {
      {"same direction", {0, 0, 2}, {0, 0, 5}, 1},
      {"opposite normals are tangent", {1, 2, 3}, {-2, -4, -6}, 1},
      {"perpendicular", {1, 0, 0}, {0, 1, 0}, 0},
      {"a zero normal", {0, 0, 0}, {0, 0, 1}, 0},
      {"both zero", {0, 0, 0}, {0, 0, 0}, 0},
      {"off by 1e-4 rad", {1, 0, 0}, {1, 1e-4, 0}, 0},
      {"off by 1e-5 rad: within 1e-10 of parallel", {1, 0, 0}, {1, 1e-5, 0}, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(CQMBendBody::IsParallel(r.u, r.v), r.parallel) << r.name;
}

TEST_F(BendBody, ABendRecordCopiesAndKeepsItsOwnMark) {
  ASSERT_NE(StartTool(), nullptr);
  ASSERT_NE(OpenSample("bentplate.crvprt"), nullptr);
  // A record without a feature is valid: it has no faces, an empty name and no mark, and selecting
  // it does nothing.
  CQMBendFeature empty(nullptr);
  EXPECT_TRUE(empty.GetFaces().empty());
  EXPECT_EQ(empty.GetPlaced(), 0);
  EXPECT_TRUE(empty.GetName().IsEmpty());
  EXPECT_EQ(empty.GetFeature(), nullptr);
  empty.Select();  // nothing to select

  ComPtr<IFeature> bend = FlqFeatureNamed(m_app.Get(), "FlatBend1");
  ASSERT_TRUE(bend);
  CQMBendFeature record(bend.Get());
  EXPECT_EQ(record.GetName(), "FlatBend1");
  EXPECT_EQ(record.GetFaces().size(), 2u) << "the bend's inner and outer face";
  record.SetPlaced(1);
  CQMBendFeature copy = record;
  EXPECT_EQ(copy.GetPlaced(), 1);
  // The mark belongs to each record, so clearing it on the copy must leave the original at 1.
  copy.SetPlaced(0);
  EXPECT_EQ(record.GetPlaced(), 1);
  EXPECT_EQ(copy.GetFaces().size(), 2u);
  // Another feature keeps the name and the faces.
  ComPtr<IFeature> other = FlqFeatureNamed(m_app.Get(), "Flat-Pattern1");
  // Only the feature is exchanged; the name and the faces read when the record was made are not
  // read again.
  copy.SetFeature(other.Get());
  EXPECT_EQ(copy.GetName(), "FlatBend1");
  EXPECT_EQ(copy.GetFaces().size(), 2u);
  // GetFeature returns a counted reference. Attach takes it without adding another, so it is
  // released with the pointer.
  ComPtr<IFeature> held = ComPtr<IFeature>::Attach(copy.GetFeature());
  EXPECT_EQ(held.Get(), other.Get());
}

}  // namespace
}  // namespace halvory::test
