#pragma once
// Point rules the wire face shares with the other builders of face data:
// welding points that lie within 0.00001 of each other, the face regions of
// a point, and the wire dots that may break off as bursts. Pure functions.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "render/detail/frame/math.hpp"
#include "render/detail/wire/inst.hpp"

namespace render::wire {

// Face regions of the wire, stored as region x 16 + surface distance.
enum class Region : std::uint8_t { None = 0, Eyes = 1, Lips = 2, Neck = 3, Temples = 4, Chin = 5 };

// The region of a point at (u, v) from the face centre in head sizes.
Region face_region(float u, float v);

// A position quantised to 0.00001: each coordinate x 100000, rounded half
// away from zero, saturated to 32 bits (NaN gives 0).
using WeldKey = std::array<std::int32_t, 3>;
WeldKey weld_key(frame::math::Vec3 p);

struct WeldKeyHash {
  std::size_t operator()(const WeldKey& key) const;
};
// Quantised position to vertex index; may be shared by several calls so that
// points of several lists weld to the same vertices.
using WeldMap = std::unordered_map<WeldKey, std::uint32_t, WeldKeyHash>;

// One vertex index per point: a point whose key is in `map` gets that
// vertex; otherwise `p` x `scale` + `offset` is appended to `vertices` and
// the key entered with its index.
std::vector<std::uint32_t> weld_points(std::span<const frame::math::Vec3> points, float scale,
                                       frame::math::Vec3 offset, WeldMap& map,
                                       std::vector<frame::math::Vec3>& vertices);

// The indexes of the wire records that are dots (b.w rounds to 1) outside
// the eyes, lips and neck (region of na.w) and, relative to `centre` in
// units of `scale`, above the chin line (dy > -0.45) and either at the side
// of the head (|dx| >= 0.32) or at its back (dz <= -0.45).
std::vector<std::size_t> wire_points(std::span<const WireInst> records, frame::math::Vec3 centre, float scale);

}  // namespace render::wire
