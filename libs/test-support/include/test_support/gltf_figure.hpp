#pragma once
// A small skinned figure written as a GLB file by the test that needs it: a
// square column two units tall whose lower half follows the "hips" joint at
// its foot and whose upper half follows the "chest" joint at its middle,
// with one clip, "swing", that turns the chest about z to +62 degrees at
// 0.5 s, back at 1 s, to -62 degrees at 1.5 s and back at 2 s.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "test_support/gltf_file.hpp"

namespace test_support::gltf {

inline constexpr float kFigureSwingDegrees = 62.0f;

inline void write_swinging_figure(const std::filesystem::path& path) {
  constexpr int kRows = 9;  // eight bands up the column
  constexpr float kHalf = 0.2f;
  std::vector<float> positions, normals, weights;
  std::vector<std::uint16_t> joints;
  std::vector<std::uint32_t> indices;
  // The four sides, each with its own vertices so that it shades flat.
  const float sides[4][4] = {{1, 0, 0, 1}, {-1, 0, 0, -1}, {0, 1, 1, 0}, {0, -1, -1, 0}};  // normal x, z; along x, z
  for (const auto& side : sides) {
    const auto first = static_cast<std::uint32_t>(positions.size() / 3);
    for (int row = 0; row < kRows; ++row) {
      const float y = 2.0f * static_cast<float>(row) / (kRows - 1);
      // Fully the chest's from a quarter above the middle, the hips' below a quarter under it.
      const float chest = std::clamp((y - 0.75f) / 0.5f, 0.0f, 1.0f);
      for (const float across : {-1.0f, 1.0f}) {
        positions.insert(positions.end(), {side[0] * kHalf + side[2] * across * kHalf, y,
                                           side[1] * kHalf + side[3] * across * kHalf});
        normals.insert(normals.end(), {side[0], 0.0f, side[1]});
        joints.insert(joints.end(), {0, 1, 0, 0});
        weights.insert(weights.end(), {1.0f - chest, chest, 0.0f, 0.0f});
      }
    }
    for (std::uint32_t row = 0; row + 1 < kRows; ++row) {
      const std::uint32_t a = first + 2 * row;
      indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
  }
  Document doc;
  const int position = doc.floats(positions, "VEC3");
  const int normal = doc.floats(normals, "VEC3");
  const int joint = doc.u16s(joints, "VEC4");
  const int weight = doc.floats(weights, "VEC4");
  const int index = doc.indices(indices);
  const int binds = doc.floats(std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                                  1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                               "MAT4");
  std::vector<float> turns;
  for (const float degrees : {0.0f, kFigureSwingDegrees, 0.0f, -kFigureSwingDegrees, 0.0f}) {
    const float half = degrees * 3.14159265f / 360.0f;
    turns.insert(turns.end(), {0.0f, 0.0f, std::sin(half), std::cos(half)});
  }
  const int times = doc.floats(std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f}, "SCALAR");
  const int rotations = doc.floats(turns, "VEC4");
  const std::string members = fmt::format(
      R"("scenes": [{{"nodes": [0, 2]}}], "nodes": [{{"name": "hips", "children": [1]}},)"
      R"( {{"name": "chest", "translation": [0, 1, 0]}}, {{"mesh": 0, "skin": 0}}],)"
      R"( "meshes": [{{"primitives": [{{"attributes": {{"POSITION": {}, "NORMAL": {}, "JOINTS_0": {}, "WEIGHTS_0": {}}},)"
      R"( "indices": {}}}]}}], "skins": [{{"joints": [0, 1], "inverseBindMatrices": {}}}],)"
      R"( "animations": [{{"name": "swing", "samplers": [{{"input": {}, "output": {}}}],)"
      R"( "channels": [{{"sampler": 0, "target": {{"node": 1, "path": "rotation"}}}}]}}])",
      position, normal, joint, weight, index, binds, times, rotations);
  write(path, doc.glb(members));
}

}  // namespace test_support::gltf
