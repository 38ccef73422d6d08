#pragma once
// The mixer's five faders and three ducking switches, as the settings keep
// them and the engine takes them, and the names the page calls them by.
#include <array>
#include <cstdint>

#include "json/record.hpp"

namespace mixer {

struct Fader {
  std::uint8_t level = 100;  // used as min(level, 100)
  bool muted = false;
  friend bool operator==(const Fader&, const Fader&) = default;
};
// Order: music, mic, effects, chat, stage.
using Faders = std::array<Fader, 5>;

// One fader by name, in the order of `Faders`.
enum class Channel : std::uint8_t { Music, Mic, Effects, Chat, Stage };

namespace duck {

// voiceMusic: the streamer's voice lowers music and stage sound; effectsMusic:
// effects do. voiceEffects is stored and reported, and lowers nothing.
struct Ducking {
  bool voice_music = true;
  bool voice_effects = true;
  bool effects_music = true;
  friend bool operator==(const Ducking&, const Ducking&) = default;
};

enum class Rule : std::uint8_t { VoiceMusic, VoiceEffects, EffectsMusic };

bool& switch_of(Ducking& ducking, Rule rule);

}  // namespace duck
}  // namespace mixer

// Unknown keys inside a fader or the ducking object are ignored; a missing
// key keeps its default.
template <>
inline constexpr auto json::shape<mixer::Fader> = json::record("Fader", json::field("level", &mixer::Fader::level),
                                                               json::field("muted", &mixer::Fader::muted))
                                                      .ignore_unknown()
                                                      .objects_only();
template <>
inline constexpr auto json::shape<mixer::duck::Ducking> =
    json::record("Ducking", json::field("voiceMusic", &mixer::duck::Ducking::voice_music),
                 json::field("voiceEffects", &mixer::duck::Ducking::voice_effects),
                 json::field("effectsMusic", &mixer::duck::Ducking::effects_music))
        .ignore_unknown()
        .objects_only();
template <>
inline constexpr auto json::shape<mixer::Channel> = json::enumeration<mixer::Channel>("music", "mic", "effects", "chat",
                                                                                      "stage");
template <>
inline constexpr auto json::shape<mixer::duck::Rule> = json::enumeration<mixer::duck::Rule>("voiceMusic",
                                                                                            "voiceEffects",
                                                                                            "effectsMusic");
