/*
 * Finds worlds and media in the assets folder by resolving links on disk and comparing whole path
 * components. resolve_inside accepts only an entry whose real place is directly in the folder, and
 * media_path builds on it once the id has passed its check. lies_under is the looser test, which
 * allows any depth.
 */
#include "renderer/world/asset_paths.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "renderer/stage_message.hpp"

namespace renderer::world {

namespace fs = std::filesystem;

// Nothing is resolved here, so both paths should be canonical already. /a/bc does not lie under
// /a/b, but a path does lie under itself.
bool lies_under(const fs::path& inner, const fs::path& outer) {
  auto at = inner.begin();
  for (const fs::path& component : outer) {
    if (at == inner.end() || *at != component) return false;
    ++at;
  }
  return true;
}

std::expected<ResolvedPath, std::string> resolve_inside(const fs::path& folder, std::string_view name,
                                                        std::string_view label) {
  fs::path joined = folder / name;
  std::error_code error;
  const fs::path real_folder = fs::canonical(folder, error);
  if (error) return std::unexpected(fmt::format("{} is not installed", label));
  fs::path real = fs::canonical(joined, error);
  if (error) return std::unexpected(fmt::format("{} is not installed", label));
  // Compared by components: a name that is a link to anywhere else is refused.
  if (!std::ranges::equal(real.parent_path(), real_folder))
    return std::unexpected(fmt::format("{} is outside the assets folder", label));
  // The joined path keeps the caller's spelling, while the real one has its links resolved.
  return ResolvedPath{std::move(joined), std::move(real)};
}

std::expected<fs::path, std::string> media_path(const fs::path& assets_dir, std::string_view folder_name,
                                                std::string_view word, std::string_view id) {
  if (!valid_asset_id(id)) return std::unexpected(fmt::format("bad {} id", word));
  auto resolved = resolve_inside(assets_dir / folder_name, fmt::format("{}.mp4", id), fmt::format("{} {}", word, id));
  if (!resolved) return std::unexpected(resolved.error());
  std::error_code error;
  if (!fs::is_regular_file(resolved->real, error)) return std::unexpected(fmt::format("{} {} is not a file", word, id));
  return std::move(resolved->joined);
}

}  // namespace renderer::world
