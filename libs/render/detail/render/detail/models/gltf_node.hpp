#pragma once
// A glTF node's own transform as the model readers take it: its `matrix`
// when it has one, else its translation, rotation and scale with glTF's
// defaults (0, identity, 1).
#include <tiny_gltf.h>

#include <algorithm>
#include <optional>

#include "render/detail/anim/anim.hpp"

namespace render::models {

inline std::optional<frame::math::Mat4> node_matrix(const tinygltf::Node& node) {
  if (node.matrix.size() != 16) return std::nullopt;
  std::array<float, 16> m;
  std::ranges::transform(node.matrix, m.begin(), [](double v) { return static_cast<float>(v); });
  return frame::math::from_columns(m);
}

// The rotation as written, not normalised.
inline anim::NodeTransform node_trs(const tinygltf::Node& node) {
  const auto at = [](const std::vector<double>& v, std::size_t i, double fallback) {
    return static_cast<float>(i < v.size() ? v[i] : fallback);
  };
  anim::NodeTransform out;
  if (node.rotation.size() == 4)
    out.rotation = {at(node.rotation, 0, 0), at(node.rotation, 1, 0), at(node.rotation, 2, 0), at(node.rotation, 3, 1)};
  out.translation = {at(node.translation, 0, 0), at(node.translation, 1, 0), at(node.translation, 2, 0)};
  out.scale = {at(node.scale, 0, 1), at(node.scale, 1, 1), at(node.scale, 2, 1)};
  return out;
}

}  // namespace render::models
