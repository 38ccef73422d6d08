#pragma once
// The power board: the active power list and the power now running, as one
// value behind one lock. The list is the stage document's (reloaded before
// each operation that needs it), the board's own samples, or the defaults.
// Cards and pulses end by time (the overlay's per-frame step), clips when the
// player reports that theirs ended.
//
// The board's lock comes before the camera control's; nothing is announced,
// touched or stopped while it is held.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "player_engine/state.hpp"
#include "powers/links.hpp"
#include "powers/model.hpp"
#include "powers/show.hpp"

namespace powers {

// Who fires a power. By hand (front end, hot-key) ignores the "powers" show
// switch and plays into whatever the camera shows; automatic sources (the
// show, the stage rules) obey the switch and need the camera itself.
enum class Source : std::uint8_t { FrontEnd = 0, HotKey = 1, Show = 2, StageRules = 3 };
constexpr bool is_automatic(Source source) { return source == Source::Show || source == Source::StageRules; }

}  // namespace powers

namespace powers::board {

struct Running {
  std::string id;
  std::optional<std::string> sound;
  Show show;
};

// What the per-frame step found.
struct Tick {
  std::optional<model::PowerState> stopped;
  std::optional<Visual> visual;
};

// A running power taken off the board by a stop.
struct Stopped {
  model::PowerState state;
  bool was_clip = false;
};

struct Board {
  std::vector<model::Power> powers = model::defaults();  // the active list
  std::vector<model::Power> samples;                     // the pages' latest sample powers, cleaned
  std::optional<Running> running;
  bool custom = false;  // the stage document holds a list

  // The stored list cleaned, or without one the samples, else the defaults.
  void set_powers(const std::optional<json::Array>& stored);
  const model::Power* find(const std::string& id) const;

  Tick tick(std::uint64_t now);
  // Follows a running clip through the player's states; the stopped state
  // when the clip ended or failed.
  std::optional<model::PowerState> on_player_state(const player_engine::PlayerState& state);
  // The running power with the time it has left.
  std::optional<model::PowerState> live(std::uint64_t now) const;
  std::optional<Stopped> stop();
};

// Each sample is offered to the stored list once. The ids offered start as
// `offered`, or without it as the stored "sample-" ids; samples not yet
// offered are recorded and, while there is room, appended. The new list and
// the newest 200 ids when something changed.
std::optional<std::pair<std::vector<model::Power>, std::vector<std::string>>> offer_samples(
    std::vector<model::Power> current, const std::optional<std::vector<std::string>>& offered,
    const std::vector<model::Power>& samples);

// The board's managed state: the board behind its lock, and the links to the
// rest of the studio, which set-up connects once the application runs.
class State {
 public:
  State() : links_(std::make_shared<Links>()) {}
  explicit State(std::shared_ptr<Links> links) : links_(std::move(links)) {}

  // Runs `fn` on the board under its lock.
  template <typename Fn>
  auto with(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return fn(board_);
  }
  // The stored list read outside the lock, then `fn` under the lock on the
  // board reloaded with it.
  template <typename Fn>
  auto reloaded(Fn&& fn) {
    auto stored = links()->stored_powers();
    std::lock_guard lock(mutex_);
    board_.set_powers(stored);
    return fn(board_);
  }

  void connect(std::shared_ptr<Links> links);
  std::shared_ptr<Links> links() const;

 private:
  std::mutex mutex_;
  Board board_;
  mutable std::mutex links_mutex_;
  std::shared_ptr<Links> links_;  // guarded by links_mutex_; never null
};

}  // namespace powers::board
