#include "jobs_watch/poll.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "account/tokens.hpp"
#include "api/no_key.hpp"
#include "base/text.hpp"
#include "json/json.hpp"
#include "library/downloads.hpp"
#include "json/write_record.hpp"

namespace jobs_watch {
namespace {

namespace fs = std::filesystem;

// A retry time the clock cannot reach counts as endless.
std::optional<Clock::duration> retry_wait(std::uint64_t seconds, Clock::time_point now) {
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now);
  if (seconds >= static_cast<std::uint64_t>(room.count())) return std::nullopt;
  return std::chrono::seconds(seconds);
}

}  // namespace

boost::asio::awaitable<JobsEvent> take_page(library::Zovuzo& studio, api::JobPage page, fs::path folder, Watch& watch) {
  std::vector<api::Job> jobs = library::library_view(std::move(page.items), false);
  Step step = watch.step(jobs);
  std::vector<api::Job> to_fetch;
  to_fetch.reserve(step.fetch.size());
  for (const std::size_t i : step.fetch) to_fetch.push_back(jobs[i]);
  const auto posters = co_await library::posters(studio.api, folder, to_fetch, studio.poster_parts);
  for (std::size_t i = 0; i < to_fetch.size(); ++i) watch.set_poster(to_fetch[i].id, posters[i]);

  JobsEvent event{{}, std::move(page.nextCursor), std::move(step.finished), std::move(step.ready)};
  event.items.reserve(jobs.size());
  for (api::Job& job : jobs) {
    const auto local = library::cached(folder, job.id);
    std::optional<std::string> poster = watch.poster(job.id);
    if (!poster) poster = library::poster_cached(folder, job);
    std::optional<std::string> local_text;
    if (local) local_text = base::to_valid_utf8(local->native());
    event.items.push_back({std::move(job), std::move(local_text), std::move(poster)});
  }
  co_return event;
}

boost::asio::awaitable<std::optional<Clock::duration>> read_once(library::Zovuzo& studio, Surroundings& around,
                                                                 Watch& watch) {
  const auto token = co_await account::token(account::Tokens(studio.token_store, around.blocking()));
  if (!token) {
    watch.reset();
    co_return std::nullopt;
  }
  auto page = co_await studio.api.jobs(*token, std::nullopt, false);
  if (!page) {
    const api::ApiError& error = page.error();
    if (error.code == "signed_out") {
      watch.reset();
      studio.api.no_keys()->forget();
      around.emit("studio://jobs-signed-out", "null");
      co_return std::nullopt;
    }
    if (error.retry_after) co_return retry_wait(*error.retry_after, around.now());
    co_return watch.delay(around.now());
  }
  const auto folder = around.clips_dir();
  if (!folder) co_return watch.delay(around.now());

  const JobsEvent event = co_await take_page(studio, std::move(*page), *folder, watch);
  for (const std::string& id : event.ready) {
    const auto item = std::ranges::find(event.items, id, [](const library::Clip& clip) { return clip.job.id; });
    if (item != event.items.end()) around.cache(item->job);
  }
  around.emit("studio://jobs", json::to_text(json::to_value(event)));
  co_return watch.delay(around.now());
}

boost::asio::awaitable<void> watch(library::Zovuzo& studio, Surroundings& around) {
  Watch state;
  for (;;) {
    if (studio.fresh_job.exchange(false, std::memory_order_seq_cst)) state.fast_until = around.now() + kFastWindow;
    const auto wait = co_await read_once(studio, around, state);
    // Only now listen: a wake that came during the poll ends this wait at once.
    co_await studio.wake_up.wait(wait);
  }
}

boost::asio::awaitable<void> cache_in_background(library::Zovuzo& studio, Surroundings& around, api::Job job) {
  auto folder = around.clips_dir();
  if (!folder) co_return;
  // Named before the co_await: g++ 12 destroys a closure made inside one twice.
  library::Emit emit = [&around](std::string_view event, const std::string& payload) { around.emit(event, payload); };
  (void)co_await library::fetch_and_announce(studio, std::move(*folder), std::move(job), std::move(emit));
}

}  // namespace jobs_watch
