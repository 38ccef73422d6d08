#pragma once
// The per-frame element instances: the instance rows of every model-like
// element of the prepared scene (scene models, mesh fields, runway pieces),
// the rows of the gear and floating elements worn by each face model and
// the flyers' rows, rebuilt from the clock and seeds every frame.
#include <cstdint>
#include <span>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::elements {

// Where the model part rows of one item lie in the list: part p's rows are
// [first + p × instances, first + (p + 1) × instances).
struct ItemRows {
  std::uint32_t first = 0;
  std::uint32_t instances = 0;
  friend bool operator==(const ItemRows&, const ItemRows&) = default;
};

// The rows of one sub-mesh of a worn gear piece, a facial element or a
// flyer: `count` rows from `first`, drawn over sub-mesh `sub_mesh` of the
// piece's mesh in the renderer's mesh table.
struct PieceRows {
  std::uint64_t mesh = 0;
  std::uint64_t sub_mesh = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const PieceRows&, const PieceRows&) = default;
};

// Empties `out` and `items` (keeping their capacity) and appends, item by
// item, its model part rows (parts × instances, hidden ones included), its
// gear rigs' rows and its face elements' rows; the flyers' rows last.
// `elems` are this frame's element rows, `eye` the camera position. Only the
// flyers rigs' drive state of the scene is written. With `pieces`, it is
// emptied and lists where the rows of every piece sub-mesh lie, in row
// order; the list has the same entries every frame of a scene.
void frame_element_instances(prep::CineScene& scene, const core::features::MusicFrame& music,
                             std::span<const ElemU> elems, frame::math::Vec3 eye, std::vector<world::GInst>& out,
                             std::vector<ItemRows>& items, std::vector<PieceRows>* pieces = nullptr);

}  // namespace render::cine::elements
