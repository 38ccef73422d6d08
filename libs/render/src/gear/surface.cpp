// Reading, merging and resolving the surface keys.
#include "render/detail/gear/surface.hpp"

#include <fmt/core.h>

#include <array>
#include <cmath>
#include <utility>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "render/detail/json_number.hpp"
#include "render/detail/warn_once.hpp"

namespace render::gear {
namespace {

// "disco" and "disco_tiles" give the same behaviour. Names are compared exactly, so case matters.
constexpr std::array<std::pair<std::string_view, Behaviour>, 8> kBehaviours{{
    {"none", Behaviour::None},
    {"disco", Behaviour::Disco},
    {"disco_tiles", Behaviour::Disco},
    {"palette_cycle", Behaviour::PaletteCycle},
    {"band_pulse", Behaviour::BandPulse},
    {"flicker", Behaviour::Flicker},
    {"scan", Behaviour::Scan},
    {"dissolve", Behaviour::Dissolve},
}};
constexpr std::array<std::pair<std::string_view, SurfaceBand>, 4> kBands{
    {{"bass", SurfaceBand::Bass}, {"mid", SurfaceBand::Mid}, {"high", SurfaceBand::High}, {"kick", SurfaceBand::Kick}}};
constexpr std::array<std::pair<std::string_view, Mix>, 2> kMixes{{{"a", Mix::A}, {"b", Mix::B}}};

// Gives nothing both for a value that is not a string and for a name missing from the table;
// callers treat the two alike.
template <typename T, std::size_t N>
std::optional<T> named(const json::Value& value, const std::array<std::pair<std::string_view, T>, N>& table) {
  if (const json::String* name = value.if_string())
    for (const auto& [text, code] : table)
      if (*name == text) return code;
  return std::nullopt;
}

// A boolean, or a number that is true above 0.5; other kinds give nothing.
std::optional<bool> flag(const json::Value& value) {
  if (const bool* b = value.if_bool()) return *b;
  if (const auto n = json_number(value)) return *n > 0.5;
  return std::nullopt;
}

// All or nothing: one entry that is not unsigned refuses the whole list, and so does an empty
// list. Order and repeats are kept, so [3, 3, 1] stays as written.
std::optional<std::vector<std::uint64_t>> colors(const json::Value& value) {
  const json::Array* items = value.if_array();
  if (items == nullptr || items->empty()) return std::nullopt;
  std::vector<std::uint64_t> out;
  for (const json::Value& item : *items) {
    const auto* index = item.if_unsigned();
    if (index == nullptr) return std::nullopt;
    out.push_back(*index);
  }
  return out;
}

// Sets `slot` from `read(value)`, or reports the refusal with `what`.
template <typename T, typename Read>
void read_key(const json::Object& extras, std::string_view key, std::string_view what, std::string_view label,
              const OnceLog& once_log, std::optional<T>& slot, Read read) {
  const json::Value* value = extras.find(key);
  // An absent key is no error and leaves the slot unset without a warning.
  if (value == nullptr) return;
  if (auto got = read(*value)) {
    slot = std::move(*got);
    return;
  }
  // A refused value also leaves the slot unset, so when readings are merged it does not hide a
  // good value from an earlier one.
  once_log.warn(fmt::format("{}: {} {}", label, what, json::to_text(*value)));
}

}  // namespace

// Reads only what the keys say and fills in no defaults for missing ones, because `merge_surfaces`
// must be able to tell unset from set. Anything but an object gives an empty reading.
SurfaceReading read_sv_node_extras(const json::Value& extras, std::string_view label, const OnceLog& once_log) {
  SurfaceReading r;
  const json::Object* keys = extras.if_object();
  if (keys == nullptr) return r;
  // Read before "sv_behaviour" so that the latter, when present, replaces it.
  if (const json::Value* kind = keys->find("gear_kind");
      kind != nullptr && kind->if_string() != nullptr && *kind->if_string() == "disco") {
    r.behaviour = Behaviour::Disco;
    r.from_gear_kind = true;
  }
  if (const json::Value* behaviour = keys->find("sv_behaviour")) {
    r.from_gear_kind = false;
    r.behaviour = named(*behaviour, kBehaviours);
    if (!r.behaviour) {
      // Unlike the other keys, an unknown name here still sets a value. With "gear_kind" at
      // "disco" and an unknown "sv_behaviour", the result is None, and in a merge that None also
      // replaces the behaviour of earlier readings.
      r.behaviour = Behaviour::None;
      once_log.warn(fmt::format("{}: unknown sv_behaviour {}", label, json::to_text(*behaviour)));
    }
  }
  read_key(*keys, "sv_band", "unknown sv_band", label, once_log, r.band, [](const json::Value& v) { return named(v, kBands); });
  read_key(*keys, "sv_rate", "bad sv_rate", label, once_log, r.rate, [](const json::Value& v) -> std::optional<float> {
    const auto n = json_number(v);
    // The rate must be finite and above zero, so 0, negative numbers and infinities are refused
    // with a warning.
    if (!n || !std::isfinite(*n) || *n <= 0) return std::nullopt;
    return static_cast<float>(*n);
  });
  read_key(*keys, "sv_group", "bad sv_group", label, once_log, r.group, [](const json::Value& v) -> std::optional<std::int32_t> {
    const auto* n = v.if_unsigned();
    // Groups run from 0 to 3.
    if (n == nullptr || *n > 3) return std::nullopt;
    return static_cast<std::int32_t>(*n);
  });
  // A value that is neither a boolean nor a number leaves this unset without a warning;
  // "sv_shards" is handled the same way.
  if (const json::Value* tiles = keys->find("sv_tiles")) r.tiles = flag(*tiles);
  read_key(*keys, "sv_shader", "bad sv_shader", label, once_log, r.snippet,
           [](const json::Value& v) -> std::optional<std::string> {
             const json::String* name = v.if_string();
             if (name == nullptr || !is_snippet_name(*name)) return std::nullopt;
             return *name;
           });
  read_key(*keys, "sv_mix", "bad sv_mix", label, once_log, r.mix, [](const json::Value& v) { return named(v, kMixes); });
  if (const json::Value* shards = keys->find("sv_shards")) r.shards = flag(*shards);
  read_key(*keys, "sv_colors", "bad sv_colors", label, once_log, r.colors, colors);
  return r;
}

// Missing extras and text that does not parse both give an empty reading, and neither is logged.
SurfaceReading surface_from_extras(const std::optional<std::string>& extras, std::string_view label,
                                   const OnceLog& once_log) {
  if (!extras) return {};
  const auto parsed = json::parse(*extras);
  return parsed ? read_sv_node_extras(*parsed, label, once_log) : SurfaceReading{};
}

// For each key the last reading that sets it wins. If the first gives Disco at rate 2 and the
// second only rate 0.5, the result is Disco at 0.5. No readings give an empty result.
SurfaceReading merge_surfaces(std::span<const SurfaceReading> readings) {
  SurfaceReading merged;
  const auto take = [](auto& into, const auto& from) {
    if (from) into = from;
  };
  for (const SurfaceReading& r : readings) {
    // The origin flag moves together with the behaviour it describes. As a plain bool it has no
    // unset state, so taking it from a reading without a behaviour would wipe the right answer.
    if (r.behaviour) {
      merged.behaviour = r.behaviour;
      merged.from_gear_kind = r.from_gear_kind;
    }
    take(merged.band, r.band);
    take(merged.rate, r.rate);
    take(merged.group, r.group);
    take(merged.tiles, r.tiles);
    take(merged.snippet, r.snippet);
    take(merged.mix, r.mix);
    take(merged.shards, r.shards);
    take(merged.colors, r.colors);
  }
  return merged;
}

// Defaults come in only here, after merging; filled in earlier, a default rate of 1 would override
// a rate set by a previous reading. Band, group and snippet stay optional in the result.
Surface resolve_surface(const SurfaceReading& r) {
  return Surface{.behaviour = r.behaviour.value_or(Behaviour::None),
                 .band = r.band,
                 .rate = r.rate.value_or(1.0f),
                 .group = r.group,
                 .tiles = r.tiles.value_or(false),
                 .snippet = r.snippet,
                 .from_gear_kind = r.from_gear_kind,
                 .mix = r.mix.value_or(Mix::Unset),
                 .shards = r.shards.value_or(false),
                 .colors = r.colors.value_or(std::vector<std::uint64_t>{})};
}

// Accepts 1 to 48 characters from a-z, 0-9 and underscore, starting with a letter: "glow_2"
// passes, while "2glow" and "Glow" do not. The empty check has to come first because `name[0]` is
// read right after it.
bool is_snippet_name(std::string_view name) {
  if (name.empty() || name.size() > 48 || name[0] < 'a' || name[0] > 'z') return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace render::gear
