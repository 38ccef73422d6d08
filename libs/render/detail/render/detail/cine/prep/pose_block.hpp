#pragma once
// The stage pose handed in from outside each frame: the stage's yaws, the
// camera overrides and the placement of the first 48 scene elements.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace render::cine::prep {

inline constexpr std::size_t kPosedElements = 48;

struct ElementPose {
  float visible = 1.0f;  // 0..1
  float scale = 1.0f;
  std::array<float, 3> offset{};
  float yaw = 0.0f;  // degrees
  std::array<float, 3> further{};  // carried, not read by the pose step
  bool all_or_nothing = false;  // `visible` counts from 0.5 as 1, below as 0
  friend bool operator==(const ElementPose&, const ElementPose&) = default;
};

struct PoseBlock {
  std::optional<std::array<float, 3>> camera_point;
  std::optional<float> model_yaw;  // degrees
  std::optional<float> light_yaw;  // degrees
  std::optional<std::array<float, 3>> pivot;
  std::optional<float> camera_value_2;
  std::optional<float> camera_value_3;
  std::optional<std::array<ElementPose, kPosedElements>> elements;
  friend bool operator==(const PoseBlock&, const PoseBlock&) = default;
};

// The camera values a pose block may override: the camera's target point,
// its distance and its height.
struct PoseCamera {
  std::array<float, 3> point{};
  float value_2 = 0.0f;
  float value_3 = 0.0f;
  friend bool operator==(const PoseCamera&, const PoseCamera&) = default;
};

// What scales a light item by its scene element's visibility.
struct LightBinding {
  std::size_t element = 0;
  float base_intensity = 0.0f;
};

}  // namespace render::cine::prep
