/*
 * Works out independently what the simplification searches should find, and runs those searches
 * into plain values that tests can compare. SetUp measures the two bodies of the sample; ScaleOf
 * turns a body's volume into a length, and ExpectedFor multiplies that by each factor to get the
 * limits it holds the sample tables against, so both need SetUp to have succeeded. SizeSearch and
 * VolumeSearch pass their raw results through Take, which copies them out and then frees them. The
 * table of volume changes needs no fixture and is built from Open CASCADE shapes on first use.
 */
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

// Shared with the code under test rather than copied, so that sizes lying right at a limit are
// judged with the same tolerance on both sides.
constexpr double kEps = kRvnSimplifyEpsilon;

TopoDS_Shape BoxShape(const fr::Box& b) {
  return BRepPrimAPI_MakeBox(gp_Pnt(b.x0, b.y0, b.z0), b.dx, b.dy, b.dz).Shape();
}

// Built at the origin, since only the volume is wanted and that does not depend on the place.
double Cylinder(double radius, double height) {
  return ShapeVolume(BRepPrimAPI_MakeCylinder(radius, height).Shape());
}

// What rounding the edge between the top and the front of a post takes off it, from r1 at one end
// of the edge to r2 at the other.
double RoundedOff(double r1, double r2) {
  // Post 0 stands for whichever post the fillet lies on, so the result fits edges of the same
  // length only.
  const fr::Box b = frsm::Post(0);
  const TopoDS_Shape post = BoxShape(b);
  TopoDS_Edge edge;
  // The edge is found by its midpoint: of a box's twelve edges, only the one along x at the front
  // top has its middle at both y0 and the top height. The explorer meets an edge once for each
  // face it bounds, so the match comes up twice.
  for (TopExp_Explorer e(post, TopAbs_EDGE); e.More(); e.Next()) {
    GProp_GProps line;
    BRepGProp::LinearProperties(e.Current(), line);
    const gp_Pnt mid = line.CentreOfMass();
    if (std::abs(mid.Y() - b.y0) < 1e-9 && std::abs(mid.Z() - (b.z0 + b.dz)) < 1e-9) edge = TopoDS::Edge(e.Current());
  }
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
  EXPECT_FALSE(edge.IsNull());
  BRepFilletAPI_MakeFillet fillet(post);
  // The radius runs from r1 to r2 along the edge; equal values give a plain fillet. A constant 1
  // mm over 10 mm takes off (1 - pi/4) * 10, about 2.15 cubic mm.
  fillet.Add(r1, r2, edge);
  fillet.Build();
  EXPECT_TRUE(fillet.IsDone());
  return ShapeVolume(post) - ShapeVolume(fillet.Shape());
}

}  // namespace

const std::map<std::string, double>& OcctVolumeChanges() {
  // The sample's values are constants: Open CASCADE's volumes are made once.
  static const std::map<std::string, double> changes = [] {
    std::map<std::string, double> v;
    v["Base"] = ShapeVolume(BoxShape(frsm::kBase));
    for (int k = 0; k < frsm::kPostCount; ++k) v[frsm::PostName(k)] = ShapeVolume(BoxShape(frsm::Post(k)));
    v["Island"] = ShapeVolume(BoxShape(frsm::kIsland));
    // A fillet without items has one radius on one edge. With items, each is rounded on a fresh
    // post and the volumes are added, which holds as long as the edges do not meet.
    for (const frsm::FilletSample& f : frsm::Fillets()) {
      double off = 0.0;
      if (f.items.empty())
        off = RoundedOff(f.radius, f.radius);
      else
        for (double r : f.items) off += RoundedOff(r, r);
      v[f.name] = off;
    }
    for (const frsm::VarFilletSample& f : frsm::VarFillets()) v[f.name] = RoundedOff(f.start, f.end);
    // Chamfers of a straight edge 10 mm long cut a prism, those of a corner a tetrahedron.
    const double edge = frsm::Post(0).dx;
    // Legs of 1, 2 and 3 mm at a corner give 1 cubic mm; legs of 1 and 2 mm along the 10 mm edge
    // give 10; a distance of 1 mm gives 5. Type 18 takes the last branch too, although the size
    // search records no value for it.
    for (const frsm::ChamferSample& c : frsm::Chamfers()) {
      if (c.type == 3)
        v[c.name] = c.vertex[0] * c.vertex[1] * c.vertex[2] / 6;
      else if (c.type == 2)
        v[c.name] = c.distance * c.distance2 / 2 * edge;
      else
        v[c.name] = c.distance * c.distance / 2 * edge;  // 45 degrees: both legs the distance
    }
    // End condition 1 goes through the base, so the base's thickness replaces the hole's depth.
    for (const frsm::HoleSample& h : frsm::Holes())
      v[h.name] = Cylinder(h.diameter / 2, h.endCondition == 1 ? frsm::kBase.dz : h.depth);
    for (const frsm::WizardHoleSample& w : frsm::WizardHoles()) {
      if (w.counterboreDiameter > 0) {
        const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(w.diameter / 2, w.depth).Shape();
        const TopoDS_Shape counterbore =
            BRepPrimAPI_MakeCylinder(w.counterboreDiameter / 2, w.counterboreDepth).Shape();
        // Both cylinders start at the origin on one axis, so they overlap and adding their volumes
        // would count the shared part twice. A 6 mm bore 10 deep with a 10 mm counterbore 4 deep
        // gives 90 + 100 - 36 = 154 pi cubic mm.
        v[w.name] = ShapeVolume(BRepAlgoAPI_Fuse(bore, counterbore).Shape());
      } else {
        v[w.name] = Cylinder(w.diameter / 2, w.depth);
      }
    }
    // Bosses and cuts are both entered as positive volumes.
    for (const frsm::ExtrudeSample& e : frsm::Extrusions())
      v[e.name] = Cylinder(e.radius, e.end == 1 ? frsm::kBase.dz : e.depth);
    return v;
  }();
  return changes;
}

void SimplifyTest::SetUp() {
  ListTest::SetUp();
  // A failed ASSERT in the base's SetUp returns from that function only, so it has to be asked for
  // here before the document is used.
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
  // The two lines below index both volumes, so any other number of bodies must stop here.
  ASSERT_EQ(volumes.size(), 2u);
  m_baseVolume = std::max(volumes[0], volumes[1]);
  m_islandVolume = std::min(volumes[0], volumes[1]);
}

double SimplifyTest::ScaleOf(const std::string& feature) const {
  // A name that is neither the island nor a hole marked as lying on it counts as the base's. A
  // body of 1e-6 cubic metres has a cube root of 0.01 m, which gives a scale of 1 mm.
  bool island = feature == "Island";
  for (const frsm::HoleSample& h : frsm::Holes())
    if (feature == h.name) island = h.island;
  return 0.1 * std::cbrt(island ? m_islandVolume : m_baseVolume);
}

// A factor of 0 or less leaves its category out. Tests may compare position by position, so the
// order of the blocks is part of the result: fillets, variable fillets, chamfers, holes, wizard
// holes, bosses, cuts.
std::vector<Expected> SimplifyTest::ExpectedFor(double fillet, double chamfer, double hole, double extrude) const {
  std::vector<Expected> out;
  auto limit = [&](const std::string& name, double factor) { return ScaleOf(name) * factor; };
  if (fillet > 0) {
    for (const frsm::FilletSample& f : frsm::Fillets()) {
      const double L = limit(f.name, fillet);
      if (f.items.empty()) {
        // A single radius equal to the limit is found, while an item below must be smaller than
        // the limit by more than the tolerance.
        if (f.radius <= L + kEps) out.push_back({f.name, f.radius, 3017});
        continue;
      }
      for (double r : f.items)
        if (L > r + kEps) {
          out.push_back({f.name, r, 3017});
          // One entry for each feature, with the first radius under the limit and not the
          // smallest: items 3, 2, 1 with a limit of 2.5 record 2.
          break;
        }
    }
    for (const frsm::VarFilletSample& v : frsm::VarFillets()) {
      const double L = limit(v.name, fillet);
      for (double r : {v.start, v.end})
        if (L > r + kEps) {
          out.push_back({v.name, r, 3004});
          break;
        }
    }
  }
  if (chamfer > 0) {
    for (const frsm::ChamferSample& c : frsm::Chamfers()) {
      // The tolerance is already in L here, unlike in the fillet blocks.
      const double L = limit(c.name, chamfer) + kEps;
      if (c.type == 18) {
        out.push_back({c.name, -1, 0});  // found, never measured
      } else if (c.type == 1) {
        if (c.distance <= L) out.push_back({c.name, c.distance, 3018});
      } else if (c.type == 2) {
        // One distance within the limit is enough, and the smaller is recorded. Distances 2 and 1
        // with a limit of 1.5 give 1 with text 3009; equal distances give 3009 too.
        if (!(c.distance > L && c.distance2 > L))
          out.push_back({c.name, std::min(c.distance, c.distance2), c.distance < c.distance2 ? 3008 : 3009});
      } else {
        const double* d = c.vertex;
        if (!(d[0] > L && d[1] > L && d[2] > L)) {
          // The smaller of the first two is taken, then the third if it is smaller still. Legs 3,
          // 2, 1 end at 1 with 3010, while three equal legs stay with 3009.
          double value = d[0] < d[1] ? d[0] : d[1];
          int text = d[0] < d[1] ? 3008 : 3009;
          if (value > d[2]) {
            value = d[2];
            text = 3010;
          }
          out.push_back({c.name, value, text});
        }
      }
    }
  }
  if (hole > 0) {
    for (const frsm::HoleSample& h : frsm::Holes())
      if (h.diameter <= limit(h.name, hole) + kEps) out.push_back({h.name, h.diameter, 2724});
    for (const frsm::WizardHoleSample& w : frsm::WizardHoles())
      if (w.diameter <= limit(w.name, hole) + kEps) out.push_back({w.name, w.diameter, 2724});
  }
  if (extrude > 0) {
    struct E {
      std::string name;
      long end;
      double depth;
    };
    std::vector<E> bosses = {{"Base", 0, frsm::kBase.dz}};
    for (int k = 0; k < frsm::kPostCount; ++k) bosses.push_back({frsm::PostName(k), 0, frsm::Post(k).dz});
    bosses.push_back({"Island", 0, frsm::kIsland.dz});
    std::vector<E> cuts;
    // A type beginning with B is a boss and anything else a cut; the sample's extrusions follow
    // the base, posts and island.
    for (const frsm::ExtrudeSample& e : frsm::Extrusions()) (e.type[0] == 'B' ? bosses : cuts).push_back({e.name, e.end, e.depth});
    // Only end conditions 0 and 6 are measured by depth, so an extrusion through the base is not
    // expected however small its depth field is.
    for (const auto* kind : {&bosses, &cuts})
      for (const E& e : *kind)
        if ((e.end == 0 || e.end == 6) && e.depth <= limit(e.name, extrude) + kEps)
          out.push_back({e.name, e.depth, 3011});
  }
  return out;
}

SearchOutcome SimplifyTest::Take(int count, int error, QMFpArray<IFeature*>& found,
                                 QMFpArray<qmAPSFeature*>& records) {
  SearchOutcome out;
  out.count = count;
  out.error = error;
  // A null entry or one whose name cannot be read is skipped, so found may be shorter than count.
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
    // Records sharing a display name overwrite each other here, while recordOrder keeps both.
    out.records[name] = {r->label.str(), r->criterionText.str(), r->value, r->limit};
  }
  // Released last, since the names and values above are read through these pointers.
  ReleaseFoundFeatures(found);
  DeleteCandidateRecords(records, true);
  return out;
}

SearchOutcome SimplifyTest::SizeSearch(double fillet, double chamfer, double hole, double extrude, int marked) {
  QMFpArray<IFeature*> found;
  QMFpArray<qmAPSFeature*> records;
  // A start value that shows up in the outcome if the search leaves the error unset.
  int error = -7;
  const int count = FindSimplifiableFeatures(fillet, chamfer, hole, extrude, marked, &error, found, records);
  return Take(count, error, found, records);
}

SearchOutcome SimplifyTest::VolumeSearch(double factor, bool allTypes, const CString& categories) {
  // Not passed to the search: it only gives Take its argument, so the outcome's found stays empty
  // and the results are in the records.
  QMFpArray<IFeature*> found;
  QMFpArray<qmAPSFeature*> records;
  int error = -7;
  const int count = DispatchSimplifyByType(factor, allTypes, categories, records, &error, nullptr);
  return Take(count, error, found, records);
}

}  // namespace halvory::test
