#pragma once
// The show director's live overrides: channels forced on or off, face
// moments fired by hand, eye look cues, a pinned palette, a model swap, and
// the world director's and the flyers' own overrides. The renderer keeps one
// record for the whole show and changes it between frames, through the
// director's script (`apply`) or directly (`force`).
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/face_fx.hpp"
#include "core/flyers.hpp"
#include "core/fx_channels.hpp"
#include "core/world_override.hpp"

namespace core::fx_channels {

// How the palette is chosen; `None` until the director says otherwise.
enum class PaletteOverride : std::uint8_t {
  Auto,    // back to the rotation since the stored beat
  Pinned,  // the stored set since the stored beat
  None,
};

struct ForcedChannel {
  std::optional<std::uint64_t> seed;  // stands in for the run hash while forced on (a camera trick)
  float level = 1.0f;                 // 0..2, the intensity reported while on
  float start = 0.0f;                 // beat the entry was made; its fade starts here
  bool on = true;
  friend bool operator==(const ForcedChannel&, const ForcedChannel&) = default;
};

struct FiredMoment {
  float beat = 0.0f;
  face_fx::MomentKind kind = face_fx::MomentKind::Explode;
  float size = 1.0f;  // 0..2
  friend bool operator==(const FiredMoment&, const FiredMoment&) = default;
};

// The longest the fired moments and the eye look cues grow.
inline constexpr std::size_t kKeptCues = 8;
// Fired moments older than this many beats go when the next one is fired.
inline constexpr float kMomentBeats = 16.0f;

// The seed a camera trick word stores ("punch" 0, "push" 4, "dolly" 6,
// "arc" 9), or nothing for another word.
std::optional<std::uint64_t> camera_trick_seed(std::string_view word);

struct Forced {
  PaletteOverride palette = PaletteOverride::None;
  std::uint64_t palette_set = 0;  // the pinned set
  float palette_beat = 0.0f;
  std::vector<FiredMoment> moments;  // oldest first, at most kKeptCues
  std::vector<float> eye_cues;       // beats, oldest first, at most kKeptCues
  std::optional<std::string> swap;   // a model name to swap to
  float swap_beat = 0.0f;
  world_director::Override world;
  // The world director `world` was last settled under: a stage without one
  // settles the chain under it, so what that director shows is kept.
  std::optional<world_director::Basis> world_basis;
  std::map<Channel, ForcedChannel> channels;
  flyers::Override flyers;

  // Applies the director's script at `beat`, line by line, and gives the
  // number of commands applied, or the first bad line's message; the lines
  // before it stay applied. Lines are split at "\n" (a trailing "\r"
  // dropped) and trimmed of Unicode white space; blank lines and lines
  // starting with "#" are skipped. The commands:
  //   on|off <channel> [level] [punch|push|dolly|arc]   (level 1, held to 0..2)
  //   on eyes | eyes look                               an eye look cue
  //   fire <moment> [size]                              (size 1, held to 0..2)
  //   swap <name>
  //   wpal <set>|auto
  //   auto <channel>|all
  //   world <argument>                                  the world director's override
  //   flyers <verb> [count]
  // A third word that is not a decimal number (a leading "+" allowed; "nan"
  // included) counts as no number.
  std::expected<std::uint64_t, std::string> apply(std::string_view script, float beat);

  // Sets `channel`'s entry to {no seed, level held to 0..2, since `beat`, on}.
  void force(Channel channel, bool on, float level, float beat);
};

}  // namespace core::fx_channels
