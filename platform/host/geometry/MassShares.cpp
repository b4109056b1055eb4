// Mass measures of bodies face by face. A body's volume, area, centre and inertia are sums of
// what each of its faces contributes (the integrals of the divergence theorem, taken about one
// point for all the bodies of a store), and a face contributes the same to every body it is
// part of: bodies that share faces
// (the bodies a part has before and after each of its features, say) need only their own faces
// integrated. A planar face's integrals are in turn the sums over its loops (the boundary
// integrals of each loop): the face a feature cuts a new hole into keeps the shares of its other
// loops. The integration of each face or loop is Open CASCADE's, at the relative precision the
// body measure asks of a face (kEps).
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

// What one face, or one loop of a planar face, adds to a body's measures.
struct Share {
  GProp_GProps volume;
  GProp_GProps surface;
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

}  // namespace

struct MassShares::Impl {
  NCollection_DataMap<TopoDS_Shape, Share, TopTools_OrientedShapeMapHasher> faces;
  std::unordered_map<LoopKey, Share, LoopHash> loops;
  long integrated = 0;
  // The point the volume shares are taken about: the first body's rough centre (the mean of its
  // vertices, which Open CASCADE takes about a body of its own), so that they stay small beside
  // the volumes they make up.
  std::optional<gp_Pnt> reference;
  size_t spare = 4096;  // how many shares beyond the measured body's the store keeps
};

MassShares::MassShares(size_t spare) : m_impl(std::make_unique<Impl>()) { m_impl->spare = spare; }
MassShares::~MassShares() = default;

void MassShares::Clear() {
  m_impl->faces.Clear();
  m_impl->loops.clear();
  m_impl->reference.reset();
}

size_t MassShares::Size() const { return size_t(m_impl->faces.Extent()) + m_impl->loops.size(); }
long MassShares::Integrated() const { return m_impl->integrated; }

namespace geometry {

namespace {

// A planar face of several loops: one face per loop on the same surface and placement (the
// loop's part of the face's integrals: an inner loop's is negative).
bool PlanarLoops(const TopoDS_Face& face, Handle(Geom_Surface)& surface, TopLoc_Location& surfaceLocation) {
  TopoDS_Face bare = face;
  bare.Location(TopLoc_Location());
  surface = BRep_Tool::Surface(bare, surfaceLocation);
  if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return false;
  TopoDS_Iterator it(face);
  if (!it.More()) return false;
  it.Next();
  return it.More();
}

Share LoopShare(MassShares::Impl& store, const TopoDS_Face& face, const Handle(Geom_Surface)& surface,
                const TopLoc_Location& surfaceLocation, const TopoDS_Shape& wire, bool solid) {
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
  if (auto found = store.loops.find(key); found != store.loops.end()) return found->second;
  // The face as it stands but for its other loops.
  TopoDS_Face loop;
  BRep_Builder builder;
  builder.MakeFace(loop, surface, surfaceLocation, BRep_Tool::Tolerance(face));
  builder.Add(loop, wire);
  loop.Location(face.Location());
  loop.Orientation(face.Orientation());
  Share share = Integrate(loop, solid, *store.reference);
  ++store.integrated;
  store.loops.emplace(std::move(key), share);
  return share;
}

const Share& FaceShare(MassShares::Impl& store, const TopoDS_Face& face, bool solid) {
  if (const Share* known = store.faces.Seek(face)) return *known;
  Share share;
  Handle(Geom_Surface) surface;
  TopLoc_Location surfaceLocation;
  if (PlanarLoops(face, surface, surfaceLocation)) {
    share.volume = GProp_GProps(*store.reference);
    share.surface = GProp_GProps(gp_Pnt(0, 0, 0));
    for (TopoDS_Iterator w(face, false, false); w.More(); w.Next()) {
      const Share loop = LoopShare(store, face, surface, surfaceLocation, w.Value(), solid);
      if (solid) share.volume.Add(loop.volume);
      share.surface.Add(loop.surface);
    }
  } else {
    share = Integrate(face, solid, *store.reference);
    long loops = 0;
    for (TopoDS_Iterator w(face); w.More(); w.Next()) ++loops;
    store.integrated += std::max(1L, loops);
  }
  return *store.faces.Bound(face, share);
}

// Faces the sums do not take as Open CASCADE's own body measure would: faces inside or outside
// the material, faces without a surface.
bool OrdinaryFaces(const TopoDS_Shape& shape) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& f = TopoDS::Face(ex.Current());
    if (f.Orientation() != TopAbs_FORWARD && f.Orientation() != TopAbs_REVERSED) return false;
    TopLoc_Location l;
    if (BRep_Tool::Surface(f, l).IsNull()) return false;
  }
  return true;
}

}  // namespace

bool MeasureMass(const TopoDS_Shape& shape, bool solid, MassShares* shares, size_t faceCount, double* out) {
  GProp_GProps surface, volume;
  // The mean of the shape's vertices and how far they lie from it.
  // (One walk over the topology: the points are kept for the second pass.)
  std::vector<gp_XYZ> points;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next())
    points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ());
  gp_XYZ centre(0, 0, 0);
  const int vertices = int(points.size());
  for (const gp_XYZ& p : points) centre += p;
  if (vertices > 0) centre /= vertices;
  double spread = 0.0;
  for (const gp_XYZ& p : points) spread = std::max(spread, (p - centre).Modulus());
  MassShares::Impl* store = shares ? &shares->Data() : nullptr;
  // Shares of bodies long gone are dropped now and then rather than tracked. The point they are
  // taken about stays: a body measured before (a roll-back state, a generation taken back)
  // gives the very sums it gave then.
  if (store && size_t(store->faces.Extent()) + store->loops.size() > 4 * faceCount + store->spare) {
    store->faces.Clear();
    store->loops.clear();
  }
  if (store && vertices > 0 && !store->reference) store->reference = gp_Pnt(centre);
  // A placed shape, one without vertices, or one away from the bodies the shares were made for
  // is integrated whole, as Open CASCADE does it.
  if (!store || !store->reference || !shape.Location().IsIdentity() ||
      store->reference->XYZ().Subtracted(centre).Modulus() > spread || !OrdinaryFaces(shape)) {
    BRepGProp::SurfaceProperties(shape, surface, kEps);
    if (solid) BRepGProp::VolumeProperties(shape, volume, kEps);
  } else {
    surface = GProp_GProps(gp_Pnt(0, 0, 0));
    volume = GProp_GProps(*store->reference);
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      const Share& share = FaceShare(*store, TopoDS::Face(ex.Current()), solid);
      if (solid) volume.Add(share.volume);
      surface.Add(share.surface);
    }
  }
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
  return true;
}

}  // namespace geometry
}  // namespace halvory::platform
