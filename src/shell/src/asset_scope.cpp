/*
 * Keeps a locked list of allowed folders and resolves a requested path to a regular file lying
 * directly in one of them.
 */
#include "shell/asset_scope.hpp"

#include <fmt/format.h>

namespace shell {
namespace fs = std::filesystem;

std::expected<void, std::string> AssetScope::allow_directory(const fs::path& dir) {
  if (!dir.is_absolute()) return std::unexpected(fmt::format("asset folder {} is not absolute", dir.string()));
  std::lock_guard lock(mutex_);
  // Normalized as text only, so the folder need not exist yet; resolve follows its links on each
  // request and skips it while that fails.
  folders_.push_back(dir.lexically_normal());
  return {};
}

std::expected<fs::path, AssetRefusal> AssetScope::resolve(const fs::path& requested) const {
  if (!requested.is_absolute()) return std::unexpected(AssetRefusal::not_absolute);
  std::error_code error;
  // canonical() follows every link and removes "..", so the comparison below
  // is made on where the file really is.
  const fs::path file = fs::canonical(requested, error);
  if (error) return std::unexpected(AssetRefusal::not_found);
  bool inside = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto& folder : folders_) {
      const fs::path real_folder = fs::canonical(folder, error);
      // Subfolders do not count: with /a allowed, /a/x.png passes, but /a/b/x.png has the parent
      // /a/b and is refused.
      if (!error && file.parent_path() == real_folder) {
        inside = true;
        break;
      }
    }
  }
  if (!inside) return std::unexpected(AssetRefusal::outside_scope);
  if (!fs::is_regular_file(fs::symlink_status(file, error)) || error)
    return std::unexpected(AssetRefusal::not_regular);
  return file;
}

}  // namespace shell
