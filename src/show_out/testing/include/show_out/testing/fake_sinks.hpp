/*
 * Each fake holds the same shared SinkLog, so a test can hand the sinks away and still read what
 * they were asked through its own pointer. Every sink call takes the log's mutex, writes down its
 * arguments or raises a count, and then gives the answer the test has set. Each kind of call has
 * its own list or counter, so order is kept within a kind but not between kinds.
 */
#pragma once
// Sinks that record every call into one shared log, and answer as the test
// sets: the stinger cover times in order, the powers' busy flag, a refused cue.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "show_out/sinks.hpp"
#include "show_out/studio_out.hpp"

namespace show_out::testing {

// The sinks lock the mutex for each call. A test that reads or sets fields while another thread
// may be calling a sink has to hold it too.
struct SinkLog {
  std::mutex mutex;
  // What the sinks were asked.
  std::vector<std::vector<std::string>> fired;
  int power_stops = 0;
  int busy_asked = 0;
  // Holds accepted cues only; a refused one leaves no entry.
  std::vector<std::tuple<std::string, Quantize, std::optional<std::uint32_t>>> cues;
  std::vector<std::uint64_t> released;
  std::vector<std::pair<std::string, std::string>> cards;
  int card_clears = 0;
  std::vector<CameraCut> cuts;
  int camera_stops = 0;
  std::vector<std::tuple<TransitionReason, Mood, std::uint32_t>> stingers;
  // How they answer.
  std::deque<std::optional<std::uint32_t>> covers;  // none once empty
  bool busy = false;
  std::optional<std::string> cue_error;
  std::uint64_t next_seq = 1;

  // Takes the mutex itself, and std::mutex is not recursive, so the caller must not already hold
  // it.
  std::vector<std::string> cue_ids() {
    std::lock_guard lock(mutex);
    std::vector<std::string> ids;
    for (const auto& cue : cues) ids.push_back(std::get<0>(cue));
    return ids;
  }
};

class FakePowers final : public Powers {
 public:
  explicit FakePowers(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
  void fire(std::vector<std::string> ids) override {
    std::lock_guard lock(log_->mutex);
    log_->fired.push_back(std::move(ids));
  }
  void stop_all() override {
    std::lock_guard lock(log_->mutex);
    ++log_->power_stops;
  }
  bool busy() override {
    std::lock_guard lock(log_->mutex);
    ++log_->busy_asked;
    return log_->busy;
  }

 private:
  std::shared_ptr<SinkLog> log_;
};

class FakeLights final : public Lights {
 public:
  explicit FakeLights(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
  std::expected<std::uint64_t, std::string> cue(const std::string& id, Quantize at,
                                                std::optional<std::uint32_t> hold) override {
    std::lock_guard lock(log_->mutex);
    // The refusal comes before the record and the number, so neither cues nor next_seq changes.
    // The error stays set and refuses each later cue until the test resets it.
    if (log_->cue_error) return std::unexpected(*log_->cue_error);
    log_->cues.emplace_back(id, at, hold);
    return log_->next_seq++;
  }
  void release(std::uint64_t seq) override {
    std::lock_guard lock(log_->mutex);
    log_->released.push_back(seq);
  }

 private:
  std::shared_ptr<SinkLog> log_;
};

class FakeOverlay final : public OverlaySink {
 public:
  explicit FakeOverlay(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
  void show(const std::string& text, const std::string& user) override {
    std::lock_guard lock(log_->mutex);
    log_->cards.emplace_back(text, user);
  }
  void clear() override {
    std::lock_guard lock(log_->mutex);
    ++log_->card_clears;
  }

 private:
  std::shared_ptr<SinkLog> log_;
};

class FakeCameras final : public Cameras {
 public:
  explicit FakeCameras(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
  void cut(CamId cam, Framing framing, std::uint32_t hold_ms) override {
    std::lock_guard lock(log_->mutex);
    log_->cuts.push_back({cam, framing, hold_ms});
  }
  void stop_all() override {
    std::lock_guard lock(log_->mutex);
    ++log_->camera_stops;
  }

 private:
  std::shared_ptr<SinkLog> log_;
};

class FakeStingers final : public Stingers {
 public:
  explicit FakeStingers(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
  std::optional<std::uint32_t> play(TransitionReason reason, Mood mood, std::uint32_t ms) override {
    std::lock_guard lock(log_->mutex);
    // Recorded before the answer is chosen, so a play that gets no cover is still logged.
    log_->stingers.emplace_back(reason, mood, ms);
    if (log_->covers.empty()) return std::nullopt;
    // With covers {800, none}, the first play answers 800 and the second none; after that the list
    // is empty and the answer stays none.
    const auto cover = log_->covers.front();
    log_->covers.pop_front();
    return cover;
  }

 private:
  std::shared_ptr<SinkLog> log_;
};

// The fakes are given by position, so their order here must follow the order of the members in
// Sinks.
inline Sinks fake_sinks(const std::shared_ptr<SinkLog>& log) {
  return Sinks{std::make_unique<FakePowers>(log), std::make_unique<FakeLights>(log), std::make_unique<FakeOverlay>(log),
               std::make_unique<FakeCameras>(log), std::make_unique<FakeStingers>(log)};
}

}  // namespace show_out::testing
