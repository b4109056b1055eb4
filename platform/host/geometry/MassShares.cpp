// Mass measures of bodies face by face. A body's volume, area, centre and inertia are sums of
// what each of its faces contributes (the integrals of the divergence theorem, taken about one
// point for all the bodies of a store that lie at one place), and a face contributes the same to
// every body it is part of: bodies that share faces
// (the bodies a part has before and after each of its features, say) need only their own faces
// integrated. A planar face's integrals are in turn the sums over its loops (the boundary
// integrals of each loop): the face a feature cuts a new hole into keeps the shares of its other
// loops. The integration of each face or loop is Open CASCADE's, at the relative precision the
// body measure asks of a face (kEps).
// A body told to be another with some faces taken away and others added (NoteShapeChange: the
// modeller's state after a feature, against the state it showed before) is measured from that
// body's sums: the shares of the faces that went are taken off and those of the new faces put
// on, so that its measure costs what changed rather than a walk over all its faces.
#include "platform/host/geometry/HostGeometry.h"

#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Sinert.hxx>
#include <BRepGProp_Vinert.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <vector>
#include <functional>
#include <optional>
#include <unordered_map>

namespace halvory::platform {

namespace {

constexpr double kEps = 1e-10;
// Bodies of fewer faces are walked whole even when known as another changed: their walk costs
// about what carrying them does, and their measures stay those of a walk.
constexpr size_t kCarriedFaces = 32;

}  // namespace

// What a store keeps, named rather than file-local: MassShares::Impl holds it.
namespace mass_shares_detail {

// What one face, or one loop of a planar face, adds to a body's measures, and its vertices as a
// walk over the body meets them: their sum, their number, and how far at most they lie from
// their mean.
struct Share {
  GProp_GProps volume;
  GProp_GProps surface;
  gp_XYZ vertexSum{0, 0, 0};
  long vertices = 0;
  double reach = 0.0;

  gp_XYZ Mean() const { return vertices > 0 ? vertexSum / double(vertices) : gp_XYZ(0, 0, 0); }
};

// A loop of a planar face by what its integrals depend on: the face's surface and placement, its
// orientation, and the loop's edges (in any order: a modeller that rebuilds a face makes new
// loops of the same edges).
struct LoopKey {
  const Standard_Transient* surface = nullptr;
  TopLoc_Location surfaceLocation, faceLocation, wireLocation;
  TopAbs_Orientation faceOrientation = TopAbs_FORWARD, wireOrientation = TopAbs_FORWARD;
  std::vector<TopoDS_Shape> edges;  // by their TShape, then orientation
  Handle(Geom_Surface) keep;        // holds the surface while the key lives
  size_t hash = 0;

  bool operator==(const LoopKey& o) const {
    if (surface != o.surface || faceOrientation != o.faceOrientation || wireOrientation != o.wireOrientation ||
        !surfaceLocation.IsEqual(o.surfaceLocation) || !faceLocation.IsEqual(o.faceLocation) ||
        !wireLocation.IsEqual(o.wireLocation) || edges.size() != o.edges.size())
      return false;
    for (size_t i = 0; i < edges.size(); ++i)
      if (!edges[i].IsEqual(o.edges[i])) return false;
    return true;
  }
};

struct LoopHash {
  size_t operator()(const LoopKey& k) const { return k.hash; }
};

// Sums of shares that can be taken apart again: the mass, its first moment (the centre as
// GProp_GProps keeps it, times the mass) and the matrix of inertia about the shares' point, as
// GProp_GProps::Add sums them for items about one point.
struct Sums {
  double mass = 0.0;
  gp_XYZ moment{0, 0, 0};
  gp_Mat inertia{0, 0, 0, 0, 0, 0, 0, 0, 0};

  // The raw terms of a GProp_GProps (protected there).
  struct Terms : GProp_GProps {
    explicit Terms(const GProp_GProps& g) : GProp_GProps(g) {}
    Terms(const gp_Pnt& at, const Sums& s) : GProp_GProps(at) {
      dim = s.mass;
      g.SetXYZ(std::abs(dim) >= 1e-20 ? s.moment / dim : gp_XYZ(0, 0, 0));
      inertia = s.inertia;
    }
    double Dim() const { return dim; }
    gp_XYZ Moment() const { return g.XYZ() * dim; }
    const gp_Mat& Inertia() const { return inertia; }
  };

  void Add(const GProp_GProps& share, int times) {
    const Terms t(share);
    mass += times * t.Dim();
    moment += t.Moment() * double(times);
    inertia += t.Inertia() * double(times);
  }
};

// What a body's measure keeps for the bodies measured after it from its sums: its values, the
// sums of its shares, and the mean of its vertices with how far they spread from it.
struct Measure {
  bool solid = true;
  size_t place = 0;  // the point its volume sums are taken about (MassShares::Impl::places)
  double values[12] = {};
  Sums volume, surface;
  gp_XYZ vertexSum{0, 0, 0};
  long vertices = 0;
  double spread = 0.0;
};

// A body as another one changed: the faces added (a positive count) and taken away (negative).
struct Change {
  TopoDS_Shape from;
  std::vector<std::pair<TopoDS_Shape, int>> faces;
};

// A planar face as another on the same plane with some loops added and others taken away (the
// top face a hole is cut into, and back): its share is that one's and the loops'.
struct Derivation {
  TopoDS_Shape from;
  std::vector<TopoDS_Shape> added, removed;  // wires as the faces hold them
};

// Where bodies lie, each with the shares of the faces and loops met there: the point the volume
// shares are taken about, the rough centre (the mean of the vertices, which Open CASCADE takes
// about a body of its own) of the first body measured there, so that they stay small beside the
// volumes they make up.
struct Place {
  gp_Pnt reference;
  NCollection_DataMap<TopoDS_Shape, Share, TopTools_OrientedShapeMapHasher> faces;
  std::unordered_map<LoopKey, Share, LoopHash> loops;
};

}  // namespace mass_shares_detail

namespace {

using namespace mass_shares_detail;

void TakeVertices(const TopoDS_Shape& shape, Share& share) {
  std::vector<gp_XYZ> points;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next())
    points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ());
  share.vertexSum = gp_XYZ(0, 0, 0);
  for (const gp_XYZ& p : points) share.vertexSum += p;
  share.vertices = long(points.size());
  const gp_XYZ mean = share.Mean();
  share.reach = 0.0;
  for (const gp_XYZ& p : points) share.reach = std::max(share.reach, (p - mean).Modulus());
}

// A reach about `mean` widened to hold the vertices of `part`.
double Reach(double reach, const gp_XYZ& mean, const Share& part) {
  return part.vertices > 0 ? std::max(reach, (part.Mean() - mean).Modulus() + part.reach) : reach;
}

size_t Mix(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

// Open CASCADE's integrals of one face, as its body measure sums them: the area's about the
// origin, the volume's about the reference point (the cone of the face from that point).
Share Integrate(const TopoDS_Face& face, bool solid, const gp_Pnt& reference) {
  Share out;
  const gp_Pnt origin(0, 0, 0);
  BRepGProp_Face bf;
  bf.Load(face);
  const bool natural = !TopoDS_Iterator(face).More();
  BRepGProp_Domain domain;
  if (solid) {
    BRepGProp_Vinert v;
    v.SetLocation(reference);
    if (natural) {
      v.Perform(bf, kEps);
    } else {
      domain.Init(face);
      v.Perform(bf, domain, kEps);
    }
    out.volume = v;
  }
  BRepGProp_Sinert s;
  s.SetLocation(origin);
  if (natural) {
    s.Perform(bf, kEps);
  } else {
    domain.Init(face);
    s.Perform(bf, domain, kEps);
  }
  out.surface = s;
  return out;
}

// How many places a store keeps at most: a body away from all of them is integrated whole.
constexpr size_t kPlaces = 64;

}  // namespace

struct MassShares::Impl {
  // The measures of bodies taken from their shares, and the bodies known as others changed.
  NCollection_DataMap<TopoDS_Shape, Measure, TopTools_OrientedShapeMapHasher> measures;
  NCollection_DataMap<TopoDS_Shape, Change, TopTools_OrientedShapeMapHasher> changes;
  NCollection_DataMap<TopoDS_Shape, std::vector<Derivation>, TopTools_OrientedShapeMapHasher> derived;
  long integrated = 0;
  long carried = 0;
  // The places bodies were measured at, in the order they were first met: the first body's
  // place, then one for each body that lies away from all the places before it.
  std::vector<Place> places;
  size_t spare = 4096;  // how many shares beyond the measured body's the store keeps
};

MassShares::MassShares(size_t spare) : m_impl(std::make_unique<Impl>()) {
  m_impl->spare = spare;
  // A place's maps are copied whole when the vector grows (OCCT's maps do not move).
  m_impl->places.reserve(kPlaces);
}
MassShares::~MassShares() = default;

void MassShares::Clear() {
  m_impl->places.clear();
  m_impl->measures.Clear();
  m_impl->changes.Clear();
  m_impl->derived.Clear();
}

size_t MassShares::Size() const {
  size_t n = 0;
  for (const Place& place : m_impl->places) n += size_t(place.faces.Extent()) + place.loops.size();
  return n;
}
long MassShares::Integrated() const { return m_impl->integrated; }
long MassShares::Carried() const { return m_impl->carried; }

namespace geometry {

namespace {

// A face on a plane: the plane and its placement within the face's.
bool PlanarSurface(const TopoDS_Face& face, Handle(Geom_Surface)& surface, TopLoc_Location& surfaceLocation) {
  TopoDS_Face bare = face;
  bare.Location(TopLoc_Location());
  surface = BRep_Tool::Surface(bare, surfaceLocation);
  return !surface.IsNull() && surface->DynamicType() == STANDARD_TYPE(Geom_Plane);
}

// A planar face of several loops: one face per loop on the same surface and placement (the
// loop's part of the face's integrals: an inner loop's is negative).
bool PlanarLoops(const TopoDS_Face& face, Handle(Geom_Surface)& surface, TopLoc_Location& surfaceLocation) {
  if (!PlanarSurface(face, surface, surfaceLocation)) return false;
  TopoDS_Iterator it(face);
  if (!it.More()) return false;
  it.Next();
  return it.More();
}

LoopKey KeyOf(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, const TopLoc_Location& surfaceLocation,
              const TopoDS_Shape& wire) {
  LoopKey key;
  key.surface = surface.get();
  key.keep = surface;
  key.surfaceLocation = surfaceLocation;
  key.faceLocation = face.Location();
  key.wireLocation = wire.Location();
  key.faceOrientation = face.Orientation();
  key.wireOrientation = wire.Orientation();
  for (TopoDS_Iterator e(wire, false, false); e.More(); e.Next()) key.edges.push_back(e.Value());
  std::sort(key.edges.begin(), key.edges.end(), [](const TopoDS_Shape& a, const TopoDS_Shape& b) {
    if (a.TShape().get() != b.TShape().get()) return std::less<const void*>()(a.TShape().get(), b.TShape().get());
    return a.Orientation() < b.Orientation();
  });
  size_t hash = Mix(std::hash<const void*>()(key.surface), size_t(key.faceOrientation) * 4 + size_t(key.wireOrientation));
  for (const TopoDS_Shape& e : key.edges) hash = Mix(Mix(hash, std::hash<const void*>()(e.TShape().get())), size_t(e.Orientation()));
  key.hash = hash;
  return key;
}

Share LoopShare(MassShares::Impl& store, Place& place, const TopoDS_Face& face, const Handle(Geom_Surface)& surface,
                const TopLoc_Location& surfaceLocation, const TopoDS_Shape& wire, bool solid) {
  LoopKey key = KeyOf(face, surface, surfaceLocation, wire);
  if (auto found = place.loops.find(key); found != place.loops.end()) return found->second;
  // The face as it stands but for its other loops.
  TopoDS_Face loop;
  BRep_Builder builder;
  builder.MakeFace(loop, surface, surfaceLocation, BRep_Tool::Tolerance(face));
  builder.Add(loop, wire);
  loop.Location(face.Location());
  loop.Orientation(face.Orientation());
  Share share = Integrate(loop, solid, place.reference);
  TakeVertices(loop, share);
  ++store.integrated;
  place.loops.emplace(std::move(key), share);
  return share;
}

// The share of a face known as another with loops added and taken away, when that one's is
// known: its share and those of the loops.
std::optional<Share> DerivedShare(MassShares::Impl& store, Place& place, const TopoDS_Face& face, bool solid) {
  const std::vector<Derivation>* derivations = store.derived.Seek(face);
  if (!derivations) return std::nullopt;
  for (const Derivation& d : *derivations) {
    const Share* known = place.faces.Seek(d.from);
    if (!known) continue;
    const Share from = *known;
    Handle(Geom_Surface) surface;
    TopLoc_Location surfaceLocation;
    if (!PlanarSurface(face, surface, surfaceLocation)) return std::nullopt;
    Sums volume, area;
    volume.Add(from.volume, 1);
    area.Add(from.surface, 1);
    Share share;
    share.vertexSum = from.vertexSum;
    share.vertices = from.vertices;
    std::vector<Share> added;
    const auto put = [&](const TopoDS_Face& of, const std::vector<TopoDS_Shape>& wires, int times) {
      for (const TopoDS_Shape& wire : wires) {
        Share loop = LoopShare(store, place, of, surface, surfaceLocation, wire, solid);
        if (solid) volume.Add(loop.volume, times);
        area.Add(loop.surface, times);
        share.vertexSum += loop.vertexSum * double(times);
        share.vertices += times * loop.vertices;
        if (times > 0) added.push_back(std::move(loop));
      }
    };
    put(face, d.added, 1);
    put(TopoDS::Face(d.from), d.removed, -1);
    share.volume = solid ? GProp_GProps(Sums::Terms(place.reference, volume)) : GProp_GProps(place.reference);
    share.surface = Sums::Terms(gp_Pnt(0, 0, 0), area);
    const gp_XYZ mean = share.Mean();
    share.reach = from.reach + (mean - from.Mean()).Modulus();
    for (const Share& loop : added) share.reach = Reach(share.reach, mean, loop);
    return share;
  }
  return std::nullopt;
}

const Share& FaceShare(MassShares::Impl& store, Place& place, const TopoDS_Face& face, bool solid) {
  if (const Share* known = place.faces.Seek(face)) return *known;
  Share share;
  Handle(Geom_Surface) surface;
  TopLoc_Location surfaceLocation;
  if (std::optional<Share> derived = DerivedShare(store, place, face, solid)) {
    share = std::move(*derived);
  } else if (PlanarLoops(face, surface, surfaceLocation)) {
    share.volume = GProp_GProps(place.reference);
    share.surface = GProp_GProps(gp_Pnt(0, 0, 0));
    std::vector<Share> loops;
    for (TopoDS_Iterator w(face, false, false); w.More(); w.Next()) {
      Share loop = LoopShare(store, place, face, surface, surfaceLocation, w.Value(), solid);
      if (solid) share.volume.Add(loop.volume);
      share.surface.Add(loop.surface);
      share.vertexSum += loop.vertexSum;
      share.vertices += loop.vertices;
      loops.push_back(std::move(loop));
    }
    const gp_XYZ mean = share.Mean();
    for (const Share& loop : loops) share.reach = Reach(share.reach, mean, loop);
  } else {
    share = Integrate(face, solid, place.reference);
    TakeVertices(face, share);
    long loops = 0;
    for (TopoDS_Iterator w(face); w.More(); w.Next()) ++loops;
    store.integrated += std::max(1L, loops);
  }
  return *place.faces.Bound(face, share);
}

// Faces the sums do not take as Open CASCADE's own body measure would: faces inside or outside
// the material, faces without a surface.
bool OrdinaryFace(const TopoDS_Face& f) {
  if (f.Orientation() != TopAbs_FORWARD && f.Orientation() != TopAbs_REVERSED) return false;
  TopLoc_Location l;
  return !BRep_Tool::Surface(f, l).IsNull();
}

bool OrdinaryFaces(const TopoDS_Shape& shape) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
    if (!OrdinaryFace(TopoDS::Face(ex.Current()))) return false;
  return true;
}

void Values(const GProp_GProps& surface, const GProp_GProps& volume, bool solid, double* out) {
  out[4] = surface.Mass();
  const GProp_GProps& props = solid ? volume : surface;
  if (solid) out[3] = volume.Mass();
  const gp_Pnt c = props.CentreOfMass();
  out[0] = c.X();
  out[1] = c.Y();
  out[2] = c.Z();
  out[5] = props.Mass();
  const gp_Mat m = props.MatrixOfInertia();
  out[6] = m(1, 1);
  out[7] = m(2, 2);
  out[8] = m(3, 3);
  out[9] = m(1, 2);
  out[10] = m(2, 3);
  out[11] = m(3, 1);
}

// The measure of a shape known as another changed, from that one's (itself measured or carried
// in turn, a few changes back at most): null when the change cannot be carried (a face the sums
// do not take, a body that moved away from its place's point), and the shape is walked whole.
const Measure* Carried(MassShares::Impl& store, const TopoDS_Shape& shape, bool solid, int depth = 0) {
  if (const Measure* known = store.measures.Seek(shape)) return known->solid == solid ? known : nullptr;
  const Change* change = store.changes.Seek(shape);
  if (!change || depth > 8) return nullptr;
  const Measure* from = Carried(store, change->from, solid, depth + 1);
  if (!from) return nullptr;
  Measure next = *from;
  Place& place = store.places[from->place];
  std::vector<Share> added;
  for (const auto& [shapeOfFace, times] : change->faces) {
    const TopoDS_Face& face = TopoDS::Face(shapeOfFace);
    if (times > 0 && !OrdinaryFace(face)) return nullptr;
    const Share& share = FaceShare(store, place, face, solid);
    if (solid) next.volume.Add(share.volume, times);
    next.surface.Add(share.surface, times);
    next.vertexSum += share.vertexSum * double(times);
    next.vertices += times * share.vertices;
    if (times > 0) added.push_back(share);
  }
  if (next.vertices <= 0) return nullptr;
  // The vertices spread from their mean no further than the old ones did from theirs, moved by
  // how far the mean moved, or than the new faces' reach: the shares' point must lie within.
  const gp_XYZ centre = next.vertexSum / double(next.vertices);
  next.spread = from->spread + (centre - from->vertexSum / double(from->vertices)).Modulus();
  for (const Share& share : added) next.spread = Reach(next.spread, centre, share);
  if ((place.reference.XYZ() - centre).Modulus() > next.spread) return nullptr;
  Values(Sums::Terms(gp_Pnt(0, 0, 0), next.surface), Sums::Terms(place.reference, next.volume), solid, next.values);
  ++store.carried;
  return store.measures.Bound(shape, next);
}

}  // namespace

bool MeasureMass(const TopoDS_Shape& shape, bool solid, MassShares* shares, size_t faceCount, double* out) {
  MassShares::Impl* store = shares ? &shares->Data() : nullptr;
  // Shares of bodies long gone are dropped now and then rather than tracked. The places and the
  // points they are taken about stay: a body measured before (a roll-back state, a generation
  // taken back) gives the very sums it gave then.
  if (store && shares->Size() > 4 * faceCount + store->spare)
    for (Place& place : store->places) {
      place.faces.Clear();
      place.loops.clear();
    }
  if (store && (store->measures.Extent() > 4096 || store->changes.Extent() > 4096)) {
    store->measures.Clear();
    store->changes.Clear();
  }
  if (store && !store->places.empty() && shape.Location().IsIdentity() && faceCount >= kCarriedFaces)
    if (const Measure* known = Carried(*store, shape, solid)) {
      std::copy(std::begin(known->values), std::end(known->values), out);
      return true;
    }
  GProp_GProps surface, volume;
  // The mean of the shape's vertices and how far they lie from it.
  Share whole;
  TakeVertices(shape, whole);
  const gp_XYZ centre = whole.Mean();
  const gp_XYZ& vertexSum = whole.vertexSum;
  const long vertices = whole.vertices;
  const double spread = whole.reach;
  if (store && vertices > 0 && store->places.empty()) store->places.push_back(Place{gp_Pnt(centre), {}, {}});
  // The shares are taken about the first place whose point lies within the shape's vertices
  // (no further from their mean than the farthest of them), or about a new place at their mean.
  size_t at = store ? store->places.size() : 0;
  if (store && shape.Location().IsIdentity() && OrdinaryFaces(shape)) {
    at = size_t(std::find_if(store->places.begin(), store->places.end(),
                             [&](const Place& p) { return p.reference.XYZ().Subtracted(centre).Modulus() <= spread; }) -
                store->places.begin());
    if (at == store->places.size() && vertices > 0 && at < kPlaces) store->places.push_back(Place{gp_Pnt(centre), {}, {}});
  }
  // A placed shape, one with a face the sums do not take, or one away from every place when the
  // store holds all the places it keeps is integrated whole, as Open CASCADE does it.
  if (!store || at == store->places.size()) {
    BRepGProp::SurfaceProperties(shape, surface, kEps);
    if (solid) BRepGProp::VolumeProperties(shape, volume, kEps);
    Values(surface, volume, solid, out);
    return true;
  }
  Place& place = store->places[at];
  surface = GProp_GProps(gp_Pnt(0, 0, 0));
  volume = GProp_GProps(place.reference);
  // The sums are kept for the bodies that will be measured as this one changed.
  Measure kept;
  kept.solid = solid;
  kept.place = at;
  kept.vertexSum = vertexSum;
  kept.vertices = vertices;
  kept.spread = spread;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const Share& share = FaceShare(*store, place, TopoDS::Face(ex.Current()), solid);
    if (solid) {
      volume.Add(share.volume);
      kept.volume.Add(share.volume, 1);
    }
    surface.Add(share.surface);
    kept.surface.Add(share.surface, 1);
  }
  Values(surface, volume, solid, out);
  std::copy(out, out + 12, kept.values);
  store->measures.Bind(shape, kept);
  return true;
}

void NoteFaceChanges(MassShares* shares, const std::vector<std::pair<TopoDS_Shape, int>>& faces) {
  if (!shares) return;
  MassShares::Impl& store = shares->Data();
  if (store.derived.Extent() > 65536) store.derived.Clear();
  struct Planar {
    TopoDS_Face face;
    Handle(Geom_Surface) surface;
    TopLoc_Location surfaceLocation;
  };
  std::vector<Planar> added, removed;
  for (const auto& [shape, times] : faces) {
    if (times != 1 && times != -1) continue;
    Planar p{TopoDS::Face(shape), {}, {}};
    if (PlanarSurface(p.face, p.surface, p.surfaceLocation)) (times > 0 ? added : removed).push_back(std::move(p));
  }
  for (const Planar& a : added)
    for (const Planar& r : removed) {
      if (a.surface != r.surface || !a.surfaceLocation.IsEqual(r.surfaceLocation) ||
          !a.face.Location().IsEqual(r.face.Location()) || a.face.Orientation() != r.face.Orientation())
        continue;
      // The loops each has that the other has not, in the faces' order.
      std::unordered_map<LoopKey, bool, LoopHash> before;
      for (TopoDS_Iterator w(r.face, false, false); w.More(); w.Next())
        before.emplace(KeyOf(r.face, r.surface, r.surfaceLocation, w.Value()), false);
      Derivation forward{r.face, {}, {}};
      size_t loops = 0;
      for (TopoDS_Iterator w(a.face, false, false); w.More(); w.Next(), ++loops) {
        auto found = before.find(KeyOf(a.face, a.surface, a.surfaceLocation, w.Value()));
        if (found == before.end()) forward.added.push_back(w.Value());
        else found->second = true;
      }
      for (TopoDS_Iterator w(r.face, false, false); w.More(); w.Next())
        if (!before.find(KeyOf(r.face, r.surface, r.surfaceLocation, w.Value()))->second) forward.removed.push_back(w.Value());
      // Worth keeping only when fewer loops changed than the face has.
      if (forward.added.size() + forward.removed.size() >= loops) continue;
      Derivation back{a.face, forward.removed, forward.added};
      for (auto& [face, derivation] : {std::pair{a.face, std::move(forward)}, std::pair{r.face, std::move(back)}}) {
        if (std::vector<Derivation>* known = store.derived.ChangeSeek(face)) known->push_back(derivation);
        else store.derived.Bind(face, std::vector<Derivation>{derivation});
      }
      break;
    }
}

void NoteShapeChange(MassShares* shares, const TopoDS_Shape& shape, const TopoDS_Shape& from,
                     std::vector<std::pair<TopoDS_Shape, int>> faces) {
  if (!shares || shape.IsNull() || from.IsNull() || shape.IsEqual(from)) return;
  MassShares::Impl& store = shares->Data();
  if (store.measures.IsBound(shape)) return;
  store.changes.Bind(shape, Change{from, std::move(faces)});
}

}  // namespace geometry
}  // namespace halvory::platform
