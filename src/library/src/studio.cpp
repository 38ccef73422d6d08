// The studio's guarded clip download and its sample list, and the clip
// download itself.
#include <system_error>
#include <utility>

#include "api/rules.hpp"
#include "base/files.hpp"
#include "library/bounds.hpp"
#include "library/library.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
using Fetched = std::expected<fs::path, api::ApiError>;

constexpr std::uint64_t kClipBytes = 209715200;

}  // namespace

boost::asio::awaitable<Fetched> fetch_clip(api::Api api, fs::path folder, api::Job job,
                                           std::shared_ptr<const CameraClip> on_camera) {
  if (!api::valid_id(job.id)) co_return std::unexpected(cache_failure());
  if (auto clip = cached(folder, job.id)) co_return std::move(*clip);
  if (job.status != "ready" || !job.resultUrl)
    co_return std::unexpected(api::ApiError::local("not_ready", "This video is not ready yet."));
  if (!base::create_private_dirs(folder)) co_return std::unexpected(cache_failure());
  const fs::path part = folder / (job.id + ".part");
  auto downloaded = co_await api.download_to(*job.resultUrl, part, kClipBytes);
  if (!downloaded) co_return std::unexpected(std::move(downloaded.error()));
  fs::path clip = clip_path(folder, job.id);
  std::error_code error;
  fs::rename(part, clip, error);
  if (error) co_return std::unexpected(cache_failure());
  make_room(folder, clip, *on_camera);
  co_return clip;
}

boost::asio::awaitable<Fetched> Zovuzo::fetch_clip(fs::path folder, api::Job job) {
  // Held across the download: the one lock the studio keeps over a wait.
  const auto held = co_await fetch_locks.lock(job.id);
  auto fetched = co_await library::fetch_clip(api, std::move(folder), std::move(job), camera_clip);
  co_return fetched;
}

boost::asio::awaitable<std::expected<std::vector<api::Job>, api::ApiError>> Zovuzo::fresh_samples(
    std::shared_ptr<base::Clock> clock) {
  auto jobs = co_await api.samples();
  if (!jobs) co_return std::unexpected(std::move(jobs.error()));
  const auto arrived = clock->now();
  samples.with([&](auto& kept) { kept = KeptSamples{arrived, *jobs}; });
  co_return std::move(*jobs);
}

std::optional<api::Job> Zovuzo::cached_sample(const std::string& id, std::chrono::steady_clock::time_point now) const {
  return samples.with([&](const auto& kept) -> std::optional<api::Job> {
    if (!kept) return std::nullopt;
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - kept->at);
    if (age.count() > 59) return std::nullopt;  // a time before the read counts as 0
    auto picked = pick_sample(kept->jobs, id);
    if (!picked) return std::nullopt;
    return std::move(*picked);
  });
}

}  // namespace library
