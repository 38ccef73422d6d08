#pragma once
// A stage-size cast for the tests and benchmarks: cast members of 64 bones
// with legs the dance engine can plant, and a pack of four takes of
// thousands of frames with every bone animated.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "character/testing/character_writer.hpp"
#include "character/testing/pack_writer.hpp"

namespace character::testing {

constexpr std::uint16_t stage_bones = 64;

// Pelvis, a spine of six, two legs of four and arms and fingers to 64 bones,
// `height` tall; `lean` turns the left leg's rest axes so the rest pose is
// not symmetric.
inline CharacterSource cast_member(float height, float lean) {
  CharacterSource source;
  const auto at = [&](float x, float y, float z) { return std::array<float, 3>{x * height, y * height, z * height}; };
  source.bones.push_back({"pelvis", 0xFFFF, at(0, 0.55f, 0), {0, 0, 0, 1}, 0.1f});
  for (int i = 0; i < 6; ++i)
    source.bones.push_back({"spine_" + std::to_string(i), static_cast<std::uint16_t>(i), at(0, 0.6f + 0.05f * i, 0),
                            {0, 0, 0, 1}, 0.05f});
  const float s = std::sin(lean / 2), c = std::cos(lean / 2);
  for (const auto& [side, x] : {std::pair{std::string("_l"), 0.06f}, std::pair{std::string("_r"), -0.06f}}) {
    const auto first = static_cast<std::uint16_t>(source.bones.size());
    const std::array<float, 4> rest = side == "_l" ? std::array<float, 4>{0, 0, s, c} : std::array<float, 4>{0, 0, 0, 1};
    source.bones.push_back({"thigh" + side, 0, at(x, 0.52f, 0), rest, 0.25f});
    source.bones.push_back({"calf" + side, first, at(x, 0.28f, 0.05f), rest, 0.23f});
    source.bones.push_back({"foot" + side, static_cast<std::uint16_t>(first + 1), at(x, 0.05f, 0), {0, 0, 0, 1}, 0.06f});
    source.bones.push_back({"ball" + side, static_cast<std::uint16_t>(first + 2), at(x, 0.01f, 0.07f), {0, 0, 0, 1},
                            0.03f});
  }
  while (source.bones.size() < stage_bones) {
    const auto i = static_cast<std::uint16_t>(source.bones.size());
    const std::string side = i % 2 ? "_l" : "_r";
    const float x = (i % 2 ? 1.0f : -1.0f) * (0.1f + 0.01f * static_cast<float>(i - 15) / 2);
    source.bones.push_back({"arm_" + std::to_string((i - 15) / 2) + side, static_cast<std::uint16_t>(i < 17 ? 6 : i - 2),
                            at(x, 0.85f, 0), {0, 0, 0, 1}, 0.02f});
  }
  for (std::uint8_t j = 0; j < 32; ++j)
    source.points.push_back({.q = {static_cast<std::uint16_t>(j * 2000), static_cast<std::uint16_t>(j * 1000), 30000},
                             .joints = {static_cast<std::uint8_t>(j * 2), 0, 0, 0}});
  return source;
}

// Four takes of thousands of frames on the stage skeleton, every bone animated.
inline PackFile stage_pack_file() {
  std::vector<std::uint8_t> animated(stage_bones);
  for (std::uint8_t b = 0; b < stage_bones; ++b) animated[b] = b;
  PackFile file = pack_file(stage_bones, {{3000, 120}, {2500, 100}, {1800, 80}, {1200, 50}}, 4, animated);
  file.hip_height = 0.9f;
  for (std::size_t t = 0; t < file.takes.size(); ++t) file.takes[t].beat_ms = static_cast<std::uint16_t>(400 + 60 * t);
  return file;
}

}  // namespace character::testing
