#pragma once
// The HDR environment a cinematic scene names, kept across scene switches
// while its file is unchanged, and the 160-byte uniform that hands its
// irradiance, intensity and turn to the programs. Render thread only.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "core/sky.hpp"
#include "gpu/objects.hpp"
#include "render/detail/cine/lighting/ibl.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::lighting {

// The largest environment file read.
inline constexpr std::uint64_t kEnvironmentFileCap = 536'870'912;

// The uniform of `texture` lit by `environment`; all zero without either.
EnvU environment_uniform(const lighting::EnvTexture* texture, const core::visuals::Environment* environment);

// Keeps `cache` holding the environment of the scene (`environment`, its
// file inside `dir`): kept when path and modification time are unchanged,
// read and baked again otherwise, dropped without one; then writes its
// uniform into `uniform`. Returns whether the environment was built or
// dropped, which stales the bind groups that sample it.
std::expected<bool, std::string> set_scene_environment(std::optional<lighting::EnvTexture>& cache,
                                                       const gpu::Device& device, const gpu::Queue& queue,
                                                       const gpu::Buffer& uniform,
                                                       const core::visuals::Environment* environment,
                                                       const std::filesystem::path& dir);

}  // namespace render::cine::lighting
