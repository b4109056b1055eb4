// The reference plane the selections resolve to: the user's plane, a plane halfway between two
// planar faces, or a plane through the middle of two points square to their line; and planes
// the tool made deleted again, the user's never.
#include <BRepPrimAPI_MakeBox.hxx>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/tests/ModelDocFixture.h"
#include "platform/host/IBody2.h"
#include "platform/host/IEntity.h"
#include "platform/host/IFace2.h"
#include "platform/host/IFeature.h"
#include "platform/host/IRefGeometry.h"
#include "platform/host/ISurface.h"
#include "platform/host/IVertex.h"
#include "platform/win/RequestLog.h"
#include "tools/symmetry/MirelleExport.h"
#include "tools/symmetry/qmmrlApp.h"
#include "tools/symmetry/qmmrlDoc.h"
#include "tools/symmetry/tests/SymmetryFixture.h"

namespace halvory::test {

using com::ComPtr;
namespace rl = platform::requestlog;
using Vec3 = std::array<double, 3>;

namespace {

// The part: a block [0, 0.04] x [0, 0.03] x [0, 0.02] and reference points.
struct RefPointSpec {
  const char* name;
  Vec3 at;
};

std::string WriteBlockWithPoints(const std::string& path, const std::vector<RefPointSpec>& points) {
  PartFile part;
  const int b = part.AddBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 0.04, 0.03, 0.02).Shape(), "Block");
  part.AddBodyFeature("Boss", "Block", b);
  for (const RefPointSpec& p : points) {
    host::FeatureRecord f;
    f.id = part.Model().NextFeatureId();
    f.typeName = "RefPoint";
    f.name = p.name;
    char text[96];
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g", p.at[0], p.at[1], p.at[2]);
    f.parameters = {{"Point", {host::kParamText, 0, text}}};
    part.Model().features.push_back(f);
  }
  part.Write(path);
  return path;
}

// The planar face of the block whose plane is {axis = value}.
ComPtr<IFace2> BlockFace(host::HostDocument* doc, int axis, double value) {
  ComPtr<IFace2> face;
  doc->Bodies().at(0)->IGetFirstFace(face.Put());
  while (face) {
    ComPtr<ISurface> surface;
    face->IGetSurface(surface.Put());
    double p[6];
    if (surface && SUCCEEDED(surface->get_IPlaneParams(p)) && std::abs(std::abs(p[axis]) - 1) < 1e-12 &&
        std::abs(p[3 + axis] - value) < 1e-12)
      return face;
    ComPtr<IFace2> next;
    face->IGetNextFace(next.Put());
    face = next;
  }
  return {};
}

ComPtr<IVertex> BlockVertex(host::HostDocument* doc, const Vec3& at) {
  ComPtr<IBody2Ex> body;
  doc->Bodies().at(0)->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(body.Put()));
  std::vector<IVertex*> vertices(8, nullptr);
  body->IGetVertices(8, vertices.data());
  ComPtr<IVertex> found;
  for (IVertex* v : vertices) {
    Vec3 p{};
    if (v) v->IGetPoint(p.data());
    if (v && std::abs(p[0] - at[0]) + std::abs(p[1] - at[1]) + std::abs(p[2] - at[2]) < 1e-12) found = ComPtr<IVertex>(v);
    if (v) v->Release();
  }
  return found;
}

// A pick of the user: a face of the block ("x=0"), a corner ("v:x,y,z" in block units of
// 0.01) or a feature by name.
void Pick(host::HostDocument* doc, const std::string& what, bool append) {
  ComPtr<IUnknown> object;
  if (what.rfind("face:", 0) == 0) {
    const int axis = what[5] - 'x';
    object = ComPtr<IUnknown>(BlockFace(doc, axis, std::stod(what.substr(7)) * 0.01).Get());
  } else if (what.rfind("v:", 0) == 0) {
    Vec3 at{};
    std::sscanf(what.c_str() + 2, "%lf,%lf,%lf", &at[0], &at[1], &at[2]);
    for (double& c : at) c *= 0.01;
    object = ComPtr<IUnknown>(BlockVertex(doc, at).Get());
  } else {
    ASSERT_TRUE(doc->SelectByName(what, "FEATURE", append, 0)) << what;
    return;
  }
  ASSERT_TRUE(object) << what;
  ComPtr<IEntity> entity;
  object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, 0, &done), S_OK);
}

std::vector<int> SelRecordTypes(qmmrlDoc* doc) {
  std::vector<int> types;
  for (const qmmrlSelectionItem& item : doc->GetSelections().GetItems()) types.push_back(item.type);
  return types;
}

std::string FeatureText(IFeature* feature, bool type) {
  BSTR text = nullptr;
  if (type)
    feature->GetTypeName2(&text);
  else
    feature->GetName(&text);
  return TakeText(text);
}

long CountFeatures(host::HostDocument* doc) {
  long n = 0;
  doc->GetFeatureCount(&n);
  return n;
}

ComPtr<IFeature> NamedFeature(host::HostDocument* doc, const char* name) {
  ComPtr<IFeature> feature;
  BSTR text = SysAllocStringFrom(std::string(name));
  doc->FeatureByName(text, feature.Put());
  SysFreeString(text);
  return feature;
}

double DotOf(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

class SymmetryReferenceTest : public SymmetryTest {
 protected:
  // Opens the part, starts the check's page and makes the picks, oldest first.
  qmmrlDoc* OpenAndPick(const std::vector<RefPointSpec>& points, const std::vector<std::string>& picks) {
    m_doc = Open(WriteBlockWithPoints(m_dir / "block.crvprt", points));
    if (!m_doc) return nullptr;
    if (!g_pToolApp && StartTool() != 0) return nullptr;
    MirelleCommand();
    qmmrlDoc* tool = ActiveToolDoc();
    for (size_t i = 0; i < picks.size(); ++i) Pick(m_doc, picks[i], i > 0);
    return tool;
  }
  host::HostDocument* m_doc = nullptr;
};

// Two faces give the plane halfway between the last two picked when they are parallel, none
// when they are not, and the plane on the last face when the host refuses the mid plane; a
// measure the host cannot make counts as parallel. The tool's own selecting leaves the records
// alone and the selection empty; the plane it made is deleted again.
TEST_F(SymmetryReferenceTest, TwoPlanarFacesGiveTheirMidPlane) {
  struct Case {
    const char* what;
    std::vector<std::string> picks;
    const char* failing;  // a request made to fail once, or null
    bool plane;
    int axis;
    double at;
  } cases[] = {
      {"parallel faces", {"face:x=0", "face:x=4"}, nullptr, true, 0, 0.02},
      {"three faces: the last two", {"face:x=0", "face:y=0", "face:y=3"}, nullptr, true, 1, 0.015},
      {"faces that are not parallel", {"face:x=0", "face:z=2"}, nullptr, false, 0, 0},
      {"no mid plane: on the last face", {"face:z=0", "face:z=2"}, "IFeatureManager::InsertRefPlane", true, 2, 0.02},
      {"no measure", {"face:x=4", "face:x=0"}, "IModelDocExtension::CreateMeasure", true, 0, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmmrlDoc* tool = OpenAndPick({}, c.picks);
    ASSERT_NE(tool, nullptr);
    const std::vector<int> records = SelRecordTypes(tool);
    ASSERT_EQ(records.size(), c.picks.size());
    const long before = CountFeatures(m_doc);
    tool->SetDefinedBy(kReferenceTwoFaces);
    if (c.failing) rl::InjectFailure(c.failing, E_FAIL, 1);
    tool->GetSelections().ResolveReference();
    rl::ClearInjections();
    EXPECT_EQ(SelRecordTypes(tool), records) << "the tool's own selecting is not followed";
    EXPECT_TRUE(m_doc->Selection().empty());
    EXPECT_EQ(g_followSelection, 1);
    IRefPlane* plane = tool->GetSelections().GetReferencePlane();
    IFeature* feature = tool->GetSelections().GetReferenceFeature();
    if (!c.plane) {
      EXPECT_EQ(plane, nullptr);
      EXPECT_EQ(feature, nullptr);
      EXPECT_EQ(CountFeatures(m_doc), before);
    } else {
      ASSERT_NE(plane, nullptr);
      ASSERT_NE(feature, nullptr);
      EXPECT_EQ(FeatureText(feature, true), "RefPlane");
      EXPECT_EQ(FeatureText(feature, false), "Plane1");
      EXPECT_EQ(CountFeatures(m_doc), before + 1);
      double origin[3], normal[3];
      ASSERT_EQ(plane->GetPlaneGeometry(origin, normal), S_OK);
      EXPECT_NEAR(std::abs(normal[c.axis]), 1.0, 1e-12);
      EXPECT_NEAR(origin[c.axis], c.at, 1e-12);

      tool->GetSelections().DeleteCreatedPlane();
      EXPECT_EQ(tool->GetSelections().GetReferenceFeature(), nullptr);
      EXPECT_EQ(NamedFeature(m_doc, "Plane1").Get(), nullptr);
      EXPECT_EQ(CountFeatures(m_doc), before);
      EXPECT_EQ(SelRecordTypes(tool), records);
      EXPECT_EQ(g_followSelection, 1);
    }
    tool->ClosePage();
    m_host->CloseDocument(m_doc);
  }
}

// Two points, vertices or reference points, give the plane through their middle square to the
// line between them; points that coincide give none. Points along the line of the two fixed
// helper points still make their plane.
TEST_F(SymmetryReferenceTest, TwoPointsGiveThePlaneThroughTheirMiddle) {
  const std::vector<RefPointSpec> points = {
      {"P0", {0.0, 0.0, 0.0}}, {"P1", {0.01, 0.01, 0.01}}, {"P2", {0.01, 0.01, 0.01}}, {"Up", {0.0, 0.03, 0.0}}};
  struct Case {
    const char* what;
    std::vector<std::string> picks;
    bool plane;
    Vec3 p, q;
  } cases[] = {
      {"two vertices", {"v:0,0,0", "v:4,0,0"}, true, {0, 0, 0}, {0.04, 0, 0}},
      {"the last two of three", {"v:4,3,2", "v:0,0,0", "v:0,0,2"}, true, {0, 0, 0}, {0, 0, 0.02}},
      {"a vertex and a reference point", {"v:0,0,0", "Up"}, true, {0, 0, 0}, {0, 0.03, 0}},
      {"along the helper points' line", {"P0", "P1"}, true, {0, 0, 0}, {0.01, 0.01, 0.01}},
      {"points that coincide", {"P1", "P2"}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qmmrlDoc* tool = OpenAndPick(points, c.picks);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(SelRecordTypes(tool).size(), c.picks.size());
    const long before = CountFeatures(m_doc);
    tool->SetDefinedBy(kReferenceTwoPoints);
    tool->GetSelections().ResolveReference();
    IRefPlane* plane = tool->GetSelections().GetReferencePlane();
    if (!c.plane) {
      EXPECT_EQ(plane, nullptr);
      EXPECT_EQ(tool->GetSelections().GetReferenceFeature(), nullptr);
      EXPECT_EQ(CountFeatures(m_doc), before);
    } else {
      ASSERT_NE(plane, nullptr);
      double origin[3], normal[3];
      ASSERT_EQ(plane->GetPlaneGeometry(origin, normal), S_OK);
      Vec3 d{c.q[0] - c.p[0], c.q[1] - c.p[1], c.q[2] - c.p[2]};
      const double length = std::sqrt(DotOf(d, d));
      for (double& v : d) v /= length;
      const Vec3 n{normal[0], normal[1], normal[2]};
      EXPECT_NEAR(std::abs(DotOf(n, d)), 1.0, 1e-12) << "square to the line between the points";
      const Vec3 middle{(c.p[0] + c.q[0]) / 2 - origin[0], (c.p[1] + c.q[1]) / 2 - origin[1],
                        (c.p[2] + c.q[2]) / 2 - origin[2]};
      EXPECT_NEAR(DotOf(middle, n), 0.0, 1e-12) << "through the middle";
      IFeature* feature = tool->GetSelections().GetReferenceFeature();
      ASSERT_NE(feature, nullptr);
      ComPtr<IFeature> newest;
      m_doc->FeatureByPositionReverse(0, newest.Put());
      EXPECT_EQ(feature, newest.Get());
      tool->GetSelections().DeleteCreatedPlane();
      EXPECT_EQ(CountFeatures(m_doc), before);
    }
    tool->ClosePage();
    m_host->CloseDocument(m_doc);
  }
}

// A reference plane the user picked is the reference as it is: it is never deleted.
TEST_F(SymmetryReferenceTest, TheUsersPlaneIsTheReferenceAndStays) {
  qmmrlDoc* tool = OpenAndPick({}, {"face:x=0", "Right Plane"});
  ASSERT_NE(tool, nullptr);
  const long before = CountFeatures(m_doc);
  tool->SetDefinedBy(kReferencePlane);
  tool->GetSelections().ResolveReference();
  IFeature* feature = tool->GetSelections().GetReferenceFeature();
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(FeatureText(feature, false), "Right Plane");
  ASSERT_NE(tool->GetSelections().GetReferencePlane(), nullptr);
  double origin[3], normal[3];
  tool->GetSelections().GetReferencePlane()->GetPlaneGeometry(origin, normal);
  EXPECT_NEAR(std::abs(normal[0]), 1.0, 1e-12);
  tool->GetSelections().DeleteCreatedPlane();
  EXPECT_NE(NamedFeature(m_doc, "Right Plane").Get(), nullptr);
  EXPECT_EQ(CountFeatures(m_doc), before);
  EXPECT_EQ(tool->GetSelections().GetReferenceFeature(), feature);
  // A face and a plane are no two points: nothing of the earlier resolution is left.
  tool->SetDefinedBy(kReferenceTwoPoints);
  tool->GetSelections().ResolveReference();
  EXPECT_EQ(tool->GetSelections().GetReferenceFeature(), nullptr);
  EXPECT_EQ(tool->GetSelections().GetReferencePlane(), nullptr);
  EXPECT_EQ(CountFeatures(m_doc), before);
  tool->SetDefinedBy(kReferencePlane);
  tool->GetSelections().ResolveReference();
  ASSERT_NE(tool->GetSelections().GetReferenceFeature(), nullptr);
  // Clearing lets the plane and its feature go with the records.
  tool->GetSelections().Clear();
  EXPECT_EQ(tool->GetSelections().GetReferenceFeature(), nullptr);
  EXPECT_EQ(tool->GetSelections().GetReferencePlane(), nullptr);
}

}  // namespace halvory::test
