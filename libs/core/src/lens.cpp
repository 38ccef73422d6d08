// The lens optics the renderer asks for every frame, in 32-bit floats.
#include <algorithm>
#include <cmath>

#include "core/camera.hpp"

namespace core::scene {

namespace {

struct SensorSize {
  float long_side;  // millimetres
  float short_side;
};

SensorSize sensor_size(const std::string& sensor) {
  if (sensor == "s35") return {24.9f, 14.0f};
  if (sensor == "m43") return {17.3f, 13.0f};
  return {36.0f, 24.0f};
}

// The sensor side that spans the frame's height: an output taller than wide
// turns the sensor upright.
float vertical_side(const std::string& sensor, float aspect) {
  const SensorSize size = sensor_size(sensor);
  return aspect < 1.0f ? size.long_side : size.short_side;
}

float clamped_focal_length(float mm) { return std::clamp(mm, 6.0f, 800.0f); }

}  // namespace

float Lens::fov(float aspect) const {
  const float side = vertical_side(sensor, aspect);
  return 2.0f * std::atan((side * 0.5f) / clamped_focal_length(mm)) * 57.29578f;
}

float Lens::coc_scale(float focus, float aspect) const {
  const float focal = clamped_focal_length(mm) / 1000.0f;  // metres
  // The focus never comes nearer than 1 cm beyond the focal length.
  const float distance = std::fmax(focus, focal + 0.01f);
  const float f_number = f > 0.5f ? f : 0.5f;
  // The thin-lens blur diameter, in millimetres, over the sensor side.
  return focal * focal / ((distance - focal) * f_number) * 1000.0f / vertical_side(sensor, aspect);
}

}  // namespace core::scene
