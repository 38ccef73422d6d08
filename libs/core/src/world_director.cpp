// The checks of the world director and of its world palette.
#include "core/world_director.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "checks.hpp"
#include "core/color.hpp"
#include "core/face_worlds.hpp"

namespace core {
namespace {

using checks::fail;
using checks::within;

// Upper bound for each palette set; an empty set is refused as well.
constexpr std::size_t kColoursPerSet = 4;
// The message in WorldDirector::validate spells this number out, so the two must be changed
// together.
constexpr std::uint32_t kMaxTravelSparks = 65536;

// A [min, max] pair as messages show it: "[0, 4]".
std::string pair_text(const std::array<std::uint32_t, 2>& pair) { return fmt::format("[{}, {}]", pair[0], pair[1]); }

}  // namespace

// The sizes of all sets are checked before any color is parsed. Having no sets at all passes. A
// color that fails to parse is reported with the parser's own message, without the world_palette
// prefix.
std::expected<void, std::string> face_worlds::WorldPalette::validate() const {
  if (!(bars[0] >= 4 && bars[0] <= bars[1]))
    return fail(fmt::format("world_palette.bars: need 4 <= min <= max, got {}", pair_text(bars)));
  for (const auto& set : sets)
    if (set.empty() || set.size() > kColoursPerSet)
      return fail(fmt::format("world_palette.sets: 1..{} colours per set", kColoursPerSet));
  for (const auto& set : sets)
    for (const std::string& colour : set)
      if (auto rgb = scene::parse_hex(colour); !rgb) return fail(std::move(rgb.error()));
  return {};
}

// The first broken rule is returned, and an error from the nested palette is passed on unchanged
// under its own name.
std::expected<void, std::string> world_director::WorldDirector::validate() const {
  // Pointers to the members paired with their document keys, so one loop can test all three and
  // name the one that failed.
  const std::array<std::pair<std::string_view, const std::array<std::uint32_t, 2>*>, 3> pairs{{
      {"change_bars", &change_bars},
      {"face_every", &face_every},
      {"face_hold", &face_hold},
  }};
  // The smallest accepted minimum is 1; equal ends such as [4, 4] are allowed and leave one
  // choice.
  for (const auto& [key, pair] : pairs)
    if (!((*pair)[0] > 0 && (*pair)[0] <= (*pair)[1]))
      return fail(fmt::format("world_director.{}: need 0 < min <= max, got {}", key, pair_text(*pair)));
  // Zero is valid here and means a cut; NaN and infinity are refused.
  if (!(std::isfinite(transition_bars) && transition_bars >= 0.0f))
    return fail("world_director.transition_bars: 0 bars (a cut) or more");
  // The two are shares of one whole, so each may be in range and the pair still fail: 0.5 and 0.5
  // pass, 0.75 and 0.5 add up to 1.25 and are refused.
  if (!(within(variation, 0.0f, 1.0f) && within(transform, 0.0f, 1.0f) && variation + transform <= 1.0f))
    return fail("world_director.variation + transform: shares in 0..1, sum at most 1");
  if (!within(travel_bars, 1.0f, 2.0f)) return fail("world_director.travel_bars: 1..2 bars");
  if (!(within(travel_distance, 0.0f, 400.0f) && within(travel_rush, 0.0f, 2.0f)))
    return fail("world_director.travel_distance 0..400 m, travel_rush 0..2");
  if (auto palette = world_palette.validate(); !palette) return palette;
  // An empty list of backdrop sets passes; only a set without a name is refused.
  for (const face_worlds::BackdropSet& set : sets)
    if (set.name.empty()) return fail("world_director.sets: every set needs a name");
  if (travel_sparks > kMaxTravelSparks) return fail("world_director.travel_sparks: at most 65536");
  return {};
}

}  // namespace core
