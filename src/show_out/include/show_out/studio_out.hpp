#pragma once
// The show output's state for one show and its step: every show step turns
// the director's actions into light cues, powers and gift clips, overlay
// cards, camera cuts, stingers and video job lines. Effects that a stinger
// should cover are held back until its cover point and applied on a later
// step. Owned by the show output's OUT slot; every call is made under its lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json/value.hpp"
#include "show_out/gift_choice.hpp"
#include "show_out/sinks.hpp"
#include "showdirector/types.hpp"

namespace show_switches {
class Flags;
}

namespace show_out {

using showdirector::types::Action;
using showdirector::types::Time;

// A light cue: its hold, when it has one, and its id.
struct LightCue {
  std::optional<std::uint32_t> hold_ms;
  std::string id;
  friend bool operator==(const LightCue&, const LightCue&) = default;
};

// A camera cut with the values of the director's cut.
struct CameraCut {
  CamId cam = 0;
  Framing framing = Framing::Wide;
  std::uint32_t hold_ms = 0;
  friend bool operator==(const CameraCut&, const CameraCut&) = default;
};

// An effect held back until a stinger covers the picture.
using Change = std::variant<LightCue, CameraCut>;

struct Pending {
  Time due = 0;
  Change change;
};

// A light cue sent with a hold, and the show clock at which its hold ends.
struct Held {
  std::uint64_t seq = 0;
  Time release = 0;
};

// The cue id of a mood's wash, as a `World` action sends it.
std::string_view world_cue(Mood mood);
// The cue id of a mood's wash, as a wash `Cue` action sends it.
std::string_view wash_cue(Mood mood);
// The power id of a director power kind; none for an unknown kind.
std::optional<std::string_view> power_id(std::string_view kind);

class StudioOut {
 public:
  static constexpr std::size_t kMaxSent = 512;
  static constexpr std::size_t kMaxGifts = 64;
  // A held-back change is applied in the first step within this of its due time.
  static constexpr Time kDueSlack = 500;

  // `switches` gate the video jobs and the overlay cards; `gifts` tell the
  // clips of the gifts.
  StudioOut(std::filesystem::path jobs_path, std::uint64_t start_ms, Sinks sinks,
            std::shared_ptr<const show_switches::Flags> switches, std::shared_ptr<gift_powers::GiftLists> gifts)
      : jobs_path_(std::move(jobs_path)),
        start_ms_(start_ms),
        sinks_(std::move(sinks)),
        switches_(std::move(switches)),
        gift_lists_(std::move(gifts)) {}

  // One show step at show clock `now` (steps 2 to 7 of a step; the caller
  // holds the lock and drains the camera events after releasing it).
  void apply_tick(Time now, std::span<const Action> actions);

  // Sends one light cue and books its sequence number (and its hold).
  void cue(Time now, const LightCue& cue, Quantize at);
  // The stage acknowledged a cue: it is no longer waited for.
  void on_ack(std::uint64_t seq, bool ok);
  // A gift with a clip, accepted by the running show; at most 64 wait for a step.
  void gift_sent(std::string name, std::uint32_t unit_value);

  // The video job line's object for a `Video` action at `now`; counts the job.
  json::Value video_job(Time now, const showdirector::types::action::Video& video);

  const std::deque<std::uint64_t>& sent() const { return sent_; }
  const std::vector<Held>& held() const { return held_; }
  const std::vector<Pending>& pending() const { return pending_; }
  const gift_powers::ClipQueue& clips() const { return clips_; }
  const std::vector<std::string>& tags() const { return tags_; }
  Mood mood() const { return mood_; }
  std::optional<Time> last_fire() const { return last_fire_; }
  const std::filesystem::path& jobs_path() const { return jobs_path_; }
  std::uint64_t start_ms() const { return start_ms_; }

 private:
  struct Cover {
    TransitionReason reason;
    Time at;
  };
  struct Flags {
    bool strobe = false;  // a strobe or long strobe cue in the step
    bool burst = false;   // a strobe burst cue in the step
  };

  void take_gifts(Time now);
  void apply_due(Time now);
  std::vector<Cover> play_stingers(Time now, std::span<const Action> actions);
  void act(Time now, const Action& action, std::span<const Cover> covers, Flags flags);
  // Applies `change` now, or holds it back until the first cover of `reason`.
  void at_cover(Time now, Change change, TransitionReason reason, std::span<const Cover> covers);
  void apply(Time now, const Change& change);
  void fire_queued(Time now);
  void stop_all(Time now);
  void write_video_job(Time now, const showdirector::types::action::Video& video);

  void on(Time now, const showdirector::types::action::World& world, std::span<const Cover> covers, Flags flags);
  void on(Time now, const showdirector::types::action::Power& power);
  void on(Time now, const showdirector::types::action::Cue& cue);

  std::optional<Time> last_fire_;
  std::filesystem::path jobs_path_;
  std::deque<std::uint64_t> sent_;
  std::vector<Held> held_;
  std::vector<std::string> tags_;
  std::vector<Pending> pending_;
  gift_powers::ClipQueue clips_;
  std::vector<std::pair<std::string, std::uint32_t>> gifts_;
  std::uint64_t start_ms_ = 0;
  Sinks sinks_;
  std::shared_ptr<const show_switches::Flags> switches_;
  std::shared_ptr<gift_powers::GiftLists> gift_lists_;
  std::uint64_t jobs_ = 0;
  Mood mood_ = Mood::Calm;
};

}  // namespace show_out
