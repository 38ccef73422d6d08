#pragma once
// A ball model for the tests: a sphere of radius 1 about the origin, cut
// into rings and segments, with outward normals and a latitude-longitude
// texture, painted by texture 0 (the caller adds image 0); and a wire cage
// over its front as OBJ text.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support/gltf_file.hpp"

namespace test_support::gltf {

// The members naming mesh 0 (one primitive, material 0) of a ball of
// `rings` x `segments` quads, two triangles each (about 2 x rings x segments
// triangles; the pole quads are kept, degenerate halves and all).
inline std::string ball(Document& doc, std::uint32_t rings, std::uint32_t segments) {
  std::vector<float> positions, normals, uvs;
  constexpr double kPi = 3.14159265358979323846;
  for (std::uint32_t r = 0; r <= rings; ++r)
    for (std::uint32_t s = 0; s <= segments; ++s) {
      const double theta = kPi * r / rings, phi = 2.0 * kPi * s / segments;
      const auto x = static_cast<float>(std::sin(theta) * std::sin(phi));
      const auto y = static_cast<float>(std::cos(theta));
      const auto z = static_cast<float>(std::sin(theta) * std::cos(phi));
      positions.insert(positions.end(), {x, y, z});
      normals.insert(normals.end(), {x, y, z});
      uvs.insert(uvs.end(), {static_cast<float>(s) / segments, static_cast<float>(r) / rings});
    }
  std::vector<std::uint32_t> indices;
  for (std::uint32_t r = 0; r < rings; ++r)
    for (std::uint32_t s = 0; s < segments; ++s) {
      const std::uint32_t a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
      indices.insert(indices.end(), {a, c, d, a, d, b});
    }
  const std::string position = std::to_string(doc.floats(positions, "VEC3"));
  const std::string normal = std::to_string(doc.floats(normals, "VEC3"));
  const std::string uv = std::to_string(doc.floats(uvs, "VEC2"));
  const std::string index = std::to_string(doc.indices(indices));
  return R"("scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}], "meshes": [{"primitives": [)"
         R"({"attributes": {"POSITION": )" + position + R"(, "NORMAL": )" + normal + R"(, "TEXCOORD_0": )" + uv +
         R"(}, "indices": )" + index + R"(, "material": 0}]}],)"
         R"( "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0}}],)"
         R"( "textures": [{"source": 0}])";
}

// A cage over the front of the ball, lifted a little off it: the nose point
// and three rings of eight round it, each ring joined to the next (OBJ text).
inline std::string front_cage_obj() {
  std::string text = "v 0 0 1.04\n";
  for (int ring = 1; ring <= 3; ++ring)
    for (int k = 0; k < 8; ++k) {
      const double theta = 0.35 * ring, phi = 0.7854 * k;
      text += "v " + std::to_string(1.04 * std::sin(theta) * std::cos(phi)) + " " +
              std::to_string(1.04 * std::sin(theta) * std::sin(phi)) + " " + std::to_string(1.04 * std::cos(theta)) +
              "\n";
    }
  const auto at = [](int ring, int k) { return std::to_string(2 + 8 * (ring - 1) + (k % 8)); };
  for (int k = 0; k < 8; ++k) text += "f 1 " + at(1, k) + " " + at(1, k + 1) + "\n";
  for (int ring = 1; ring < 3; ++ring)
    for (int k = 0; k < 8; ++k)
      text += "f " + at(ring, k) + " " + at(ring + 1, k) + " " + at(ring + 1, k + 1) + " " + at(ring, k + 1) + "\n";
  return text;
}

}  // namespace test_support::gltf
