#pragma once
// The show host: the thread "show-director" that runs the automatic show
// director 60 steps a second. Each step drains the show channel, cleans every
// event, lets the overlay cards hear gifts, writes the event to the show log
// and pushes it into the director; then it ticks the director and hands the
// step's actions to the show output.
//
//   auto host = show::ShowHost::start(std::move(core));   // then set_feed(feed, host->sender())
//   ...
//   show::set_feed(feed, std::nullopt);                    // before the host goes
//   host->stop();                                          // or drop it
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.hpp"
#include "show/feed.hpp"
#include "show/recorder.hpp"
#include "showdirector/director.hpp"

namespace show {

using showdirector::types::Action;
using showdirector::types::Time;

// Called once per step on the show thread with the show clock (microseconds
// since the show started) and that step's actions, possibly none.
using Output = std::move_only_function<void(Time now, std::vector<Action> actions)>;
// Hears every gift event before the director does: the sender and the coins of
// the whole event ((count, or 1 for 0) × coins of one gift).
using HeardGift = std::move_only_function<void(std::string_view user, std::uint64_t total_coins)>;

// What the show thread owns; no other thread touches it.
struct Core {
  showdirector::director::Director director;
  std::optional<record::Recorder> recorder;  // gone after a failed write, until the next show
  Output out;
  HeardGift heard_gift;  // may be empty

  // One step at show clock `now`, taking every event queued on `events`.
  void step(Time now, Channel& events);
};

class ShowHost {
 public:
  static constexpr Time kPeriod = 16'667;  // µs between steps

  // Starts the thread with its own channel, paced by `clock`. The error says
  // why the thread could not start.
  static std::expected<ShowHost, std::string> start(Core core,
                                                    std::shared_ptr<base::Clock> clock = base::system_clock());

  ShowHost(ShowHost&& other) noexcept = default;
  ShowHost& operator=(ShowHost&& other) noexcept;
  ShowHost(const ShowHost&) = delete;
  ShowHost& operator=(const ShowHost&) = delete;
  ~ShowHost() { stop(); }

  // A sender for `set_feed`; only until the host stops.
  Sender sender() const { return *tx_; }

  // Asks the thread to end; it sees the request before its next step.
  void request_stop();
  // Asks the thread to end (which cuts its sleep short) and waits for it,
  // then releases the host's sender.
  void stop();

 private:
  ShowHost(std::optional<Sender> tx, std::jthread thread) : tx_(std::move(tx)), thread_(std::move(thread)) {}

  std::optional<Sender> tx_;
  std::jthread thread_;
};

}  // namespace show
