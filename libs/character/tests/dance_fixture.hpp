#pragma once
// Small dances for the dance engine tests: a legged skeleton (symmetric in
// its rest pose or not) and packs written with the pack writer and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "character/dance/pack.hpp"
#include "character/format.hpp"
#include "character/math.hpp"
#include "character/skin.hpp"
#include "pack_writer.hpp"

namespace character_test {

namespace dance = character::dance;
using character::math::Mat4;
using character::math::Quat;
using character::math::Vec3;

inline Quat turn(Vec3 axis, float angle) {
  return {axis.x * std::sin(angle / 2), axis.y * std::sin(angle / 2), axis.z * std::sin(angle / 2),
          std::cos(angle / 2)};
}

// Pelvis (the root, at 1 m), spine, then the left and right legs: thigh,
// calf, foot and ball, the left at x = 0.1 and the right at x = -0.1. The
// asymmetric one turns the rest axes of some bones without their partners.
inline std::vector<character::format::Bone> legged_bones(bool symmetric) {
  using character::format::Bone;
  const Quat bent = symmetric ? Quat{} : turn({0, 0, 1}, 0.3f);
  const Quat twisted = symmetric ? Quat{} : turn({0, 1, 0}, -0.5f);
  const Quat tipped = symmetric ? Quat{} : turn({1, 0, 0}, 0.2f);
  std::vector<Bone> bones = {{"pelvis", 0xFFFF, {0, 1, 0}, tipped, 0.1f}, {"spine", 0, {0, 1.3f, 0}, {}, 0.3f}};
  for (const auto& [side, x] : {std::pair{std::string("_l"), 0.1f}, std::pair{std::string("_r"), -0.1f}}) {
    const bool left = side == "_l";
    const auto at = static_cast<std::uint16_t>(bones.size());
    bones.push_back({"thigh" + side, 0, {x, 0.95f, 0}, left ? bent : Quat{}, 0.45f});
    bones.push_back({"calf" + side, at, {x, 0.5f, 0.1f}, left ? Quat{} : twisted, 0.42f});
    bones.push_back({"foot" + side, static_cast<std::uint16_t>(at + 1), {x, 0.08f, 0}, left ? tipped : Quat{}, 0.1f});
    bones.push_back({"ball" + side, static_cast<std::uint16_t>(at + 2), {x, 0.02f, 0.12f}, {}, 0.05f});
  }
  return bones;
}

inline character::skin::Skeleton legged_skeleton(bool symmetric = true) {
  const auto bones = legged_bones(symmetric);
  return character::skin::Skeleton(bones);
}

inline dance::Library read_pack(const PackFile& file) {
  auto library = dance::pack::read(file.bytes());
  if (!library) throw std::runtime_error(library.error());
  return *std::move(library);
}

// Three takes of 20, 12 and 10 beats on the legged skeleton's ten bones,
// with the legs and spine animated.
inline PackFile legged_pack() { return pack_file(10, {{400, 20}, {300, 12}, {250, 10}}, 2, {1, 2, 3, 4, 6, 7, 8}); }

}  // namespace character_test
