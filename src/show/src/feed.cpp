/*
 * Passes events from their sources to the running show through the one `Feed` in the app's state.
 * `set_feed` installs or removes the sender and resets the beat and pose state to match; `feed`
 * and `feed_hands` work only while `on` is set. The flag is a quick way out, and the sender,
 * looked at again inside `with`, decides.
 */
#include "show/feed.hpp"

#include <cmath>
#include <utility>
#include <variant>

#include "shell/app.hpp"

namespace show {
namespace {

void want_beats(Feed& show, bool beats) {
  const StageSend send = show.stage_send.with([](const StageSend& s) { return s; });
  // Called on a copy, after `with` has returned.
  if (send) (void)send(show_link::msg::Msg{show_link::msg::Msg::Want{beats}});  // "Stage not connected" is fine
}

}  // namespace

std::shared_ptr<Feed> feed_of(shell::App& app) { return app.state_or_make<Feed>(); }

bool feed(Feed& show, showdirector::types::Event event) {
  if (!show.on.load()) return false;
  return show.sender.with([&](const std::optional<Sender>& sender) { return sender && sender->send(std::move(event)); });
}

void set_feed(Feed& show, std::optional<Sender> sender) {
  const bool on = sender.has_value();
  show.sender.with([&](std::optional<Sender>& installed) { installed = std::move(sender); });
  show.beats.with([&](BeatState& beats) {
    beats.mode = on ? BeatMode::Waiting : BeatMode::Off;
    beats.tempo = 0;
    beats.beats_seen = false;
  });
  show.pose.with([&](Pose& pose) { pose = on ? Pose{PoseEmpty{}} : Pose{PoseOff{}}; });
  show.on.store(on);
  want_beats(show, on);
}

void feed_hands(Feed& show, float a, float b, std::chrono::steady_clock::time_point frame_time) {
  if (!show.on.load()) return;
  // Lets one hands event through per frame time: a repeat of the last time is dropped.
  const bool fresh = show.pose.with([&](Pose& pose) {
    if (std::holds_alternative<PoseOff>(pose)) return false;
    if (const auto* last = std::get_if<std::chrono::steady_clock::time_point>(&pose); last && *last == frame_time) {
      return false;
    }
    pose = frame_time;
    return true;
  });
  // Sends the higher level. If one is NaN the other is sent; if both are, NaN goes out and
  // `record::clean` makes it 0.
  if (fresh) feed(show, showdirector::types::event::Hands{std::isnan(b) || a > b ? a : b});
}

void install_stage_send(Feed& show, StageSend send) {
  show.stage_send.with([&](StageSend& installed) { installed = std::move(send); });
}

}  // namespace show
