#pragma once
// Gear piece files written by the tests: glTF documents whose nodes each
// carry one triangle (one unit apart along x) with a coloured material, and
// optionally one embedded picture.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "test_support/png_file.hpp"

namespace piece_files {

struct Node {
  std::string name;
  std::string extras = "{}";
  bool triangle = true;  // false: a node without geometry
};

// A PNG of `width` x `height` grey pixels.
inline std::vector<std::uint8_t> grey_png(std::uint32_t width, std::uint32_t height) {
  return test_support::encode_png(
      {width, height, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(std::size_t{width} * height, 0x80)});
}

// The document: node i's triangle at x = i, material colour (0.2, 0.4, 0.6, 1),
// metallic 0.7, roughness 0.3; `picture` as its one image when given.
inline std::string gltf(const std::vector<Node>& nodes,
                        const std::optional<std::vector<std::uint8_t>>& picture = std::nullopt) {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<std::uint8_t> bytes(sizeof positions);
  std::memcpy(bytes.data(), positions, sizeof positions);
  std::string node_list, roots;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) node_list += ", ";
    if (i > 0) roots += ", ";
    roots += std::to_string(i);
    node_list += fmt::format(R"({{"name": "{}", "translation": [{}, 0, 0], "extras": {}{}}})", nodes[i].name, i,
                             nodes[i].extras, nodes[i].triangle ? R"(, "mesh": 0)" : "");
  }
  std::string images, textures, base_texture;
  if (picture) {
    images = fmt::format(R"(, "images": [{{"uri": "data:image/png;base64,{}"}}])", base::base64_encode(*picture));
    textures = R"(, "textures": [{"source": 0}])";
    base_texture = R"(, "baseColorTexture": {"index": 0})";
  }
  return fmt::format(
      R"({{"asset": {{"version": "2.0"}}, "scene": 0, "scenes": [{{"nodes": [{}]}}], "nodes": [{}],)"
      R"( "meshes": [{{"name": "shell", "primitives": [{{"attributes": {{"POSITION": 0}}, "material": 0}}]}}],)"
      R"( "materials": [{{"name": "paint", "pbrMetallicRoughness": {{"baseColorFactor": [0.2, 0.4, 0.6, 1],)"
      R"( "metallicFactor": 0.7, "roughnessFactor": 0.3{}}}}}]{}{},)"
      R"( "buffers": [{{"byteLength": 36, "uri": "data:application/octet-stream;base64,{}"}}],)"
      R"( "bufferViews": [{{"buffer": 0, "byteLength": 36}}],)"
      R"( "accessors": [{{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",)"
      R"( "min": [0, 0, 0], "max": [1, 1, 0]}}]}})",
      roots, node_list, base_texture, images, textures, base::base64_encode(bytes));
}

inline void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace piece_files
