#pragma once
// A set-up host for the flow's tests: LIVE Zovuzo's state is plain fields the
// test sets (and may change from `on_wait`, which runs at every wait and every
// wait for an action), actions come from a queue, and every call that matters
// is recorded. Waits return at once. A flow that keeps waiting past a
// generous number of waits is stopped, so a wrong rule fails instead of hanging.
#include <chrono>
#include <algorithm>
#include <deque>
#include <functional>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "tls/host.hpp"

namespace tls::testing {

struct StepReport {
  flow::Step step;
  flow::Status status;
  std::string detail;
  friend bool operator==(const StepReport&, const StepReport&) = default;
};

struct PhaseCall {
  flow::Phase phase;
  std::string version;
  std::string line;
  friend bool operator==(const PhaseCall&, const PhaseCall&) = default;
};

struct CompatReport {
  std::string version;
  Kind kind;
  std::vector<std::string> lines;
  friend bool operator==(const CompatReport&, const CompatReport&) = default;
};

class ScriptedHost : public flow::Host {
 public:
  using Ports = std::optional<std::vector<std::uint16_t>>;
  static constexpr int kRunaway = 5000;

  // LIVE Zovuzo's state.
  mutable std::optional<flow::Installed> installed;
  mutable bool is_running = false;
  mutable Ports ports = std::vector<std::uint16_t>{443};
  mutable flow::Busy busy_now = flow::Busy::Idle;
  mutable std::optional<std::filesystem::path> config_path;
  mutable flow::MicPick mic_pick = flow::UserPicks{};
  mutable bool prompt_is_open = false;
  mutable flow::Seen seen;
  mutable std::expected<void, flow::LaunchError> launch_answer;
  mutable bool obeys_close = true;        // `close` stops it
  mutable bool obeys_force = true;        // `force_close` stops it
  mutable bool launch_starts_it = true;   // a successful `launch` makes it run
  mutable unsigned __int128 stamp = 1'700'000'000'000;
  std::function<void(const ScriptedHost&)> on_wait;
  std::function<void(const StepReport&)> on_step;  // runs after each step report is recorded
  // Stops the flow when it announces this many phases (0: never); the step
  // reports made until then are `steps_at_stop`.
  std::size_t phases_until_stop = 0;
  mutable std::deque<flow::Action> actions;

  // What the flow did.
  mutable std::vector<StepReport> steps;
  mutable std::vector<PhaseCall> phases;
  mutable std::vector<CompatReport> reports;
  mutable std::vector<std::chrono::milliseconds> waits;         // plain waits
  mutable std::vector<std::chrono::milliseconds> action_waits;  // waits for an action
  mutable std::vector<std::string> calls;                       // close, force_close, launch, open_page
  mutable std::stop_source stop;
  mutable std::optional<std::vector<StepReport>> steps_at_stop;

  std::optional<flow::Installed> install() const override { return installed; }
  bool running() const override { return is_running; }
  Ports established_ports() const override { return is_running ? ports : std::nullopt; }
  void close() const override {
    calls.push_back("close");
    if (obeys_close) is_running = false;
  }
  void force_close() const override {
    calls.push_back("force_close");
    if (obeys_force) is_running = false;
  }
  std::expected<void, flow::LaunchError> launch(const flow::Installed&) const override {
    calls.push_back("launch");
    if (launch_answer && launch_starts_it) is_running = true;
    return launch_answer;
  }
  std::optional<std::filesystem::path> config() const override { return config_path; }
  void wait(std::chrono::milliseconds duration) const override {
    waits.push_back(duration);
    tick();
  }
  unsigned __int128 stamp_ms() const override { return stamp++; }
  void step(flow::Step step, flow::Status status, std::string_view detail) const override {
    steps.push_back({step, status, std::string(detail)});
    if (on_step) on_step(steps.back());
  }
  void report(std::string_view version, Kind kind, const std::vector<std::string>& lines) const override {
    reports.push_back({std::string(version), kind, lines});
  }
  flow::MicPick mic() const override { return mic_pick; }
  void phase(flow::Phase phase, std::string_view version, std::string_view line) const override {
    phases.push_back({phase, std::string(version), std::string(line)});
    if (phases.size() == phases_until_stop) {
      steps_at_stop = steps;
      stop.request_stop();
    }
  }
  std::optional<flow::Action> action(std::chrono::milliseconds limit) const override {
    action_waits.push_back(limit);
    tick();
    if (actions.empty()) return std::nullopt;
    flow::Action next = actions.front();
    actions.pop_front();
    return next;
  }
  flow::Busy busy() const override { return busy_now; }
  void open_page() const override { calls.push_back("open_page"); }
  bool prompt_open() const override { return prompt_is_open; }
  flow::Seen camera() const override { return seen; }

  bool ran_away() const { return waits.size() + action_waits.size() >= kRunaway; }
  std::vector<flow::Phase> phase_list() const {
    std::vector<flow::Phase> out;
    for (const auto& call : phases) out.push_back(call.phase);
    return out;
  }
  bool reported(flow::Step step, flow::Status status, std::string_view detail) const {
    return std::ranges::find(steps, StepReport{step, status, std::string(detail)}) != steps.end();
  }

 private:
  void tick() const {
    if (on_wait) on_wait(*this);
    if (waits.size() + action_waits.size() >= kRunaway) stop.request_stop();
  }
};

}  // namespace tls::testing
