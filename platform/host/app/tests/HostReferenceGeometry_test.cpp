// Reference planes inserted from a marked selection or fixed through three points, reference
// points, the measure of the selection, deleting selected reference features, selecting and
// deselecting several objects in one request, and resolving lightweight components.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IMathUtility.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/ISurface.h"
#include "platform/host/app/tests/HostFixture.h"

namespace halvory::test {

using com::ComPtr;
using namespace halvory::host;

namespace {

struct PlanarFace {
  ComPtr<IFace2> face;
  double normal[3];
  double root[3];
};

std::vector<PlanarFace> PlanarFaces(HostDocument* doc) {
  std::vector<PlanarFace> out;
  ComPtr<IBody2> body = doc->Bodies().at(0);
  ComPtr<IFace2> face;
  body->IGetFirstFace(face.Put());
  while (face) {
    ComPtr<ISurface> surface;
    face->IGetSurface(surface.Put());
    VARIANT_BOOL planar = VARIANT_FALSE;
    if (surface) surface->IsPlane(&planar);
    if (planar) {
      double p[6];
      surface->get_IPlaneParams(p);
      out.push_back({face, {p[0], p[1], p[2]}, {p[3], p[4], p[5]}});
    }
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  return out;
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool Parallel(const double* a, const double* b) { return std::abs(std::abs(Dot(a, b)) - 1.0) < 1e-9; }
// Distance of p from the plane through root with unit normal n, signed.
double Offset(const double* p, const double* root, const double* n) {
  const double d[3] = {p[0] - root[0], p[1] - root[1], p[2] - root[2]};
  return Dot(d, n);
}

// Two faces on distinct parallel planes, and one face not parallel to the first.
struct FacePick {
  PlanarFace first, second, crossing;
};

bool PickFaces(HostDocument* doc, FacePick& pick) {
  std::vector<PlanarFace> faces = PlanarFaces(doc);
  for (size_t i = 0; i < faces.size(); ++i)
    for (size_t j = 0; j < faces.size(); ++j)
      for (size_t k = 0; k < faces.size(); ++k)
        if (i != j && Parallel(faces[i].normal, faces[j].normal) &&
            std::abs(Offset(faces[j].root, faces[i].root, faces[i].normal)) > 1e-6 &&
            !Parallel(faces[i].normal, faces[k].normal)) {
          pick = {faces[i], faces[j], faces[k]};
          return true;
        }
  return false;
}

long FeatureCount(HostDocument* doc) {
  long n = 0;
  doc->GetFeatureCount(&n);
  return n;
}

ComPtr<IRefPlane> PlaneOf(IFeature* feature) {
  ComPtr<IUnknown> specific;
  ComPtr<IRefPlane> plane;
  if (feature && feature->GetSpecificFeature2(specific.Put()) == S_OK && specific)
    specific->QueryInterface(IID_OF(IRefPlane), reinterpret_cast<void**>(plane.Put()));
  return plane;
}

}  // namespace

// The mid plane lies halfway between two parallel faces and parallel to them; two faces that
// are not parallel give no mid plane; the coincident plane lies on the face. Each new plane is
// the newest feature and answers its plane through its feature.
TEST_F(HostTest, ReferencePlanesFromTwoMarkedFacesOrOne) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  FacePick pick;
  ASSERT_TRUE(PickFaces(doc, pick));
  ComPtr<IFeatureManager> features;
  doc->GetFeatureManager(features.Put());
  ComPtr<IModelDocExtension> extension;
  doc->GetExtension(extension.Put());
  const long before = FeatureCount(doc);

  ASSERT_TRUE(Select(pick.first.face.Get(), false, 0));
  ASSERT_TRUE(Select(pick.second.face.Get(), true, 1));
  ComPtr<IRefPlane> mid;
  ASSERT_EQ(features->InsertRefPlane(kRefPlaneMidPlane, 0, kRefPlaneMidPlane, 0, 0, 0, mid.Put()), S_OK);
  ASSERT_TRUE(mid);
  double origin[3], normal[3];
  ASSERT_EQ(mid->GetPlaneGeometry(origin, normal), S_OK);
  EXPECT_TRUE(Parallel(normal, pick.first.normal));
  const double gap = Offset(pick.second.root, pick.first.root, pick.first.normal);
  EXPECT_NEAR(Offset(origin, pick.first.root, pick.first.normal), gap / 2, 1e-9);
  EXPECT_EQ(FeatureCount(doc), before + 1);
  ComPtr<IFeature> last;
  ASSERT_EQ(extension->GetLastFeatureAdded(last.Put()), S_OK);
  EXPECT_EQ(Take([&] { BSTR t = nullptr; last->GetTypeName2(&t); return t; }()), "RefPlane");
  EXPECT_EQ(Take([&] { BSTR t = nullptr; last->GetName(&t); return t; }()), "Plane1");
  ComPtr<IFeature> owner;
  mid->GetFeature(owner.Put());
  EXPECT_EQ(owner.Get(), last.Get());
  ComPtr<IRefPlane> again = PlaneOf(last.Get());
  ASSERT_TRUE(again);
  double o2[3], n2[3];
  again->GetPlaneGeometry(o2, n2);
  EXPECT_NEAR(Offset(o2, origin, normal), 0.0, 1e-12);

  // Not parallel: no plane, nothing added.
  ASSERT_TRUE(Select(pick.first.face.Get(), false, 0));
  ASSERT_TRUE(Select(pick.crossing.face.Get(), true, 1));
  ComPtr<IRefPlane> none;
  EXPECT_EQ(features->InsertRefPlane(kRefPlaneMidPlane, 0, kRefPlaneMidPlane, 0, 0, 0, none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  EXPECT_EQ(FeatureCount(doc), before + 1);

  // Coincident with the face marked 0 alone.
  ASSERT_TRUE(Select(pick.crossing.face.Get(), false, 0));
  ComPtr<IRefPlane> onFace;
  ASSERT_EQ(features->InsertRefPlane(kRefPlaneCoincident, 0, 0, 0, 0, 0, onFace.Put()), S_OK);
  onFace->GetPlaneGeometry(origin, normal);
  EXPECT_TRUE(Parallel(normal, pick.crossing.normal));
  EXPECT_NEAR(Offset(origin, pick.crossing.root, pick.crossing.normal), 0.0, 1e-9);
  EXPECT_EQ(FeatureCount(doc), before + 2);
  // A plane of the model serves as a reference too: coincident with the plane just made.
  ComPtr<IFeature> plane2;
  extension->GetLastFeatureAdded(plane2.Put());
  ComPtr<ISelectionMgr> selection;
  doc->GetSelectionManager(selection.Put());
  doc->ClearSelection2(VARIANT_TRUE);
  VARIANT_BOOL ok = VARIANT_FALSE;
  selection->AddSelection(plane2.Get(), 0, &ok);
  long type = 0;
  selection->GetSelectedObjectType3(1, -1, &type);
  EXPECT_EQ(type, kSelRefPlane);
  ComPtr<IRefPlane> onPlane;
  ASSERT_EQ(features->InsertRefPlane(kRefPlaneCoincident, 0, 0, 0, 0, 0, onPlane.Put()), S_OK);
  double o3[3], n3[3];
  onPlane->GetPlaneGeometry(o3, n3);
  EXPECT_NEAR(Offset(o3, origin, normal), 0.0, 1e-12);
}

// The measure answers parallel for two parallel faces, not for crossing ones, and fails for a
// selection that is not two planar entities.
TEST_F(HostTest, TheMeasureOfTheSelectionAnswersParallel) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  FacePick pick;
  ASSERT_TRUE(PickFaces(doc, pick));
  ComPtr<IModelDocExtension> extension;
  doc->GetExtension(extension.Put());
  ComPtr<IMeasure> measure;
  ASSERT_EQ(extension->CreateMeasure(measure.Put()), S_OK);
  struct Case {
    IFace2* a;
    IFace2* b;
    bool measured;
    bool parallel;
  } cases[] = {
      {pick.first.face.Get(), pick.second.face.Get(), true, true},
      {pick.first.face.Get(), pick.crossing.face.Get(), true, false},
      {pick.first.face.Get(), nullptr, false, false},
  };
  for (const Case& c : cases) {
    Select(c.a, false, 0);
    if (c.b) Select(c.b, true, 0);
    VARIANT_BOOL ok = VARIANT_TRUE, parallel = VARIANT_TRUE;
    ASSERT_EQ(measure->Calculate(0, nullptr, &ok), S_OK);
    EXPECT_EQ(ok != 0, c.measured);
    measure->GetIsParallel(&parallel);
    EXPECT_EQ(parallel != 0, c.parallel);
  }
}

// A fixed plane through three points; points on one line make none.
TEST_F(HostTest, AFixedPlaneThroughThreePoints) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const long before = FeatureCount(doc);
  const double a[3] = {0.01, 0.02, 0.03}, b[3] = {0.05, 0.02, 0.03}, c[3] = {0.01, 0.02, 0.09};
  ComPtr<IRefPlane> plane;
  ASSERT_EQ(doc->CreatePlaneFixed2(a, b, c, VARIANT_TRUE, plane.Put()), S_OK);
  double origin[3], normal[3];
  plane->GetPlaneGeometry(origin, normal);
  const double y[3] = {0, 1, 0};
  EXPECT_TRUE(Parallel(normal, y));
  EXPECT_NEAR(origin[1], 0.02, 1e-12);
  EXPECT_EQ(FeatureCount(doc), before + 1);
  const double onLine[3] = {0.09, 0.02, 0.03};
  ComPtr<IRefPlane> none;
  EXPECT_EQ(doc->CreatePlaneFixed2(a, b, onLine, VARIANT_TRUE, none.Put()), S_FALSE);
  EXPECT_EQ(doc->CreatePlaneFixed2(a, a, c, VARIANT_TRUE, none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  EXPECT_EQ(FeatureCount(doc), before + 1);
}

// A reference point is selected as type 6 and answers its point; it survives saving.
TEST_F(HostTest, AReferencePointAnswersItsPointAndSelectionType) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  FeatureRecord point;
  point.id = doc->Model().NextFeatureId();
  point.typeName = "RefPoint";
  point.name = "Point1";
  point.parameters = {{"Point", {kParamText, 0, "0.25 -0.5 2"}}};
  doc->Model().features.push_back(point);
  const std::string path = m_dir.File("withpoint.crvprt");
  ASSERT_TRUE(doc->SaveTo(path).ok);
  HostDocument* reopened = Open(path);
  ASSERT_NE(reopened, nullptr);
  for (HostDocument* d : {doc, reopened}) {
    ComPtr<IFeature> feature = FeatureNamed(d, "Point1");
    ASSERT_TRUE(feature);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(d->SelectByID2(Bstr("Point1"), Bstr("FEATURE"), 0, 0, 0, VARIANT_FALSE, 0, &ok), S_OK);
    ComPtr<ISelectionMgr> selection;
    d->GetSelectionManager(selection.Put());
    long type = 0;
    selection->GetSelectedObjectType3(1, -1, &type);
    EXPECT_EQ(type, kSelRefPoint);
    ComPtr<IUnknown> specific;
    ASSERT_EQ(feature->GetSpecificFeature2(specific.Put()), S_OK);
    ComPtr<IRefPoint> ref;
    specific->QueryInterface(IID_OF(IRefPoint), reinterpret_cast<void**>(ref.Put()));
    ASSERT_TRUE(ref);
    ComPtr<IMathPoint> p;
    ASSERT_EQ(ref->IGetRefPoint(p.Put()), S_OK);
    double xyz[3];
    p->GetArrayData(xyz);
    EXPECT_DOUBLE_EQ(xyz[0], 0.25);
    EXPECT_DOUBLE_EQ(xyz[1], -0.5);
    EXPECT_DOUBLE_EQ(xyz[2], 2.0);
  }
}

// Deleting the selection removes selected reference features, asking first when told to; a
// feature that makes geometry, or one that another feature is made from, stays.
TEST_F(HostTest, DeletingSelectedReferenceFeatures) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  ComPtr<IRefPlane> plane;
  doc->CreatePlaneFixed2(a, b, c, VARIANT_TRUE, plane.Put());
  const long with = FeatureCount(doc);
  long asked = 0;
  long answer = kAnswerNo;
  m_app->SetMessageHandler([&](const std::string&, long, long) {
    ++asked;
    return answer;
  });
  VARIANT_BOOL ok = VARIANT_FALSE;
  doc->SelectByID2(Bstr("Plane1"), Bstr("PLANE"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(doc->DeleteSelection2(VARIANT_TRUE, &ok), S_OK);
  EXPECT_FALSE(ok);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(FeatureCount(doc), with);
  EXPECT_EQ(doc->DeleteSelection2(VARIANT_FALSE, &ok), S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(asked, 1) << "no question without confirmation";
  EXPECT_EQ(FeatureCount(doc), with - 1);
  EXPECT_FALSE(FeatureNamed(doc, "Plane1"));
  EXPECT_TRUE(doc->Selection().empty());

  // A feature that makes the body is not deleted here.
  std::string solid;
  for (const FeatureRecord& f : doc->Model().features)
    if (!f.faceTags.empty()) solid = f.name;
  ASSERT_FALSE(solid.empty());
  doc->SelectByID2(Bstr(solid), Bstr("BODYFEATURE"), 0, 0, 0, VARIANT_FALSE, 0, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(doc->DeleteSelection2(VARIANT_FALSE, &ok), S_OK);
  EXPECT_FALSE(ok);
  EXPECT_EQ(FeatureCount(doc), with - 1);
}

// Several objects selected in one request with their kinds, a new mark for one of them, and
// positions deselected in one request.
TEST_F(HostTest, MultiSelectAndDeselectByPositions) {
  HostDocument* doc = OpenSample("bracket.crvprt");
  FacePick pick;
  ASSERT_TRUE(PickFaces(doc, pick));
  ComPtr<IModelDocExtension> extension;
  doc->GetExtension(extension.Put());
  ComPtr<IFeature> front = FeatureNamed(doc, "Front Plane");
  IUnknown* objects[] = {pick.first.face.Get(), front.Get(), pick.second.face.Get()};
  long selected = 0;
  ASSERT_EQ(extension->MultiSelect2(3, objects, VARIANT_FALSE, nullptr, &selected), S_OK);
  EXPECT_EQ(selected, 3);
  ComPtr<ISelectionMgr> selection;
  doc->GetSelectionManager(selection.Put());
  std::vector<long> types;
  long count = 0;
  selection->GetSelectedObjectCount2(-1, &count);
  for (long i = 1; i <= count; ++i) {
    long type = 0;
    selection->GetSelectedObjectType3(i, -1, &type);
    types.push_back(type);
  }
  EXPECT_EQ(types, (std::vector<long>{kSelFace, kSelRefPlane, kSelFace}));
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(selection->SetSelectedObjectMark(2, 16, &ok), S_OK);
  EXPECT_TRUE(ok);
  long marked = 0;
  selection->GetSelectedObjectCount2(16, &marked);
  EXPECT_EQ(marked, 1);
  selection->SetSelectedObjectMark(4, 16, &ok);
  EXPECT_FALSE(ok);
  const long positions[] = {3, 1, 9};
  long gone = 0;
  ASSERT_EQ(selection->DeSelect2(3, positions, &gone), S_OK);
  EXPECT_EQ(gone, 2);
  ASSERT_EQ(doc->Selection().size(), 1u);
  EXPECT_EQ(doc->Selection()[0].object.Get(), static_cast<IUnknown*>(front.Get()));
}

// Lightweight components are counted at every level and resolved, unless the user declines.
TEST_F(HostTest, LightweightComponentsAreResolvedUnlessTheUserDeclines) {
  HostDocument* doc = OpenSample("bracket-pin.crvasm");
  auto children = Children(Root(doc).Get());
  ASSERT_GE(children.size(), 2u);
  long result = 0;
  children[0]->SetSuppression2(kComponentLightweight, &result);
  children[1]->SetSuppression2(kComponentFullyLightweight, &result);
  long count = 0;
  ASSERT_EQ(doc->GetLightWeightComponentCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  m_app->SetMessageHandler([](const std::string&, long, long) { return long(kAnswerNo); });
  long status = -1;
  ASSERT_EQ(doc->ResolveAllLightWeightComponents(VARIANT_TRUE, &status), S_OK);
  EXPECT_EQ(status, 1);
  doc->GetLightWeightComponentCount(&count);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(doc->ResolveAllLightWeightComponents(VARIANT_FALSE, &status), S_OK);
  EXPECT_EQ(status, 0);
  doc->GetLightWeightComponentCount(&count);
  EXPECT_EQ(count, 0);
  long state = 0;
  children[0]->GetSuppression(&state);
  EXPECT_EQ(state, kComponentResolved);
  children[1]->GetSuppression(&state);
  EXPECT_EQ(state, kComponentFullyResolved);
}

}  // namespace halvory::test
