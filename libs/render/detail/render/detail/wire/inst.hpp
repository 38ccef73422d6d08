#pragma once
// `WireInst`: one primitive of a face's wire cage, the per-instance record
// the wire pipelines draw (each as one screen-space quad).
#include <array>
#include <cstddef>

namespace render::wire {

// Kind codes, stored in b.w.
enum class WireKind { Segment = 0, Dot = 1, Ray = 2, Ring = 3, Spark = 4, Burst = 5, Laser = 6 };

struct WireInst {
  std::array<float, 4> a{};   // start point in the face's normalized space; w = the face's element row
  std::array<float, 4> b{};   // end point (a's point for point-like kinds); w = kind code
  std::array<float, 4> na{};  // unit normal at the start; w = region x 16 + surface distance (at most 15)
  std::array<float, 4> nb{};  // the same at the end
  std::array<float, 4> s{};   // pair seed shared by mirror twins, side (-1, 0, 1), own seed (bursts: copy), 0
  friend bool operator==(const WireInst&, const WireInst&) = default;
};
static_assert(sizeof(WireInst) == 80 && offsetof(WireInst, na) == 32 && offsetof(WireInst, s) == 64);

}  // namespace render::wire
