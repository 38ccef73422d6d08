#include "showdirector/types.hpp"

#include <array>
#include <cmath>

namespace showdirector::types {

double Decaying::at(Time now, double tau_seconds) const {
  if (now <= stamp) return value;
  return value * std::exp(-elapsed_seconds(stamp, now) / tau_seconds);
}

void Decaying::decay(Time now, double tau_seconds) {
  if (now <= stamp) return;
  value = at(now, tau_seconds);
  stamp = now;
}

std::optional<DeckKey> DeckKey::from_name(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kNames = {"drop", "calm",  "story",    "battle",
                                                             "hype", "hold", "blackout", "stopall"};
  for (std::size_t code = 0; code < kNames.size(); ++code) {
    if (kNames[code] == name) return DeckKey{static_cast<Code>(code)};
  }
  return std::nullopt;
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
