#pragma once
// The background grid: the face grid's lines drawn again on a surface behind
// the head, a scene element of its own ("bg_grid"). Ranges are checked after
// reading by `validate`.
#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>

#include "json/record.hpp"

namespace core::bggrid {

// The surface behind the head; the renderer numbers them in this order.
enum class BgForm : std::uint8_t { Wall, Sphere, Tunnel, Plane };

// "manual" keeps the grid at its level; "swap" moves it between the face and
// the background at seeded swap points.
enum class BgMode : std::uint8_t { Manual, Swap };

struct BgGrid {
  BgForm form = BgForm::Wall;
  BgMode mode = BgMode::Manual;
  float visible = 1.0f;
  float distance = 3.0f;                      // head radii
  std::array<float, 2> cells{28.0f, 16.0f};  // across, up
  float gain = 0.6f;
  float width = 1.0f;   // share of the face grid's line width
  float flow = 0.125f;  // cells per beat
  float warp = 0.25f;
  std::optional<float> floor;  // none: the face grid's own floor
  std::array<std::uint32_t, 2> swap_bars{8, 32};  // [min, max] bars between swaps
  float swap_share = 0.4f;

  // The first failing check: `visible` 0..1, `distance` above 0 with both
  // cells at least 1, 1 <= min <= max of `swap_bars`, `swap_share` 0..1.
  std::expected<void, std::string> validate() const;

  friend bool operator==(const BgGrid&, const BgGrid&) = default;
};

// The swap segment that holds a beat: whether it is a swap, and the beat at
// which it began.
struct SwapTarget {
  bool swap = false;
  float start = 0.0f;
  friend bool operator==(const SwapTarget&, const SwapTarget&) = default;
};

// The segment of `grid`'s swap walk under `seed` that holds `beat`. Segments
// last a seeded multiple of 8 bars within `swap_bars` (its low end when none
// fits); segment 0 never swaps, a swap is never followed by another, and any
// other segment swaps by the chance `swap_share`. The walk starts at beat 0
// on every call and gives up after segment 100,001, answering with it.
SwapTarget swap_target(std::uint64_t seed, const BgGrid& grid, float beat);

// The background and grid mix weights of the renderer's grid, gliding over
// one beat from a bar line to each new pair of targets.
struct GridSwap {
  std::array<float, 2> from{};  // the pair before the current change
  std::array<float, 2> to{};    // the target pair
  float start = -std::numeric_limits<float>::infinity();  // beat at which the change began

  // Resting at `pair`: the state on the first frame and after the beat jumps back.
  static GridSwap held(std::array<float, 2> pair) { return {pair, pair}; }

  // The pair at `beat`.
  std::array<float, 2> at(float beat) const;

  // Heads for `pair` from the next bar line (or `beat` itself when it is
  // one); a pair equal to the target changes nothing.
  void cue(float beat, std::array<float, 2> pair);

  friend bool operator==(const GridSwap&, const GridSwap&) = default;
};

}  // namespace core::bggrid

template <>
inline constexpr auto json::shape<core::bggrid::BgForm> =
    json::enumeration<core::bggrid::BgForm>("wall", "sphere", "tunnel", "plane");

template <>
inline constexpr auto json::shape<core::bggrid::BgMode> =
    json::enumeration<core::bggrid::BgMode>("manual", "swap");

template <>
inline constexpr auto json::shape<core::bggrid::BgGrid> = [] {
  using core::bggrid::BgGrid;
  return json::record("BgGrid", json::field("form", &BgGrid::form), json::field("mode", &BgGrid::mode),
                      json::field("visible", &BgGrid::visible), json::field("distance", &BgGrid::distance),
                      json::field("cells", &BgGrid::cells), json::field("gain", &BgGrid::gain),
                      json::field("width", &BgGrid::width), json::field("flow", &BgGrid::flow),
                      json::field("warp", &BgGrid::warp), json::field("floor", &BgGrid::floor),
                      json::field("swap_bars", &BgGrid::swap_bars),
                      json::field("swap_share", &BgGrid::swap_share));
}();
