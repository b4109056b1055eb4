/*
 * Builds a scene model in memory and leaves writing it to ZVScene::serialize, which
 * ZVEngine::publish calls. A caller begins with createScene, makes configurations, bodies and
 * analyses from the scene, then hangs parts, assemblies, faces, edges and billboards below them.
 * Each object made under the scene sits in a unique_ptr list of its parent, and the caller gets a
 * plain pointer. Parts, assemblies and analyses only refer to bodies, which the scene owns. Each
 * member function counts itself in g_calls before checking its arguments, so refused calls are
 * counted too, and the checks come before any change to the object.
 */
#include "platform/outside/vexlor/Vexlor.h"

#include <atomic>
#include <cmath>

#include "platform/win/Registry.h"

namespace {

// One counter for the whole process, shared by all scenes; atomic so that calls from several
// threads lose no count.
std::atomic<long> g_calls{0};

void Count() { ++g_calls; }

// Keeps NaN and infinity out of the model: JSON has no number for them, and the writer computes
// bounds from these coordinates.
bool Finite(const Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

Point3d Minus(const Point3d& a, const Point3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3d Plus(const Point3d& a, const Point3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3d Times(const Point3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Point3d& a, const Point3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3d Cross(const Point3d& a, const Point3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Point3d& a) { return std::sqrt(Dot(a, a)); }

constexpr int kCircleSegments = 64;
constexpr double kPi = 3.14159265358979323846;

// Points of a circle round `centre` in the plane of the unit vectors u and v, from angle 0 to
// `sweep`.
std::vector<Point3d> Circle(const Point3d& centre, const Point3d& u, const Point3d& v, double radius, double sweep) {
  // The sweep gets its share of the 64 segments, rounded up: a sweep of kPi gives 32. The floor of
  // 2 lets a tiny arc keep a middle point and keeps the division by `segments` below away from
  // zero.
  const int segments = std::max(2, int(std::ceil(kCircleSegments * std::fabs(sweep) / (2 * kPi))));
  std::vector<Point3d> points;
  // Both ends are included, so 64 segments give 65 points, and a full turn comes back to its start
  // (up to rounding), which closes the line strip.
  for (int i = 0; i <= segments; ++i) {
    const double t = sweep * i / segments;
    points.push_back(Plus(centre, Plus(Times(u, radius * std::cos(t)), Times(v, radius * std::sin(t)))));
  }
  return points;
}

// Reads `count` triples of x, y, z. On a non-finite coordinate `out` is left partly filled, so
// callers pass a local and move it into place only on success.
bool CopyPoints(int count, const float* points, std::vector<Point3d>& out) {
  if (count < 2 || !points) return false;
  out.clear();
  for (int i = 0; i < count; ++i) {
    Point3d p(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    if (!Finite(p)) return false;
    out.push_back(p);
  }
  return true;
}

// Appends a new object to the owner's list. The plain pointer stays valid when the vector grows,
// because only the unique_ptr moves, not the object.
template <class T>
T* Keep(std::vector<std::unique_ptr<T>>& list) {
  list.push_back(std::make_unique<T>());
  return list.back().get();
}

}  // namespace

long VexlorCallCount() { return g_calls.load(); }

OUTCOME ZVFace::setFacets(int vertexCount, const float* vertices, const float* normals, int faceListLength,
                          const int* faceList, int shellType) {
  Count();
  // Normals must come with vertices. Zero vertices with an empty list are accepted and leave a
  // face with nothing to draw.
  if (vertexCount < 0 || faceListLength < 0 || (vertexCount > 0 && (!vertices || !normals)) ||
      (faceListLength > 0 && !faceList))
    return kOutcomeBadArgument;
  // Every polygon of the list must be whole and name vertices that exist.
  for (int at = 0; at < faceListLength;) {
    const int n = faceList[at];
    // A polygon takes the places from at to at + n, so at + n must still be inside: {3, 0, 1, 2}
    // has length 4 and passes, {4, 0, 1, 2} fails. The sum is made in 64 bits because a huge n
    // would overflow an int.
    if (n < 3 || static_cast<long long>(at) + n >= faceListLength)
      return kOutcomeBadArgument;
    for (int k = 1; k <= n; ++k)
      if (faceList[at + k] < 0 || faceList[at + k] >= vertexCount) return kOutcomeBadArgument;
    at += n + 1;  // no overflow: at + n < faceListLength
  }
  const std::size_t values = 3 * std::size_t(vertexCount);
  for (std::size_t i = 0; i < values; ++i)
    if (!std::isfinite(vertices[i]) || !std::isfinite(normals[i])) return kOutcomeBadArgument;
  // The face changes only from here on. FacePrimitive later walks m_faceList without bounds checks
  // and relies on the loop above.
  m_vertices.assign(vertices, vertices + values);
  m_normals.assign(normals, normals + values);
  m_faceList.assign(faceList, faceList + faceListLength);
  return kOutcomeOk;
}

// The count is not compared with the vertices here, so colours may be set before or after the
// facets. The writer uses them only when there is exactly one per vertex; a count of 0 clears
// them.
OUTCOME ZVFace::setVertexColor(int count, const std::uint32_t* colours) {
  Count();
  if (count < 0 || (count > 0 && !colours)) return kOutcomeBadArgument;
  m_vertexColours.assign(colours, colours + count);
  return kOutcomeOk;
}

OUTCOME ZVFace::setColor(std::uint32_t colour) {
  Count();
  // Drops the unused top byte, so 0xFF0000FF is kept as 0x0000FF, pure red, and shares its
  // material with other reds of that value.
  m_colour = colour & 0xFFFFFF;
  m_colourSet = true;
  return kOutcomeOk;
}

OUTCOME ZVEdge::setLine(const Point3d& from, const Point3d& to) {
  Count();
  if (!Finite(from) || !Finite(to)) return kOutcomeBadArgument;
  m_points = {from, to};
  m_kind = "line";
  return kOutcomeOk;
}

OUTCOME ZVEdge::setCircle(const Point3d& centre, const Point3d& second, float radius, bool reversed) {
  Count();
  const Point3d axis = Minus(second, centre);
  const double length = Length(axis);
  // The comparisons are negated so that NaN fails them as well. A zero axis names no plane and
  // could not be scaled to a unit vector below.
  if (!Finite(centre) || !Finite(second) || !(radius > 0) || !(length > 0)) return kOutcomeBadArgument;
  const Point3d n = Times(axis, 1 / length);
  // Any direction across the axis starts the circle.
  Point3d u = Cross(n, std::fabs(n.x) < 0.9 ? Point3d(1, 0, 0) : Point3d(0, 1, 0));
  // The chosen axis need not be perpendicular to n, so the product can be shorter than 1 and is
  // scaled. For n = (1, 0, 0) the Y axis is used, since a cross product with X would be zero.
  u = Times(u, 1 / Length(u));
  const Point3d v = Cross(n, u);
  // A negative sweep draws the same circle from the same start point in the other direction.
  m_points = Circle(centre, u, v, radius, reversed ? -2 * kPi : 2 * kPi);
  m_kind = "circle";
  return kOutcomeOk;
}

OUTCOME ZVEdge::setCircularArc(const Point3d& a, const Point3d& b, const Point3d& c, bool reversed) {
  Count();
  if (!Finite(a) || !Finite(b) || !Finite(c)) return kOutcomeBadArgument;
  // The circle through the three points.
  const Point3d ab = Minus(b, a), ac = Minus(c, a);
  const Point3d n = Cross(ab, ac);
  const double n2 = Dot(n, n);
  // n2 vanishes when the points lie on one line or two of them coincide, and then no circle passes
  // through them. The test also refuses NaN and guards the divisions below.
  if (!(n2 > 1e-24)) return kOutcomeBadArgument;
  // The vector from a to the circumcentre. For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0), n is
  // (0, 0, 1) and the offset (0.5, 0.5, 0), so the radius is about 0.707.
  const Point3d offset =
      Times(Plus(Times(Cross(n, ab), Dot(ac, ac)), Times(Cross(ac, n), Dot(ab, ab))), 1 / (2 * n2));
  const Point3d centre = Plus(a, offset);
  const double radius = Length(offset);
  const Point3d normal = Times(n, 1 / std::sqrt(n2));
  // u points from the centre to a, which puts a at angle 0; the angle of c is then the sweep
  // itself.
  const Point3d u = Times(Minus(a, centre), 1 / radius);
  const Point3d v = Cross(normal, u);
  auto angle = [&](const Point3d& p) {
    const Point3d d = Minus(p, centre);
    // atan2 answers from -pi to pi; negative angles are raised by a full turn so that b and c are
    // measured in one direction from a.
    double t = std::atan2(Dot(d, v), Dot(d, u));
    return t < 0 ? t + 2 * kPi : t;
  };
  // Counter-clockwise about the normal of a, b, c the arc passes b before c.
  double sweep = angle(c);
  // In the example above c lies at 1.5 pi. Reversed, the sweep becomes -0.5 pi, which goes from a
  // to c the other way round.
  if (reversed) sweep -= 2 * kPi;
  m_points = Circle(centre, u, v, radius, sweep);
  m_kind = "arc";
  return kOutcomeOk;
}

OUTCOME ZVEdge::setPolyline(int count, const float* points) {
  Count();
  std::vector<Point3d> copy;
  if (!CopyPoints(count, points, copy)) return kOutcomeBadArgument;
  m_points = std::move(copy);
  m_kind = "polyline";
  return kOutcomeOk;
}

OUTCOME ZVEdge::setColor(std::uint32_t colour) {
  Count();
  m_colour = colour & 0xFFFFFF;
  return kOutcomeOk;
}

OUTCOME ZVEdge::setPattern(int pattern) {
  Count();
  m_pattern = pattern;
  return kOutcomeOk;
}

OUTCOME ZVBody::createFace(ZVFace*& face, void*, bool) {
  Count();
  face = Keep(m_faces);
  return kOutcomeOk;
}

OUTCOME ZVBody::createEdge(ZVEdge*& edge, void*, bool) {
  Count();
  edge = Keep(m_edges);
  return kOutcomeOk;
}

// Stores the pointer without owning it. One body may be added in several places; each place gets
// its own node, while the mesh is shared.
OUTCOME ZVPart::addBody(ZVBody* body) {
  Count();
  if (!body) return kOutcomeBadArgument;
  m_bodies.push_back(body);
  return kOutcomeOk;
}

OUTCOME ZVAssembly::createPart(const char* name, ZVPart*& part, void*, bool, bool) {
  Count();
  if (!name || !*name) return kOutcomeBadArgument;
  part = Keep(m_parts);
  part->m_name = name;
  return kOutcomeOk;
}

OUTCOME ZVAssembly::createAssembly(const char* name, ZVAssembly*& assembly, void*, bool, bool) {
  Count();
  if (!name || !*name) return kOutcomeBadArgument;
  assembly = Keep(m_assemblies);
  assembly->m_name = name;
  return kOutcomeOk;
}

OUTCOME ZVAssembly::addBody(ZVBody* body) {
  Count();
  if (!body) return kOutcomeBadArgument;
  m_bodies.push_back(body);
  return kOutcomeOk;
}

OUTCOME ZVConfiguration::createPart(const char* name, ZVPart*& part, void*, bool) {
  Count();
  if (!name || !*name) return kOutcomeBadArgument;
  part = Keep(m_parts);
  part->m_name = name;
  return kOutcomeOk;
}

OUTCOME ZVConfiguration::createAssembly(const char* name, ZVAssembly*& assembly) {
  Count();
  if (!name || !*name) return kOutcomeBadArgument;
  assembly = Keep(m_assemblies);
  assembly->m_name = name;
  return kOutcomeOk;
}

OUTCOME ZVConfiguration::createMotion(const char* name, ZVMotion*& motion) {
  Count();
  if (!name || !*name) return kOutcomeBadArgument;
  motion = Keep(m_motions);
  motion->m_name = name;
  return kOutcomeOk;
}

OUTCOME ZVConfiguration::addHoleProps(const Point3d& a, const Point3d& b, float value) {
  Count();
  if (!Finite(a) || !Finite(b) || !std::isfinite(value)) return kOutcomeBadArgument;
  m_holes.push_back({a, b, value});
  return kOutcomeOk;
}

// The pen is copied into an item when it is drawn, so a new pen affects only what is drawn after
// it.
OUTCOME ZVBillBoard::setPen(const PenStyle& pen) {
  Count();
  m_pen = pen;
  return kOutcomeOk;
}

OUTCOME ZVBillBoard::drawLine(const Point3d& from, const Point3d& to) {
  Count();
  if (!Finite(from) || !Finite(to)) return kOutcomeBadArgument;
  Item item;
  item.kind = "line";
  item.points = {from, to};
  item.pen = m_pen;
  m_items.push_back(std::move(item));
  return kOutcomeOk;
}

OUTCOME ZVBillBoard::drawPolyline(int count, const float* points) {
  Count();
  Item item;
  if (!CopyPoints(count, points, item.points)) return kOutcomeBadArgument;
  item.kind = "polyline";
  item.pen = m_pen;
  m_items.push_back(std::move(item));
  return kOutcomeOk;
}

OUTCOME ZVBillBoard::drawPolygon(int count, const float* points, bool fill, const FillStyle* style) {
  Count();
  Item item;
  // A polygon needs one point more than CopyPoints asks for.
  if (count < 3 || !CopyPoints(count, points, item.points)) return kOutcomeBadArgument;
  item.kind = "polygon";
  item.pen = m_pen;
  item.fill = fill;
  // Without a style the item keeps the FillStyle default, whose set flag is 0, and the writer
  // leaves out fill kind and colour.
  if (style) item.fillStyle = *style;
  m_items.push_back(std::move(item));
  return kOutcomeOk;
}

OUTCOME ZVBillBoard::drawText(const char* text, const Point3d& position, const ZVFont& font) {
  Count();
  if (!text || !Finite(position)) return kOutcomeBadArgument;
  Item item;
  item.kind = "text";
  item.text = text;
  item.points = {position};
  item.font = font;
  item.pen = m_pen;
  m_items.push_back(std::move(item));
  return kOutcomeOk;
}

OUTCOME ZVAnalysis::createBillBoard(ZVBillBoard*& billboard) {
  Count();
  billboard = Keep(m_billboards);
  return kOutcomeOk;
}

OUTCOME ZVAnalysis::addBody(ZVBody* body) {
  Count();
  if (!body) return kOutcomeBadArgument;
  m_bodies.push_back(body);
  return kOutcomeOk;
}

OUTCOME ZVScene::createScene(const SceneParam& param, ZVScene*& scene) {
  Count();
  // The scene has no owner but the caller, who must hand it to destroyScene.
  scene = new ZVScene();
  scene->m_param = param;
  return kOutcomeOk;
}

OUTCOME ZVScene::destroyScene(ZVScene*& scene) {
  Count();
  // Deleting a null scene does nothing. Pointers obtained from the scene's create calls are
  // dangling after this.
  delete scene;
  scene = nullptr;
  return kOutcomeOk;
}

OUTCOME ZVScene::createConfiguration(const ConfigParam& param, ZVConfiguration*& configuration, void*, int, int) {
  Count();
  if (param.name.empty()) return kOutcomeBadArgument;
  configuration = Keep(m_configurations);
  configuration->m_name = param.name;
  return kOutcomeOk;
}

OUTCOME ZVScene::createBody(const char* name, ZVBody*& body, int zvType, void*, bool) {
  Count();
  if (!name || !*name) return kOutcomeBadArgument;
  body = Keep(m_bodies);
  body->m_name = name;
  body->m_type = zvType;
  return kOutcomeOk;
}

OUTCOME ZVScene::createAnalysis(const AnalysisParam& param, ZVAnalysis*& analysis) {
  Count();
  if (param.name.empty()) return kOutcomeBadArgument;
  analysis = Keep(m_analyses);
  analysis->m_kind = param.kind;
  analysis->m_name = param.name;
  analysis->m_description = param.description;
  return kOutcomeOk;
}

OUTCOME ZVEngine::isPlativoInstalled(bool& installed, void*& dispatch) {
  Count();
  installed = false;
  dispatch = nullptr;
  HKEY key = nullptr;
  // A missing key is a normal answer, not a failure: the outcome is Ok and `installed` stays
  // false.
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vexlor\\Plativo", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return kOutcomeOk;
  DWORD value = 0, size = sizeof value, type = 0;
  // `size` goes in as the room available and comes back as the size of the value. A value of
  // another type or length counts as not installed.
  if (RegQueryValueEx(key, "Installed", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof value)
    installed = value != 0;
  RegCloseKey(key);
  return kOutcomeOk;
}

OUTCOME ZVEngine::publish(ZVScene* scene, const ExportParams& params, const char* path) {
  Count();
  if (!scene) return kOutcomeBadArgument;
  // The path is checked by serialize, whose outcome is passed on unchanged.
  return scene->serialize(path, params);
}
