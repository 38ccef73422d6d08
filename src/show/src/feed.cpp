#include "show/feed.hpp"

#include <cmath>
#include <utility>
#include <variant>

namespace show {
namespace {

// The hands feed: off while no show runs, empty before the show's first
// reading, else the frame time of the last reading that became an event.
struct PoseOff {};
struct PoseEmpty {};
using Pose = std::variant<PoseOff, PoseEmpty, std::chrono::steady_clock::time_point>;

// Created on first use and never destroyed, so that no feeder meets a
// destroyed lock while the process ends.
Guarded<std::optional<Sender>>& FEED() {
  static auto* feed = new Guarded<std::optional<Sender>>;
  return *feed;
}

Guarded<Pose>& POSE() {
  static auto* pose = new Guarded<Pose>;
  return *pose;
}

Guarded<StageSend>& STAGE_SEND() {
  static auto* send = new Guarded<StageSend>;
  return *send;
}

void want_beats(bool beats) {
  const StageSend send = STAGE_SEND().with([](const StageSend& s) { return s; });
  if (send) (void)send(show_link::msg::Msg{show_link::msg::Msg::Want{beats}});  // "Stage not connected" is fine
}

}  // namespace

bool feed(showdirector::types::Event event) {
  if (!ON.load()) return false;
  return FEED().with([&](const std::optional<Sender>& sender) { return sender && sender->send(std::move(event)); });
}

void set_feed(std::optional<Sender> sender) {
  const bool on = sender.has_value();
  FEED().with([&](std::optional<Sender>& installed) { installed = std::move(sender); });
  BEATS.with([&](BeatState& beats) {
    beats.mode = on ? BeatMode::Waiting : BeatMode::Off;
    beats.tempo = 0;
    beats.beats_seen = false;
  });
  POSE().with([&](Pose& pose) { pose = on ? Pose{PoseEmpty{}} : Pose{PoseOff{}}; });
  ON.store(on);
  want_beats(on);
}

void feed_hands(float a, float b, std::chrono::steady_clock::time_point frame_time) {
  if (!ON.load()) return;
  const bool fresh = POSE().with([&](Pose& pose) {
    if (std::holds_alternative<PoseOff>(pose)) return false;
    if (const auto* last = std::get_if<std::chrono::steady_clock::time_point>(&pose); last && *last == frame_time) {
      return false;
    }
    pose = frame_time;
    return true;
  });
  if (fresh) feed(showdirector::types::event::Hands{std::isnan(b) || a > b ? a : b});
}

void install_stage_send(StageSend send) {
  STAGE_SEND().with([&](StageSend& installed) { installed = std::move(send); });
}

}  // namespace show
