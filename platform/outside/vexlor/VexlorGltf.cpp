// The scene as a glTF 2.0 binary file: one node tree (configurations, parts, assemblies and
// the bodies they hold), one mesh per body with a triangle primitive per face (positions,
// normals, vertex colours) and a line-strip primitive per edge, one material per colour.
// Analyses, billboards, hole properties and edge patterns travel in the nodes' "extras".
// Coordinates are the caller's millimetres; the root node scales them to glTF's metres.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/outside/vexlor/Vexlor.h"
#include "platform/win/Path.h"

namespace {

using nlohmann::json;

// These numbers are fixed by glTF and go into the document as they are.
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kModeLineStrip = 3;
constexpr int kModeTriangles = 4;

// glTF colours are linear; the scene's are sRGB bytes.
double Linear(std::uint32_t channel) {
  // The two branches of the sRGB curve: 192 is 0.753 as a fraction and about 0.527 linear; 10
  // falls on the straight part and gives about 0.003.
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Red is taken from the low byte, so 0x0000FF becomes {1, 0, 0}.
json Rgb(std::uint32_t colour) {
  return json::array({Linear(colour & 0xFF), Linear((colour >> 8) & 0xFF), Linear((colour >> 16) & 0xFF)});
}

// glTF normals are unit vectors; a zero one (a degenerate facet's) points along +Z.
std::vector<float> UnitNormals(const std::vector<float>& normals) {
  // Starts as zeros, so the degenerate case below needs to set only z. As an example, (0, 3, 4)
  // has length 5 and becomes (0, 0.6, 0.8).
  std::vector<float> unit(normals.size());
  for (std::size_t i = 0; i + 2 < normals.size(); i += 3) {
    const double length = std::sqrt(double(normals[i]) * normals[i] + double(normals[i + 1]) * normals[i + 1] +
                                     double(normals[i + 2]) * normals[i + 2]);
    if (length > 1e-12) {
      for (std::size_t k = 0; k < 3; ++k) unit[i + k] = float(normals[i + k] / length);
    } else {
      unit[i + 2] = 1.f;
    }
  }
  return unit;
}

json PointJson(const Point3d& p) { return json::array({p.x, p.y, p.z}); }

// Collects the JSON document and the binary buffer side by side. Accessor, Material and Node
// append an object to an array of m_doc and return its index, as Mesh does for a body with
// something to draw. Objects refer to one another by these indices, so nothing may be removed or
// reordered once one is handed out. One builder serves one serialize call, because the mesh cache
// is keyed by the body's address and would not notice later changes to the body.
class GltfBuilder {
 public:
  explicit GltfBuilder(const ExportParams& params) : m_params(params) {
    m_doc["asset"] = {{"version", "2.0"}, {"generator", "Vexlor"}};
  }

  json& Doc() { return m_doc; }
  std::string& Binary() { return m_binary; }

  // Copies `bytes` bytes into the buffer and describes them with a buffer view and an accessor.
  // `count` is the number of elements, not of floats: 12 floats as VEC3 are 4. The buffer is first
  // padded to a multiple of 4 (10 bytes grow to 12), since glTF wants data aligned to its
  // component size, here 4 bytes for floats and indices.
  int Accessor(const void* data, std::size_t bytes, int componentType, std::size_t count, const char* type,
               int target, const json& min = nullptr, const json& max = nullptr) {
    while (m_binary.size() % 4) m_binary.push_back('\0');
    json view = {{"buffer", 0}, {"byteOffset", m_binary.size()}, {"byteLength", bytes}, {"target", target}};
    m_binary.append(static_cast<const char*>(data), bytes);
    m_doc["bufferViews"].push_back(view);
    json accessor = {{"bufferView", m_doc["bufferViews"].size() - 1},
                     {"componentType", componentType},
                     {"count", count},
                     {"type", type}};
    if (!min.is_null()) accessor["min"] = min;
    if (!max.is_null()) accessor["max"] = max;
    m_doc["accessors"].push_back(accessor);
    return int(m_doc["accessors"].size() - 1);
  }

  // glTF requires min and max on a POSITION accessor. They are taken from the stored floats, not
  // from the doubles before them, so they match the buffer exactly. `xyz` must hold at least one
  // point, as its first three values are read unchecked; both callers see to that.
  int Positions(const std::vector<float>& xyz) {
    json min = json::array(), max = json::array();
    for (int axis = 0; axis < 3; ++axis) {
      float lo = xyz[std::size_t(axis)], hi = lo;
      for (std::size_t i = std::size_t(axis); i < xyz.size(); i += 3) lo = std::min(lo, xyz[i]), hi = std::max(hi, xyz[i]);
      min.push_back(lo);
      max.push_back(hi);
    }
    return Accessor(xyz.data(), xyz.size() * sizeof(float), kFloat, xyz.size() / 3, "VEC3", kArrayBuffer, min, max);
  }

  // One material per colour (white under vertex colours, which glTF multiplies by it).
  int Material(std::uint32_t colour) {
    // Faces and edges of one colour share a material through this map.
    if (auto found = m_materials.find(colour); found != m_materials.end()) return found->second;
    json base = Rgb(colour);
    base.push_back(1.0);
    char name[16];
    // Red is printed first although it is the low byte: 0x0000FF is named "#FF0000".
    std::snprintf(name, sizeof name, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    m_doc["materials"].push_back({{"name", name},
                                  {"doubleSided", true},
                                  {"pbrMetallicRoughness",
                                   {{"baseColorFactor", base}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.8}}}});
    return m_materials[colour] = int(m_doc["materials"].size() - 1);
  }

  // Turns the face list into triangles and writes the attributes the export flags ask for. A null
  // answer means there is nothing to draw, and Mesh then skips the face.
  json FacePrimitive(const ZVFace& face) {
    std::vector<std::uint32_t> indices;
    for (std::size_t at = 0; at < face.m_faceList.size();) {
      const int n = face.m_faceList[at];
      // A fan from the polygon's first vertex: {4, 0, 1, 2, 3} gives the triangles 0, 1, 2 and 0,
      // 2, 3. A polygon of n vertices gives n - 2 triangles and keeps its winding.
      for (int k = 2; k < n; ++k) {
        indices.push_back(std::uint32_t(face.m_faceList[at + 1]));
        indices.push_back(std::uint32_t(face.m_faceList[at + std::size_t(k)]));
        indices.push_back(std::uint32_t(face.m_faceList[at + std::size_t(k) + 1]));
      }
      at += std::size_t(n) + 1;
    }
    // Leaving here keeps Positions from an empty vertex array: an index exists only if setFacets
    // found its vertex.
    if (indices.empty()) return nullptr;
    const std::size_t vertices = face.m_vertices.size() / 3;
    json attributes = {{"POSITION", Positions(face.m_vertices)}};
    if (m_params.normals) {
      const std::vector<float> normals = UnitNormals(face.m_normals);
      attributes["NORMAL"] =
          Accessor(normals.data(), normals.size() * sizeof(float), kFloat, vertices, "VEC3", kArrayBuffer);
    }
    // glTF wants as many colours as positions, so a list of another length is passed over and the
    // face is drawn in its single colour.
    const bool colours = m_params.vertexColors && face.m_vertexColours.size() == vertices;
    if (colours) {
      std::vector<float> rgb;
      for (std::uint32_t c : face.m_vertexColours)
        for (const auto& channel : Rgb(c)) rgb.push_back(channel.get<float>());
      attributes["COLOR_0"] = Accessor(rgb.data(), rgb.size() * sizeof(float), kFloat, vertices, "VEC3", kArrayBuffer);
    }
    const int index = Accessor(indices.data(), indices.size() * sizeof(std::uint32_t), kUnsignedInt, indices.size(),
                               "SCALAR", kElementArrayBuffer);
    // Vertex colours are multiplied by the material's colour; white leaves them as they are.
    return {{"attributes", attributes},
            {"indices", index},
            {"mode", kModeTriangles},
            {"material", Material(colours ? 0xFFFFFF : face.m_colour)}};
  }

  // The points become one connected strip of floats. The edge's kind and pattern have no glTF
  // counterpart and go into the extras.
  json EdgePrimitive(const ZVEdge& edge) {
    if (edge.m_points.size() < 2) return nullptr;
    std::vector<float> xyz;
    for (const Point3d& p : edge.m_points) xyz.insert(xyz.end(), {float(p.x), float(p.y), float(p.z)});
    return {{"attributes", {{"POSITION", Positions(xyz)}}},
            {"mode", kModeLineStrip},
            {"material", Material(edge.m_colour)},
            {"extras", {{"edge", edge.m_kind}, {"pattern", edge.m_pattern}}}};
  }

  // The body's mesh, made once however many nodes show it; -1 when it has nothing to draw.
  int Mesh(const ZVBody* body) {
    // An empty body is cached too, as -1, so it is not examined again.
    if (auto found = m_meshes.find(body); found != m_meshes.end()) return found->second;
    json primitives = json::array();
    for (const auto& face : body->m_faces)
      if (json p = FacePrimitive(*face); !p.is_null()) primitives.push_back(p);
    if (m_params.edges)
      for (const auto& edge : body->m_edges)
        if (json p = EdgePrimitive(*edge); !p.is_null()) primitives.push_back(p);
    int index = -1;
    if (!primitives.empty()) {
      m_doc["meshes"].push_back({{"name", body->m_name}, {"primitives", primitives}});
      index = int(m_doc["meshes"].size() - 1);
    }
    return m_meshes[body] = index;
  }

  // Returns the index by which a parent names this node. Children must therefore be added before
  // their parent, and the root comes last.
  int Node(json node) {
    m_doc["nodes"].push_back(std::move(node));
    return int(m_doc["nodes"].size() - 1);
  }

  // Makes a new node on each call, because a glTF node may have only one parent. A body held by
  // two parts gets two nodes that point to one mesh. A body held by no part or assembly gets no
  // node.
  int BodyNode(const ZVBody* body) {
    json node = {{"name", body->m_name}, {"extras", {{"kind", "body"}, {"type", body->m_type}}}};
    if (int mesh = Mesh(body); mesh >= 0) node["mesh"] = mesh;
    return Node(node);
  }

  int PartNode(const ZVPart& part) {
    json children = json::array();
    for (const ZVBody* body : part.m_bodies) children.push_back(BodyNode(body));
    json node = {{"name", part.m_name}, {"extras", {{"kind", "part"}}}};
    // glTF does not allow an empty children array, so the member is left out instead.
    if (!children.empty()) node["children"] = children;
    return Node(node);
  }

  // Recurses through the sub-assemblies. The order of the children is parts, assemblies, then
  // bodies, each in the order of creation or adding.
  int AssemblyNode(const ZVAssembly& assembly) {
    json children = json::array();
    for (const auto& part : assembly.m_parts) children.push_back(PartNode(*part));
    for (const auto& sub : assembly.m_assemblies) children.push_back(AssemblyNode(*sub));
    for (const ZVBody* body : assembly.m_bodies) children.push_back(BodyNode(body));
    json node = {{"name", assembly.m_name}, {"extras", {{"kind", "assembly"}}}};
    if (!children.empty()) node["children"] = children;
    return Node(node);
  }

  json BillboardJson(const ZVBillBoard& board) {
    json items = json::array();
    for (const ZVBillBoard::Item& item : board.m_items) {
      json points = json::array();
      for (const Point3d& p : item.points) points.push_back(PointJson(p));
      json entry = {{"kind", item.kind}, {"points", points}};
      // Flags are tested bit by bit: 5 writes colour and width, 0 writes neither. The colour stays
      // the caller's packed integer and is not made linear.
      if (item.pen.flags & 1) entry["penColour"] = item.pen.colour;
      if (item.pen.flags & 4) entry["penWidth"] = item.pen.width;
      if (item.kind == "text") entry.update({{"text", item.text}, {"bold", item.font.bold}, {"size", item.font.size}});
      if (item.kind == "polygon") {
        entry["fill"] = item.fill;
        if (item.fillStyle.set) entry.update({{"fillKind", item.fillStyle.kind}, {"fillColour", item.fillStyle.colour}});
      }
      items.push_back(entry);
    }
    return items;
  }

  // Bodies are listed by name only, so an analysis adds no geometry of its own. With billboards
  // switched off the list is still present, but empty.
  int AnalysisNode(const ZVAnalysis& analysis) {
    json bodies = json::array();
    for (const ZVBody* body : analysis.m_bodies) bodies.push_back(body->m_name);
    json boards = json::array();
    if (m_params.billboards)
      for (const auto& board : analysis.m_billboards) boards.push_back(BillboardJson(*board));
    return Node({{"name", analysis.m_name},
                 {"extras",
                  {{"kind", "analysis"},
                   {"analysisKind", analysis.m_kind},
                   {"description", analysis.m_description},
                   {"bodies", bodies},
                   {"billboards", boards}}}});
  }

 private:
  ExportParams m_params;
  json m_doc;
  std::string m_binary;
  std::map<std::uint32_t, int> m_materials;
  std::map<const ZVBody*, int> m_meshes;
};

// Writes the low byte first, as the GLB format demands, whatever the machine's own byte order: 2
// becomes 02 00 00 00.
void PutUint32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

// Builds the node tree from the leaves up, closes the JSON and the binary buffer, joins them into
// one GLB image in memory and only then touches the disk. The scene itself is not changed, so it
// can be written again with other parameters.
OUTCOME ZVScene::serialize(const char* path, const ExportParams& params) {
  if (!path || !*path) return kOutcomeBadArgument;
  GltfBuilder builder(params);
  json children = json::array();
  for (const auto& configuration : m_configurations) {
    json configurationChildren = json::array();
    for (const auto& part : configuration->m_parts) configurationChildren.push_back(builder.PartNode(*part));
    for (const auto& assembly : configuration->m_assemblies)
      configurationChildren.push_back(builder.AssemblyNode(*assembly));
    json holes = json::array();
    for (const auto& hole : configuration->m_holes)
      holes.push_back({{"a", PointJson(hole.a)}, {"b", PointJson(hole.b)}, {"value", hole.value}});
    json motions = json::array();
    for (const auto& motion : configuration->m_motions) motions.push_back(motion->m_name);
    json node = {{"name", configuration->m_name},
                 {"extras", {{"kind", "configuration"}, {"holes", holes}, {"motions", motions}}}};
    if (!configurationChildren.empty()) node["children"] = configurationChildren;
    children.push_back(builder.Node(node));
  }
  // Analyses hang beside the configurations, directly below the root.
  if (params.analyses)
    for (const auto& analysis : m_analyses) children.push_back(builder.AnalysisNode(*analysis));
  // The scene's transform, then millimetres to metres; glTF matrices are column-major.
  const Transform3d& t = params.transform;
  json matrix = json::array();
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      // Rotation and translation are both scaled by 0.001, because the scale applies after the
      // transform. A translation of 10 along x ends up as 0.01 at index 12, the first value of the
      // last column. The bottom row stays 0, 0, 0, 1.
      double v = 0;
      if (row < 3 && column < 3) v = t.rotation.m[row][column] * 0.001;
      else if (row < 3) v = (row == 0 ? t.translation.x : row == 1 ? t.translation.y : t.translation.z) * 0.001;
      else v = column == 3 ? 1 : 0;
      matrix.push_back(v);
    }
  json root = {{"name", m_param.application.empty() ? std::string("Scene") : m_param.application},
               {"matrix", matrix},
               {"extras", {{"application", m_param.application}, {"version", m_param.version}, {"build", m_param.build},
                           {"fileVersion", params.fileVersion}, {"viewerMode", params.viewerMode}}}};
  if (!children.empty()) root["children"] = children;
  const int rootIndex = builder.Node(root);
  json& doc = builder.Doc();
  doc["scene"] = 0;
  // glTF scenes name only root nodes; the rest is reached through children.
  doc["scenes"] = json::array({{{"nodes", json::array({rootIndex})}}});
  std::string& binary = builder.Binary();
  while (binary.size() % 4) binary.push_back('\0');
  // The length is taken after the padding above, so it equals the chunk length written later. A
  // buffer without a uri refers to the file's binary chunk. With no geometry, both the buffer and
  // the chunk are left out.
  if (!binary.empty()) doc["buffers"] = json::array({{{"byteLength", binary.size()}}});

  // Names come from the caller and may hold invalid UTF-8. The replace handler puts U+FFFD there,
  // where the default handler would throw. The text is then padded with spaces, which JSON
  // ignores, to the multiple of 4 that GLB chunks need.
  std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
  while (text.size() % 4) text.push_back(' ');
  std::string file;
  file += "glTF";
  PutUint32(file, 2);
  // The whole file: 12 bytes of header, then 8 bytes of chunk header before each chunk. 100 bytes
  // of text and 40 of binary make 12 + 8 + 100 + 8 + 40 = 168.
  PutUint32(file, std::uint32_t(12 + 8 + text.size() + (binary.empty() ? 0 : 8 + binary.size())));
  PutUint32(file, std::uint32_t(text.size()));
  PutUint32(file, 0x4E4F534A);  // "JSON"
  file += text;
  if (!binary.empty()) {
    PutUint32(file, std::uint32_t(binary.size()));
    PutUint32(file, 0x004E4942);  // "BIN"
    file += binary;
  }

  // Written beside the target and renamed over it: a reader never sees half a file.
  namespace fs = std::filesystem;
  const fs::path target = halvory::platform::NativePath(path);
  fs::path temporary = target;
  // The suffix is added to the full name, so the temporary file lies in the target's folder and
  // the rename does not have to cross file systems.
  temporary += ".vexlor-tmp";
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // The flush is part of the test because a full disk may show only when the buffered bytes are
    // written out.
    if (!out || !out.write(file.data(), std::streamsize(file.size())) || !out.flush()) {
      std::error_code ec;
      fs::remove(temporary, ec);
      return kOutcomeWriteFailed;
    }
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  // The target keeps its former content, if it had any; only the temporary file is removed.
  if (ec) {
    fs::remove(temporary, ec);
    return kOutcomeWriteFailed;
  }
  return kOutcomeOk;
}
