#pragma once
// What the job watcher keeps from one poll to the next, and the comparison
// of a new page with it: which jobs are new or changed, which just finished
// or became ready, whose poster to fetch, and how long to wait. A plain value
// owned by the watcher task alone.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/job.hpp"
#include "json/record.hpp"
#include "library/clip_cache.hpp"

namespace jobs_watch {

using Clock = std::chrono::steady_clock;

inline constexpr std::chrono::seconds kFastPoll{2};
inline constexpr std::chrono::seconds kSlowPoll{30};
inline constexpr std::chrono::seconds kFastWindow{20};
inline constexpr std::uint8_t kPosterTries = 4;

// "processing", "in_review" and "queued", exactly.
bool pending(std::string_view status);

struct Seen {
  std::string status;
  std::optional<std::string> poster;  // recorded by the last poster fetch
  bool had_still = false;
  std::uint8_t poster_misses = 0;  // stays at 255
};

struct Step {
  std::vector<std::size_t> fetch;    // positions whose poster to fetch, in page order
  std::vector<std::string> finished;  // left the pending statuses
  std::vector<std::string> ready;     // became "ready"
};

struct Watch {
  std::optional<Clock::time_point> fast_until;  // end of the fast-poll window
  std::unordered_map<std::string, Seen> seen;   // the jobs of the last compared page
  bool primed = false;                          // a page was compared since the start or a reset

  // Compares the (filtered) page with the last one and remembers it in its place.
  Step step(const std::vector<api::Job>& jobs);
  // 2 seconds in the fast window or while a job seen is pending, else 30.
  Clock::duration delay(Clock::time_point now) const;
  std::optional<std::string> poster(const std::string& id) const;
  // Records one poster fetch of a job on the page; nothing counts as a miss.
  void set_poster(const std::string& id, std::optional<std::string> poster);
  // Back to the start: no window, nothing seen, not primed.
  void reset();
};

// The payload of "studio://jobs".
struct JobsEvent {
  std::vector<library::Clip> items;
  std::optional<std::string> nextCursor;
  std::vector<std::string> finished;
  std::vector<std::string> ready;
};

}  // namespace jobs_watch

template <>
inline constexpr auto json::shape<jobs_watch::JobsEvent> =
    json::record("JobsEvent", json::field("items", &jobs_watch::JobsEvent::items),
                 json::field("nextCursor", &jobs_watch::JobsEvent::nextCursor).null_when_none(),
                 json::field("finished", &jobs_watch::JobsEvent::finished),
                 json::field("ready", &jobs_watch::JobsEvent::ready));

