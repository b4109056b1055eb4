/*
 * Loads a binary glTF file into memory and decodes parts of it. ReadGlb checks the header, then
 * the JSON chunk, the optional BIN chunk and the buffer views, stopping at the first failed check
 * with a message in error. Values and TriangleCount work from the parsed json and do not look at
 * error, so callers should test it first.
 */
#include "viewerconnector/tests/GlbReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace halvory::test {

namespace {

// Assembles a little-endian value from the highest byte down, whatever the host's byte order:
// bytes 02 00 00 00 give 2. The caller must ensure at + 4 is within s.
std::uint32_t U32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + std::size_t(i)]);
  return v;
}

}  // namespace

GlbFile ReadGlb(const std::string& path) {
  GlbFile file;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) return file.error = "no glTF header", file;
  if (U32(bytes, 4) != 2) return file.error = "version is not 2", file;
  if (U32(bytes, 8) != bytes.size()) return file.error = "length does not match the file", file;
  const std::uint32_t jsonLength = U32(bytes, 12);
  // The type constant is the letters JSON read as a little-endian number.
  if (U32(bytes, 16) != 0x4E4F534A || 20 + std::size_t(jsonLength) > bytes.size() || jsonLength % 4)
    return file.error = "bad JSON chunk", file;
  // The final false turns off parse exceptions; bad input yields a discarded value instead.
  file.json = nlohmann::json::parse(bytes.substr(20, jsonLength), nullptr, false);
  if (file.json.is_discarded()) return file.error = "JSON chunk does not parse", file;
  const std::size_t binAt = 20 + jsonLength;
  if (binAt < bytes.size()) {
    if (binAt + 8 > bytes.size()) return file.error = "truncated BIN chunk", file;
    const std::uint32_t binLength = U32(bytes, binAt);
    if (U32(bytes, binAt + 4) != 0x004E4942 || binAt + 8 + binLength != bytes.size())
      return file.error = "bad BIN chunk", file;
    file.binary = bytes.substr(binAt + 8, binLength);
    if (file.json["buffers"][0]["byteLength"].get<std::size_t>() > file.binary.size())
      return file.error = "buffer longer than the BIN chunk", file;
  }
  // Without a BIN chunk binary is empty, so only views ending at 0 pass.
  for (const auto& view : file.json.value("bufferViews", nlohmann::json::array()))
    if (view["byteOffset"].get<std::size_t>() + view["byteLength"].get<std::size_t>() > file.binary.size())
      return file.error = "buffer view outside the buffer", file;
  return file;
}

std::vector<double> GlbFile::Values(int accessor) const {
  const auto& a = json["accessors"][std::size_t(accessor)];
  const auto& view = json["bufferViews"][a["bufferView"].get<std::size_t>()];
  // Any other type gives 0 components, hence an empty result.
  const std::size_t components = a["type"] == "SCALAR" ? 1 : a["type"] == "VEC3" ? 3 : a["type"] == "VEC4" ? 4 : 0;
  const std::size_t count = a["count"].get<std::size_t>() * components;
  const std::size_t offset = view["byteOffset"].get<std::size_t>() + a.value("byteOffset", std::size_t(0));
  std::vector<double> values;
  // Each component takes 4 bytes: 2 VEC3 elements need 24 bytes from offset.
  if (offset + count * 4 > binary.size()) return values;
  for (std::size_t i = 0; i < count; ++i) {
    const char* p = binary.data() + offset + 4 * i;
    if (a["componentType"] == 5126) {
      float f;
      // memcpy avoids an unaligned read through a cast pointer.
      std::memcpy(&f, p, 4);
      values.push_back(f);
    } else {
      std::uint32_t u;
      std::memcpy(&u, p, 4);
      values.push_back(u);
    }
  }
  return values;
}

std::size_t GlbFile::TriangleCount() const {
  std::size_t triangles = 0;
  for (const auto& mesh : json.value("meshes", nlohmann::json::array()))
    for (const auto& primitive : mesh["primitives"])
      if (primitive.value("mode", 4) == 4)
        triangles += json["accessors"][primitive["indices"].get<std::size_t>()]["count"].get<std::size_t>() / 3;
  return triangles;
}

}  // namespace halvory::test
