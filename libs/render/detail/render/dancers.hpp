#pragma once
// The stage dancers: three characters that a scene named "... dancers"
// brings on, with the dance pack that poses them, found in the character
// assets folder above the scene. `Dancers` and `StageDance` stand in for the
// character library's until it is built: they check each file's kind and
// keep the places.
#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/objects.hpp"
#include "render/cine_pipelines.hpp"

namespace render::visuals::dancers {

// One place on the stage, y up; yaw in radians about the vertical axis.
struct DancerSlot {
  std::string_view name;
  float x = 0, y = 0, z = 0, yaw = 0;
};
inline constexpr std::array<DancerSlot, 3> kDancerSlots{{
    {"dancer-f1", -1.7f, 0.0f, 0.1f, 0.25f},
    {"dancer-m1", 0.0f, 0.0f, -0.5f, 0.0f},
    {"dancer-f2", 1.7f, 0.0f, 0.1f, -0.25f},
}};
inline constexpr std::string_view kDancePack = "dance/dance-app.gkdl";

// Whether a scene of this name brings the dancers: it ends in "dancers".
bool brings_dancers(std::string_view scene_name);

// The first ancestor of `folder` (made absolute, itself first) that holds
// "assets/characters/heroes", joined with "assets/characters".
std::optional<std::filesystem::path> find_assets(const std::filesystem::path& folder);

// "heroes/{name}.gkch" under `assets` for each slot, in table order.
std::vector<std::filesystem::path> hero_paths(const std::filesystem::path& assets);

struct Dancers {
  std::vector<std::filesystem::path> heroes;
  // Fails with "{path}: {reason}" for the first file that is not a character file.
  static std::expected<Dancers, std::string> load(const gpu::Device& device, const CinePipelines& pipelines,
                                                  std::span<const std::filesystem::path> heroes);
};

using Place = std::array<float, 4>;  // x, y, z, yaw

struct StageDance {
  std::vector<Place> places;
  // Fails with "{path}: {reason}" when the pack is not a dance pack or has no place for a dancer.
  static std::expected<StageDance, std::string> load(const std::filesystem::path& pack, const Dancers& dancers,
                                                     std::span<const Place> places, std::size_t count);
};

}  // namespace render::visuals::dancers
