#pragma once
// The studio as a set-up test sees it, faked: reader samples handed out in
// turn (the last one repeated), a stage and a player that answer as told,
// and a record of every call. Waits move a held clock.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "test_support/held_clock.hpp"
#include "tls_test/run.hpp"

namespace tls_test::testing {

using Samples = std::vector<tls::flow::ReaderSample>;
using StepReport = std::tuple<tls::flow::Step, tls::flow::Status, std::string>;

struct FakeStudio {
  std::deque<Samples> samples;
  std::expected<bool, std::string> stage_answer = true;
  std::optional<std::filesystem::path> folder;
  bool play_works = true;

  std::mutex mutex;
  int reads = 0;
  std::vector<std::string> calls;
  std::vector<StepReport> steps;
  std::vector<tls::flow::Seen> told;

  Services services() {
    Services s;
    s.readers = [this] {
      std::lock_guard lock(mutex);
      ++reads;
      if (samples.empty()) return Samples{};
      Samples next = samples.front();
      if (samples.size() > 1) samples.pop_front();
      return next;
    };
    s.tell_camera = [this](const tls::flow::Seen& seen) {
      std::lock_guard lock(mutex);
      told.push_back(seen);
    };
    s.show_battle = [this](const stage_battle::BattleState& battle) {
      std::lock_guard lock(mutex);
      calls.push_back(std::string(battle.active ? "show " : "end ") + (battle.last_gift ? "with gift" : "without gift"));
      return stage_answer;
    };
    s.clips_folder = [this] { return folder; };
    s.play = [this](const std::string& clip) {
      std::lock_guard lock(mutex);
      calls.push_back("play " + std::filesystem::path(clip).filename().string());
      return play_works;
    };
    s.stop_clip = [this] {
      std::lock_guard lock(mutex);
      calls.push_back("stop");
    };
    s.step = [this](tls::flow::Step step, tls::flow::Status status, std::string_view detail) {
      std::lock_guard lock(mutex);
      steps.emplace_back(step, status, std::string(detail));
    };
    s.clock = std::make_shared<test_support::HeldClock>(test_support::HeldClock::Sleeps::move_the_time);
    return s;
  }
};

}  // namespace tls_test::testing
