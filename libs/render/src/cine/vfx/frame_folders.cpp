#include "render/detail/cine/vfx/frame_folders.hpp"

#include <system_error>

#include "core/world_breaks.hpp"

namespace render::cine::vfx {

bool has_png_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  if (extension.size() != 3) return false;
  constexpr std::string_view kPng = "png";
  for (std::size_t i = 0; i < 3; ++i) {
    char c = extension[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPng[i]) return false;
  }
  return true;
}

std::vector<std::filesystem::path> list_png_frames(std::filesystem::directory_iterator listing) {
  std::vector<std::filesystem::path> frames;
  std::error_code error;
  for (auto at = std::filesystem::begin(listing); at != std::filesystem::end(listing); at.increment(error)) {
    if (error) break;
    const std::filesystem::path& path = at->path();
    if (has_png_extension(path.filename().native())) frames.push_back(path);
  }
  return frames;
}

std::vector<std::vector<std::size_t>> resolve_backdrop_sets(std::span<const core::face_worlds::BackdropSet> sets,
                                                            const core::scene::Scene& scene) {
  std::vector<std::vector<std::size_t>> lists;
  lists.reserve(sets.size());
  for (const auto& set : sets) {
    std::vector<std::size_t>& list = lists.emplace_back();
    for (const std::string& member : set.members) {
      const std::vector<std::size_t> named = core::face_worlds::members(scene, member);
      list.insert(list.end(), named.begin(), named.end());
    }
  }
  return lists;
}

}  // namespace render::cine::vfx
