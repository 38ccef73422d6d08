#pragma once
// A model's surface sampled into the points of a singing particle cloud:
// three vectors per point (position and jaw weight, normal and lip weight,
// brow and lid weights with a random value), and the face rig of the model.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/elements/attractor_points.hpp"

namespace render::visuals::world {

// The face rig values the emitter row reads.
struct FaceRigValues {
  std::array<float, 3> jaw_pivot{};
  std::array<float, 3> mouth{};
  float mouth_width = 0.0f;
  float eye_radius = 0.12f;
};

struct Sampled {
  std::vector<PoolPoint> points;  // three per sample
  std::optional<FaceRigValues> rig;
};

inline constexpr std::size_t kVectorsPerSample = 3;

// `count` points on the model at `path`, area-weighted, drawn from `seed`;
// the model reader's error when the file cannot be read, "{path}: no
// triangles" when it holds none. The face rig file beside the model is not
// read yet: every face weight is 0 and no rig is returned.
std::expected<std::shared_ptr<const Sampled>, std::string> face_rig_from_model(const std::filesystem::path& path,
                                                                              std::uint32_t count,
                                                                              std::uint64_t seed);

}  // namespace render::visuals::world
