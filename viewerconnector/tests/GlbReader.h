// Reads a glTF 2.0 binary file back for the tests: the header, the JSON chunk, the binary chunk
// and accessor data, checking every length and offset on the way.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace halvory::test {

struct GlbFile {
  nlohmann::json json;
  std::string binary;
  std::string error;  // empty when the file is well formed

  // The values of an accessor of 32-bit floats or unsigned ints, as doubles.
  std::vector<double> Values(int accessor) const;
  // Index triangles of all triangle primitives of a mesh.
  std::size_t TriangleCount() const;
};

GlbFile ReadGlb(const std::string& path);

}  // namespace halvory::test
