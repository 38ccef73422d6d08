#pragma once
// The rules engine and the live rule state. For each event the engine keeps
// its counters (likes of the last minute, the tempo pair), then fires the
// first enabled rule whose trigger the event meets and whose cool-down has
// passed, at most eight firings a second. Times are wall-clock milliseconds
// since the epoch; every age is a saturating subtraction. Nothing is saved.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "stagerules/event.hpp"
#include "stagerules/records.hpp"

namespace stagerules {

// Where the rules send Stage cues and live events; shared by every thread
// that runs the rules. The show link implements it.
class CueSink {
 public:
  virtual ~CueSink() = default;
  virtual void cue(const CueRequest& request) = 0;
  // Whether the Stage machine behind the sink is connected.
  virtual bool connected() { return false; }
  // Every event that passes the rules' gates, its texts cut.
  virtual void signal(const Event&) {}
};

// A sink with nothing behind it.
class NoSink final : public CueSink {
 public:
  void cue(const CueRequest&) override {}
};

// The engine's counters and recent firings. Not thread-safe: `Live` keeps it
// behind its lock.
class Engine {
 public:
  static constexpr std::size_t kMaxFiresPerSecond = 8;
  static constexpr std::size_t kLikesKept = 1024;
  static constexpr std::uint64_t kLikesKeptMs = 60'000;
  static constexpr std::size_t kLastFiredPruneAt = 128;

  // Counts the event, then fires the first rule it meets (in list order),
  // unless eight firings happened in the last second.
  std::optional<Fired> on_event(std::span<const Rule> rules, const Event& event, std::uint64_t now);
  // Fires the first rule with this id, whether on or off and cooling down or
  // not, for the reason "deck"; none for an unknown id or at the cap.
  std::optional<Fired> fire_now(std::span<const Rule> rules, std::string_view id, std::uint64_t now);

 private:
  bool matches(const Rule& rule, const Event& event, std::optional<std::uint64_t> last, std::uint64_t now) const;
  // Drops the firings a second old or older; true when the cap is reached.
  bool capped(std::uint64_t now);
  std::optional<std::uint64_t> last_firing(const std::string& id) const;

  std::deque<std::uint64_t> fires_;                                // oldest first
  std::deque<std::pair<std::uint64_t, std::uint32_t>> likes_;      // (time, count), oldest first
  std::unordered_map<std::string, std::uint64_t> last_fired_;      // by rule id
  std::uint32_t bpm_ = 0;
  std::uint32_t prev_bpm_ = 0;
};

// The live rule state: one per studio, registered at start-up. Its three
// locks are never held together, and no call into the sink happens under any.
class Live {
 public:
  // The effect line: a gift power waits at least 2.5 s, holds the line for its
  // effect (at least 1 s), and at most 30 s of waiting is accepted.
  static constexpr std::uint64_t kEffectLeadMs = 2500;
  static constexpr std::uint64_t kEffectMinMs = 1000;
  static constexpr std::uint64_t kEffectBacklogMs = 30'000;

  void set_sink(std::shared_ptr<CueSink> sink) {
    std::unique_lock lock(sink_mutex_);
    sink_ = std::move(sink);
  }
  // A share of the current sink; the lock is held only to copy it.
  std::shared_ptr<CueSink> sink() const {
    std::shared_lock lock(sink_mutex_);
    return sink_;
  }
  // Runs `step` on the engine under its lock.
  template <typename Step>
  auto with_engine(Step&& step) {
    std::lock_guard lock(engine_mutex_);
    return step(engine_);
  }
  // Takes the next place on the effect line for an effect of `effect_ms`:
  // the delay from `now` until it starts, or none when the line is full
  // (the line is then left as it was).
  std::optional<std::uint64_t> queue_effect(std::uint64_t now, std::uint64_t effect_ms);

 private:
  mutable std::shared_mutex sink_mutex_;
  std::shared_ptr<CueSink> sink_ = std::make_shared<NoSink>();  // guarded by sink_mutex_
  std::mutex engine_mutex_;
  Engine engine_;  // guarded by engine_mutex_
  std::mutex line_mutex_;
  std::uint64_t effect_line_ = 0;  // guarded by line_mutex_; only grows
};

}  // namespace stagerules
