#pragma once
// The skin a face's subdivided wire points snap onto: its triangles in a
// uniform grid of cubic cells, searched along a point's normal.
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "render/detail/frame/math.hpp"
#include "render/detail/wire/cage.hpp"

namespace render::wire::detail {

class SkinGrid {
 public:
  // Fans every polygon of three or more vertices into triangles; the cell
  // edge is max(largest extent / 256, 2 x snap, 0.000001).
  SkinGrid(const Cage& skin, float snap);

  bool empty() const { return triangles_.empty(); }
  // The nearest hit within `snap` of `p` along `n` (either way), as the
  // distance along `n`; the first found wins a tie.
  std::optional<float> snap_distance(frame::math::Vec3 p, frame::math::Vec3 n, float snap);

 private:
  using Cell = std::array<std::int64_t, 3>;
  struct CellHash {
    std::size_t operator()(const Cell& cell) const;
  };
  Cell cell_of(frame::math::Vec3 p) const;

  std::vector<std::array<frame::math::Vec3, 3>> triangles_;
  frame::math::Vec3 box_min_;
  float cell_ = 1.0f;
  std::unordered_map<Cell, std::vector<std::uint32_t>, CellHash> cells_;
  std::vector<std::uint64_t> tested_;  // per triangle: the search that last tested it
  std::uint64_t search_ = 0;
};

}  // namespace render::wire::detail
