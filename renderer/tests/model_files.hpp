#pragma once
// Real-size model files for the headless runs: a flat square facing the
// camera, cut into many triangles and painted with solid-colour textures, as
// a GLB file or as glTF text with its buffer and picture beside it; and
// small element pieces of one triangle per named node.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "test_support/gltf_file.hpp"
#include "test_support/png_file.hpp"

namespace renderer::testing {

// A `width` x `height` PNG of one colour.
inline std::vector<std::uint8_t> solid_png(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 3> rgb) {
  std::vector<std::uint8_t> rows;
  rows.reserve(std::size_t{width} * height * 3);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) rows.insert(rows.end(), rgb.begin(), rgb.end());
  return test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB, 8, std::move(rows)});
}

// A square of side 2 in the xy plane facing +z, of `cells` x `cells` quads
// (two triangles each), its triangles split into `parts` index accessors in
// turn. Returns the members naming mesh 0 and `parts` materials, each
// painted by texture (and image) of the same number.
inline std::string square(test_support::gltf::Document& doc, std::uint32_t cells, std::uint32_t parts) {
  std::vector<float> positions, normals, uvs;
  for (std::uint32_t y = 0; y <= cells; ++y)
    for (std::uint32_t x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cells), v = static_cast<float>(y) / static_cast<float>(cells);
      positions.insert(positions.end(), {2 * u - 1, 2 * v - 1, 0});
      normals.insert(normals.end(), {0, 0, 1});
      uvs.insert(uvs.end(), {u, 1 - v});
    }
  std::vector<std::vector<std::uint32_t>> pieces(parts);
  for (std::uint32_t y = 0; y < cells; ++y)
    for (std::uint32_t x = 0; x < cells; ++x) {
      const std::uint32_t a = y * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
      pieces[(y * cells + x) % parts].insert(pieces[(y * cells + x) % parts].end(), {a, b, d, a, d, c});
    }
  const int position = doc.floats(positions, "VEC3");
  const int normal = doc.floats(normals, "VEC3");
  const int uv = doc.floats(uvs, "VEC2");
  std::string primitives, materials, textures;
  for (std::uint32_t i = 0; i < parts; ++i) {
    const char* comma = i ? ", " : "";
    primitives += fmt::format(R"({}{{"attributes": {{"POSITION": {}, "NORMAL": {}, "TEXCOORD_0": {}}}, "indices": {}, "material": {}}})",
                              comma, position, normal, uv, doc.indices(pieces[i]), i);
    materials += fmt::format(R"({}{{"pbrMetallicRoughness": {{"baseColorTexture": {{"index": {}}}, "metallicFactor": 0}},)"
                             R"( "emissiveFactor": [1, 1, 1], "emissiveTexture": {{"index": {}}}}})",
                             comma, i, i);
    textures += fmt::format(R"({}{{"source": {}}})", comma, i);
  }
  return fmt::format(R"("scene": 0, "scenes": [{{"nodes": [0]}}], "nodes": [{{"mesh": 0}}],)"
                     R"( "meshes": [{{"primitives": [{}]}}], "materials": [{}], "textures": [{}])",
                     primitives, materials, textures);
}

// A glTF piece: one triangle under each named node, with its extras, `lift`
// in front of the xy plane.
inline std::vector<std::uint8_t> piece_glb(const std::vector<std::pair<std::string, std::string>>& nodes,
                                           float lift = 0.0f) {
  test_support::gltf::Document doc;
  const std::vector<float> triangle{0, 0, lift, 0.2f, 0, lift, 0, 0.2f, lift};
  const int position = doc.floats(triangle, "VEC3");
  std::string list, roots;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const char* comma = i ? ", " : "";
    list += fmt::format(R"({}{{"name": "{}", "mesh": 0, "translation": [{}, 0, 0], "extras": {}}})", comma,
                        nodes[i].first, 0.3 * static_cast<double>(i), nodes[i].second);
    roots += fmt::format("{}{}", comma, i);
  }
  return doc.glb(fmt::format(R"("scene": 0, "scenes": [{{"nodes": [{}]}}], "nodes": [{}],)"
                             R"( "meshes": [{{"primitives": [{{"attributes": {{"POSITION": {}}}}}]}}])",
                             roots, list, position));
}

}  // namespace renderer::testing
