#pragma once
// The folders whose files pages may load through the asset scheme. Only
// regular files directly inside an allowed folder are served: no sub-folders,
// and no path, ".." or symbolic link that leads anywhere else.
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace shell {

enum class AssetRefusal {
  not_absolute,   // the requested path is relative
  not_found,      // the file does not exist (or cannot be resolved)
  outside_scope,  // the resolved file is not directly inside an allowed folder
  not_regular,    // a folder, device, socket or pipe
};

class AssetScope {
 public:
  // Allows the files directly inside `dir` (an absolute path; it need not exist yet).
  std::expected<void, std::string> allow_directory(const std::filesystem::path& dir);

  // The canonical path of the file `requested` names, when it may be served.
  std::expected<std::filesystem::path, AssetRefusal> resolve(const std::filesystem::path& requested) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace shell
