#pragma once
// The stage's 3-D text: one word (or a short line) built as a mesh in front
// of the camera, with its font, material, colours and an animation that
// enters, holds and exits over a number of bars. The battle scene and the
// nickname build their words with `Text::from_word`; the text layer draws
// `Text::shown` and asks `TextCue::clock` where a cue stands every frame.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace core::text {

enum class TextMaterial : std::uint8_t { Chrome, Glass, Neon, Matte };
enum class TextEnter : std::uint8_t { Assemble, FlyIn, Sweep, Reform };
enum class TextHold : std::uint8_t { Float, Orbit, Spin, Wave, Burst };
enum class TextExit : std::uint8_t { Dissolve, Explode, Shatter, Melt, Sweep };

// `FontRef{}` is the default font: "Inter" at weight 800.
struct FontRef {
  std::string family = "Inter";  // looked up without regard to case by the renderer
  std::uint16_t weight = 800;    // read as 0..65535; `Text::validate` accepts 1..1000
  friend bool operator==(const FontRef&, const FontRef&) = default;
};

// Lengths in bars. `TextAnim{}` is the record that reading "{}" gives.
struct TextAnim {
  TextEnter enter = TextEnter::Assemble;
  TextHold hold = TextHold::Float;
  TextExit exit = TextExit::Dissolve;
  float enter_bars = 2.0f;
  float hold_bars = 4.0f;
  float exit_bars = 2.0f;
  friend bool operator==(const TextAnim&, const TextAnim&) = default;
};

struct Text {
  std::string text;  // required; only `shown()` is drawn
  FontRef font;
  TextMaterial material = TextMaterial::Chrome;
  std::size_t color = 1;   // palette index
  std::size_t color2 = 1;  // palette index
  float depth = 0.22f;
  float bevel = 0.025f;
  float size = 0.72f;    // share of the frame width
  float height = 0.0f;   // vertical placement, 0 the middle
  TextAnim anim;
  float kick = 0.25f;
  bool melody = true;
  float glow = 0.0f;
  std::uint32_t particles = 150000;
  float from = 0.0f;

  // The text of `word` with every other key at its default.
  static Text from_word(std::string_view word);

  // The characters that are drawn: control characters (U+0000 to U+001F,
  // U+007F to U+009F) left out, at most 64 characters kept.
  std::string shown() const;

  // The first failing check of a text element: an empty shown text, a phase
  // length outside 0..64 bars, an animation of zero bars, a font weight
  // outside 1..1000.
  std::expected<void, std::string> validate() const;

  // Every field counts: the battle scene rebuilds a word when its record changes.
  friend bool operator==(const Text&, const Text&) = default;
};

enum class CuePhase : std::uint8_t { Enter, Hold, Exit };

struct CueClock {
  float progress = 0.0f;  // 0..1 through the current phase
  float age = 0.0f;       // bars since the cue's start
  float held = 0.0f;      // bars since the enter phase ended, 0 while it runs
  CuePhase phase = CuePhase::Enter;
  friend bool operator==(const CueClock&, const CueClock&) = default;
};

// One text on stage with its timing, in bars.
struct TextCue {
  Text text;
  std::optional<float> release;  // when the cue was told to leave
  float start = 0.0f;

  // Where the cue stands at `now`: nothing before its start or once it has
  // left. A phase of length 0 is skipped; a release cuts the enter or hold
  // short and starts the exit (never before the start).
  std::optional<CueClock> clock(float now) const;
};

// The text as a value tree with its keys in byte order: all 15 keys, its
// animation's 6 and its font's 2, none left out.
json::Value write_text(const Text& text);

}  // namespace core::text

template <>
inline constexpr auto json::shape<core::text::TextMaterial> =
    json::enumeration<core::text::TextMaterial>("chrome", "glass", "neon", "matte");
template <>
inline constexpr auto json::shape<core::text::TextEnter> =
    json::enumeration<core::text::TextEnter>("assemble", "fly_in", "sweep", "reform");
template <>
inline constexpr auto json::shape<core::text::TextHold> =
    json::enumeration<core::text::TextHold>("float", "orbit", "spin", "wave", "burst");
template <>
inline constexpr auto json::shape<core::text::TextExit> =
    json::enumeration<core::text::TextExit>("dissolve", "explode", "shatter", "melt", "sweep");

template <>
inline constexpr auto json::shape<core::text::FontRef> = [] {
  using core::text::FontRef;
  return json::record("FontRef", json::field("family", &FontRef::family), json::field("weight", &FontRef::weight));
}();

template <>
inline constexpr auto json::shape<core::text::TextAnim> = [] {
  using core::text::TextAnim;
  return json::record("TextAnim", json::field("enter", &TextAnim::enter), json::field("hold", &TextAnim::hold),
                      json::field("exit", &TextAnim::exit), json::field("enter_bars", &TextAnim::enter_bars),
                      json::field("hold_bars", &TextAnim::hold_bars), json::field("exit_bars", &TextAnim::exit_bars));
}();

template <>
inline constexpr auto json::shape<core::text::Text> = [] {
  using core::text::Text;
  return json::record(
      "Text", json::field("text", &Text::text).required(), json::field("font", &Text::font),
      json::field("material", &Text::material), json::field("color", &Text::color, json::as_index),
      json::field("color2", &Text::color2, json::as_index), json::field("depth", &Text::depth),
      json::field("bevel", &Text::bevel), json::field("size", &Text::size), json::field("height", &Text::height),
      json::field("anim", &Text::anim), json::field("kick", &Text::kick), json::field("melody", &Text::melody),
      json::field("glow", &Text::glow), json::field("particles", &Text::particles), json::field("from", &Text::from));
}();
