#include "library/library.hpp"

#include "api/rules.hpp"

#include <mutex>
#include <system_error>
#include <vector>

#include "api/rules.hpp"

namespace library {
namespace {

std::mutex camera_clip_mutex;
std::optional<std::string>& camera_clip_slot() {
  static std::optional<std::string> clip;
  return clip;
}

}  // namespace

std::expected<std::filesystem::path, api::ApiError> Zovuzo::fetch_clip(const std::filesystem::path& clips_dir,
                                                                       const std::string& id) const {
  if (auto clip = cached(clips_dir, id)) return *clip;
  return std::unexpected(api::ApiError::local("not_ready", "This video is not ready yet."));
}

api::ApiError cache_failure() { return api::ApiError::local("cache", "Could not save the video on this computer."); }

std::filesystem::path clips_folder(const std::filesystem::path& data_dir) { return data_dir / "clips"; }

std::expected<std::filesystem::path, api::ApiError> clips_dir(const std::filesystem::path& data_dir) {
  std::filesystem::path folder = clips_folder(data_dir);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(cache_failure());
  return folder;
}

std::optional<std::filesystem::path> cached(const std::filesystem::path& clips_dir, const std::string& id) {
  if (!api::valid_id(id)) return std::nullopt;
  std::filesystem::path clip = clips_dir / (id + ".mp4");
  std::error_code error;
  if (!std::filesystem::is_regular_file(clip, error)) return std::nullopt;
  return clip;
}

void make_room(const std::filesystem::path&, const std::filesystem::path&) {}

void purge_admin_cache(const std::filesystem::path& clips_dir) {
  std::error_code ignored;
  std::filesystem::remove_all(clips_dir / "admin", ignored);
}

void follow_remote(Zovuzo& studio, bool) { studio.wake_up.notify(); }

void forget_battles(Zovuzo&, const std::filesystem::path& clips_dir) {
  std::error_code error;
  std::vector<std::filesystem::path> battles;
  for (std::filesystem::directory_iterator it(clips_dir, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().native().starts_with("battles-")) battles.push_back(it->path());
  for (const auto& file : battles) std::filesystem::remove(file, error);
}

void forget_admin(Zovuzo&, const std::filesystem::path& clips_dir) { purge_admin_cache(clips_dir); }

void tiktok_cancel(Zovuzo& studio) { studio.sign_in.cancel(); }

void on_camera(const std::string& clip) {
  std::lock_guard lock(camera_clip_mutex);
  camera_clip_slot() = clip;
}

std::optional<std::string> camera_clip() {
  std::lock_guard lock(camera_clip_mutex);
  return camera_clip_slot();
}

}  // namespace library
