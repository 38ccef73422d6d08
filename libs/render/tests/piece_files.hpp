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

namespace piece_files {

struct Node {
  std::string name;
  std::string extras = "{}";
  bool triangle = true;  // false: a node without geometry
};

// A 24-bit BMP of `width` x `height` grey pixels.
inline std::vector<std::uint8_t> bmp(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t row = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + row * height;
  std::vector<std::uint8_t> out(size, 0x80);
  auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, size, 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(30, 0, 4);
  put(34, row * height, 4);
  put(38, 2835, 4);
  put(42, 2835, 4);
  put(46, 0, 4);
  put(50, 0, 4);
  return out;
}

// The document: node i's triangle at x = i, material colour (0.2, 0.4, 0.6, 1),
// metallic 0.7, roughness 0.3; a picture of `image` pixels when given.
inline std::string gltf(const std::vector<Node>& nodes,
                        std::optional<std::pair<std::uint32_t, std::uint32_t>> image = std::nullopt) {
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
  if (image) {
    images = fmt::format(R"(, "images": [{{"uri": "data:image/bmp;base64,{}"}}])",
                         base::base64_encode(bmp(image->first, image->second)));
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
