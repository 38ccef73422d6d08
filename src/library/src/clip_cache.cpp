#include "library/clip_cache.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

#include "api/rules.hpp"
#include "base/text.hpp"
#include "batch.hpp"
#include "library/library.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kPosterBytes = 4ull << 20;
constexpr std::uint64_t kSoundBytes = 10ull << 20;

// Poster downloads never share a part file, not even two of one job.
std::atomic<std::uint64_t> poster_part_seq{0};

bool regular_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool made(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return !error;
}

std::optional<std::string_view> sound_extension(std::string_view url) {
  for (std::string_view extension : {"mp3", "m4a"})
    if (url.ends_with("." + std::string(extension))) return extension;
  return std::nullopt;
}

std::optional<std::string> path_text(const std::optional<fs::path>& path) {
  if (!path) return std::nullopt;
  return base::to_valid_utf8(path->native());
}

}  // namespace

boost::asio::awaitable<std::optional<fs::path>> fetch_poster(api::Api api, fs::path folder, api::Job job) {
  if (!api::valid_id(job.id)) co_return std::nullopt;
  const fs::path poster = folder / (job.id + ".still.webp");
  if (regular_file(poster)) co_return poster;
  if (!job.stillUrl || !made(folder)) co_return std::nullopt;
  const fs::path part = folder / (job.id + ".still." + std::to_string(poster_part_seq++) + ".part");
  const auto downloaded = co_await api.download_to(*job.stillUrl, part, kPosterBytes);
  std::error_code ignored;
  if (!downloaded) co_return std::nullopt;
  fs::rename(part, poster, ignored);
  fs::remove(part, ignored);
  if (!regular_file(poster)) co_return std::nullopt;
  co_return poster;
}

boost::asio::awaitable<std::optional<fs::path>> fetch_sound(api::Api api, fs::path folder, api::Job job) {
  if (!job.sound || job.status != "ready" || !api::valid_id(job.id) || !job.resultUrl) co_return std::nullopt;
  const auto extension = sound_extension(*job.resultUrl);
  if (!extension) co_return std::nullopt;
  const fs::path sound = folder / (job.id + "." + std::string(*extension));
  if (regular_file(sound)) co_return sound;
  if (!made(folder)) co_return std::nullopt;
  const fs::path part = folder / (job.id + ".sound.part");
  if (!co_await api.download_to(*job.resultUrl, part, kSoundBytes)) co_return std::nullopt;
  std::error_code error;
  fs::rename(part, sound, error);
  if (error) co_return std::nullopt;
  co_return sound;
}

void evict(const fs::path& folder, std::size_t keep, std::string_view extension) {
  const std::string dotted = "." + std::string(extension);
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code entry_error;
    if (it->path().extension() != dotted || !it->is_regular_file(entry_error)) continue;
    const auto time = it->last_write_time(entry_error);
    if (!entry_error) files.emplace_back(time, it->path());
  }
  if (files.size() <= keep) return;
  std::ranges::sort(files, std::ranges::greater{}, &std::pair<fs::file_time_type, fs::path>::first);
  for (std::size_t i = keep; i < files.size(); ++i) fs::remove(files[i].second, error);
}

boost::asio::awaitable<std::vector<Clip>> clips(api::Api api, fs::path folder, std::vector<api::Job> jobs,
                                                std::chrono::milliseconds poster_limit) {
  const auto posters = co_await batch::run<api::Job>(&fetch_poster, api, folder, jobs, poster_limit);
  evict(folder, kKeptPosters, "webp");
  std::vector<Clip> listed;
  listed.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::optional<fs::path> local = cached(folder, jobs[i].id);
    listed.push_back({std::move(jobs[i]), path_text(local), path_text(posters[i])});
  }
  co_return listed;
}

boost::asio::awaitable<std::vector<Clip>> sound_clips(api::Api api, fs::path folder, std::vector<api::Job> jobs,
                                                      std::chrono::milliseconds sound_limit) {
  const auto sounds = co_await batch::run<api::Job>(&fetch_sound, api, folder, jobs, sound_limit);
  evict(folder, kKeptSounds, "mp3");
  evict(folder, kKeptSounds, "m4a");
  std::vector<Clip> listed;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (sounds[i]) listed.push_back({std::move(jobs[i]), path_text(sounds[i]), std::nullopt});
  co_return listed;
}

std::vector<api::Job> library_view(std::vector<api::Job> jobs, bool hidden) {
  std::erase_if(jobs, [hidden](const api::Job& job) {
    const bool put_away = !job.sample && (job.hidden == "archived" || job.hidden == "deleted");
    return put_away != hidden;
  });
  return jobs;
}

}  // namespace library
