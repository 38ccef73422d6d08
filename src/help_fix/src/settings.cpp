/*
 * Holds the fixed table of settings that may be written and tests new values against it. A write
 * first looks up its row with `rule`, then passes the value to that row's `Kind::check`; a key
 * without a row is refused. The deck file has no row, so none of its keys can be written, though
 * it still has a name and a file name for reading.
 */
#include "help_fix/settings.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "help_fix/errors.hpp"

namespace help_fix::settings {
namespace {

using Type = Kind::Type;
using enum SettingsFile;

constexpr std::array<std::string_view, 2> kModes = {"camera", "layer"};
constexpr Kind kBool{};
constexpr Kind kLevel{Type::Int, 0, 100, {}};
constexpr Kind kMode{Type::OneOf, 0, 0, kModes};

// The size must follow the rows when one is added or removed. A dotted key is a path through
// nested objects, and the label is what a change is called in its note and in the remembered
// entry.
constexpr std::array<Rule, 16> kRules = {{
    {kBool, "on", "the Zovuzo sound mixer switch", Mixer},
    {kLevel, "music.level", "your music volume in Zovuzo", Mixer},
    {kBool, "music.muted", "your music mute in Zovuzo", Mixer},
    {kLevel, "mic.level", "your microphone volume in Zovuzo", Mixer},
    {kBool, "mic.muted", "your microphone mute in Zovuzo", Mixer},
    {kLevel, "effects.level", "your sound effects volume in Zovuzo", Mixer},
    {kBool, "effects.muted", "your sound effects mute in Zovuzo", Mixer},
    {kLevel, "chat.level", "your call volume in Zovuzo", Mixer},
    {kBool, "chat.muted", "your call mute in Zovuzo", Mixer},
    {kBool, "ducking.voiceMusic", "music going quieter when you talk", Mixer},
    {kBool, "ducking.voiceEffects", "sound effects going quieter when you talk", Mixer},
    {kBool, "ducking.effectsMusic", "music going quieter during sound effects", Mixer},
    {kBool, "output", "your webcam showing in the Zovuzo camera", Setup},
    {kMode, "mode", "how Zovuzo goes into your live", Setup},
    {kBool, "later", "the setup steps opening at start", Setup},
    {kBool, "blur.on", "hiding what TikTok bans", Setup},
}};

bool in_range(const json::Value& value, std::int64_t min, std::int64_t max) {
  // A JSON whole number may be held unsigned or signed. The unsigned one is compared with the
  // largest signed value before the cast, because 2^63 would come out negative and could pass a
  // range with a negative minimum.
  if (const std::uint64_t* u = value.if_unsigned())
    return *u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) &&
           static_cast<std::int64_t>(*u) >= min && static_cast<std::int64_t>(*u) <= max;
  if (const std::int64_t* i = value.if_signed()) return *i >= min && *i <= max;
  return false;
}

}  // namespace

std::string_view name(SettingsFile file) {
  switch (file) {
    case Mixer: return "mixer";
    case Setup: return "setup";
    case Deck: return "deck";
  }
  // Covers a value that matches none of the enumerators.
  return "deck";
}

// Joined to the settings folder by `settings_path`, so these must equal the names on disk.
std::string_view file_name(SettingsFile file) {
  switch (file) {
    case Mixer: return "mixer.json";
    case Setup: return "setup.json";
    case Deck: return "battles-deck.json";
  }
  return "battles-deck.json";
}

// Gives the value back unchanged or `kBadArgs`; nothing is converted, so 1 is no Bool and "50" is
// no Int. `fits` starts false, which refuses a type that no case handles.
std::expected<json::Value, std::string> Kind::check(const json::Value& value) const {
  bool fits = false;
  switch (type) {
    case Type::Bool: fits = value.is_bool(); break;
    case Type::Int: fits = in_range(value, min, max); break;
    case Type::OneOf: {
      const json::String* text = value.if_string();
      fits = text && std::ranges::find(texts, text->view()) != texts.end();
      break;
    }
  }
  if (!fits) return std::unexpected(std::string(kBadArgs));
  return value;
}

std::span<const Rule> rules() { return kRules; }

std::optional<Rule> rule(SettingsFile file, std::string_view key) {
  // Both file and full key must match exactly: "music" finds nothing, although "music.level" has a
  // row.
  const auto found = std::ranges::find_if(kRules, [&](const Rule& r) { return r.file == file && r.key == key; });
  if (found == kRules.end()) return std::nullopt;
  return *found;
}

std::vector<std::string_view> writable(SettingsFile file) {
  std::vector<std::string_view> keys;
  for (const Rule& r : kRules)
    if (r.file == file) keys.push_back(r.key);
  return keys;
}

}  // namespace help_fix::settings
