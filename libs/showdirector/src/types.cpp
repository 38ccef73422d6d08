/*
 * Holds the arithmetic for values that fade with time and the fixed names of keys, framings, moods
 * and transition reasons. Decaying keeps a value with the time it was true; at reads it for a
 * later time, and decay also stores the result.
 */
#include "showdirector/types.hpp"

#include <array>
#include <cmath>

namespace showdirector::types {

double Decaying::at(Time now, double tau_seconds) const {
  if (now <= stamp) return value;
  // After one tau about 37 % is left: 20 with a tau of 10 s reads 7.4 ten seconds later.
  return value * std::exp(-elapsed_seconds(stamp, now) / tau_seconds);
}

void Decaying::decay(Time now, double tau_seconds) {
  // An earlier time must not move the stamp back, or the same span would be decayed twice.
  if (now <= stamp) return;
  value = at(now, tau_seconds);
  stamp = now;
}

namespace {

// Indexed by key code, so the order must follow DeckKey's codes; both lookups below rely on it.
constexpr std::array<std::string_view, 8> kKeyNames = {"drop", "calm",  "story",    "battle",
                                                       "hype", "hold", "blackout", "stopall"};

}  // namespace

std::optional<DeckKey> DeckKey::from_name(std::string_view name) {
  for (std::size_t code = 0; code < kKeyNames.size(); ++code) {
    if (kKeyNames[code] == name) return DeckKey{static_cast<Code>(code)};
  }
  return std::nullopt;
}

// The code must be below 8, since the index isn't checked.
std::string_view name(DeckKey key) { return kKeyNames[key.code]; }

std::string_view name(Framing framing) {
  switch (framing) {
    case Framing::Wide: return "wide";
    case Framing::Face: return "face";
    case Framing::Hands: return "hands";
    case Framing::Stage: return "stage";
  }
  return "wide";
}

std::string_view name(Mood mood) {
  switch (mood) {
    case Mood::Calm: return "calm";
    case Mood::Build: return "build";
    case Mood::Peak: return "peak";
    case Mood::Takeover: return "takeover";
  }
  return "calm";
}

// The library's seeded items carry the same form, such as "mood:peak", so a change to a mood name
// has to be made there too.
std::string mood_tag(Mood mood) { return "mood:" + std::string(name(mood)); }

std::string_view name(TransitionReason reason) {
  switch (reason) {
    case TransitionReason::CameraSwitch: return "camera_switch";
    case TransitionReason::WorldChange: return "world_change";
    case TransitionReason::RoundEnd: return "round_end";
    case TransitionReason::Random: return "random";
  }
  return "random";
}

}  // namespace showdirector::types
