#pragma once
// Real-size skinned files for the headless runs: a standing figure's
// skeleton as a character file, a clip made on it, and a skinned GLB whose
// joints carry the figure's bone names, its mesh a flat square cut into
// many triangles and spread over every joint.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "character/testing/character_writer.hpp"
#include "character/testing/clip_writer.hpp"
#include "test_support/gltf_file.hpp"

namespace renderer::testing {

struct FigureBone {
  std::string name;
  int parent;  // -1: the root
  std::array<float, 3> head;
};

// The figure's 18 named bones, then `fingers` more on the left hand, each
// a little further out.
inline std::vector<FigureBone> figure_bones(int fingers) {
  std::vector<FigureBone> bones{
      {"root", -1, {0, 0, 0}},          {"pelvis", 0, {0, 1, 0}},           {"spine", 1, {0, 1.1f, 0}},
      {"spine_01", 2, {0, 1.3f, 0}},    {"neck_01", 3, {0, 1.5f, 0}},       {"head", 4, {0, 1.6f, 0}},
      {"thigh_l", 1, {0.1f, 0.95f, 0}}, {"calf_l", 6, {0.1f, 0.5f, 0}},     {"foot_l", 7, {0.1f, 0.05f, 0.05f}},
      {"thigh_r", 1, {-0.1f, 0.95f, 0}}, {"calf_r", 9, {-0.1f, 0.5f, 0}},   {"foot_r", 10, {-0.1f, 0.05f, 0.05f}},
      {"upperarm_l", 3, {0.2f, 1.45f, 0}}, {"lowerarm_l", 12, {0.5f, 1.45f, 0}}, {"hand_l", 13, {0.75f, 1.45f, 0}},
      {"upperarm_r", 3, {-0.2f, 1.45f, 0}}, {"lowerarm_r", 15, {-0.5f, 1.45f, 0}}, {"hand_r", 16, {-0.75f, 1.45f, 0}}};
  for (int i = 0; i < fingers; ++i)
    bones.push_back({fmt::format("finger_{:02}", i), 14, {0.8f + 0.001f * static_cast<float>(i), 1.45f, 0}});
  return bones;
}

inline character::testing::Bytes figure_character(const std::vector<FigureBone>& bones) {
  character::testing::CharacterSource source;
  source.points = {character::testing::PointRecord{}};
  for (const FigureBone& b : bones) {
    const auto parent = static_cast<std::uint16_t>(b.parent < 0 ? 0xFFFF : b.parent);
    source.bones.push_back({b.name, parent, b.head, {0, 0, 0, 1}, 0.1f});
  }
  return character::testing::character_file(source).bytes();
}

// `frames` frames at 30 fps on `bones` bones, every bone swinging about z.
inline character::testing::ClipFile figure_clip(std::size_t bones, std::uint32_t frames) {
  character::testing::ClipFile clip;
  clip.bones = static_cast<std::uint16_t>(bones);
  clip.name = "dance";
  for (std::uint32_t f = 0; f < frames; ++f) {
    character::testing::ClipFrame frame;
    frame.root = {0, 0.02f * std::sin(0.2f * static_cast<float>(f)), 0};
    for (std::size_t b = 0; b < bones; ++b) {
      const float half = 0.2f * std::sin(0.1f * static_cast<float>(f + b));
      frame.rotations.push_back({0, 0, static_cast<std::int16_t>(std::lround(32767 * std::sin(half))),
                                 static_cast<std::int16_t>(std::lround(32767 * std::cos(half)))});
    }
    clip.frames.push_back(std::move(frame));
  }
  return clip;
}

// A glowing white square of side 2 facing +z, `cells` x `cells` quads, skinned
// to the joints of `bones` (every bone but the root), vertex k to joint
// k mod the joint count. Returns the members of the document.
inline std::string skinned_figure(test_support::gltf::Document& doc, std::uint32_t cells,
                                  const std::vector<FigureBone>& bones) {
  const auto joint_count = static_cast<std::uint32_t>(bones.size() - 1);
  std::vector<float> positions, normals, weights;
  std::vector<std::uint16_t> joints;
  std::vector<std::uint32_t> indices;
  for (std::uint32_t y = 0; y <= cells; ++y)
    for (std::uint32_t x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cells), v = static_cast<float>(y) / static_cast<float>(cells);
      positions.insert(positions.end(), {2 * u - 1, 2 * v - 1, 0});
      normals.insert(normals.end(), {0, 0, 1});
      joints.insert(joints.end(), {static_cast<std::uint16_t>((y * (cells + 1) + x) % joint_count), 0, 0, 0});
      weights.insert(weights.end(), {1, 0, 0, 0});
    }
  for (std::uint32_t y = 0; y < cells; ++y)
    for (std::uint32_t x = 0; x < cells; ++x) {
      const std::uint32_t a = y * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
  std::vector<std::vector<std::size_t>> children(bones.size());
  for (std::size_t i = 1; i < bones.size(); ++i) children[static_cast<std::size_t>(bones[i].parent)].push_back(i);
  std::string nodes;
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const auto& h = bones[i].head;
    const auto& p = bones[i].parent < 0 ? std::array<float, 3>{0, 0, 0} : bones[static_cast<std::size_t>(bones[i].parent)].head;
    nodes += fmt::format(R"({{"name": "{}", "translation": [{}, {}, {}], "children": [{}]}}, )", bones[i].name,
                         h[0] - p[0], h[1] - p[1], h[2] - p[2], fmt::join(children[i], ", "));
  }
  std::vector<std::size_t> skin_joints;
  for (std::size_t i = 1; i < bones.size(); ++i) skin_joints.push_back(i);
  return fmt::format(
      R"("scene": 0, "scenes": [{{"nodes": [0, {}]}}], "nodes": [{}{{"name": "body", "mesh": 0, "skin": 0}}],)"
      R"( "meshes": [{{"primitives": [{{"attributes": {{"POSITION": {}, "NORMAL": {}, "JOINTS_0": {}, "WEIGHTS_0": {}}},)"
      R"( "indices": {}, "material": 0}}]}}], "skins": [{{"joints": [{}]}}],)"
      R"( "materials": [{{"pbrMetallicRoughness": {{"metallicFactor": 0}}, "emissiveFactor": [1, 1, 1]}}])",
      bones.size(), nodes, doc.floats(positions, "VEC3"), doc.floats(normals, "VEC3"), doc.u16s(joints, "VEC4"),
      doc.floats(weights, "VEC4"), doc.indices(indices), fmt::join(skin_joints, ", "));
}

}  // namespace renderer::testing
