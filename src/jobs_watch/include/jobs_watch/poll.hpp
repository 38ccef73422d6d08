#pragma once
// The job watcher: one task for the whole run that reads the first page of
// the streamer's jobs, tells the page what it holds and which jobs just
// finished or became ready, fetches posters as jobs show up or change, and
// caches each clip that becomes ready. It polls every 2 seconds while
// something is being made and every 30 seconds otherwise; the studio's
// `wake_up` starts a poll at once.
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "api/job.hpp"
#include "base/clock.hpp"
#include "jobs_watch/watch.hpp"
#include "library/library.hpp"

namespace jobs_watch {

// What the watcher reaches beyond the studio state. The running studio gives
// the real ones; tests hold the clock and record what is sent to the page.
class Surroundings {
 public:
  explicit Surroundings(std::shared_ptr<base::Clock> clock = base::system_clock()) : clock_(std::move(clock)) {}
  virtual ~Surroundings() = default;
  Clock::time_point now() const { return clock_->now(); }
  // Where the token store's blocking calls run.
  virtual boost::asio::any_io_executor blocking() = 0;
  virtual std::expected<std::filesystem::path, api::ApiError> clips_dir() = 0;
  // Sends an event to every window of the front end; a failure is ignored.
  virtual void emit(std::string_view event, const std::string& payload) = 0;
  // Starts `cache_in_background` for the job; nobody awaits it.
  virtual void cache(api::Job job) = 0;

 private:
  std::shared_ptr<base::Clock> clock_;
};

// The page's event: the jobs the library shows (hidden ones dropped), the
// comparison with the last page, the posters it calls for, each job with its
// cached clip and poster.
boost::asio::awaitable<JobsEvent> take_page(library::Zovuzo& studio, api::JobPage page, std::filesystem::path folder,
                                            Watch& watch);

// One poll; the time to wait before the next, none to wait for a wake alone.
boost::asio::awaitable<std::optional<Clock::duration>> read_once(library::Zovuzo& studio, Surroundings& around,
                                                                 Watch& watch);

// Polls and waits for ever.
boost::asio::awaitable<void> watch(library::Zovuzo& studio, Surroundings& around);

// Downloads the job's clip into the clips folder and tells the page with
// "studio://clip-cached"; a failure ends it without a word.
boost::asio::awaitable<void> cache_in_background(library::Zovuzo& studio, Surroundings& around, api::Job job);

}  // namespace jobs_watch
