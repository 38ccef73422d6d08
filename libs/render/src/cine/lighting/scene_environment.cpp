/*
 * Keeps one baked environment texture in step with the scene and writes the uniform block that
 * goes with it. set_scene_environment compares the file's path and modification time with the
 * caller's cache; on a difference load_environment reads, bakes and uploads the picture.
 * environment_uniform then combines the cached coefficients with the scene's rotation and
 * intensity. Those two travel through the uniform alone, so changing them bakes nothing.
 */
#include "render/detail/cine/lighting/scene_environment.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "base/read_capped.hpp"
#include "render/detail/file_bytes.hpp"

namespace render::cine::lighting {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

std::expected<void, std::string> write_uniform(const gpu::Queue& queue, const gpu::Buffer& uniform, const EnvU& env) {
  auto written = queue.write_buffer(uniform, 0, std::as_bytes(std::span(&env, 1)));
  if (!written) return std::unexpected(fmt::format("cine environment: {}", written.error().message));
  return {};
}

std::expected<lighting::EnvTexture, std::string> load_environment(const gpu::Device& device, const gpu::Queue& queue,
                                                             const std::string& path, const FileFacts& facts) {
  auto bytes = base::read_capped(path, kEnvironmentFileCap);
  if (!bytes) return std::unexpected(bytes.error().about(path));
  auto bake = lighting::parse_hdr_environment(*bytes);
  if (!bake) return std::unexpected(fmt::format("{}: {}", path, bake.error()));
  *bytes = {};
  // The facts were taken before the file was read. If the file is modified in between, the texture
  // carries the older time and the next call loads it again.
  auto texture = lighting::upload_environment(device, queue, std::move(*bake), path,
                                         static_cast<std::uint64_t>(facts.modified.seconds),
                                         static_cast<std::uint32_t>(facts.modified.nanos));
  if (!texture) return std::unexpected(fmt::format("{}: {}", path, texture.error()));
  return texture;
}

}  // namespace

EnvU environment_uniform(const lighting::EnvTexture* texture, const core::visuals::Environment* environment) {
  EnvU env{};
  if (texture == nullptr || environment == nullptr) return env;
  for (std::size_t i = 0; i < texture->sh.size(); ++i) {
    env.sh[i] = {texture->sh[i][0], texture->sh[i][1], texture->sh[i][2], 0.0f};
  }
  const float turn = environment->rotation_deg * kRadiansPerDegree;
  // The floor keeps the first component above 0 even at intensity 0, so the block still differs
  // from the all-zero one returned when there is no environment.
  env.p = {std::max(environment->intensity, 0.000001f), std::cos(turn), std::sin(turn), 6.0f};
  return env;
}

// Returns true when the cached texture was replaced or dropped, and false when it stayed as it
// was.
std::expected<bool, std::string> set_scene_environment(std::optional<lighting::EnvTexture>& cache,
                                                       const gpu::Device& device, const gpu::Queue& queue,
                                                       const gpu::Buffer& uniform,
                                                       const core::visuals::Environment* environment,
                                                       const std::filesystem::path& dir) {
  if (environment == nullptr || environment->hdri.empty()) {
    const bool dropped = cache.has_value();
    cache.reset();
    // The zero block overwrites the coefficients of an environment that was set before.
    if (auto written = write_uniform(queue, uniform, EnvU{}); !written) return std::unexpected(written.error());
    return dropped;
  }
  const std::string path = (dir / environment->hdri).string();
  auto confined = scene_file(dir, environment->hdri);
  if (!confined) return std::unexpected(fmt::format("{}: {}", path, confined.error()));
  auto facts = file_facts(*confined);
  if (!facts) return std::unexpected(fmt::format("{}: {}", path, facts.error()));
  bool built = false;
  const bool unchanged = cache && cache->path == path &&
                         cache->modified_seconds == static_cast<std::uint64_t>(facts->modified.seconds) &&
                         cache->modified_nanos == static_cast<std::uint32_t>(facts->modified.nanos);
  if (!unchanged) {
    auto texture = load_environment(device, queue, path, *facts);
    if (!texture) return std::unexpected(texture.error());
    // Assigned only after the load succeeded, so a file that fails to load leaves the earlier
    // texture and the uniform in place.
    cache = std::move(*texture);
    built = true;
  }
  const EnvU env = environment_uniform(&*cache, environment);
  // Written even when the texture is unchanged, since the rotation or intensity may have moved.
  if (auto written = write_uniform(queue, uniform, env); !written) return std::unexpected(written.error());
  return built;
}

}  // namespace render::cine::lighting
