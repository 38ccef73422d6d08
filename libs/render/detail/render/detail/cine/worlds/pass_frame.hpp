#pragma once
// The world passes of the scene in the frame: their rows as the world
// director writes them, the live override the stage pose gives, the cuts
// they offer the face-scene drive, their element rows (with the instances the world
// programs draw), and the instance rows a world pass of the face scene
// writes at its own offsets of the instance buffer: none, since the world
// programs draw from their element rows alone and read no instance row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/drive/world_frame.hpp"
#include "render/detail/cine/drive/world_override.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/worlds/rows.hpp"

namespace render::cine::worlds {

// One world pass as the drive asks it: the director's row becomes its world
// row, its weight is that row's amount when the row sets one, and its cut is
// the world's own.
class WorldCutPass final : public drive::CutPass {
 public:
  WorldCutPass(worlds::Worlds& worlds, std::size_t index) : worlds_(&worlds), index_(index) {}
  void show(const drive::WorldState& row) override;
  std::optional<float> weight() const override;
  std::optional<drive::WorldCut> cut(const core::features::MusicFrame& music) override;

 private:
  worlds::Worlds* worlds_;
  std::size_t index_;
};

// The scene's world passes in list order.
std::vector<WorldCutPass> world_cut_passes(worlds::Worlds& worlds);

// The live override of the worlds is the stage pose's element poses: slot e
// takes element e's visibility as its gain, its scale and offset as its
// modifiers, its yaw in the unused place and its first further value as the
// extra value of the world's program. A pose without element poses
// overrides nothing.
void pose_world_overrides(worlds::Worlds& worlds, const prep::PoseBlock& pose);

// Appends the rows of the worlds shown this frame to `rows`, coloured from
// the scene's palette.
void world_pass_rows(worlds::Worlds& worlds, const prep::CineScene& scene, const core::features::MusicFrame& music,
                     std::vector<ElemU>& rows);

struct WorldRowInstances {
  std::uint64_t first = 0;  // the first instance row
  std::vector<world::GInst> rows;
};
std::vector<WorldRowInstances> world_row_instances(const prep::CineScene& scene,
                                                   const core::features::MusicFrame& music);

}  // namespace render::cine::worlds
