// The details of a face pair against Open CASCADE on real bodies: each face's area (BRepGProp),
// perimeter (the lengths of its edges), edge and loop counts as the host counts them (no seams;
// an apex is a loop of no edge; poles of spheres and tori vanish), the surface kind and its
// parameters, the plane normal turned for a face against its surface; then the comparison
// rows: a cylinder against a plane, a B-spline face with its name only, rows built once.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CFaceDetails.h"
#include "compare/geometry/CFacePairDetails.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "compare/geometry/tests/NuvantaFixture.h"
#include "controls/qmCvAngleUnit.h"
#include "controls/qmCvLengthUnit.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IFace2.h"
#include "platform/host/ISurface.h"
#include "ui/ResourceStrings.h"

namespace halvory::test {
namespace {

// What Open CASCADE says of a face, in the host's way of counting.
struct FpdOcct {
  double area = 0, perimeter = 0;
  int edges = 0, loops = 0;
  GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
  gp_Dir outward;
};

FpdOcct FpdMeasure(const TopoDS_Face& face) {
  FpdOcct m;
  GProp_GProps area;
  BRepGProp::SurfaceProperties(face, area);
  m.area = area.Mass();
  BRepAdaptor_Surface surface(face);
  m.type = surface.GetType();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(face, TopAbs_EDGE, edges);
  // Host loops: the closed chains of real edges, and a cone's apex.
  int chains = 0, apexes = 0;
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    if (BRep_Tool::Degenerated(e)) {
      if (m.type == GeomAbs_Cone) ++apexes;
      continue;
    }
    if (BRep_Tool::IsClosed(e, face)) continue;  // a seam
    ++m.edges;
    GProp_GProps length;
    BRepGProp::LinearProperties(e, length);
    m.perimeter += length.Mass();
  }
  for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
    bool real = false;
    int closedOnes = 0;
    for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
      real = true;
      TopoDS_Vertex a, b;
      TopExp::Vertices(edge, a, b);
      if (a.IsSame(b)) ++closedOnes;
    }
    // A wire cut open by a seam holds one closed chain per closed edge, else one chain.
    if (real) chains += closedOnes > 0 ? closedOnes : 1;
  }
  m.loops = chains + apexes;
  if (m.type == GeomAbs_Plane) {
    gp_Dir n = surface.Plane().Axis().Direction();
    m.outward = face.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
  }
  return m;
}

TopoDS_Shape FpdRevolved() {
  const double poles[4][3] = {{0, 0, 0.01}, {0.003, 0, 0.006}, {0.01, 0, 0.005}, {0.01, 0, 0}};
  return RevolvedProfile(poles);
}

TopoDS_Shape FpdBezierSheet() {
  // Row by row: (1, 1), (1, 2), (2, 1), (2, 2).
  const gp_Pnt corners[4] = {gp_Pnt(0, 0, 0), gp_Pnt(0, 0.01, 0.002), gp_Pnt(0.01, 0, 0.001), gp_Pnt(0.01, 0.01, 0)};
  const TColgp_Array2OfPnt poles(corners[0], 1, 2, 1, 2);
  return BRepBuilderAPI_MakeFace(new Geom_BezierSurface(poles), 1e-7).Face();
}

class FacePairDetailsTest : public NuvantaTest {
 protected:
  void TearDown() override {
    m_records.clear();
    for (IFace2* f : m_faces) f->Release();
    m_faces.clear();
    NuvantaTest::TearDown();
  }
  // Opens the shape as a part; its faces' records and Open CASCADE's faces in host order.
  void Load(const std::string& name, const TopoDS_Shape& shape) {
    host::HostDocument* part = Open(WriteShapePart(name, &shape));
    ASSERT_NE(part, nullptr);
    if (!m_pTheApp) {
      ASSERT_TRUE(StartTool());
    }
    CAddInDoc* doc = WrapperOf(part);
    ASSERT_NE(doc, nullptr);
    const size_t first = m_faces.size();
    for (IFace2* f : FacesOf(doc)) {
      m_faces.push_back(f);
      m_records.push_back(std::make_unique<qmnvtCvFace>(f, doc));
    }
    m_occt.resize(m_faces.size());
    // The host's faces follow Open CASCADE's; each is matched by area and kind, checked below.
    std::vector<FpdOcct> measured;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) measured.push_back(FpdMeasure(TopoDS::Face(f.Current())));
    ASSERT_EQ(measured.size(), m_faces.size() - first);
    for (size_t i = first; i < m_faces.size(); ++i) m_occt[i] = measured[i - first];
  }
  qmnvtCvFace* Record(size_t i) { return m_records[i].get(); }
  static std::string Text(int id) {
    CResHandleScope scope(m_pTheApp->GetResourceHandle());
    return LoadResString(id).str();
  }
  static std::string Triple(const double* v) {
    CString t;
    t.Format("(%2.4f, %2.4f, %2.4f)", v[0], v[1], v[2]);
    return t.str();
  }
  static std::string Length(double value) {
    std::unique_ptr<qmCvLengthUnit> unit(NewNvtLengthUnit());
    return unit->FormatValue(value, true, false).str();
  }

  std::vector<IFace2*> m_faces;
  std::vector<std::unique_ptr<qmnvtCvFace>> m_records;
  std::vector<FpdOcct> m_occt;
};

// Every face of a box, cylinder, cone, sphere, torus and revolved sheet against Open CASCADE:
// area, perimeter, edge and loop counts and the kind; a plane's normal points out of the body.
TEST_F(FacePairDetailsTest, MeasuresAgainstOpenCascade) {
  const struct {
    const char* name;
    TopoDS_Shape shape;
  } shapes[] = {
      {"box.crvprt", BRepPrimAPI_MakeBox(0.01, 0.02, 0.03).Shape()},
      {"cylinder.crvprt", BRepPrimAPI_MakeCylinder(0.005, 0.02).Shape()},
      {"cone.crvprt", BRepPrimAPI_MakeCone(0.01, 0, 0.02).Shape()},
      {"sphere.crvprt", BRepPrimAPI_MakeSphere(0.015).Shape()},
      {"torus.crvprt", BRepPrimAPI_MakeTorus(0.02, 0.005).Shape()},
      {"revolved.crvprt", FpdRevolved()},
  };
  for (const auto& s : shapes) Load(s.name, s.shape);
  ASSERT_FALSE(HasFatalFailure());
  const std::map<GeomAbs_SurfaceType, int> codes = {
      {GeomAbs_Plane, 4001}, {GeomAbs_Cylinder, 4002}, {GeomAbs_Cone, 4003},
      {GeomAbs_Sphere, 4004}, {GeomAbs_Torus, 4005},  {GeomAbs_SurfaceOfRevolution, 4010}};
  std::set<int> kinds;
  for (size_t i = 0; i < m_faces.size(); ++i) {
    SCOPED_TRACE(i);
    CFacePairDetails details;
    details.Compute(Record(i), Record(i));
    const CFacePairDetails::Face& d = details.face[0];
    const FpdOcct& o = m_occt[i];
    EXPECT_EQ(d.id, int(Record(i)->GetFaceNumber()));
    EXPECT_NEAR(d.area, o.area, 1e-9 * std::max(1.0, o.area));
    EXPECT_NEAR(d.perimeter, o.perimeter, 1e-7);
    EXPECT_EQ(d.edgeCount, o.edges);
    EXPECT_EQ(d.loopCount, o.loops);
    ASSERT_TRUE(codes.count(o.type));
    EXPECT_EQ(d.surfaceType, codes.at(o.type));
    kinds.insert(d.surfaceType);
    EXPECT_EQ(d.surfaceTypeName.str(), Text(FacePairSurfaceTypeMessage(d.surfaceType)));
    EXPECT_EQ(d.perimeterText.str(), Length(o.perimeter));
    if (d.surfaceType == 4001) {
      EXPECT_NEAR(d.plane[0], o.outward.X(), 1e-12);
      EXPECT_NEAR(d.plane[1], o.outward.Y(), 1e-12);
      EXPECT_NEAR(d.plane[2], o.outward.Z(), 1e-12);
    }
  }
  EXPECT_EQ(kinds, (std::set<int>{4001, 4002, 4003, 4004, 4005, 4010}));
}

// The rows of a pair follow face 1's kind: a cylinder against a plane gives the cylinder's
// rows, with zero triples and empty texts for the plane; a B-spline face gives the six common
// rows only; the parameter rows of each kind hold its values; building twice builds once.
TEST_F(FacePairDetailsTest, RowsByFace1sKind) {
  Load("cylinder.crvprt", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.001, 0.002, 0.003), gp::DZ()), 0.005, 0.02).Shape());
  Load("sheet.crvprt", FpdBezierSheet());
  Load("torus.crvprt", BRepPrimAPI_MakeTorus(0.02, 0.005).Shape());
  Load("cone.crvprt", BRepPrimAPI_MakeCone(0.01, 0.002, 0.02).Shape());
  ASSERT_FALSE(HasFatalFailure());
  auto of = [&](int code) {
    for (size_t i = 0; i < m_faces.size(); ++i) {
      com::ComPtr<ISurface> s;
      m_faces[i]->IGetSurface(s.Put());
      long c = 0;
      s->Identity(&c);
      if (c == code) return Record(i);
    }
    return static_cast<qmnvtCvFace*>(nullptr);
  };
  qmnvtCvFace* cylinder = of(4002);
  qmnvtCvFace* plane = of(4001);
  qmnvtCvFace* sheet = of(4006);
  qmnvtCvFace* torus = of(4005);
  qmnvtCvFace* cone = of(4003);
  ASSERT_TRUE(cylinder && plane && sheet && torus && cone);
  const double zero[3] = {0, 0, 0};
  struct Row {
    std::string first, second;
  };
  auto rows = [](CFacePairDetails& d) {
    std::vector<Row> out;
    for (qmCompareInfo* r : d.rows) out.push_back({r->GetValueText(0).str(), r->GetValueText(1).str()});
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(d.rows[int(i)]->kind, 0);
    return out;
  };
  auto names = [](CFacePairDetails& d) {
    std::vector<std::string> out;
    for (qmCompareInfo* r : d.rows) out.push_back(r->name.str());
    return out;
  };
  std::vector<std::string> common;
  for (int id : {2856, 2857, 2858, 2859, 2860, 2861}) common.push_back(Text(id));
  auto with = [&](std::initializer_list<int> ids) {
    std::vector<std::string> out = common;
    for (int id : ids) out.push_back(Text(id));
    return out;
  };
  {
    CFacePairDetails d;
    d.Compute(cylinder, plane);
    d.BuildCompareRows();
    EXPECT_EQ(names(d), with({2863, 2864, 2865}));
    const std::vector<Row> r = rows(d);
    EXPECT_EQ(r[6].first, Triple(d.face[0].cylinder));
    EXPECT_EQ(r[6].first, "(0.0010, 0.0020, 0.0030)");
    EXPECT_EQ(r[6].second, Triple(zero));
    EXPECT_EQ(r[7].first, "(0.0000, 0.0000, 1.0000)");
    EXPECT_EQ(r[7].second, Triple(zero));
    EXPECT_EQ(r[8].first, Length(0.005));
    EXPECT_EQ(r[8].second, "");
    CString id1, id2;
    id1.Format(Text(257).c_str(), int(cylinder->GetFaceNumber()));
    id2.Format(Text(258).c_str(), int(plane->GetFaceNumber()));
    EXPECT_EQ(r[0].first, id1.str());
    EXPECT_EQ(r[0].second, id2.str());
    EXPECT_EQ(r[3].first, "2");
    EXPECT_EQ(r[4].first, "2");
    EXPECT_EQ(r[5].first, Text(152));
    EXPECT_EQ(r[5].second, Text(151));
    d.BuildCompareRows();
    EXPECT_EQ(d.rows.GetSize(), 9) << "rows are built once";
  }
  {
    CFacePairDetails d;
    d.Compute(sheet, cylinder);
    d.BuildCompareRows();
    EXPECT_EQ(names(d), common) << "a B-spline face has its name only";
    EXPECT_EQ(rows(d)[5].first, Text(155));
  }
  {
    CFacePairDetails d;
    d.Compute(torus, torus);
    d.BuildCompareRows();
    EXPECT_EQ(names(d), with({2867, 2864, 2868, 2869}));
    EXPECT_EQ(rows(d)[8].first, Length(0.02));
    EXPECT_EQ(rows(d)[9].first, Length(0.005));
  }
  {
    CFacePairDetails d;
    d.Compute(cone, cone);
    d.BuildCompareRows();
    EXPECT_EQ(names(d), with({2863, 2864, 2865, 2866}));
    std::unique_ptr<qmCvAngleUnit> angle(NewNvtAngleUnit());
    EXPECT_EQ(rows(d)[9].first, angle->FormatValue(d.face[0].cone[7], true, false).str());
    EXPECT_NEAR(d.face[0].cone[7], std::atan(0.008 / 0.02), 1e-12);
  }
  // A missing face: nothing is read, the record keeps its zeros.
  CFacePairDetails d;
  d.Compute(cylinder, nullptr);
  EXPECT_EQ(d.face[0].id, 0);
  EXPECT_EQ(d.face[0].surfaceType, 0);
  d.BuildCompareRows();
  EXPECT_EQ(d.rows.GetSize(), 6);
  d.ClearRows();
  EXPECT_EQ(d.rows.GetSize(), 0);
}

}  // namespace
}  // namespace halvory::test

namespace halvory::test {
namespace {

// The face details dialog of a cylinder (face 1) and a plane (face 2): its caption and the two
// faces' numbers and counts; each list holds its own face's rows, four for the cylinder and two
// for the plane, and is as wide as its own widest row; a row chosen in one list is chosen in the
// other. Without faces it shows numbers 0 and one empty row in each list.
TEST_F(FacePairDetailsTest, TheDialogShowsBothFaces) {
  Load("cylinder.crvprt", BRepPrimAPI_MakeCylinder(0.005, 0.02).Shape());
  Load("sheet.crvprt", FpdBezierSheet());
  ASSERT_FALSE(HasFatalFailure());
  qmnvtCvFace* cylinder = nullptr;
  qmnvtCvFace* plane = nullptr;
  qmnvtCvFace* sheet = nullptr;
  for (size_t i = 0; i < m_faces.size(); ++i) {
    com::ComPtr<ISurface> s;
    m_faces[i]->IGetSurface(s.Put());
    long c = 0;
    s->Identity(&c);
    if (c == 4002) cylinder = Record(i);
    if (c == 4001 && !plane) plane = Record(i);
    if (c == 4006) sheet = Record(i);
  }
  ASSERT_TRUE(cylinder && plane && sheet);
  struct Seen {
    std::string caption, face1, face2;
    int loops1 = -1, edges2 = -1;
    std::vector<std::string> rows[2];
    int extent[2] = {-1, -1}, widest[2] = {0, 0};
    int followed = -1;
  };
  auto run = [&](qmnvtCvFace* f1, qmnvtCvFace* f2) {
    Seen seen;
    platform::ScriptedUserAgent agent;
    agent.ExpectDialog(platform::DialogScript(CFaceDetails::IDD).Do([&](CDialog& d) {
      auto& dialog = dynamic_cast<CFaceDetails&>(d);
      CString text;
      dialog.GetWindowText(text);
      seen.caption = text.str();
      dialog.GetDlgItemText(CFaceDetails::IDC_FACE1_CAPTION, text);
      seen.face1 = text.str();
      dialog.GetDlgItemText(CFaceDetails::IDC_FACE2_CAPTION, text);
      seen.face2 = text.str();
      seen.loops1 = int(dialog.GetDlgItemInt(CFaceDetails::IDC_FACE1_LOOPS));
      seen.edges2 = int(dialog.GetDlgItemInt(CFaceDetails::IDC_FACE2_EDGES));
      for (int side = 0; side < 2; ++side) {
        CListBox& list = dialog.GetList(side);
        CDC* dc = list.GetDC();
        for (int i = 0; i < list.GetCount(); ++i) {
          list.GetText(i, text);
          seen.rows[side].push_back(text.str());
          seen.widest[side] = std::max(seen.widest[side], int(dc->GetTextExtent(text).cx));
        }
        list.ReleaseDC(dc);
        seen.extent[side] = list.GetHorizontalExtent();
      }
      if (dialog.GetList(0).GetCount() > 1 && dialog.GetList(1).GetCount() > 1) {
        dialog.GetList(0).UserSelect(1);
        seen.followed = dialog.GetList(1).GetCurSel();
      }
    }).Click(IDOK));
    platform::ScopedUserAgent scope(agent);
    // As the result dialog opens it: with the tool's language file current.
    CResHandleScope resources(m_pTheApp->GetResourceHandle());
    CFaceDetails dialog("Pair 1", f1, f2);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(agent.Pending(), 0u);
    for (const std::string& p : agent.Problems()) ADD_FAILURE() << p;
    return seen;
  };
  const Seen pair = run(cylinder, plane);
  EXPECT_EQ(pair.caption, Text(161) + "Pair 1");
  CString id1, id2;
  id1.Format(Text(257).c_str(), int(cylinder->GetFaceNumber()));
  id2.Format(Text(258).c_str(), int(plane->GetFaceNumber()));
  EXPECT_EQ(pair.face1, id1.str());
  EXPECT_EQ(pair.face2, id2.str());
  EXPECT_EQ(pair.loops1, 2) << "a full cylinder has two loops";
  EXPECT_EQ(pair.edges2, 1) << "a cap has its circle";
  ASSERT_EQ(pair.rows[0].size(), 4u);
  ASSERT_EQ(pair.rows[1].size(), 2u);
  EXPECT_EQ(pair.rows[0][0], Text(152));
  EXPECT_EQ(pair.rows[1][0], Text(151));
  for (int side = 0; side < 2; ++side) EXPECT_EQ(pair.extent[side], pair.widest[side]) << side;
  EXPECT_EQ(pair.followed, 1);
  // Four rows against one: each list as wide as its own rows.
  const Seen narrow = run(cylinder, sheet);
  ASSERT_EQ(narrow.rows[1], std::vector<std::string>{Text(155)});
  for (int side = 0; side < 2; ++side) EXPECT_EQ(narrow.extent[side], narrow.widest[side]) << side;
  EXPECT_GT(narrow.widest[0], narrow.widest[1]);
  const Seen none = run(nullptr, nullptr);
  CString zero1, zero2;
  zero1.Format(Text(257).c_str(), 0);
  zero2.Format(Text(258).c_str(), 0);
  EXPECT_EQ(none.face1, zero1.str());
  EXPECT_EQ(none.face2, zero2.str());
  EXPECT_EQ(none.rows[0], std::vector<std::string>{""});
  EXPECT_EQ(none.rows[1], std::vector<std::string>{""});
}

}  // namespace
}  // namespace halvory::test
