#pragma once
// The parts of the pose step that stand alone: turning a light with the
// stage, and ordering the active lights for the light budget.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/light.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::drive {

inline constexpr std::size_t kActiveLights = 12;

struct LightPlace {
  std::array<float, 3> position{};
  std::array<float, 3> target{};
  friend bool operator==(const LightPlace&, const LightPlace&) = default;
};

// A light's place after the stage turns by `yaw` degrees about +Y through
// `pivot`: a `follow` light and a yaw of 0 keep it; a point light keeps its
// target.
LightPlace pose_transform(bool follow, core::visuals::LightKind kind, const std::array<float, 3>& position,
                          const std::array<float, 3>& target, const std::array<float, 3>& pivot, float yaw);

// The budget key of a light: its priority, 1000 more with a shadow.
std::int64_t light_key(const core::visuals::Light& light);

// Moves the last entry of `order` down into the sorted entries before it,
// past every entry of a lower key (highest key first; equal keys keep their
// order).
void sort_items_insert_tail(std::vector<std::size_t>& order, const std::vector<std::int64_t>& keys);

// The lights kept by the budget: the 12 of the highest keys (equal keys in
// index order) back in index order; fewer than 13 stay as they are.
std::vector<std::size_t> budget_lights(std::vector<std::size_t> active, const std::vector<core::visuals::Light>& lights);

}  // namespace render::cine::drive
