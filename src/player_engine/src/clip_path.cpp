#include "player_engine/clips/clip_path.hpp"

#include <algorithm>
#include <system_error>

namespace player_engine {

namespace fs = std::filesystem;

std::expected<fs::path, api::ApiError> clips_dir(const DataDir& data_dir) {
  auto data = data_dir();
  if (!data) return std::unexpected(api::ApiError::local("play_failed", data.error()));
  fs::path folder = *data / "clips";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(api::ApiError::local("play_failed", error.message()));
  return folder;
}

std::expected<fs::path, std::string> validate_clip_path(const fs::path& folder, const std::string& path) {
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error) return std::unexpected(std::string("clips folder is missing"));
  fs::path clip = fs::canonical(fs::path(path), error);
  if (error) return std::unexpected(std::string("clip not found"));

  // Whole components: "/data/clips2/a.mp4" is not inside "/data/clips".
  const auto [root_end, clip_at] = std::ranges::mismatch(root, clip);
  const bool inside = root_end == root.end() && clip_at != clip.end();
  if (!inside || !fs::is_regular_file(clip, error))
    return std::unexpected(std::string("clip must be a downloaded file in the clips folder"));
  return clip;
}

}  // namespace player_engine
