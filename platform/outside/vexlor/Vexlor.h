// The viewer library Vexlor, stood in by a real writer: a scene of configurations, parts,
// assemblies and bodies (faces with facets, normals and colours; edges), analyses with
// billboards, written as a glTF 2.0 binary file (.glb) that standard viewers open.
//
// Objects belong to their scene and live until the scene is destroyed. Texts are UTF-8.
// Colours are 32-bit values with red in the low byte (0x00BBGGRR). Every call answers an
// OUTCOME: kOutcomeOk (1) on success; a call with bad arguments changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define VEXLOR_API __attribute__((visibility("default")))

using OUTCOME = int;
constexpr OUTCOME kOutcomeOk = 1;
constexpr OUTCOME kOutcomeFailed = 0;
constexpr OUTCOME kOutcomeBadArgument = 2;
constexpr OUTCOME kOutcomeWriteFailed = 3;

struct VEXLOR_API Point3d {
  double x = 0, y = 0, z = 0;
  Point3d() = default;
  Point3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
  explicit Point3d(const double* p) : x(p[0]), y(p[1]), z(p[2]) {}
};

struct VEXLOR_API Matrix3d {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// A rotation and a translation; the default is the identity.
struct VEXLOR_API Transform3d {
  Matrix3d rotation;
  Point3d translation;
};

// The program that made the scene: name, version and build.
struct VEXLOR_API SceneParam {
  std::string application, version, build;
  SceneParam(const char* a, const char* v, const char* b)
      : application(a ? a : ""), version(v ? v : ""), build(b ? b : "") {}
};

struct VEXLOR_API ConfigParam {
  std::string name;
  explicit ConfigParam(const char* n) : name(n ? n : "") {}
};

// An analysis: its kind, its name and its description (kind and description may be null).
struct VEXLOR_API AnalysisParam {
  std::string kind, name, description;
  AnalysisParam(const char* k, const char* n, const char* d) : kind(k ? k : ""), name(n ? n : ""), description(d ? d : "") {}
};

// How a scene is written. The flags: compressed, normals, vertex colours, edges, billboards,
// analyses, hidden bodies; then the tessellation quality, a reserved number, the file version;
// a transform of the whole scene; the viewer mode.
struct VEXLOR_API ExportParams {
  bool compressed = false;
  bool normals = true;
  bool vertexColors = true;
  bool edges = true;
  bool billboards = true;
  bool analyses = true;
  bool hiddenBodies = false;
  int quality = 0;
  int reserved = 0;
  int fileVersion = 0;
  Transform3d transform;
  int viewerMode = 0;
};

struct VEXLOR_API ZVFont {
  bool bold = false;
  float size = 0.f;
};

// Pen of a billboard: flags 1 the colour is set, 4 the width is set.
struct VEXLOR_API PenStyle {
  int flags = 0;
  std::uint32_t colour = 0;
  double width = 0;
};

// Fill of a billboard polygon: set flag, fill kind (-1 until set), colour.
struct VEXLOR_API FillStyle {
  int set = 0;
  int kind = -1;
  std::uint32_t colour = 0;
};

namespace ShellUtils {
// Facets of a face: vertices and normals (three floats each) and a face list in which each
// polygon is its vertex count followed by that many vertex indices.
struct VEXLOR_API Shell {
  int vertexCount = 0;
  const float* vertices = nullptr;
  const float* normals = nullptr;
  int faceListLength = 0;
  const int* faceList = nullptr;
};
}  // namespace ShellUtils

class ZVScene;
class ZVConfiguration;
class ZVPart;
class ZVAssembly;
class ZVBody;
class ZVFace;
class ZVEdge;
class ZVAnalysis;
class ZVBillBoard;
class ZVMotion;

class VEXLOR_API ZVFace {
 public:
  OUTCOME setFacets(int vertexCount, const float* vertices, const float* normals, int faceListLength,
                    const int* faceList, int shellType);
  OUTCOME setVertexColor(int count, const std::uint32_t* colours);
  OUTCOME setColor(std::uint32_t colour);

  std::vector<float> m_vertices, m_normals;
  std::vector<int> m_faceList;
  std::vector<std::uint32_t> m_vertexColours;
  std::uint32_t m_colour = 0xC0C0C0;
  bool m_colourSet = false;
};

class VEXLOR_API ZVEdge {
 public:
  OUTCOME setLine(const Point3d& from, const Point3d& to);
  // A full circle round the centre, in the plane normal to (second - centre).
  OUTCOME setCircle(const Point3d& centre, const Point3d& second, float radius, bool reversed);
  // The arc from a through b to c.
  OUTCOME setCircularArc(const Point3d& a, const Point3d& b, const Point3d& c, bool reversed);
  OUTCOME setPolyline(int count, const float* points);
  OUTCOME setColor(std::uint32_t colour);
  // 0 solid; other values dashed patterns.
  OUTCOME setPattern(int pattern);

  std::vector<Point3d> m_points;  // the polyline the edge is drawn as
  std::string m_kind;             // "line", "circle", "arc", "polyline"
  std::uint32_t m_colour = 0;
  int m_pattern = 0;
};

class VEXLOR_API ZVBody {
 public:
  OUTCOME createFace(ZVFace*& face, void* reserved, bool hidden);
  OUTCOME createEdge(ZVEdge*& edge, void* reserved, bool hidden);

  std::string m_name;
  int m_type = 0;
  std::vector<std::unique_ptr<ZVFace>> m_faces;
  std::vector<std::unique_ptr<ZVEdge>> m_edges;
};

class VEXLOR_API ZVPart {
 public:
  OUTCOME addBody(ZVBody* body);

  std::string m_name;
  std::vector<ZVBody*> m_bodies;
};

class VEXLOR_API ZVAssembly {
 public:
  OUTCOME createPart(const char* name, ZVPart*& part, void* reserved, bool hidden, bool suppressed);
  OUTCOME createAssembly(const char* name, ZVAssembly*& assembly, void* reserved, bool hidden, bool suppressed);
  OUTCOME addBody(ZVBody* body);

  std::string m_name;
  std::vector<std::unique_ptr<ZVPart>> m_parts;
  std::vector<std::unique_ptr<ZVAssembly>> m_assemblies;
  std::vector<ZVBody*> m_bodies;
};

class VEXLOR_API ZVMotion {
 public:
  std::string m_name;
};

class VEXLOR_API ZVConfiguration {
 public:
  OUTCOME createPart(const char* name, ZVPart*& part, void* reserved, bool hidden);
  OUTCOME createAssembly(const char* name, ZVAssembly*& assembly);
  OUTCOME createMotion(const char* name, ZVMotion*& motion);
  OUTCOME addHoleProps(const Point3d& a, const Point3d& b, float value);

  struct Hole {
    Point3d a, b;
    float value;
  };
  std::string m_name;
  std::vector<std::unique_ptr<ZVPart>> m_parts;
  std::vector<std::unique_ptr<ZVAssembly>> m_assemblies;
  std::vector<std::unique_ptr<ZVMotion>> m_motions;
  std::vector<Hole> m_holes;
};

class VEXLOR_API ZVBillBoard {
 public:
  OUTCOME setPen(const PenStyle& pen);
  OUTCOME drawLine(const Point3d& from, const Point3d& to);
  OUTCOME drawPolyline(int count, const float* points);
  OUTCOME drawPolygon(int count, const float* points, bool fill, const FillStyle* style);
  OUTCOME drawText(const char* text, const Point3d& position, const ZVFont& font);

  // What was drawn, in order.
  struct Item {
    std::string kind;  // "line", "polyline", "polygon", "text"
    std::vector<Point3d> points;
    std::string text;
    PenStyle pen;
    bool fill = false;
    FillStyle fillStyle;
    ZVFont font;
  };
  PenStyle m_pen;
  std::vector<Item> m_items;
};

class VEXLOR_API ZVAnalysis {
 public:
  OUTCOME createBillBoard(ZVBillBoard*& billboard);
  OUTCOME addBody(ZVBody* body);

  std::string m_kind, m_name, m_description;
  std::vector<std::unique_ptr<ZVBillBoard>> m_billboards;
  std::vector<ZVBody*> m_bodies;
};

class VEXLOR_API ZVScene {
 public:
  static OUTCOME createScene(const SceneParam& param, ZVScene*& scene);
  // Destroys the scene with everything made in it and clears the caller's variable.
  static OUTCOME destroyScene(ZVScene*& scene);

  OUTCOME createConfiguration(const ConfigParam& param, ZVConfiguration*& configuration, void* reserved, int a,
                              int b);
  OUTCOME createBody(const char* name, ZVBody*& body, int zvType, void* reserved, bool hidden);
  OUTCOME createAnalysis(const AnalysisParam& param, ZVAnalysis*& analysis);
  // Writes the scene to `path` as glTF 2.0 binary; the file appears whole or not at all.
  OUTCOME serialize(const char* path, const ExportParams& params);

  SceneParam m_param{"", "", ""};
  std::vector<std::unique_ptr<ZVConfiguration>> m_configurations;
  std::vector<std::unique_ptr<ZVBody>> m_bodies;
  std::vector<std::unique_ptr<ZVAnalysis>> m_analyses;

 private:
  ZVScene() = default;
};

// The viewer application's side: whether it is installed, and publishing a scene as a file it
// opens.
class VEXLOR_API ZVEngine {
 public:
  // The setting "Installed" (a 32-bit value) of HKEY_CURRENT_USER\Software\Vexlor\Plativo;
  // no value means not installed. The dispatch pointer is always null here.
  OUTCOME isPlativoInstalled(bool& installed, void*& dispatch);
  OUTCOME publish(ZVScene* scene, const ExportParams& params, const char* path);
};

// Every call made into the library so far (tests check that refused calls never arrive).
extern "C" VEXLOR_API long VexlorCallCount();
