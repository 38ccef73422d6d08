#pragma once
// The runway's transformer settings and a piece's cable. Ranges are applied
// by the logic that uses them, not when reading.
#include <array>
#include <cstdint>

#include "json/record.hpp"

namespace core::runway {

// When the runway transforms: phrase timing, the bar and cooldown ranges and
// the seed of the weight logic. `Transformer{}` is the record that reading
// "{}" gives.
struct Transformer {
  bool enabled = true;  // false: no weight is computed
  float phrase = 8.0f;
  float first = 8.0f;
  std::array<float, 2> bars{4.0f, 8.0f};       // a range, each end kept within 4 .. 8 where used
  std::array<float, 2> cooldown{8.0f, 24.0f};  // a range, negative ends raised to 0 where used
  float ease_beats = 4.0f;
  std::uint64_t seed = 0;

  // How far pieces with a second placement have moved to it at `beat`: 1
  // inside seeded windows that start on phrase boundaries, eased at their
  // edges, 0 between them. Walks at most 100,000 windows from the first.
  float weight(std::uint64_t key, float beat) const;
  friend bool operator==(const Transformer&, const Transformer&) = default;
};

// Rows of cable copies swaying through an area. `Cable{}` is the record that
// reading "{}" gives.
struct Cable {
  std::uint32_t count = 4;   // rows; at most 64 are used
  std::uint32_t links = 48;  // links per row; at most 256 are used
  float spacing = 0.28f;
  std::array<float, 3> area{14.0f, 4.0f, 40.0f};
  float speed = 0.05f;
  float amplitude = 1.5f;
  float twist = 0.9f;
  std::uint64_t seed = 0;

  // Link instances of all rows: rows and links held to their limits first.
  std::uint32_t copies() const;
  // Where link `link` of row `cable` is at `beat`, and the direction toward
  // the next point along the cable (not normalised).
  struct Link {
    std::array<float, 3> position{};
    std::array<float, 3> direction{};
    friend bool operator==(const Link&, const Link&) = default;
  };
  Link link(std::uint32_t cable, std::uint32_t link, float beat) const;
  friend bool operator==(const Cable&, const Cable&) = default;
};

}  // namespace core::runway

template <>
inline constexpr auto json::shape<core::runway::Transformer> = [] {
  using core::runway::Transformer;
  return json::record("Transformer", json::field("enabled", &Transformer::enabled),
                      json::field("phrase", &Transformer::phrase), json::field("first", &Transformer::first),
                      json::field("bars", &Transformer::bars), json::field("cooldown", &Transformer::cooldown),
                      json::field("ease_beats", &Transformer::ease_beats), json::field("seed", &Transformer::seed));
}();

template <>
inline constexpr auto json::shape<core::runway::Cable> = [] {
  using core::runway::Cable;
  return json::record("Cable", json::field("count", &Cable::count), json::field("links", &Cable::links),
                      json::field("spacing", &Cable::spacing), json::field("area", &Cable::area),
                      json::field("speed", &Cable::speed), json::field("amplitude", &Cable::amplitude),
                      json::field("twist", &Cable::twist), json::field("seed", &Cable::seed));
}();
