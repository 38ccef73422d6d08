#include "renderer/world/package_walk.hpp"

#include <fmt/format.h>

#include "base/text.hpp"
#include "renderer/world/asset_paths.hpp"

namespace renderer::world {

namespace fs = std::filesystem;

namespace {

std::unexpected<std::string> unreadable(const std::error_code& error) {
  return std::unexpected(fmt::format("package unreadable: {}", error.message()));
}

std::unexpected<std::string> leaves(const fs::path& entry) {
  return std::unexpected(
      fmt::format("package entry leaves the package: {}", base::to_valid_utf8(entry.filename().native())));
}

}  // namespace

std::expected<void, std::string> walk_package(const fs::path& root, const fs::path& folder, std::size_t depth,
                                              std::size_t& count) {
  if (depth > kMaxPackageDepth) return std::unexpected("package folders are nested too deep");
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return unreadable(error);
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return unreadable(error);
    if (++count > kMaxPackageEntries) return std::unexpected("package has too many files");
    const fs::path& path = entries->path();
    const fs::file_status own = entries->symlink_status(error);
    if (error) return unreadable(error);
    if (fs::is_symlink(own)) return leaves(path);
    const fs::path real = fs::canonical(path, error);
    // A file saved aside and moved into place, as editors and the director
    // file's writers save, can go between the listing and this look: gone, it
    // cannot lead out of the package.
    if (error == std::errc::no_such_file_or_directory) continue;
    if (error || !lies_under(real, root)) return leaves(path);
    if (fs::is_directory(own)) {
      if (auto walked = walk_package(root, path, depth + 1, count); !walked) return walked;
    }
  }
  if (error) return unreadable(error);
  return {};
}

}  // namespace renderer::world
