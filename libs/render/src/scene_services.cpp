#include "render/scene_services.hpp"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <sys/stat.h>

namespace show_render {

SceneServices default_scene_services() {
  SceneServices services;
  services.open_clip = [](const std::filesystem::path& path) -> std::expected<std::unique_ptr<ClipSource>, std::string> {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
    }
    return std::unexpected(fmt::format("{}: clip files cannot be read yet", path.string()));
  };
  services.build_scene_vfx = [](SceneSlot&, const show_core::scene::Scene&, const std::filesystem::path&,
                                const CineModelEntries&, float) -> std::expected<void, std::string> { return {}; };
  services.subject_points = [](const show_core::scene::Scene&, const std::filesystem::path&,
                               std::string_view) -> std::optional<std::filesystem::path> { return std::nullopt; };
  services.refresh_points = [](std::vector<std::pair<std::filesystem::path, std::filesystem::path>>) {};
  services.expand_runways = [](const show_core::scene::Scene&) -> std::optional<show_core::scene::Scene> {
    return std::nullopt;
  };
  services.subject_slot = [](const show_core::scene::Scene&) -> std::optional<std::size_t> { return std::nullopt; };
  return services;
}

}  // namespace show_render
