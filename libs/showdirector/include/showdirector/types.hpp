#pragma once
// The values the show director takes in and gives out, shared by the whole show
// subsystem, and the show's time unit with its decay rule.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace showdirector::types {

// Microseconds on the show clock, which restarts at 0 with every show. A
// deadline has passed when now is greater than or equal to it.
using Time = std::uint64_t;

constexpr Time milliseconds(std::uint64_t count) { return count * 1000; }
constexpr Time seconds(std::uint64_t count) { return count * 1'000'000; }

// Time from `from` to `now`, 0 when `from` is not earlier.
constexpr Time elapsed(Time from, Time now) { return now > from ? now - from : 0; }
constexpr double elapsed_seconds(Time from, Time now) { return static_cast<double>(elapsed(from, now)) / 1'000'000.0; }

// A value that fades exponentially, with the time it was last brought up to.
struct Decaying {
  double value = 0;
  Time stamp = 0;

  // Brings the value to `now` with time constant `tau_seconds`: when now is
  // later than the stamp, value × exp(−elapsed / tau) and the stamp becomes now;
  // otherwise nothing changes (a second decay at the same instant is a no-op).
  void decay(Time now, double tau_seconds);

  // The value that decay(now, tau_seconds) would leave, without storing it.
  double at(Time now, double tau_seconds) const;
};

// A show key (deck key or live key).
struct DeckKey {
  enum Code : std::uint8_t { Drop, Calm, Story, Battle, Hype, Hold, Blackout, StopAll };
  Code code;

  // The key whose name ("drop", "calm", ..., "stopall") is exactly `name`: no
  // case folding, no trimming.
  static std::optional<DeckKey> from_name(std::string_view name);
  friend bool operator==(DeckKey, DeckKey) = default;
};
// "drop", "calm", ..., "stopall".
std::string_view name(DeckKey key);

enum class Mood : std::uint8_t { Calm, Build, Peak, Takeover };
std::string_view name(Mood mood);
// "mood:calm", "mood:build", ...
std::string mood_tag(Mood mood);

using CamId = std::uint16_t;

// Shot sizes, ordered by their number.
enum class Framing : std::uint8_t { Wide, Face, Hands, Stage };
// "wide", "face", "hands", "stage".
std::string_view name(Framing framing);

struct CamInfo {
  CamId id = 0;
  std::string name;
  std::vector<Framing> framings;
  friend bool operator==(const CamInfo&, const CamInfo&) = default;
};

// A chat line kept for video jobs.
struct Quote {
  std::string user;
  std::string text;
  friend bool operator==(const Quote&, const Quote&) = default;
};

enum class TransitionReason : std::uint8_t { CameraSwitch, WorldChange, RoundEnd, Random };
// "camera_switch", "world_change", "round_end", "random": the names shown and stored.
std::string_view name(TransitionReason reason);

// The light looks of a `Cue`; `arg` is the wash's `Mood`, the burst's flash
// count, and 0 for the others.
enum class CueLook : std::uint8_t { Blinder, Color, Wash, Strobe, LongStrobe, StrobeBurst, Blackout };

namespace event {
// `coins` is the value of one gift, not of all `count`.
struct Gift {
  std::string user;
  std::string gift;
  std::uint32_t coins = 0;
  std::uint32_t count = 0;
  friend bool operator==(const Gift&, const Gift&) = default;
};
struct Like {
  std::string user;
  std::uint32_t count = 0;
  friend bool operator==(const Like&, const Like&) = default;
};
struct Share {
  std::string user;
  friend bool operator==(const Share&, const Share&) = default;
};
struct Join {
  std::string user;
  friend bool operator==(const Join&, const Join&) = default;
};
struct Chat {
  std::string user;
  std::string text;
  bool first_time = false;
  friend bool operator==(const Chat&, const Chat&) = default;
};
struct BattleStart {
  friend bool operator==(const BattleStart&, const BattleStart&) = default;
};
// Own side left.
struct BattleScore {
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  friend bool operator==(const BattleScore&, const BattleScore&) = default;
};
struct BattleEnd {
  friend bool operator==(const BattleEnd&, const BattleEnd&) = default;
};
// `downbeat` marks the first beat of a bar; `strength` is meant in 0..1.
struct Beat {
  float bpm = 0;
  bool downbeat = false;
  float strength = 0;
  friend bool operator==(const Beat&, const Beat&) = default;
};
struct Drop {
  friend bool operator==(const Drop&, const Drop&) = default;
};
// How strongly hands are raised in the camera picture.
struct Hands {
  float level = 0;
  friend bool operator==(const Hands&, const Hands&) = default;
};
struct Key {
  DeckKey key;
  friend bool operator==(const Key&, const Key&) = default;
};
struct CamAdd {
  CamInfo info;
  friend bool operator==(const CamAdd&, const CamAdd&) = default;
};
struct CamRemove {
  CamId id = 0;
  friend bool operator==(const CamRemove&, const CamRemove&) = default;
};
}  // namespace event

using Event = std::variant<event::Gift, event::Like, event::Share, event::Join, event::Chat, event::BattleStart,
                           event::BattleScore, event::BattleEnd, event::Beat, event::Drop, event::Hands, event::Key,
                           event::CamAdd, event::CamRemove>;

namespace action {
// Change the stage world; `item` is the clip library item it was picked from.
struct World {
  std::vector<std::string> tags;
  std::optional<std::uint32_t> item;
  Mood mood = Mood::Calm;
  friend bool operator==(const World&, const World&) = default;
};
// The gift that caused a power, with the coins of one such gift.
struct PowerGift {
  std::string name;
  std::uint32_t coins = 0;
  friend bool operator==(const PowerGift&, const PowerGift&) = default;
};
// `size`: 0 for "spark" and "fast_hands", 1 for "power", 2 for "join_wave",
// "hype" and "battle_end".
struct Power {
  std::string kind;
  std::optional<PowerGift> gift;
  std::uint8_t size = 0;
  friend bool operator==(const Power&, const Power&) = default;
};
// `on_beat` asks for the cue on the next bar.
struct Cue {
  bool on_beat = false;
  CueLook look = CueLook::Blinder;
  std::uint8_t arg = 0;
  friend bool operator==(const Cue&, const Cue&) = default;
};
struct Cut {
  std::uint32_t hold_ms = 4000;
  CamId cam = 0;
  Framing framing = Framing::Wide;
  friend bool operator==(const Cut&, const Cut&) = default;
};
// A video job ("story", "takeover" or "finale") about `user`, with up to 3 quotes.
struct Video {
  std::string kind;
  std::string user;
  std::vector<Quote> quotes;
  friend bool operator==(const Video&, const Video&) = default;
};
// A line-up card for `user`.
struct Card {
  std::string text;
  std::string user;
  friend bool operator==(const Card&, const Card&) = default;
};
struct Laser {
  std::string name;
  friend bool operator==(const Laser&, const Laser&) = default;
};
struct StopAll {
  friend bool operator==(const StopAll&, const StopAll&) = default;
};
// A stinger lasting `ms`.
struct Transition {
  std::uint32_t ms = 0;
  TransitionReason reason = TransitionReason::Random;
  friend bool operator==(const Transition&, const Transition&) = default;
};
}  // namespace action

using Action = std::variant<action::World, action::Power, action::Cue, action::Cut, action::Video, action::Card,
                            action::Laser, action::StopAll, action::Transition>;

}  // namespace showdirector::types
