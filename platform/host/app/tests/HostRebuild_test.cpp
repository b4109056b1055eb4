// Parts made from sketches and definitions: opened, changed through their definitions,
// suppressed and switched between configurations, they regenerate; a definition the modeller
// cannot make is refused and changes nothing.
#include <cmath>
#include <numbers>

#include "platform/host/HostInterfaceIds.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeatureDefinitions.h"
#include "platform/host/ISketch.h"
#include "platform/host/IVertex.h"
#include "platform/host/IFeature.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostRebuild.h"
#include "platform/host/geometry/BodyStore.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {
// Named, not anonymous: the file shares a unity batch with other tests.
namespace rebuild_test {

using com::ComPtr;
using host::FormatDocumentText;
using host::HostDocument;

constexpr double kPi = std::numbers::pi;

long ErrorOf(HostDocument* doc, const char* name) {
  // Starts at -1 so that a code never written cannot pass for 0, which the tests take as no error.
  long code = -1;
  FeatureNamed(doc, name)->GetErrorCode(&code);
  return code;
}

// The bracket's volume from its parameters: base, upright, two through holes, the inner fillet
// (adds the corner) and two equal chamfers on the upright's top.
double BracketVolume(double fillet = 0.004, bool holes = true, bool blends = true) {
  // Lengths are in metres. The upright counts 34 mm of its 40 mm height because the base already
  // fills the lowest 6 mm: 80 * 40 * 6 + 6 * 40 * 34 = 27360 cubic mm.
  double v = 0.08 * 0.04 * 0.006 + 0.006 * 0.04 * 0.034;
  if (holes) v -= 2 * kPi * 0.004 * 0.004 * 0.006;
  // A fillet of radius r fills the corner's square less a quarter circle, (1 - pi/4) r^2, along 40
  // mm: about 137 cubic mm at 4 mm. The two 1 mm chamfers take off 20 each. A fillet of 0 drops
  // the first term and keeps the chamfers, while blends = false drops both.
  if (blends) v += (1 - kPi / 4) * fillet * fillet * 0.04 - 2 * 0.001 * 0.001 / 2 * 0.04;
  return v;
}

// Fetches the definition, changes it and hands it back through ModifyDefinition, whose flag is the
// result. The flag starts at 5, neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer
// never written counts as a refusal.
bool SetRadius(IFeature* f, double radius) {
  ComPtr<IFeatureData> data;
  f->GetDefinition(data.Put());
  data->SetDouble(Bstr("Radius"), radius);
  VARIANT_BOOL ok = 5;
  f->ModifyDefinition(data.Get(), &ok);
  return ok == VARIANT_TRUE;
}

// Returns the feature's faces as owned pointers, or an empty vector when it has none. The count is
// clamped at 0 because a negative one would turn into a huge size_t.
std::vector<ComPtr<IFace2>> FacesOf(IFeature* f) {
  long n = 0;
  f->GetFaceCount(&n);
  std::vector<IFace2*> raw(size_t(std::max(0L, n)), nullptr);
  if (n > 0) f->GetFaces(n, raw.data());
  std::vector<ComPtr<IFace2>> out;
  // Attach takes over the reference that GetFaces handed out without adding another.
  for (IFace2* p : raw) out.push_back(ComPtr<IFace2>::Attach(p));
  return out;
}

TEST_F(HostTest, PartsFromSketchesRegenerateToTheVolumeOfTheirParameters) {
  // Volumes are in cubic metres. For plate-a that is a 90 x 50 x 10 mm block, less a hole of 5 mm
  // radius through its 10 mm, less what two 2 mm roundings take off 50 mm edges: 45000 - 785.4 -
  // 85.8, about 44129 cubic mm. The housing is an outer rounded box less an inner one, where (4 -
  // pi) r^2 is what four rounded corners lack.
  struct Case {
    const char* sample;
    double volume;
  } cases[] = {
      {"bracket.crvprt", BracketVolume()},
      // The chamfer's ring: a triangle of 0.5 mm legs turned about the axis at its centroid.
      {"pin.crvprt", kPi * 16e-6 * 0.02 - 2 * kPi * (0.004 - 0.0005 / 3) * 0.0005 * 0.0005 / 2},
      {"housing.crvprt", (0.06 * 0.04 - (4 - kPi) * 25e-6) * 0.03 - (0.056 * 0.036 - (4 - kPi) * 9e-6) * 0.028},
      {"plate-a.crvprt", 0.09 * 0.05 * 0.01 - kPi * 25e-6 * 0.01 - 2 * (1 - kPi / 4) * 4e-6 * 0.05},
      {"plate-b.crvprt", 0.09 * 0.05 * 0.012 - kPi * 25e-6 * 0.012 - 2 * (1 - kPi / 4) * 9e-6 * 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    HostDocument* doc = OpenSample(c.sample);
    ASSERT_TRUE(host::IsParametricPart(doc->Model()));
    // Checked before and after a forced rebuild: opening must already give the volume of the
    // parameters, and making the body again must not drift from it. The tolerance is relative, as
    // the samples differ in size.
    EXPECT_NEAR(PartVolume(doc), c.volume, 2e-6 * c.volume);
    VARIANT_BOOL ok = 0;
    doc->ForceRebuild3(VARIANT_FALSE, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_NEAR(PartVolume(doc), c.volume, 2e-6 * c.volume);
  }
  // Every kind in one part: it opens with every feature made, each with faces of its own; the
  // draft's are the faces it turned (which keep their makers' tags).
  HostDocument* all = OpenSample("features.crvprt");
  for (const char* name : {"Base", "Slot", "Knob", "Rail", "Tower", "Hole1", "CBore", "Draft1", "Fillet1", "VarFillet1", "Chamfer1"}) {
    EXPECT_EQ(ErrorOf(all, name), 0) << name;
    // The preset of -1 fails both checks below, so a count never written is noticed.
    long faces = -1;
    FeatureNamed(all, name)->GetFaceCount(&faces);
    if (std::string(name) == "Draft1") {
      EXPECT_EQ(faces, 1);
    } else {
      EXPECT_GT(faces, 0) << name;
    }
  }
}

TEST_F(HostTest, AChangedDefinitionChangesTheBodyAndKeepsTheFilletOnItsEdge) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeature> fillet = FeatureNamed(doc, "Fillet1");
  auto before = FacesOf(fillet.Get());
  ASSERT_EQ(before.size(), 1u);
  // The tag is kept as a number to compare with the face found after the change. An equal tag on
  // the new face shows that the fillet is still the same one to anything that refers to it.
  const std::uint64_t tag = platform::GetFaceTag(before[0].Get());
  ASSERT_TRUE(SetRadius(fillet.Get(), 0.006));
  // Going from 4 to 6 mm adds (1 - pi/4) * (36 - 16) * 40, about 172 cubic mm.
  EXPECT_NEAR(PartVolume(doc), BracketVolume(0.006), 1e-12);
  VARIANT_BOOL dirty = 0;
  // An accepted change must also mark the document as needing a save; the refused ones in the next
  // test must not.
  doc->GetSaveFlag(&dirty);
  EXPECT_EQ(dirty, VARIANT_TRUE);
  auto after = FacesOf(fillet.Get());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(platform::GetFaceTag(after[0].Get()), tag);
  // Still in the inner corner along y, now 6 mm back from it.
  double box[6] = {};
  after[0]->IGetBox(box);
  // The box holds the least x, y, z and then the greatest. The upright's inner side is at x = 6
  // mm, so a 6 mm fillet reaches from 6 to 12 mm, and it runs the full 40 mm along y.
  EXPECT_NEAR(box[0], 0.006, 1e-9);
  EXPECT_NEAR(box[3], 0.012, 1e-6);
  EXPECT_NEAR(box[4] - box[1], 0.04, 1e-9);
  // The face answers the feature that made it.
  ComPtr<IFeature> owner;
  after[0]->IGetFeature(owner.Put());
  EXPECT_EQ(owner.Get(), fillet.Get());
}

TEST_F(HostTest, ARefusedDefinitionChangesNothing) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeature> fillet = FeatureNamed(doc, "Fillet1");
  // The whole model as text serves as the snapshot, so a change to any value written there is
  // noticed, not only one to the radius.
  const std::string model = FormatDocumentText(doc->Model());
  const double volume = PartVolume(doc);
  // 30 mm does not fit the 6 mm base; a negative radius is below the table's minimum.
  for (double radius : {0.03, -0.001}) {
    // The second radius is tried on the same document, so it also shows that the first refusal
    // left the part usable.
    EXPECT_FALSE(SetRadius(fillet.Get(), radius)) << radius;
    EXPECT_EQ(FormatDocumentText(doc->Model()), model) << radius;
    EXPECT_NEAR(PartVolume(doc), volume, 1e-15);
    EXPECT_EQ(ErrorOf(doc, "Fillet1"), 0);
    VARIANT_BOOL dirty = 0;
    doc->GetSaveFlag(&dirty);
    EXPECT_EQ(dirty, VARIANT_FALSE);
  }
}

TEST_F(HostTest, SuppressionAndConfigurationsRegenerateTheBody) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  VARIANT_BOOL ok = 0;
  // A middle feature: the holes go, the fillet and chamfers after them are made again.
  FeatureNamed(doc, "Holes")->SetSuppression(0, nullptr, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // Only the holes' term is gone. The fillet and chamfer terms remain, which they could not if
  // suppressing a feature also dropped those after it.
  EXPECT_NEAR(PartVolume(doc), BracketVolume(0.004, false), 1e-12);
  EXPECT_EQ(ErrorOf(doc, "Fillet1"), 0);
  EXPECT_EQ(ErrorOf(doc, "Chamfer1"), 0);
  long holeFaces = -1;
  FeatureNamed(doc, "Holes")->GetFaceCount(&holeFaces);
  // A suppressed feature keeps its place in the document but owns no faces.
  EXPECT_EQ(holeFaces, 0);
  // State 1 brings the feature back, where 0 above suppressed it.
  FeatureNamed(doc, "Holes")->SetSuppression(1, nullptr, &ok);
  EXPECT_NEAR(PartVolume(doc), BracketVolume(), 1e-12);
  FeatureNamed(doc, "Holes")->GetFaceCount(&holeFaces);
  // One wall for each of the two through holes.
  EXPECT_EQ(holeFaces, 2);
  // "Plain" suppresses the fillet and the chamfer.
  doc->ShowConfiguration2(Bstr("Plain"), &ok);
  // With blends off, only the base and the upright less the holes are left.
  EXPECT_NEAR(PartVolume(doc), BracketVolume(0.004, true, false), 1e-12);
  doc->ShowConfiguration2(Bstr("Default"), &ok);
  EXPECT_NEAR(PartVolume(doc), BracketVolume(), 1e-12);
}

TEST_F(HostTest, BrokenReferencesAreReportedAndTheRestRebuilds) {
  // The reference is overwritten in the document's own record, not through ModifyDefinition, so
  // the rebuild is what has to find it broken.
  HostDocument* doc = OpenSample("bracket.crvprt");
  // The fillet's edge named by a face the part does not have.
  doc->FindFeatureByName("Fillet1")->references[0].faces[1] = platform::FeatureFaceTag(99, platform::kTagEndCap);
  VARIANT_BOOL ok = 5;
  doc->ForceRebuild3(VARIANT_FALSE, &ok);
  // One failed feature makes the whole rebuild answer false, even though the others were made; the
  // codes below tell which one failed.
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(ErrorOf(doc, "Fillet1"), platform::kRebuildReferenceMissing);
  EXPECT_EQ(ErrorOf(doc, "Chamfer1"), 0);
  EXPECT_EQ(ErrorOf(doc, "Holes"), 0);
  long faces = -1;
  FeatureNamed(doc, "Fillet1")->GetFaceCount(&faces);
  EXPECT_EQ(faces, 0);
  // A radius of 0 takes away the fillet's corner but keeps the holes and chamfers, which is just
  // the part without the failed feature.
  EXPECT_NEAR(PartVolume(doc), BracketVolume(0.0), 1e-12);
}

TEST_F(HostTest, SketchesAndReferencesSurviveTheFile) {
  HostDocument* doc = OpenSample("features.crvprt");
  // Text and volume are taken before the save and kept as values, because the document they come
  // from is closed before the comparison.
  const std::string text = FormatDocumentText(doc->Model());
  const double volume = PartVolume(doc);
  Bstr to(m_dir.File("copy.crvprt"));
  long errors = -1, warnings = -1;
  VARIANT_BOOL ok = 0;
  doc->SaveAs4(to, 0, &errors, &warnings, &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // The document is closed before the copy is opened, and its pointer must not be used from here
  // on.
  m_app->CloseDocument(doc);
  HostDocument* back = Open(m_dir.File("copy.crvprt"));
  ASSERT_NE(back, nullptr);
  // The save notes its moment and user; the rest comes back as it was.
  host::DocumentModel kept = back->Model();
  // Cleared on a copy of the model, so the reopened document keeps its own.
  kept.fileInfo = {};
  EXPECT_EQ(FormatDocumentText(kept), text);
  EXPECT_NEAR(PartVolume(back), volume, 1e-15);
  const host::FeatureRecord* hole = back->FindFeatureByName("CBore");
  // The counterbore's placement sketch hangs below it as a sub-feature, so this checks that nested
  // sketches are read back with their points too.
  ASSERT_EQ(hole->subFeatures.size(), 1u);
  ASSERT_TRUE(hole->subFeatures[0].sketch);
  EXPECT_EQ(hole->subFeatures[0].sketch->points.size(), 2u);
}

TEST_F(HostTest, ExtrusionsAnswerTheirDefinitionInterfaceAtItsPositions) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeatureData> data;
  FeatureNamed(doc, "Upright")->GetDefinition(data.Put());
  ComPtr<IExtrudeFeatureData2> ext;
  // The definition comes as IFeatureData; the extrusion's own interface is asked of the same
  // object.
  ASSERT_EQ(data->QueryInterface(IID_OF(IExtrudeFeatureData2), reinterpret_cast<void**>(ext.Put())), S_OK);
  // The suite calls these by their place in the interface: 9 depth, 34 reverse flag, 38 base
  // flag, 64 contour count, 20 and 21 the selection access.
  void** table = *reinterpret_cast<void***>(ext.Get());
  using GetDouble = HRESULT (*)(void*, VARIANT_BOOL, double*);
  using GetFlag = HRESULT (*)(void*, VARIANT_BOOL*);
  using GetLong = HRESULT (*)(void*, long*);
  // An interface pointer points to an object whose first word is its function table, so table[9]
  // is slot 9, with IUnknown's three methods as 0 to 2. Each entry takes the object itself as its
  // first argument. A method added or moved ahead of a slot would shift it, and the call would
  // reach another function.
  double depth = 0;
  EXPECT_EQ(reinterpret_cast<GetDouble>(table[9])(ext.Get(), -1, &depth), S_OK);
  EXPECT_DOUBLE_EQ(depth, 0.04);
  // Each flag starts at a value its check rejects: 0 where VARIANT_TRUE is expected, and 5 where
  // VARIANT_FALSE is, since 0 would pass unwritten.
  VARIANT_BOOL reversed = 0, base = 5, boss = 0, thin = 5;
  reinterpret_cast<GetFlag>(table[34])(ext.Get(), &reversed);
  // The upright's sketch lies on the front plane, whose normal is -y, while the body extends
  // towards +y, so the direction is reversed.
  EXPECT_EQ(reversed, VARIANT_TRUE);
  reinterpret_cast<GetFlag>(table[38])(ext.Get(), &base);
  EXPECT_EQ(base, VARIANT_FALSE);  // the base is "Base"
  ext->IsBoss(&boss);
  ext->IsThin(&thin);
  EXPECT_EQ(boss, VARIANT_TRUE);
  EXPECT_EQ(thin, VARIANT_FALSE);
  long contours = 0, end2 = -1;
  reinterpret_cast<GetLong>(table[64])(ext.Get(), &contours);
  EXPECT_EQ(contours, 1);
  ext->GetEndCondition(0, &end2);
  EXPECT_EQ(end2, 0);
  // Accesses are counted until released; one left open stays counted after the object goes.
  VARIANT_BOOL granted = 0;
  using Access = HRESULT (*)(void*, IModelDoc2*, IComponent2*, VARIANT_BOOL*);
  EXPECT_EQ(reinterpret_cast<Access>(table[20])(ext.Get(), doc->AsModelDoc2(), nullptr, &granted), S_OK);
  EXPECT_EQ(granted, VARIANT_TRUE);
  // The count belongs to the document, not to the definition object, which is why it can be read
  // here.
  EXPECT_EQ(*doc->SelectionAccesses(), 1);
  EXPECT_EQ(ext->ReleaseSelectionAccess(), S_OK);
  EXPECT_EQ(*doc->SelectionAccesses(), 0);
  // A release with no access open succeeds with S_FALSE rather than failing.
  EXPECT_EQ(ext->ReleaseSelectionAccess(), S_FALSE);
  {
    // The block ends the life of both pointers without a ReleaseSelectionAccess, which is what
    // leaves the access open.
    ComPtr<IFeatureData> other;
    FeatureNamed(doc, "Base")->GetDefinition(other.Put());
    ComPtr<IExtrudeFeatureData2> open;
    other->QueryInterface(IID_OF(IExtrudeFeatureData2), reinterpret_cast<void**>(open.Put()));
    open->AccessSelections(doc->AsModelDoc2(), nullptr, &granted);
    open->IsBaseExtrusion(&base);
    EXPECT_EQ(base, VARIANT_TRUE);
  }
  // The first definition has released its own access, so the one still counted is that of "Base".
  EXPECT_EQ(*doc->SelectionAccesses(), 1);

  // Written through the interface and applied: the upright grows 10 mm along y, its two top
  // chamfers with it.
  const double before = PartVolume(doc);
  // This alone does not change the part; the new depth takes effect when ModifyDefinition is given
  // the definition.
  ASSERT_EQ(ext->SetDepth(-1, 0.05), S_OK);
  ComPtr<IFeatureData> back;
  ASSERT_EQ(ext->QueryInterface(IID_OF(IFeatureData), reinterpret_cast<void**>(back.Put())), S_OK);
  // Both interfaces must lead to one object, otherwise the definition handed to ModifyDefinition
  // would lack the depth just set.
  EXPECT_EQ(back.Get(), data.Get());
  VARIANT_BOOL ok = 0;
  FeatureNamed(doc, "Upright")->ModifyDefinition(back.Get(), &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The added piece is 6 x 34 x 10 = 2040 cubic mm less two chamfer strips of 5 each, so 2030. The
  // fillet adds nothing, because the upright grows past the edge of the 40 mm base, where there is
  // no inner corner.
  EXPECT_NEAR(PartVolume(doc) - before, 0.006 * 0.034 * 0.01 - 2 * 0.001 * 0.001 / 2 * 0.01, 1e-12);
  // Other kinds do not answer it.
  ComPtr<IFeatureData> fillet;
  FeatureNamed(doc, "Fillet1")->GetDefinition(fillet.Put());
  void* none = nullptr;
  EXPECT_EQ(fillet->QueryInterface(IID_OF(IExtrudeFeatureData2), &none), E_NOINTERFACE);
}

TEST_F(HostTest, RevolutionsAnswerTheirDefinitionWithTheirAxis) {
  HostDocument* doc = OpenSample("features.crvprt");
  ComPtr<IFeatureData> data;
  FeatureNamed(doc, "Knob")->GetDefinition(data.Put());
  ComPtr<IRevolveFeatureData2> rev;
  ASSERT_EQ(data->QueryInterface(IID_OF(IRevolveFeatureData2), reinterpret_cast<void**>(rev.Put())), S_OK);
  void** table = *reinterpret_cast<void***>(rev.Get());
  using GetDouble = HRESULT (*)(void*, VARIANT_BOOL, double*);
  using GetLong = HRESULT (*)(void*, long*);
  double angle = 0;
  // Called by place as with the extrusion: 7 is the angle, 11 the type and 40 the axis's type.
  reinterpret_cast<GetDouble>(table[7])(rev.Get(), -1, &angle);
  EXPECT_DOUBLE_EQ(angle, 2 * kPi);
  long type = -1, axisType = -1;
  reinterpret_cast<GetLong>(table[11])(rev.Get(), &type);
  reinterpret_cast<GetLong>(table[40])(rev.Get(), &axisType);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(axisType, 10);
  ComPtr<IUnknown> axis;
  // The axis comes back as a plain IUnknown and has to be asked for the sketch segment behind it,
  // here a construction line with id 1.
  ASSERT_EQ(rev->GetAxis(axis.Put()), S_OK);
  ComPtr<ISketchSegment> line;
  ASSERT_EQ(axis->QueryInterface(IID_OF(ISketchSegment), reinterpret_cast<void**>(line.Put())), S_OK);
  long sketchId = 0, segmentId = 0;
  line->GetID(&sketchId, &segmentId);
  EXPECT_EQ(segmentId, 1);
  VARIANT_BOOL construction = 0;
  line->IsConstruction(&construction);
  EXPECT_EQ(construction, VARIANT_TRUE);
  // Half a turn about the same axis: the knob loses half its volume.
  const double before = PartVolume(doc);
  // The knob is two cylinders, 8 mm radius by 4 mm and 4 mm radius by 6 mm: pi * (256 + 96), about
  // 1106 cubic mm, of which half must go.
  const double knob = kPi * (64e-6 * 0.004 + 16e-6 * 0.006);
  VARIANT_BOOL ok = 0;
  // rev and data are interfaces of one definition, so the angle set here is applied through data
  // below.
  rev->SetAngle(-1, kPi);
  FeatureNamed(doc, "Knob")->ModifyDefinition(data.Get(), &ok);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // The modeller integrates the whole part's volume to a few parts in 10^7.
  EXPECT_NEAR(before - PartVolume(doc), knob / 2, 1e-6 * before);
}

TEST_F(HostTest, FeaturesFacesEdgesAndVerticesAnswerTheSuitesIds) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFeature> fillet = FeatureNamed(doc, "Fillet1");
  void* p = nullptr;
  ASSERT_EQ(fillet->QueryInterface(host::kHostFeatureId, &p), S_OK);
  // The suite's id must give the very pointer the host hands out, not a second object that wraps
  // it.
  EXPECT_EQ(p, fillet.Get());
  // Each successful QueryInterface adds a reference, so p is released before it is used for the
  // next query.
  static_cast<IUnknown*>(p)->Release();
  auto faces = FacesOf(fillet.Get());
  ASSERT_FALSE(faces.empty());
  ASSERT_EQ(faces[0]->QueryInterface(host::kHostFaceId, &p), S_OK);
  EXPECT_EQ(p, faces[0].Get());
  static_cast<IUnknown*>(p)->Release();
  ComPtr<IBody2> body;
  faces[0]->IGetBody(body.Put());
  long n = 0;
  ComPtr<IBody2Ex> ex;
  // The body lists its edges and vertices through IBody2Ex, so the body reached from a face is
  // asked for that as well.
  ASSERT_EQ(body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(ex.Put())), S_OK);
  ex->GetEdgeCount(&n);
  std::vector<IEdge*> edges(size_t(n), nullptr);
  ex->IGetEdges(n, edges.data());
  // Guards the use of edges[0] below; an empty list would have no first edge to ask.
  ASSERT_GT(n, 0);
  ASSERT_EQ(edges[0]->QueryInterface(host::kHostEdgeId, &p), S_OK);
  EXPECT_EQ(p, edges[0]);
  static_cast<IUnknown*>(p)->Release();
  // An edge must not pass for a face. A failed query hands out no reference, so no Release
  // follows.
  EXPECT_EQ(edges[0]->QueryInterface(host::kHostFaceId, &p), E_NOINTERFACE);
  // The edges came as raw pointers with a reference each; the vertices below are treated the same.
  for (IEdge* e : edges) e->Release();
  ex->GetVertexCount(&n);
  std::vector<IVertex*> vertices(size_t(n), nullptr);
  ex->IGetVertices(n, vertices.data());
  ASSERT_GT(n, 0);
  ASSERT_EQ(vertices[0]->QueryInterface(host::kHostVertexId, &p), S_OK);
  EXPECT_EQ(p, vertices[0]);
  static_cast<IUnknown*>(p)->Release();
  for (IVertex* v : vertices) v->Release();
}

TEST_F(HostTest, SketchesAnswerTheirSegmentsAndPointsInTheModel) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IUnknown> specific;
  // An extrusion has no specific object and answers S_FALSE, which still counts as success, so
  // callers must compare with S_OK as the next line does.
  EXPECT_EQ(FeatureNamed(doc, "Base")->GetSpecificFeature2(specific.Put()), S_FALSE);
  ASSERT_EQ(FeatureNamed(doc, "Sketch2")->GetSpecificFeature2(specific.Put()), S_OK);
  ComPtr<ISketch> sketch;
  ASSERT_EQ(specific->QueryInterface(IID_OF(ISketch), reinterpret_cast<void**>(sketch.Put())), S_OK);
  // Values 6 to 8 are the plane's normal, so 7 is its y component.
  double placement[13] = {};
  sketch->GetPlacement(placement);
  EXPECT_EQ(placement[7], -1.0);  // the front plane's normal is -y
  long n = 0, profiles = 0;
  sketch->GetSketchSegmentCount(&n);
  sketch->GetProfileCount(&profiles);
  // Must hold before the fixed array of four is filled and segments[1] is used.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(profiles, 1);
  ISketchSegment* raw[4] = {};
  sketch->GetSketchSegments(4, raw);
  std::vector<ComPtr<ISketchSegment>> segments;
  for (auto* p : raw) segments.push_back(ComPtr<ISketchSegment>::Attach(p));
  long kind = -1, sketchId = 0, segmentId = 0, points = 0;
  segments[1]->GetType(&kind);
  segments[1]->GetID(&sketchId, &segmentId);
  segments[1]->GetPointCount(&points);
  EXPECT_EQ(kind, 0);
  // A segment is identified by two numbers: its sketch's feature id and its own id within that
  // sketch. Ids start at 1 here, so the segment at index 1 has id 2.
  EXPECT_EQ(sketchId, doc->FindFeatureByName("Sketch2")->id);
  EXPECT_EQ(segmentId, 2);
  ASSERT_EQ(points, 2);
  // The upright's inner side: x = 6 mm from z = 6 to 40 mm in the model.
  double xyz[6] = {}, model[6] = {};
  // Each call fills x, y, z for both end points. The first is in the sketch's own axes, the second
  // in the model's. On the front plane the sketch's y becomes the model's z, so xyz[1] and
  // model[2] are the same 6 mm, and the model's y stays 0.
  segments[1]->GetPoints(2, xyz);
  segments[1]->GetModelPoints(2, model);
  EXPECT_DOUBLE_EQ(xyz[1], 0.006);
  EXPECT_DOUBLE_EQ(model[0], 0.006);
  EXPECT_DOUBLE_EQ(model[1], 0.0);
  EXPECT_DOUBLE_EQ(model[2], 0.006);
  EXPECT_DOUBLE_EQ(model[5], 0.04);
  BSTR name = nullptr;
  segments[1]->GetSketchName(&name);
  EXPECT_EQ(Take(name), "Sketch2");
  // The holes' placement points in the model, on the base's top.
  ComPtr<IFeature> holes = FeatureNamed(doc, "Holes");
  ComPtr<IFeature> placementSketch;
  // The points that place the holes are in a sketch below the feature, not in the feature itself.
  ASSERT_EQ(holes->GetFirstSubFeature(placementSketch.Put()), S_OK);
  ComPtr<IUnknown> spec2;
  placementSketch->GetSpecificFeature2(spec2.Put());
  ComPtr<ISketch> sketch3;
  spec2->QueryInterface(IID_OF(ISketch), reinterpret_cast<void**>(sketch3.Put()));
  ASSERT_TRUE(sketch3);
  sketch3->GetSketchPointCount(&n);
  ASSERT_EQ(n, 2);
  ISketchPoint* pts[2] = {};
  sketch3->GetSketchPoints(2, pts);
  double at[3] = {};
  pts[1]->GetModelPosition(at);
  // The second hole's centre is at 65 mm along the base, midway across its 40 mm width and at the
  // height of its 6 mm top.
  EXPECT_DOUBLE_EQ(at[0], 0.065);
  EXPECT_DOUBLE_EQ(at[1], 0.02);
  EXPECT_DOUBLE_EQ(at[2], 0.006);
  for (auto* p : pts) p->Release();
  // Closed with the document: the views answer E_UNEXPECTED.
  m_app->CloseDocument(doc);
  // sketch and segments are still referenced here, so the objects outlive the document's closing
  // and must answer an error instead of reading its data.
  EXPECT_EQ(sketch->GetSketchSegmentCount(&n), E_UNEXPECTED);
  EXPECT_EQ(segments[0]->GetType(&kind), E_UNEXPECTED);
}

// A plain TEST without the host fixture, since ReadDocumentFile needs only a path and a model to
// fill.
TEST(HostRebuildFile, BadSketchesAndReferencesAreRefusedWithTheirPlace) {
  TempDir dir;
  // Everything ahead of the feature list is the same for each case and ends in a comma; the
  // features and the closing brace are added when the file is written.
  const std::string head = R"({"format":"corvane-part","version":1,"configurations":[{"name":"Default"}],"activeConfiguration":"Default",)";
  // Each case spoils one thing, and where is the path to it from the root, with list places
  // counted from 0. SkewPlacement gives its first two axes the same direction, ShortLine has three
  // numbers where a line's two ends need four, and TwiceTheId is reported at the second point, the
  // one that repeats the id.
  struct Bad {
    const char* name;
    std::string features;
    const char* where;
  } cases[] = {
      {"SkewPlacement", R"([{"id":1,"type":"ProfileFeature","name":"S","sketch":{"placement":[1,0,0,1,0,0,0,0,1,0,0,0,1]}}])",
       "/features/0/sketch/placement"},
      {"ShortLine", R"([{"id":1,"type":"ProfileFeature","name":"S","sketch":{"placement":[1,0,0,0,1,0,0,0,1,0,0,0,1],"segments":[{"id":1,"kind":0,"points":[0,0,1]}]}}])",
       "/features/0/sketch/segments/0/points"},
      {"UnknownKind", R"([{"id":1,"type":"ProfileFeature","name":"S","sketch":{"placement":[1,0,0,0,1,0,0,0,1,0,0,0,1],"segments":[{"id":1,"kind":9,"points":[0,0,1,1]}]}}])",
       "/features/0/sketch/segments/0/kind"},
      {"TwiceTheId", R"([{"id":1,"type":"ProfileFeature","name":"S","sketch":{"placement":[1,0,0,0,1,0,0,0,1,0,0,0,1],"points":[{"id":2,"x":0,"y":0},{"id":2,"x":1,"y":0}]}}])",
       "/features/0/sketch/points/1/id"},
      {"EdgeOfThreeFaces", R"([{"id":1,"type":"Fillet","name":"F","references":[{"kind":1,"faces":[1,2,3]}]}])",
       "/features/0/references/0/faces"},
      {"NegativeTag", R"([{"id":1,"type":"Fillet","name":"F","references":[{"kind":2,"faces":[-4]}]}])",
       "/features/0/references/0/faces/0"},
  };
  for (const Bad& c : cases) {
    std::string path = dir.File(std::string(c.name) + ".crvprt");
    WriteAll(path, head + R"("features":)" + c.features + "}");
    host::DocumentModel m;
    host::FileResult r = host::ReadDocumentFile(path, m);
    EXPECT_FALSE(r.ok) << c.name;
    // The path need only occur somewhere in the message, so the wording around it can change
    // freely.
    EXPECT_NE(r.message.find(c.where), std::string::npos) << c.name << ": " << r.message;
  }
}

}  // namespace rebuild_test
}  // namespace halvory::test
