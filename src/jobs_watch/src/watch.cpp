#include "jobs_watch/watch.hpp"

#include <algorithm>
#include <utility>

namespace jobs_watch {

bool pending(std::string_view status) {
  return status == "processing" || status == "in_review" || status == "queued";
}

Step Watch::step(const std::vector<api::Job>& jobs) {
  Step step;
  std::unordered_map<std::string, Seen> next;
  next.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const api::Job& job = jobs[i];
    const bool has_still = job.stillUrl.has_value();
    std::optional<Seen> before;
    if (auto found = seen.extract(job.id)) before = std::move(found.mapped());
    const bool changed = before && (before->status != job.status || before->had_still != has_still);
    const bool fresh = !before || changed;

    Seen now{job.status, std::nullopt, has_still, 0};
    if (!fresh) {
      now.poster = std::move(before->poster);
      now.poster_misses = before->poster_misses;
    }
    if (fresh || (has_still && !now.poster && now.poster_misses < kPosterTries)) step.fetch.push_back(i);

    if (!before) {
      if (job.status == "ready" && primed && !job.sample) step.ready.push_back(job.id);
    } else if (pending(before->status) && !pending(job.status)) {
      step.finished.push_back(job.id);
      if (job.status == "ready") step.ready.push_back(job.id);
    }
    next.insert_or_assign(job.id, std::move(now));
  }
  seen = std::move(next);
  primed = true;
  return step;
}

Clock::duration Watch::delay(Clock::time_point now) const {
  if (fast_until && now < *fast_until) return kFastPoll;
  const bool any_pending = std::ranges::any_of(seen, [](const auto& entry) { return pending(entry.second.status); });
  return any_pending ? Clock::duration(kFastPoll) : Clock::duration(kSlowPoll);
}

std::optional<std::string> Watch::poster(const std::string& id) const {
  const auto found = seen.find(id);
  return found == seen.end() ? std::nullopt : found->second.poster;
}

void Watch::set_poster(const std::string& id, std::optional<std::string> poster) {
  const auto found = seen.find(id);
  if (found == seen.end()) return;
  Seen& entry = found->second;
  if (!poster && entry.poster_misses < 255) ++entry.poster_misses;
  entry.poster = std::move(poster);
}

void Watch::reset() { *this = Watch{}; }

}  // namespace jobs_watch
