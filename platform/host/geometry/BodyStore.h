// What the application side of the stand-in host needs from its geometry side: bodies from
// and to OCCT BREP text (the .crvprt files), bodies imported from model files, copies moved by
// a transform (assembly components), stable face tags that tie a document's features to the
// faces they made, the owner hook through which faces and edges reach their document, and the
// ray service behind the document's ray-intersection request. No OCCT type appears here.
//
// Conventions shared with the host requests (docs/host.md, "Geometry"):
// - Every body, face or edge handed out carries one reference for the caller.
// - Transforms are 12 or 16 doubles, row-vector convention: a point p maps to
//     p' = (p R) * scale + t,  p'_j = scale * sum_i p_i R[i][j] + t_j
//   values 0..8 are R row by row (R[0][0], R[0][1], R[0][2], R[1][0], ...), 9..11 the
//   translation t, value 12 the scale (16-value form only; 12 values mean scale 1), 13..15
//   unused. R must be a rotation or a reflection (orthonormal) and scale > 0.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBase.h"

struct IBody2;
struct ICurve;
struct IFace2;
struct IEdge;
struct IFeature;
struct IModeler;
struct IMathUtility;
struct IEntityOwner;

namespace halvory::platform {

class MassShares;

// The document side of a body. The application side implements it for the bodies of its
// documents and attaches it with SetBodyOwner; the geometry side calls it for requests that
// concern the document rather than the shape. The owner must outlive the attachment: detach it
// (SetBodyOwner(body, nullptr)) before the owner goes away. Copies never inherit an owner.
class BodyOwner {
 public:
  virtual ~BodyOwner() = default;
  // Text that marks entity attributes written in this owner (the entity's owner text).
  virtual std::string OwnerText() const = 0;
  // The owner's own object that entities hand out as their owner (one reference each), giving
  // OwnerText; null where the owner has none, and entities then hand out an object of their own
  // holding the text.
  virtual IEntityOwner* EntityOwnerObject() { return nullptr; }
  // The feature that made the face with this tag; *feature is preset to null by the caller and
  // receives one reference. E_FAIL or S_OK with null when no feature owns the tag.
  virtual HRESULT FeatureOfFace(std::uint64_t faceTag, IFeature** feature) {
    return E_NOTIMPL;
  }
  // Selects an entity (face, edge, vertex, body) of this owner's document with a selection
  // mark; note may be null.
  virtual HRESULT SelectEntity(IUnknown* entity, bool append, IUnknown* note, long mark) { return E_NOTIMPL; }
  // The body's name in the document.
  virtual HRESULT BodyName(IBody2* body, std::string* name) { return E_NOTIMPL; }
  // The features that made the body, in tree order (each with one reference), and whether a
  // sheet-metal feature is among them.
  virtual HRESULT BodyFeatures(IBody2* body, std::vector<com::ComPtr<IFeature>>* features, bool* sheetMetal) {
    return E_NOTIMPL;
  }
  // The shares the mass measures of this owner's bodies keep (null: each body is measured
  // whole).
  virtual MassShares* MassShareStore() { return nullptr; }
  // Draws an edge in a colour (show true) or back in its own colour (show false).
  virtual HRESULT ShowEdgeColour(IEdge* edge, long item, double red, double green, double blue,
                                 bool show) {
    return E_NOTIMPL;
  }
};

// What the mass measures of bodies that share faces have in common: each face's share of the
// integrals (for a planar face with several loops, each loop's share), so that a body measured
// after another that shares most of its faces integrates only the faces and loops it does not
// share, and a body known as another changed (the modeller's state after a feature against the
// state before) is measured from that one's sums and the faces that changed, without a walk over
// its faces. A document keeps one for its bodies (BodyOwner::MassShareStore). The shares hold the
// faces and edges they were made of, each taken about the point of the place its body lies at
// (one for each place bodies lie apart, 64 at most); the store forgets them all when it holds
// more than four shares per face of the body being measured and `spare` more, counted over
// all places (the places' points stay until Clear; the sums of the bodies measured until more
// than 4096 are kept, or Clear).
class MassShares {
 public:
  explicit MassShares(size_t spare = 4096);
  ~MassShares();
  MassShares(const MassShares&) = delete;
  MassShares& operator=(const MassShares&) = delete;
  // Forgets every share and the points they are taken about.
  void Clear();
  // How many shares the store keeps, and how many loops of faces it has integrated since it
  // was made (a face without loops counts one).
  size_t Size() const;
  long Integrated() const;
  // How many bodies were measured from the sums of a body they were told to be changed from
  // (the modeller's states after a feature), not walked whole.
  long Carried() const;
  struct Impl;
  Impl& Data() { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

// ---- Bodies and files -----------------------------------------------------------------

// A body from OCCT BREP text (as BRepTools writes it). *body is left untouched on failure and
// *error (when given) says why. The text's counts are checked before it is read (a count the
// text cannot hold, a degree beyond the modeller's, curves nested without end), and the shape
// after: it must hold a face or an edge, no empty solid or shell, finite points and bounds and
// tolerances of at most 5% of its size (or 0.1 mm); with modellerCheck it must also pass the modeller's
// check (files of the application do; test fixtures may build any shape).
HRESULT BodyFromBrepText(std::string_view text, IBody2** body, std::string* error = nullptr,
                         bool modellerCheck = false);
// The BREP text of a body; *text untouched on failure (E_INVALIDARG for a foreign object,
// E_FAIL with *error for a body that is not valid as above, modeller's check included).
HRESULT BodyToBrepText(IBody2* body, std::string* text, std::string* error = nullptr);

// Faces a body check found sound (CheckBodies), so that a later check of bodies that share them
// checks only their other faces (and the shells and solids) again.
class CheckedFaces {
 public:
  CheckedFaces();
  ~CheckedFaces();
  CheckedFaces(const CheckedFaces&) = delete;
  CheckedFaces& operator=(const CheckedFaces&) = delete;
  void Clear();
  // Takes the faces of bodies found sound otherwise (read from a file with the modeller's
  // check) as checked.
  void Keep(const std::vector<IBody2*>& bodies);
  struct Impl;
  Impl& Data() { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

// The check BodyToBrepText makes before it writes a body, for several bodies: S_OK when every one
// would be written. The faces `known` holds (optional) are taken as sound; after a check that
// passes it holds the faces of these bodies. E_FAIL with *error (the body by its place from 0,
// and why) otherwise.
HRESULT CheckBodies(const std::vector<IBody2*>& bodies, CheckedFaces* known, std::string* error = nullptr);

// The identity of a body's shape as it stands (null for a foreign object): the body keeps
// its shape (not moved, cut or replaced since) while SameShape answers true.
std::shared_ptr<const void> ShapeToken(IBody2* body);
bool SameShape(IBody2* body, const std::shared_ptr<const void>& token);

// Reads a model file by its extension (case-insensitive): .step/.stp, .iges/.igs, .brep,
// .stl. Appends one body per solid of the file, then one per free shell or face group (as a
// sheet body) and, for STL, one body of the whole mesh. Every error text names the file. Faces
// of imported bodies carry tag 0 until SetFaceTags/TagAllFaces gives them one.
// Bodies come in metres: STEP and IGES from the unit the file states; STL and BREP, which
// state none, taking each number as `unitlessMetres` metres. *fileUnit (when given) receives
// the file's length unit as a document unit code (0 mm, 1 cm, 2 m, 3 inch, 4 foot), -1 when
// the file states none or another.
HRESULT ImportBodies(const std::filesystem::path& file, std::vector<com::ComPtr<IBody2>>* bodies,
                     std::string* error = nullptr, double unitlessMetres = 1.0,
                     long* fileUnit = nullptr);

// Readies the modeller's STEP and IGES translators once per process: quiet, and with the
// controllers they register for the life of the process made (those are never freed, so a leak
// checker is told not to count them). ImportBodies calls it; code that reads or writes STEP or
// IGES with the modeller directly calls it first.
void PrepareTranslators();

// A copy with the same face tags and attributes, no owner.
HRESULT CopyBody(IBody2* body, IBody2** copy);
// A sheet body of one planar face bounded by the closed polygon through the points (x, y, z
// each, at least three, not repeating the first at the end); E_INVALIDARG when they do not
// bound a planar face.
HRESULT PolygonSheet(const std::vector<double>& points, IBody2** sheet);
// A copy moved by a transform of `count` values (12 or 16, layout above); E_INVALIDARG for
// another count, a degenerate matrix or a scale <= 0.
HRESULT TransformedCopy(IBody2* body, const double* xform, int count, IBody2** moved);

// Mass properties of solid bodies together at density 1: the centre of mass, the principal axes
// of inertia about it (three unit vectors, axes9[3k..3k+2] for axis k, ordered by rising
// principal moment, right-handed) and the moments. E_INVALIDARG for a body that is not a solid of
// this host, E_FAIL when nothing can be measured.
HRESULT PrincipalAxes(IBody2* const* bodies, long count, double* centre3, double* axes9, double* moments3);

// The solids of a body as bodies of their own, in the shape's order, each face keeping its
// tag; a body of at most one solid answers itself.
HRESULT SplitSolids(IBody2* body, std::vector<com::ComPtr<IBody2>>* pieces);

// Number of body objects alive in this process (tests use it to find leaks: a body lives
// while any reference to it or to one of its faces, loops, co-edges, edges or vertices does).
long LiveBodyCount();

// The bodies shown in a document's graphics (IBody2::IDisplay, IDisplay3) and not hidden
// since, oldest first; no references are added. The colour of one of them (-1: none given).
std::vector<IBody2*> ShownBodies(IUnknown* document);
long ShownBodyColour(IBody2* body);

// Attaches (or, with null, detaches) the document side of a body.
HRESULT SetBodyOwner(IBody2* body, BodyOwner* owner);
BodyOwner* GetBodyOwner(IBody2* body);
// The body the host hands out as a body's companion (null detaches it); the companion holds
// one reference while attached.
HRESULT SetCompanionBody(IBody2* body, IBody2* companion);

// ---- Drawing views ---------------------------------------------------------------------

// What a drawing view shows of bodies: the edges OCCT's hidden-line removal (HLRBRep) leaves
// visible when the bodies are seen through a view's rotation (nine values, R row by row, in the
// row-vector convention of the host's views: a point p is seen at v = p R, x to the right, y up,
// z towards the viewer): the sharp edges, the smooth (tangent) edges and the outlines of curved
// faces. Each edge is a polyline of view points (x, y, metres) no farther than `deflection`
// from the edge. E_INVALIDARG for a foreign body, a rotation that is not orthonormal or a
// deflection that is not positive; E_FAIL when the hidden-line removal fails.
using ViewPolyline = std::vector<std::array<double, 2>>;
HRESULT VisibleViewEdges(const std::vector<IBody2*>& bodies, const double rotation9[9], double deflection,
                         std::vector<ViewPolyline>* lines);
// The box of the bodies seen through a view's rotation (the same convention): the smallest
// and largest view x and y of their geometry (exact, not the corners of their model box).
// E_INVALIDARG as above; S_FALSE (lo and hi untouched) when there are no bodies.
HRESULT SeenBox(const std::vector<IBody2*>& bodies, const double rotation9[9], double lo[2], double hi[2]);

// ---- Face tags ------------------------------------------------------------------------
// A face tag is a number the application gives a face (for example feature number and face
// number packed into 64 bits); 0 means none. Tags follow a face through copy, transform and
// Booleans: a face that a Boolean modifies or splits keeps its tag on every piece, a face the
// operation creates gets tag 0. Attributes follow faces the same way.

std::uint64_t GetFaceTag(IFace2* face);  // 0 for a foreign object or an untagged face
HRESULT SetFaceTag(IFace2* face, std::uint64_t tag);
// The tags of a body's faces in the body's face order.
std::vector<std::uint64_t> GetFaceTags(IBody2* body);
// Gives the body's faces these tags in face order; E_INVALIDARG when the count differs.
HRESULT SetFaceTags(IBody2* body, const std::vector<std::uint64_t>& tags);
// Gives every face of the body the same tag.
HRESULT TagAllFaces(IBody2* body, std::uint64_t tag);
// The faces of a body that carry the tag, in face order (each with one reference).
HRESULT FindFacesByTag(IBody2* body, std::uint64_t tag, std::vector<com::ComPtr<IFace2>>* faces);

// ---- Factories the application hands out --------------------------------------------

// The modeller (ICorvane's modeller request) and the math factory (its math-utility request).
// Each call makes a new object with one reference.
HRESULT CreateModeler(IModeler** modeler);
HRESULT CreateMathUtility(IMathUtility** utility);
// A full ellipse about the centre with the major and minor vectors (perpendicular, the major
// one at least as long): a new curve starting at centre + major, running from the major vector
// towards the minor one. E_INVALIDARG for vectors that are null, not perpendicular or in the
// wrong order.
HRESULT CreateEllipseCurve(const double* centre3, const double* major3, const double* minor3, ICurve** curve);
// The transform of a coordinate system (docs/host.md, "Coordinate systems") with its origin,
// its X axis along xAxis and its Y axis in the plane of xAxis and yAxis (gp_Ax3); false, values
// left, when the two directions are null or parallel.
bool CoordinateSystemTransform(const double origin[3], const double xAxis[3], const double yAxis[3],
                               double values16[16]);

// ---- Rays ------------------------------------------------------------------------------

// One hit of a ray on a body. kind 1: the ray enters the material (it meets the face against
// its outward normal; every hit on a sheet body counts as 1); kind 2: it leaves; kind 3: it
// grazes (direction within 1e-9 of the tangent plane).
struct RayHit {
  int body = 0;        // index into the bodies passed
  int ray = 0;         // index of the ray
  int kind = 0;
  double point[3] = {0, 0, 0};
  double distance = 0; // along the ray from its origin (after the offset)
  com::ComPtr<IFace2> face;
};

// Fires rayCount rays (origins and directions as 3 doubles each) at the bodies. Hits are kept
// when they lie at distance >= offset along the ray; radius is the tolerance of a hit. options
// bit 0: only the nearest hit per ray and body; otherwise every hit. Hits are ordered by ray,
// then by body, then by distance.
HRESULT FireRays(IBody2* const* bodies, int bodyCount, const double* origins,
                 const double* directions, int rayCount, int options, double radius,
                 double offset, std::vector<RayHit>* hits);

}  // namespace halvory::platform
