// The director's script.
#include "core/fx_forced.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/float_text.hpp"
#include "base/text.hpp"

namespace core::fx_channels {

namespace {

constexpr float kMostLevel = 2.0f;

using Result = std::expected<std::uint64_t, std::string>;

// The enumerator named `word` by its record names.
template <typename E>
std::optional<E> named(std::string_view word) {
  const auto& names = json::shape<E>.names;
  const auto found = std::ranges::find(names, word);
  if (found == names.end()) return std::nullopt;
  // The position in the list is taken as the enumerator's value, so the names must run in
  // enumerator order from 0 without gaps.
  return static_cast<E>(found - names.begin());
}

// The whole word read as a decimal float, a leading "+" allowed; nothing
// when it does not read, reads out of range or reads as not a number.
std::optional<float> decimal(std::string_view word) {
  if (word.starts_with('+')) {
    word.remove_prefix(1);
    // Without this check "+-1" would lose its plus and be read as -1.
    if (word.starts_with('-')) return std::nullopt;
  }
  float value = 0.0f;
  const auto [end, error] = base::float_from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc{} || end != word.data() + word.size() || std::isnan(value)) return std::nullopt;
  return value;
}

// An unsigned decimal of at most 64 bits, a leading "+" allowed.
std::optional<std::uint64_t> set_number(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.empty() || !std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars reports an error for 18446744073709551616, one past the largest 64-bit value, so it
  // is refused rather than wrapped.
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// A number that is missing or did not parse counts as 1, so a misspelt level is not an error; 3 is
// held to 2 and -1 to 0.
float held_level(std::optional<float> number) { return std::clamp(number.value_or(1.0f), 0.0f, kMostLevel); }

ForcedChannel entry(float level, float beat, bool on) {
  ForcedChannel made;
  made.level = std::clamp(level, 0.0f, kMostLevel);
  made.start = beat;
  made.on = on;
  return made;
}

// Appends `item`, first dropping the oldest when the list is full.
template <typename T>
void append_kept(std::vector<T>& list, T item) {
  if (list.size() >= kKeptCues) list.erase(list.begin());
  list.push_back(std::move(item));
}

// One command line split into its words.
struct Line {
  std::string_view text;  // trimmed
  std::string_view verb;
  std::string_view argument;
  std::optional<float> number;
  std::string_view fourth;
};

// The words are views into the script, so a Line must not outlive it. Words past the fourth are
// ignored, and the third is parsed here, which makes an unreadable number look the same as none.
Line split(std::string_view text) {
  const std::vector<std::string_view> words = base::split_unicode_space(text);
  Line line{text, {}, {}, {}, {}};
  if (!words.empty()) line.verb = words[0];
  if (words.size() > 1) line.argument = words[1];
  if (words.size() > 2) line.number = decimal(words[2]);
  if (words.size() > 3) line.fourth = words[3];
  return line;
}

std::string bad_line(const Line& line) { return fmt::format("director: bad line `{}`", line.text); }
std::string unknown_channel(std::string_view word) { return fmt::format("director: unknown channel `{}`", word); }

}  // namespace

// The numbers end up as the camera's hash: camera_trick takes the remainder by 10 as an index into
// its kinds, where 0 lands on Punch, 4 on Push, 6 on Dolly and 9 on Arc.
std::optional<std::uint64_t> camera_trick_seed(std::string_view word) {
  constexpr std::array<std::pair<std::string_view, std::uint64_t>, 4> kTricks{
      {{"punch", 0}, {"push", 4}, {"dolly", 6}, {"arc", 9}}};
  const auto found = std::ranges::find(kTricks, word, &std::pair<std::string_view, std::uint64_t>::first);
  if (found == kTricks.end()) return std::nullopt;
  return found->second;
}

void Forced::force(Channel channel, bool on, float level, float beat) {
  channels.insert_or_assign(channel, entry(level, beat, on));
}

namespace {

// Applies one command line at `beat`: nothing on success, else its message.
class Command {
 public:
  // Keeps references only. The Line that apply passes is a temporary, alive until the full
  // expression ends, which covers the call of run.
  Command(Forced& forced, const Line& line, float beat) : forced_(forced), line_(line), beat_(beat) {}

  std::optional<std::string> run() {
    const std::string_view verb = line_.verb;
    // Must stand before the general "on" test: "on eyes" adds an eye cue and makes no forced
    // entry, while "off eyes" still goes through force.
    if (verb == "on" && line_.argument == "eyes") return cue_eyes();
    if (verb == "on" || verb == "off") return force(verb == "on");
    if (verb == "eyes") return line_.argument == "look" ? cue_eyes() : bad_line(line_);
    if (verb == "fire") return fire();
    if (verb == "swap") return swap();
    if (verb == "wpal") return pin_palette();
    if (verb == "auto") return line_.argument == "all" ? all_auto() : channel_auto();
    if (verb == "world") return world();
    if (verb == "flyers") return flyers();
    return bad_line(line_);
  }

 private:
  std::optional<std::string> force(bool on) {
    const auto channel = named<Channel>(line_.argument);
    if (!channel) return unknown_channel(line_.argument);
    // A fresh entry replaces the old one, so repeating "on" restarts the fade from beat_ and
    // clears an earlier trick.
    forced_.channels.insert_or_assign(*channel, entry(held_level(line_.number), beat_, on));
    if (line_.fourth.empty()) return std::nullopt;
    const auto seed = camera_trick_seed(line_.fourth);
    if (!seed) return fmt::format("director: unknown camera trick `{}`", line_.fourth);
    forced_.channels[*channel].seed = seed;
    return std::nullopt;
  }

  std::optional<std::string> cue_eyes() {
    // After a jump back, say from beat 40 to 8, the cue at 40 goes before 8 is added. That keeps
    // the list in rising order, which append_kept relies on to drop the oldest.
    std::erase_if(forced_.eye_cues, [&](float cue) { return cue > beat_; });
    append_kept(forced_.eye_cues, beat_);
    return std::nullopt;
  }

  std::optional<std::string> fire() {
    const auto kind = named<face_fx::MomentKind>(line_.argument);
    if (!kind) return fmt::format("director: unknown moment `{}`", line_.argument);
    // Drops moments that lie ahead of the beat and those that began kMomentBeats or more ago.
    std::erase_if(forced_.moments, [&](const FiredMoment& moment) {
      return beat_ < moment.beat || beat_ - moment.beat >= kMomentBeats;
    });
    append_kept(forced_.moments, FiredMoment{.beat = beat_, .kind = *kind, .size = held_level(line_.number)});
    return std::nullopt;
  }

  std::optional<std::string> swap() {
    if (line_.argument.empty()) return bad_line(line_);
    forced_.swap = std::string(line_.argument);
    forced_.swap_beat = beat_;
    return std::nullopt;
  }

  std::optional<std::string> pin_palette() {
    if (line_.argument == "auto") {
      forced_.palette = PaletteOverride::Auto;
    } else if (const auto set = set_number(line_.argument)) {
      forced_.palette = PaletteOverride::Pinned;
      forced_.palette_set = *set;
    } else {
      // Returning here skips the beat below, so a bad argument leaves the palette choice as it
      // was.
      return fmt::format("director: wpal needs a set number or auto, got `{}`", line_.argument);
    }
    forced_.palette_beat = beat_;
    return std::nullopt;
  }

  std::optional<std::string> all_auto() {
    forced_.channels.clear();
    // None stays None with its beat untouched; Pinned, or an earlier Auto, becomes Auto stamped
    // with this beat.
    if (forced_.palette != PaletteOverride::None) {
      forced_.palette = PaletteOverride::Auto;
      forced_.palette_beat = beat_;
    }
    forced_.flyers = {};
    // "auto" always parses: it releases the chain or leaves it automatic.
    forced_.world =
        world_director::Override::parse("auto", std::move(forced_.world), beat_).value_or(world_director::Override{});
    return std::nullopt;
  }

  std::optional<std::string> channel_auto() {
    const auto channel = named<Channel>(line_.argument);
    if (!channel) return unknown_channel(line_.argument);
    forced_.channels.erase(*channel);
    return std::nullopt;
  }

  std::optional<std::string> world() {
    auto chain = world_director::Override::parse(line_.argument, std::move(forced_.world), beat_);
    if (!chain) {
      // The old chain was handed to parse by move, so it cannot be relied on after a failure; an
      // empty chain takes its place.
      forced_.world = {};
      return std::move(chain.error());
    }
    forced_.world = std::move(*chain);
    return std::nullopt;
  }

  std::optional<std::string> flyers() {
    auto chosen = flyers::Override::parse(line_.argument, line_.number, beat_);
    if (!chosen) return std::move(chosen.error());
    forced_.flyers = *chosen;
    return std::nullopt;
  }

  Forced& forced_;
  const Line& line_;
  float beat_;
};

}  // namespace

// Every line acts at the same beat. The first bad line ends the script with its message, while the
// lines before it stay applied. Blank lines and those starting with # are skipped and not counted.
Result Forced::apply(std::string_view script, float beat) {
  std::uint64_t applied = 0;
  while (!script.empty()) {
    const std::size_t cut = script.find('\n');
    std::string_view text = script.substr(0, cut);
    // Needed for a last line with no newline: npos + 1 wraps to 0, so substr would return the same
    // text and the loop would never end.
    script = cut == std::string_view::npos ? std::string_view{} : script.substr(cut + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    text = base::trim_unicode(text);
    if (text.empty() || text.starts_with('#')) continue;
    if (auto error = Command(*this, split(text), beat).run()) return std::unexpected(std::move(*error));
    ++applied;
  }
  return applied;
}

}  // namespace core::fx_channels
