#pragma once
// The runway's four small records: the gains of its music reactions, the
// beat-locked snap steps of its pieces, the deconstruct burst and the grid
// drawn on the pieces. None of them range-checks a value when read: limits
// apply where the values are used.
#include <array>
#include <cstddef>
#include <vector>

#include "core/music_frame.hpp"
#include "json/record.hpp"

namespace core::runway {

// The gains of the runway's eight music reactions, each multiplying a signal
// of 0 to 1: 0 switches a reaction off, above 1 strengthens it. Not the
// scene's reaction record, though errors name both "struct React".
// `React{}` is the record that reading "{}" gives.
struct React {
  float kick_chase = 0.6f;
  float kick_line = 0.8f;
  float bass_breathe = 0.2f;
  float bass_fog = 0.5f;
  float highs_sparkle = 0.7f;
  float snare_fins = 1.0f;
  float downbeat_push = 0.5f;
  float transient_debris = 1.0f;

  // The eight drive values of a music frame, in the order of the gains
  // above: each gain times its clamped music level, and `downbeat_push`
  // times a pulse that is 1 at every bar start and dies within the bar.
  std::array<float, 8> drive(const features::MusicFrame& music) const;
  friend bool operator==(const React&, const React&) = default;
};

// Beat-locked steps of the pieces: each step a piece rests or eases, with an
// overshoot, into a seeded offset. `Snap{}` is the record that reading "{}" gives.
struct Snap {
  float slide = 1.2f;      // sideways offset, -0.2 to 1 times this
  float rotate = 14.0f;    // turn, -1 to 1 times this
  float lift = 0.6f;       // lift, 0 to 1 times this
  float beats = 1.0f;      // step length, used within 0.5 .. 2
  float overshoot = 1.7f;  // a negative value is used as 0
  friend bool operator==(const Snap&, const Snap&) = default;
};

// The burst in which the pieces' plates fly out and back.
// `Deconstruct{}` is the record that reading "{}" gives.
struct Deconstruct {
  float distance = 2.5f;
  float spin = 0.5f;
  float sweep = 0.6f;  // push of the sweep band running up the kit
  friend bool operator==(const Deconstruct&, const Deconstruct&) = default;
};

// The grid of lines drawn on the pieces in their own model space.
// `WorldGrid{}` is the record that reading "{}" gives.
struct WorldGrid {
  float cells = 1.2f;  // per model unit
  float intensity = 6.0f;
  float width = 0.05f;
  std::vector<std::size_t> colors{1, 4};  // palette slots; a given list, even empty, replaces it
  float meter = 9.0f;                     // top of the band meter, in metres
  friend bool operator==(const WorldGrid&, const WorldGrid&) = default;
};

}  // namespace core::runway

template <>
inline constexpr auto json::shape<core::runway::React> = [] {
  using core::runway::React;
  return json::record(
      "React", json::field("kick_chase", &React::kick_chase), json::field("kick_line", &React::kick_line),
      json::field("bass_breathe", &React::bass_breathe), json::field("bass_fog", &React::bass_fog),
      json::field("highs_sparkle", &React::highs_sparkle), json::field("snare_fins", &React::snare_fins),
      json::field("downbeat_push", &React::downbeat_push), json::field("transient_debris", &React::transient_debris));
}();

template <>
inline constexpr auto json::shape<core::runway::Snap> = [] {
  using core::runway::Snap;
  return json::record("Snap", json::field("slide", &Snap::slide), json::field("rotate", &Snap::rotate),
                      json::field("lift", &Snap::lift), json::field("beats", &Snap::beats),
                      json::field("overshoot", &Snap::overshoot));
}();

template <>
inline constexpr auto json::shape<core::runway::Deconstruct> = [] {
  using core::runway::Deconstruct;
  return json::record("Deconstruct", json::field("distance", &Deconstruct::distance),
                      json::field("spin", &Deconstruct::spin), json::field("sweep", &Deconstruct::sweep));
}();

template <>
inline constexpr auto json::shape<core::runway::WorldGrid> = [] {
  using core::runway::WorldGrid;
  return json::record("WorldGrid", json::field("cells", &WorldGrid::cells),
                      json::field("intensity", &WorldGrid::intensity), json::field("width", &WorldGrid::width),
                      json::field("colors", &WorldGrid::colors, json::as_index),
                      json::field("meter", &WorldGrid::meter));
}();
