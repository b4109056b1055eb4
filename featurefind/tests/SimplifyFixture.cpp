#include "featurefind/tests/SimplifyFixture.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <sstream>

#include "featuremodel/modFeature.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFeature.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {

namespace {

double ShapeVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return std::fabs(props.Mass());
}

TopoDS_Shape BoxShape(const fr::Box& b) {
  return BRepPrimAPI_MakeBox(gp_Pnt(b.x0, b.y0, b.z0), b.dx, b.dy, b.dz).Shape();
}

double Cylinder(double radius, double height) {
  return ShapeVolume(BRepPrimAPI_MakeCylinder(radius, height).Shape());
}

// What rounding the edge between the top and the front of a post takes off it, from r1 at one end
// of the edge to r2 at the other.
double RoundedOff(double r1, double r2) {
  const fr::Box b = frs::Post(0);
  const TopoDS_Shape post = BoxShape(b);
  TopoDS_Edge edge;
  for (TopExp_Explorer e(post, TopAbs_EDGE); e.More(); e.Next()) {
    GProp_GProps line;
    BRepGProp::LinearProperties(e.Current(), line);
    const gp_Pnt mid = line.CentreOfMass();
    if (std::abs(mid.Y() - b.y0) < 1e-9 && std::abs(mid.Z() - (b.z0 + b.dz)) < 1e-9) edge = TopoDS::Edge(e.Current());
  }
  EXPECT_FALSE(edge.IsNull());
  BRepFilletAPI_MakeFillet fillet(post);
  fillet.Add(r1, r2, edge);
  fillet.Build();
  EXPECT_TRUE(fillet.IsDone());
  return ShapeVolume(post) - ShapeVolume(fillet.Shape());
}

}  // namespace

std::map<std::string, double> OcctVolumeChanges() {
  std::map<std::string, double> v;
  v["Base"] = ShapeVolume(BoxShape(frs::kBase));
  for (int k = 0; k < frs::kPostCount; ++k) v[frs::PostName(k)] = ShapeVolume(BoxShape(frs::Post(k)));
  v["Island"] = ShapeVolume(BoxShape(frs::kIsland));
  for (const frs::FilletSample& f : frs::Fillets()) {
    double off = 0.0;
    if (f.items.empty())
      off = RoundedOff(f.radius, f.radius);
    else
      for (double r : f.items) off += RoundedOff(r, r);
    v[f.name] = off;
  }
  for (const frs::VarFilletSample& f : frs::VarFillets()) v[f.name] = RoundedOff(f.start, f.end);
  // Chamfers of a straight edge 10 mm long cut a prism, those of a corner a tetrahedron.
  const double edge = frs::Post(0).dx;
  for (const frs::ChamferSample& c : frs::Chamfers()) {
    if (c.type == 3)
      v[c.name] = c.vertex[0] * c.vertex[1] * c.vertex[2] / 6;
    else if (c.type == 2)
      v[c.name] = c.distance * c.distance2 / 2 * edge;
    else
      v[c.name] = c.distance * c.distance / 2 * edge;  // 45 degrees: both legs the distance
  }
  for (const frs::HoleSample& h : frs::Holes())
    v[h.name] = Cylinder(h.diameter / 2, h.endCondition == 1 ? frs::kBase.dz : h.depth);
  for (const frs::WizardHoleSample& w : frs::WizardHoles()) {
    if (w.counterboreDiameter > 0) {
      const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(w.diameter / 2, w.depth).Shape();
      const TopoDS_Shape counterbore = BRepPrimAPI_MakeCylinder(w.counterboreDiameter / 2, w.counterboreDepth).Shape();
      v[w.name] = ShapeVolume(BRepAlgoAPI_Fuse(bore, counterbore).Shape());
    } else {
      v[w.name] = Cylinder(w.diameter / 2, w.depth);
    }
  }
  for (const frs::ExtrudeSample& e : frs::Extrusions())
    v[e.name] = Cylinder(e.radius, e.end == 1 ? frs::kBase.dz : e.depth);
  return v;
}

void SimplifyTest::SetUp() {
  ListTest::SetUp();
  if (HasFatalFailure()) return;
  // The bodies' volumes as Open CASCADE measures their shapes: the island is the small one.
  std::vector<double> volumes;
  for (const auto& body : m_doc->Bodies()) {
    std::string text, why;
    ASSERT_EQ(platform::BodyToBrepText(body.Get(), &text, &why), S_OK) << why;
    TopoDS_Shape shape;
    BRep_Builder builder;
    std::istringstream in(text);
    BRepTools::Read(shape, in, builder);
    volumes.push_back(ShapeVolume(shape));
  }
  ASSERT_EQ(volumes.size(), 2u);
  m_baseVolume = std::max(volumes[0], volumes[1]);
  m_islandVolume = std::min(volumes[0], volumes[1]);
}

double SimplifyTest::ScaleOf(const std::string& feature) const {
  bool island = feature == "Island";
  for (const frs::HoleSample& h : frs::Holes())
    if (feature == h.name) island = h.island;
  return 0.1 * std::cbrt(island ? m_islandVolume : m_baseVolume);
}

SearchOutcome SimplifyTest::Take(int count, int error, QMFpArray<IFeature*>& found,
                                 QMFpArray<qmAPSFeature*>& records) {
  SearchOutcome out;
  out.count = count;
  out.error = error;
  for (IFeature* f : found) {
    BSTR name = nullptr;
    if (f && SUCCEEDED(f->GetName(&name)) && name) {
      out.found.push_back(com::ToString(name));
      SysFreeString(name);
    }
  }
  for (qmAPSFeature* r : records) {
    const std::string name = r->displayName.str();
    out.recordOrder.push_back(name);
    out.records[name] = {r->label.str(), r->criterionText.str(), r->value, r->limit};
  }
  ReleaseFoundFeatures(found);
  DeleteCandidateRecords(records, true);
  return out;
}

SearchOutcome SimplifyTest::SizeSearch(double fillet, double chamfer, double hole, double extrude, int marked) {
  QMFpArray<IFeature*> found;
  QMFpArray<qmAPSFeature*> records;
  int error = -7;
  const int count = FindSimplifiableFeatures(fillet, chamfer, hole, extrude, marked, &error, found, records);
  return Take(count, error, found, records);
}

SearchOutcome SimplifyTest::VolumeSearch(double factor, bool allTypes, const CString& categories) {
  QMFpArray<IFeature*> found;
  QMFpArray<qmAPSFeature*> records;
  int error = -7;
  const int count = DispatchSimplifyByType(factor, allTypes, categories, records, &error, nullptr);
  return Take(count, error, found, records);
}

}  // namespace halvory::test
