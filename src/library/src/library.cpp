#include "library/library.hpp"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "api/rules.hpp"
#include "base/files.hpp"
#include "base/text.hpp"
#include "shell/app.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;

}  // namespace

api::ApiError cache_failure() { return api::ApiError::local("cache", "Could not save the video on this computer."); }
api::ApiError not_found() { return api::ApiError::local("not_found", "Video not found."); }

fs::path clips_folder(const fs::path& data_dir) { return data_dir / "clips"; }

std::expected<fs::path, api::ApiError> clips_dir(shell::App& app) {
  const auto data = app.app_data_dir();
  if (!data) return std::unexpected(cache_failure());
  return clips_folder(*data);
}

fs::path clip_path(const fs::path& folder, const std::string& id) { return folder / (id + ".mp4"); }

std::optional<fs::path> cached(const fs::path& folder, const std::string& id) {
  if (!api::valid_id(id)) return std::nullopt;
  fs::path clip = clip_path(folder, id);
  if (!base::regular_file(clip)) return std::nullopt;
  return clip;
}

std::optional<std::string> poster_cached(const fs::path& folder, const api::Job& job) {
  if (!job.stillUrl || !api::valid_id(job.id)) return std::nullopt;
  const fs::path poster = folder / (job.id + ".still.webp");
  if (!base::regular_file(poster)) return std::nullopt;
  return base::to_valid_utf8(poster.native());
}

void purge_admin_cache(const fs::path& clips_dir) {
  std::error_code ignored;
  fs::remove_all(clips_dir / "admin", ignored);
}

void follow_remote(Zovuzo& studio, bool) { studio.wake_up.notify(); }

void forget_battles(Zovuzo& studio, const std::expected<fs::path, api::ApiError>& clips_dir) {
  studio.battles_listed.with([](auto& listed) { listed.clear(); });
  if (!clips_dir) return;
  std::error_code error;
  std::vector<fs::path> battles;
  for (fs::directory_iterator it(*clips_dir, error), end; !error && it != end; it.increment(error))
    if (base::to_valid_utf8(it->path().filename().native()).starts_with("battles-")) battles.push_back(it->path());
  for (const auto& file : battles) fs::remove(file, error);
}

void forget_admin(Zovuzo& studio, const std::expected<fs::path, api::ApiError>& clips_dir) {
  studio.admin_jobs.with([](auto& jobs) { jobs.clear(); });
  if (clips_dir) purge_admin_cache(*clips_dir);
}

std::expected<api::Job, api::ApiError> admin_listed(const std::map<std::string, api::Job>& jobs,
                                                    const std::string& id) {
  const auto found = jobs.find(id);
  if (found == jobs.end()) return std::unexpected(not_found());
  if (found->second.hidden == "deleted")
    return std::unexpected(api::ApiError::local("deleted", "The owner deleted this video."));
  return found->second;
}

std::expected<std::optional<fs::path>, api::ApiError> listed_battles_cache(const fs::path& folder,
                                                                          const std::set<std::string>& listed,
                                                                          const std::string& id) {
  if (!listed.contains(id)) return std::unexpected(not_found());
  return cached(folder, id);
}

std::expected<api::Job, api::ApiError> pick_sample(std::vector<api::Job> jobs, const std::string& id) {
  const auto found = std::ranges::find_if(jobs, [&id](const api::Job& job) { return job.sample && job.id == id; });
  if (found == jobs.end() || !found->resultUrl || !api::under(api::sample_prefix(), *found->resultUrl))
    return std::unexpected(not_found());
  return std::move(*found);
}

std::expected<api::Job, api::ApiError> pick_battles(std::vector<api::Job> jobs, const std::string& id) {
  if (!id.starts_with("battles-")) return std::unexpected(not_found());
  const auto found = std::ranges::find(jobs, id, &api::Job::id);
  if (found == jobs.end()) return std::unexpected(not_found());
  return std::move(*found);
}

void tiktok_cancel(Zovuzo& studio) { studio.sign_in.cancel(); }

}  // namespace library
