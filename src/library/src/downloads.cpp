/*
 * Answers the page's requests for clips and clip lists. A download resolves an id to a job, from
 * the web API or from a list the studio holds, and hands it to the studio's fetch; most look for a
 * local file first, so a cached clip needs no network. Token reads run on the blocking executor.
 * Listing the battles videos records their ids in the studio, and a later battles download
 * consults that record, so the listing has to come first.
 */
#include "library/downloads.hpp"

#include <memory>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/rules.hpp"
#include "base/text.hpp"
#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "token_store/token_store.hpp"

namespace library {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// The store is taken as a shared pointer by value, so it stays alive while the read runs on
// another executor.
asio::awaitable<std::expected<std::string, api::ApiError>> read_token(std::shared_ptr<token_store::TokenStore> store) {
  co_return token_store::token(*store);
}

// Unlike read_token this passes on the optional itself, which lets battles_jobs tell an absent
// token from a failed read.
asio::awaitable<std::expected<std::optional<std::string>, api::ApiError>> read_stored(
    std::shared_ptr<token_store::TokenStore> store) {
  co_return store->get();
}

// The clip of `job` in `folder`, answered as the page receives it.
Outcome<std::string> fetched(Zovuzo& studio, fs::path folder, api::Job job) {
  auto clip = co_await studio.fetch_clip(std::move(folder), std::move(job));
  if (!clip) co_return std::unexpected(std::move(clip.error()));
  co_return path_text(*clip);
}

}  // namespace

Reach reach(shell::App& app, Zovuzo& studio) {
  // The folder is looked up when clips_dir is called, not here. The lambda and the Reach hold
  // references, so the app and the studio must outlive them.
  return Reach{studio, app.runtime().blocking_executor(), [&app] { return clips_dir(app); }};
}

Outcome<fs::path> fetch_and_announce(Zovuzo& studio, fs::path folder, api::Job job, Emit emit) {
  // Copied first, because the job is moved into the fetch and the event needs the id afterwards.
  std::string id = job.id;
  auto clip = co_await studio.fetch_clip(std::move(folder), std::move(job));
  // Nothing is announced for a failed fetch, and an empty `emit` is allowed.
  if (clip && emit)
    emit("studio://clip-cached", json::to_text(json::to_value(Cached{std::move(id), path_text(*clip)})));
  co_return clip;
}

// The read runs on `blocking` so that it does not hold up the caller's executor; the awaiting
// coroutine then resumes on its own.
Outcome<std::string> token(Zovuzo& studio, asio::any_io_executor blocking) {
  return asio::co_spawn(std::move(blocking), read_token(studio.token_store), asio::use_awaitable);
}

std::string path_text(const fs::path& path) { return base::to_valid_utf8(path.native()); }

Outcome<std::string> clip_download(Reach reach, std::string id) {
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  // Comes before the token read, so a clip already on disk opens while signed out.
  if (const auto clip = cached(*folder, id)) co_return path_text(*clip);
  const auto signed_in = co_await token(reach.studio, reach.blocking);
  if (!signed_in) co_return std::unexpected(signed_in.error());
  auto job = co_await reach.studio.api.job(*signed_in, std::move(id));
  if (!job) co_return std::unexpected(std::move(job.error()));
  co_return co_await fetched(reach.studio, *folder, std::move(*job));
}

Outcome<std::string> sample_download(Reach reach, std::string id) {
  if (!api::valid_id(id)) co_return std::unexpected(not_found());
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  if (const auto clip = cached(*folder, id)) co_return path_text(*clip);
  // A sample still in the studio's cache saves a request; otherwise the list is obtained and the
  // id picked from it, which fails when the id is not there.
  auto sample = reach.studio.cached_sample(id, reach.clock->now());
  if (!sample) {
    auto jobs = co_await reach.studio.fresh_samples(reach.clock);
    if (!jobs) co_return std::unexpected(std::move(jobs.error()));
    auto picked = pick_sample(std::move(*jobs), id);
    if (!picked) co_return std::unexpected(std::move(picked.error()));
    sample = std::move(*picked);
  }
  co_return co_await fetched(reach.studio, *folder, std::move(*sample));
}

Outcome<std::string> battles_download(Reach reach, std::string id) {
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  // Three outcomes: an error ends the call, a path is answered at once, and an empty value means
  // the clip has to be fetched with a token.
  const auto listed = reach.studio.battles_listed.with(
      [&](const auto& ids) { return listed_battles_cache(*folder, ids, id); });
  if (!listed) co_return std::unexpected(listed.error());
  if (*listed) co_return path_text(**listed);
  const auto signed_in = co_await token(reach.studio, reach.blocking);
  if (!signed_in) co_return std::unexpected(signed_in.error());
  auto videos = co_await reach.studio.api.battles_videos(*signed_in);
  if (!videos) co_return std::unexpected(std::move(videos.error()));
  auto job = pick_battles(std::move(videos->videos), id);
  if (!job) co_return std::unexpected(std::move(job.error()));
  co_return co_await fetched(reach.studio, *folder, std::move(*job));
}

Outcome<std::string> admin_clip_download(Reach reach, std::string id) {
  // The job comes from the admin list held in the studio, so an id that is not listed there fails
  // before any folder or network work.
  auto job = reach.studio.admin_jobs.with([&](const auto& jobs) { return admin_listed(jobs, id); });
  if (!job) co_return std::unexpected(std::move(job.error()));
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  // Admin clips go to a subfolder of their own, so they do not mix with the files of the main
  // clips folder.
  co_return co_await fetched(reach.studio, *folder / "admin", std::move(*job));
}

Outcome<ClipPage> library_samples(Reach reach) {
  auto jobs = co_await reach.studio.fresh_samples(reach.clock);
  if (!jobs) co_return std::unexpected(std::move(jobs.error()));
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  // Named before use: g++ 12 destroys a temporary around co_await twice.
  auto items = co_await clips(reach.studio.api, *folder, std::move(*jobs), reach.studio.poster_parts);
  co_return ClipPage{std::move(items), std::nullopt};
}

Outcome<api::BattlesVideos> battles_jobs(Reach reach) {
  const auto stored = co_await asio::co_spawn(reach.blocking, read_stored(reach.studio.token_store), asio::use_awaitable);
  if (!stored) co_return std::unexpected(stored.error());
  // Signed out counts as having no videos, not as a failure; the recorded ids are left as they
  // were.
  if (!*stored) co_return api::BattlesVideos{};
  auto listed = co_await reach.studio.api.battles_videos(**stored);
  if (!listed) {
    // This error code empties the record of listed ids; after other errors, such as a failed
    // connection, the earlier list stays usable.
    if (listed.error().code == "tiktok_required") reach.studio.battles_listed.with([](auto& ids) { ids.clear(); });
    co_return std::unexpected(std::move(listed.error()));
  }
  // Cleared and refilled inside one call, so ids missing from the new list are dropped and no
  // other `with` caller should see a half-filled set.
  reach.studio.battles_listed.with([&](auto& ids) {
    ids.clear();
    for (const auto& job : listed->videos) ids.insert(job.id);
  });
  co_return std::move(*listed);
}

Outcome<BattlesClips> battles_videos(Reach reach) {
  // The ids are recorded in here, before the folder is looked up, so they stay recorded even when
  // that lookup fails.
  auto listed = co_await battles_jobs(reach);
  if (!listed) co_return std::unexpected(std::move(listed.error()));
  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  auto videos = co_await clips(reach.studio.api, *folder, std::move(listed->videos), reach.studio.poster_parts);
  // Just the videos were moved out of `listed`, so its reconnect value is still intact here.
  co_return BattlesClips{std::move(videos), listed->reconnect};
}

}  // namespace library
