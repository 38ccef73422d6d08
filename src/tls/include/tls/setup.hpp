#pragma once
// The guided Live Zovuzo set-up's managed state: what ties a running set-up
// flow to the commands, the set-up tests and the diagnostic. Registered once
// at start-up with every field empty.
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/channel.hpp"
#include "tls/guarded.hpp"
#include "tls/kind.hpp"
#include "tls/locations.hpp"
#include "tls/vocabulary.hpp"

namespace tls {

using StepLog = std::vector<std::pair<flow::Step, flow::Status>>;

// The sending end of the flow's action channel (unbounded, so sending never
// blocks). Sending fails once the receiving end is gone.
class ActionSender {
 public:
  explicit ActionSender(std::shared_ptr<base::Channel<flow::Action>> channel) : channel_(std::move(channel)) {}
  bool send(flow::Action action) const { return channel_->send(std::move(action)); }

 private:
  std::shared_ptr<base::Channel<flow::Action>> channel_;
};

// The receiving end, owned by the flow's host; dropping it closes the channel.
class ActionReceiver {
 public:
  explicit ActionReceiver(std::shared_ptr<base::Channel<flow::Action>> channel) : channel_(std::move(channel)) {}
  ActionReceiver(ActionReceiver&&) noexcept = default;
  ActionReceiver& operator=(ActionReceiver&&) noexcept = default;
  ~ActionReceiver() {
    if (channel_) channel_->close();
  }
  base::Channel<flow::Action>& channel() const { return *channel_; }

 private:
  std::shared_ptr<base::Channel<flow::Action>> channel_;
};

std::pair<ActionSender, ActionReceiver> action_channel();

class Setup {
 public:
  Setup() = default;
  // A test build's studio looks for LIVE Zovuzo in a folder of the test's.
  explicit Setup(std::filesystem::path program) : program(std::move(program)) {}

  // Hands `action` to the running flow: false when no flow runs (nothing is
  // queued) or the flow's host has dropped its receiving end.
  bool send(flow::Action action);
  // A copy of the step log.
  StepLog log() { return *steps.lock(); }

  // Where the studio's set-up looks for LIVE Zovuzo's program folder.
  const std::filesystem::path program = Locations::default_program();

  // Lock order: the sender's lock first, then at most one other; `started`
  // before `pick`. No code takes the sender's lock while it holds another.

  // Present exactly while a flow thread runs: set by the set-up start,
  // cleared by the flow thread when the flow returns.
  Guarded<std::optional<ActionSender>> sender;
  // When the current set-up began, milliseconds since 1970-01-01 UTC; 0
  // until the first start.
  Guarded<unsigned __int128> started;
  Guarded<std::optional<flow::Phase>> phase;
  // The outcome of the last compatibility report.
  Guarded<std::optional<Kind>> kind;
  // Every step report of the current set-up, in order.
  Guarded<StepLog> steps;
  // The wire name of what the user last said does not work.
  Guarded<std::optional<std::string>> pick;

  // The thread of the last flow started and the way to stop it; the next
  // start joins a finished one, the studio's exit stops and joins it.
  struct FlowThread {
    std::stop_source stop;
    std::thread thread;
  };
  Guarded<FlowThread> flow_thread;
};

}  // namespace tls
