#pragma once
// What every rule of the set-up flow shares: the host, the stop request and
// the report and wait idioms the rules are written in.
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "tls/flow.hpp"
#include "tls/host.hpp"

namespace tls::flow::detail {

using namespace std::chrono_literals;

class Runner {
 public:
  Runner(const Host& host, std::stop_token stop) : host(host), stop_(std::move(stop)) {}

  const Host& host;

  bool stopped() const { return stop_.stop_requested(); }
  const std::stop_token& stop_token() const { return stop_; }
  void wait(std::chrono::milliseconds duration) const { host.wait(duration); }
  // The next action within `limit`; nothing once a stop was requested.
  std::optional<Action> action(std::chrono::milliseconds limit) const {
    if (stopped()) return std::nullopt;
    return host.action(limit);
  }
  void report(Step step, Status status, std::string_view detail = {}) const { host.step(step, status, detail); }
  // Reports `text` as the step's failure and goes to `phase` showing it.
  Next fail(Step step, std::string_view text, Phase phase) const {
    report(step, Status::Failed, text);
    return {phase, std::string(text)};
  }

  // Waits until LIVE Zovuzo no longer runs: checked at once and after each of
  // up to `waits` waits of 0.5 s. True when it stopped.
  bool closes_within(int waits) const {
    for (int i = 0;; ++i) {
      if (!host.running()) return true;
      if (i == waits || stopped()) return false;
      wait(500ms);
    }
  }

 private:
  std::stop_token stop_;
};

bool is_answer(const std::optional<Action>& action, Answer answer);

// The settings file the host names, when it is an existing regular file.
std::optional<std::filesystem::path> settings_file(const Host& host);

// The phase "old", waiting for an update, with the update procedure its
// "get" runs.
Next old(const Runner& r);

}  // namespace tls::flow::detail
