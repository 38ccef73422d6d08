// The background grid's element row of a frame.
#include "render/detail/cine/frame_fills.hpp"

#include <algorithm>

namespace render::cine {

std::optional<std::uint32_t> bg_grid_row(const drive::BgGridState& grid, std::vector<ElemU>& rows) {
  const float level = grid.shares[1];
  if (!grid.grid || rows.empty() || !(level > 0.001f)) return std::nullopt;
  const std::optional<std::size_t> face = face_row(rows);
  if (!face) return std::nullopt;
  const core::bggrid::BgGrid& g = *grid.grid;
  ElemU row{};
  row.a = {40.0f, static_cast<float>(*face), static_cast<float>(g.form), level};
  row.b = {std::max(g.distance, 0.1f), std::max(g.cells[0], 1.0f), std::max(g.cells[1], 1.0f), std::max(g.gain, 0.0f)};
  // A grid without a floor of its own takes the face grid's (below 0).
  row.c = {g.width > 0.1f ? g.width : 0.1f, g.flow, g.warp > 0.0f ? g.warp : 0.0f, g.floor ? *g.floor : -1.0f};
  row.d[0] = static_cast<float>(grid.seed % 9973u);
  rows.push_back(row);
  return static_cast<std::uint32_t>(rows.size() - 1);
}

}  // namespace render::cine
