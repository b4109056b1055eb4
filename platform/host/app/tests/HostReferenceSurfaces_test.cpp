// Sketches opened on a selected plane, rectangles, planar surfaces made from them, the
// model-to-sketch transform, deleting surfaces and sketches with what is built on them, a solid
// split by a sheet, and faces' own appearances.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/ISketch.h"
#include "platform/host/IVertex.h"
#include "platform/host/app/tests/HostFixture.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

using com::ComPtr;
using namespace halvory::host;

namespace {

// Position 0 counts back from the end of the feature list, so right after an insert this answers
// the feature that insert made. A later insert changes the answer, so callers keep the pointer
// they need.
ComPtr<IFeature> Newest(HostDocument* doc) {
  ComPtr<IFeature> f;
  doc->FeatureByPositionReverse(0, f.Put());
  return f;
}

std::string NameOf(IFeature* f) {
  BSTR t = nullptr;
  f->GetName(&t);
  return Take(t);
}

std::string TypeOf(IFeature* f) {
  BSTR t = nullptr;
  f->GetTypeName2(&t);
  return Take(t);
}

long FeatureTotal(HostDocument* doc) {
  long n = 0;
  doc->GetFeatureCount(&n);
  return n;
}

// The answer comes from the flag, not the HRESULT. The flag starts false, so a call that fails
// without writing it counts as not selected.
bool SelectNamed(HostDocument* doc, const char* name, const char* type, bool append = false, long mark = 0) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(Bstr(name), Bstr(type), 0, 0, 0, append ? VARIANT_TRUE : VARIANT_FALSE, mark, &ok);
  return ok != 0;
}

// Faces, edges and vertices all pass through IEntity here. The entity is tested first in the
// chain, so an object without that interface gives false instead of a call through null. The
// object itself must not be null.
bool SelectObject(IUnknown* object, bool append, long mark) {
  ComPtr<IEntity> entity;
  object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
  VARIANT_BOOL done = 0;
  return entity && SUCCEEDED(entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, mark, &done)) && done;
}

// A sketch on the Front Plane (z = 0) holding the rectangle, and the surface made from it.
ComPtr<IFeature> SurfaceOnFrontPlane(HostDocument* doc, double x1, double y1, double x2, double y2) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The order matters: the plane must be selected before the sketch opens, and the rectangle and
  // the surface both need the sketch still open. A refused step gives an empty pointer, which the
  // callers assert on.
  if (!SelectNamed(doc, "Front Plane", "PLANE")) return {};
  doc->SetAddToDB(VARIANT_TRUE);
  doc->SetDisplayWhenAdded(VARIANT_FALSE);
  doc->InsertSketch2(VARIANT_TRUE, &ok);
  if (!ok) return {};
  doc->SketchRectangle(x1, y1, 0, x2, y2, 0, VARIANT_FALSE, &ok);
  if (!ok) return {};
  doc->InsertPlanarRefSurface(&ok);
  // InsertSketch2 is a toggle, so this second call closes the sketch. It gets its own flag because
  // ok still holds the result of the surface, which decides what is returned.
  VARIANT_BOOL closed = VARIANT_FALSE;
  doc->InsertSketch2(VARIANT_TRUE, &closed);
  return ok ? Newest(doc) : ComPtr<IFeature>();
}

}  // namespace

// The same three calls are made twice: first without a selection or an open sketch, where they
// must refuse and add no feature, then in working order.
TEST_F(HostTest, ASketchOnAPlaneTakesARectangleAndMakesAPlanarSurface) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const size_t bodies = doc->Bodies().size();
  const long features = FeatureTotal(doc);
  // Starts true so that the first refusal has to write false to pass.
  VARIANT_BOOL ok = VARIANT_TRUE;
  // Nothing selected: no sketch; no open sketch: no rectangle, no surface.
  doc->ClearSelection2(VARIANT_TRUE);
  doc->InsertSketch2(VARIANT_TRUE, &ok);
  EXPECT_FALSE(ok);
  doc->SketchRectangle(0, 0, 0, 1, 1, 0, VARIANT_FALSE, &ok);
  EXPECT_FALSE(ok);
  doc->InsertPlanarRefSurface(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(FeatureTotal(doc), features);

  ASSERT_TRUE(SelectNamed(doc, "Front Plane", "PLANE"));
  doc->SetAddToDB(VARIANT_TRUE);
  doc->SetDisplayWhenAdded(VARIANT_FALSE);
  EXPECT_TRUE(doc->SketchAddToDB());
  EXPECT_FALSE(doc->SketchDisplayWhenAdded());
  doc->InsertSketch2(VARIANT_TRUE, &ok);
  ASSERT_TRUE(ok);
  ComPtr<IFeature> sketchFeature = Newest(doc);
  EXPECT_EQ(TypeOf(sketchFeature.Get()), "ProfileFeature");
  ComPtr<IUnknown> active;
  ASSERT_EQ(doc->GetActiveSketch(active.Put()), S_OK);
  ComPtr<ISketch> sketch;
  active->QueryInterface(IID_OF(ISketch), reinterpret_cast<void**>(sketch.Put()));
  ASSERT_TRUE(sketch);

  // The transform takes model points into the sketch: its origin to 0, the plane to z = 0,
  // distances kept.
  ComPtr<IMathTransform> toSketch;
  ASSERT_EQ(sketch->ModelToSketchTransform(toSketch.Put()), S_OK);
  ComPtr<IMathUtility> maths;
  platform::CreateMathUtility(maths.Put());
  // The point has z = 0 and so lies on the Front Plane, which is why its sketch z must come out as
  // 0. Its distance from the origin, about 0.03606, must be the same in sketch coordinates.
  const double model[3] = {0.03, -0.02, 0.0};
  ComPtr<IMathPoint> p, q;
  maths->CreatePoint(model, p.Put());
  p->MultiplyTransform(toSketch.Get(), q.Put());
  double s[3];
  q->GetArrayData(s);
  EXPECT_NEAR(s[2], 0.0, 1e-12);
  EXPECT_NEAR(std::hypot(s[0], s[1]), std::hypot(model[0], model[1]), 1e-12);

  // Drawn from the transformed point in sketch coordinates, 0.02 by 0.05. The face made from it
  // must therefore have area 0.001 and a corner back at the model point (0.03, -0.02, 0).
  doc->SketchRectangle(s[0], s[1], 0, s[0] + 0.02, s[1] + 0.05, 0, VARIANT_FALSE, &ok);
  ASSERT_TRUE(ok);
  long segments = 0;
  sketch->GetSketchSegmentCount(&segments);
  EXPECT_EQ(segments, 4);
  // Both x values are 0, so the rectangle is refused. The area checked below also shows that it
  // left nothing behind in the sketch.
  doc->SketchRectangle(0, 0, 0, 0, 1, 0, VARIANT_FALSE, &ok);
  EXPECT_FALSE(ok) << "a rectangle without width";
  doc->InsertPlanarRefSurface(&ok);
  ASSERT_TRUE(ok);
  ComPtr<IFeature> surface = Newest(doc);
  EXPECT_EQ(TypeOf(surface.Get()), "PlanarSurface");
  EXPECT_EQ(NameOf(surface.Get()), "Surface-Plane1");
  ComPtr<IFace2> face;
  ASSERT_EQ(surface->GetFaces(1, face.Put()), S_OK);
  ASSERT_TRUE(face);
  double area = 0, box[6];
  face->GetArea(&area);
  face->IGetBox(box);
  EXPECT_NEAR(area, 0.02 * 0.05, 1e-12);
  // The box holds the smallest x, y, z and then the largest, so entries 2 and 5 are the z range,
  // flat on the plane.
  EXPECT_NEAR(box[2], 0.0, 1e-9);
  EXPECT_NEAR(box[5], 0.0, 1e-9);
  // One corner of the rectangle is the model point the transform started from.
  EXPECT_NEAR(std::min(std::abs(box[0] - model[0]), std::abs(box[3] - model[0])), 0.0, 1e-9);
  EXPECT_EQ(doc->Bodies().size(), bodies + 1);
  long type = -1;
  doc->Bodies().back()->GetType(&type);
  EXPECT_EQ(type, HOST_BODY_SHEET);

  doc->InsertSketch2(VARIANT_TRUE, &ok);
  EXPECT_TRUE(ok) << "the toggle closes the open sketch";
  EXPECT_EQ(doc->GetActiveSketch(active.Put()), S_FALSE);
}

// A coordinate system on a surface's edges goes with the surface, the surface with its sketch;
// a sketch a solid feature is made from is not deleted.
TEST_F(HostTest, DeletingASurfaceOrSketchTakesWhatIsBuiltOnIt) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const long features = FeatureTotal(doc);
  const size_t bodies = doc->Bodies().size();
  ComPtr<IFeature> surface = SurfaceOnFrontPlane(doc, -0.01, -0.01, 0.01, 0.02);
  ASSERT_TRUE(surface);
  ComPtr<IFace2> face;
  surface->GetFaces(1, face.Put());
  // The array receives one reference for each of the four edges, given back by the Release loop
  // once the selection is made.
  IEdge* edges[4] = {};
  ASSERT_EQ(face->GetEdges(4, edges), S_OK);
  ComPtr<IVertex> corner;
  edges[0]->IGetEndVertex(corner.Put());
  // Borrowed from the array without a reference of its own, so it must not be used after the edges
  // are released.
  IEdge* adjacent = nullptr;
  // A corner of a rectangle joins two edges, so one edge besides edges[0] touches it. Both ends
  // are compared because the direction of that edge is not known. Comparing pointers relies on the
  // body answering the same object for the same vertex.
  for (int i = 1; i < 4 && !adjacent; ++i) {
    ComPtr<IVertex> a, b;
    edges[i]->IGetStartVertex(a.Put());
    edges[i]->IGetEndVertex(b.Put());
    if (a.Get() == corner.Get() || b.Get() == corner.Get()) adjacent = edges[i];
  }
  ASSERT_NE(adjacent, nullptr);
  // The first call replaces the selection and the next two add to it. The marks 2, 4 and 1 tell
  // the two edges and the corner apart for InsertCoordinateSystem.
  ASSERT_TRUE(SelectObject(edges[0], false, 2));
  ASSERT_TRUE(SelectObject(adjacent, true, 4));
  ASSERT_TRUE(SelectObject(corner.Get(), true, 1));
  for (IEdge* e : edges) e->Release();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->InsertCoordinateSystem(VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, &ok), S_OK);
  ASSERT_TRUE(ok);
  // The three are the sketch, the surface and the coordinate system.
  EXPECT_EQ(FeatureTotal(doc), features + 3);

  ASSERT_TRUE(SelectNamed(doc, NameOf(surface.Get()).c_str(), "REFSURFACE"));
  ASSERT_EQ(doc->DeleteSelection2(VARIANT_FALSE, &ok), S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(FeatureTotal(doc), features + 1) << "the surface and the system on it";
  EXPECT_EQ(TypeOf(Newest(doc).Get()), "ProfileFeature");
  EXPECT_EQ(doc->Bodies().size(), bodies);
  // Deletion spreads to what is built on a feature, not to what it is built from, so the sketch
  // outlived its surface. Removing it brings the count back to the start for the next part.
  ASSERT_TRUE(SelectNamed(doc, NameOf(Newest(doc).Get()).c_str(), "SKETCH"));
  doc->DeleteSelection2(VARIANT_FALSE, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(FeatureTotal(doc), features);

  // Deleting a sketch takes the surface made from it; a sketch an extrusion uses stays.
  surface = SurfaceOnFrontPlane(doc, 0, 0, 0.01, 0.01);
  ASSERT_TRUE(surface);
  ComPtr<IFeature> ownSketch;
  // Position 0 is the surface, so position 1 is the sketch added just before it.
  doc->FeatureByPositionReverse(1, ownSketch.Put());
  ASSERT_EQ(TypeOf(ownSketch.Get()), "ProfileFeature");
  ASSERT_TRUE(SelectNamed(doc, NameOf(ownSketch.Get()).c_str(), "SKETCH"));
  doc->DeleteSelection2(VARIANT_FALSE, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(FeatureTotal(doc), features);
  EXPECT_EQ(doc->Bodies().size(), bodies);
  ComPtr<IFeatureManager> manager;
  doc->GetFeatureManager(manager.Put());
  long all = 0;
  manager->GetFeatureCount(VARIANT_FALSE, &all);
  // Sized from the count asked just before and filled with null, so a slot left unfilled is
  // skipped below.
  std::vector<IFeature*> list(size_t(all), nullptr);
  manager->GetFeatures(VARIANT_FALSE, all, list.data());
  std::string solidSketch;
  for (IFeature* f : list) {
    if (!f) continue;
    // The sketches made by this test are gone by now, so the first profile found belongs to the
    // part. The loop runs on after finding it because the remaining features still have to be
    // released.
    if (solidSketch.empty() && TypeOf(f) == "ProfileFeature") solidSketch = NameOf(f);
    f->Release();
  }
  ASSERT_FALSE(solidSketch.empty());
  ASSERT_TRUE(SelectNamed(doc, solidSketch.c_str(), "SKETCH"));
  doc->DeleteSelection2(VARIANT_FALSE, &ok);
  EXPECT_FALSE(ok) << "a sketch of the part's solid features";
  EXPECT_EQ(FeatureTotal(doc), features);
}

// A solid cut by a sheet falls into its pieces; face ids follow the faces they came from, the
// faces the cut makes have none, and the count tells how many pieces there were beyond the room.
TEST_F(HostTest, ASolidSplitByASheetKeepsFaceIdsAndCountsEveryPiece) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IBody2> copy;
  ASSERT_EQ(doc->Bodies().at(0)->ICopy(copy.Put()), S_OK);
  long faces = 0;
  copy->GetFaceCount(&faces);
  // Ids start at 1 because 0 is what a face without an id answers, which the count after the cut
  // relies on.
  long id = 1;
  for (ComPtr<IFace2> f = [&] { ComPtr<IFace2> x; copy->IGetFirstFace(x.Put()); return x; }(); f;) {
    f->SetFaceId(id++);
    ComPtr<IFace2> next;
    f->IGetNextFace(next.Put());
    f = next;
  }
  double box[6];
  copy->IGetBodyBox(box);
  // Halfway along x, so the sheet has material on both sides. It reaches 1 beyond the box in y and
  // z and so cuts right through.
  const double x = (box[0] + box[3]) / 2;
  ComPtr<IBody2> sheet;
  ASSERT_EQ(platform::PolygonSheet({x, box[1] - 1, box[2] - 1, x, box[4] + 1, box[2] - 1, x, box[4] + 1, box[5] + 1,
                                    x, box[1] - 1, box[5] + 1},
                                   sheet.Put()),
            S_OK);
  // Room for one piece on purpose: the count must still report two or more.
  IBody2* pieces[1] = {};
  long count = 0, error = -1;
  ASSERT_EQ(copy->IOperations(HOST_BOOLEAN_SUBTRACT, sheet.Get(), 1, pieces, &count, &error), S_OK);
  EXPECT_EQ(error, HOST_BOOLEAN_OK);
  ASSERT_GE(count, 2) << "both sides of the sheet";
  ASSERT_EQ(pieces[0], copy.Get()) << "the body itself is the first piece";
  pieces[0]->Release();
  int zero = 0, kept = 0;
  for (ComPtr<IFace2> f = [&] { ComPtr<IFace2> x; copy->IGetFirstFace(x.Put()); return x; }(); f;) {
    // Starts at -1, so an id that was never written counts neither as a cut face nor as a kept
    // one.
    long value = -1;
    f->GetFaceId(&value);
    if (value == 0) ++zero;
    if (value >= 1 && value <= faces) ++kept;
    ComPtr<IFace2> next;
    f->IGetNextFace(next.Put());
    f = next;
  }
  EXPECT_GE(zero, 1) << "the cut face";
  EXPECT_GT(kept, 0);
  long sheetFaces = 0;
  sheet->GetFaceCount(&sheetFaces);
  EXPECT_EQ(sheetFaces, 1) << "the tool is not changed";
}

TEST_F(HostTest, AFaceKeepsAnAppearanceOfItsOwnUntilItIsRemoved) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  ComPtr<IFace2> face;
  doc->Bodies().at(0)->IGetFirstFace(face.Put());
  double values[9];
  // No value set below is negative, so -1 still standing after S_FALSE shows that nothing was
  // written.
  std::fill(values, values + 9, -1.0);
  EXPECT_EQ(face->IGetMaterialPropertyValues2(values), S_FALSE);
  EXPECT_EQ(values[0], -1.0) << "none leaves the values";
  const double own[9] = {0.1, 0.2, 0.3, 0.5, 0.5, 0.5, 0.5, 0, 0.5};
  ASSERT_EQ(face->ISetMaterialPropertyValues2(own), S_OK);
  ASSERT_EQ(face->IGetMaterialPropertyValues2(values), S_OK);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], own[i]);
  // A copy of the body keeps it on the same face.
  ComPtr<IBody2> copy;
  doc->Bodies().at(0)->ICopy(copy.Put());
  ComPtr<IFace2> copied;
  // Relies on the copy listing its faces in the same order as the original, so that the first face
  // of each is the same one.
  copy->IGetFirstFace(copied.Put());
  EXPECT_EQ(copied->IGetMaterialPropertyValues2(values), S_OK);
  EXPECT_EQ(values[2], 0.3);
  ASSERT_EQ(face->IRemoveMaterialProperty2(), S_OK);
  EXPECT_EQ(face->IGetMaterialPropertyValues2(values), S_FALSE);
}

}  // namespace halvory::test
