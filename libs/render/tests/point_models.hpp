#pragma once
// Small model and point files for the point-cloud tests: a GLB of given
// positions and triangle indices (or of another primitive mode), binary
// points files and text files.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "test_support/gltf_file.hpp"

namespace point_models {

// A GLB whose one mesh has `positions` (xyz triples) drawn by `indices` in
// glTF primitive mode `mode` (4: triangles, 0: points, 1: lines).
inline void write_glb(const std::filesystem::path& path, const std::vector<float>& positions,
                      const std::vector<std::uint32_t>& indices, int mode = 4) {
  test_support::gltf::Document doc;
  const int position = doc.floats(positions, "VEC3");
  const int index = doc.indices(indices);
  const std::string members = fmt::format(
      R"("scene": 0, "scenes": [{{"nodes": [0]}}], "nodes": [{{"mesh": 0}}],)"
      R"( "meshes": [{{"primitives": [{{"attributes": {{"POSITION": {}}}, "indices": {}, "mode": {}}}]}}])",
      position, index, mode);
  test_support::gltf::write(path, doc.glb(members));
}

// A unit square in the z = 0 plane, two triangles.
inline void write_square(const std::filesystem::path& path) {
  write_glb(path, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
}

// Six-float records whose first three floats are each point.
inline void write_bin(const std::filesystem::path& path, const std::vector<std::array<float, 3>>& points) {
  std::vector<float> floats;
  for (const auto& p : points) floats.insert(floats.end(), {p[0], p[1], p[2], 9.0f, 9.0f, 9.0f});
  std::string bytes(floats.size() * sizeof(float), '\0');
  std::memcpy(bytes.data(), floats.data(), bytes.size());
  test_support::gltf::write(path, bytes);
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  test_support::gltf::write(path, text);
}

}  // namespace point_models
