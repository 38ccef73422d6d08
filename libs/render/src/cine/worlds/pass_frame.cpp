// The world passes joined to the frame: the drive's view of their cuts and
// their rows coloured by the scene's palette.
#include "render/detail/cine/worlds/pass_frame.hpp"

#include "render/detail/cine/drive/palette.hpp"

namespace render::cine::worlds {

// Replaces the whole row, so the offset, which is not named here, returns to its default.
void WorldCutPass::show(const drive::WorldState& row) {
  worlds_->rows[index_] = {.id = row.shown,
                           .second = row.look,
                           .flags = row.one,
                           .amount = row.share,
                           .spare = row.start,
                           .scale = row.full};
}

// Reads the row with the live override applied but without the dim, which world_pass_rows adds
// later. An override sets the amount flag itself, so a pass with a slot always has a weight.
std::optional<float> WorldCutPass::weight() const {
  const worlds::WorldRow row = worlds::world_pass_row(*worlds_, index_);
  if ((row.flags & worlds::kAmountSet) == 0) return std::nullopt;
  return row.amount;
}

std::optional<drive::WorldCut> WorldCutPass::cut(const core::features::MusicFrame& music) {
  const std::optional<worlds::Cut> cut = worlds_->list[index_].pass->cut(music);
  if (!cut) return std::nullopt;
  // When has_pose is false, the pose is only a default Shot and carries no information.
  return drive::WorldCut{.has_pose = cut->pose.has_value(),
                         .pose = cut->pose.value_or(core::scene::Shot{}),
                         .lens = cut->lens,
                         .start_beat = cut->start_beat};
}

// The passes come in list order and refer to their worlds by index, so they must be made again
// whenever the list is rebuilt.
std::vector<WorldCutPass> world_cut_passes(worlds::Worlds& worlds) {
  std::vector<WorldCutPass> passes;
  for (std::size_t i = 0; i < worlds.list.size(); ++i) passes.emplace_back(worlds, i);
  return passes;
}

void pose_world_overrides(worlds::Worlds& worlds, const prep::PoseBlock& pose) {
  // Changing the mode is enough to switch overrides off: the slots keep old values, but slot_of()
  // ignores them in this mode.
  if (!pose.elements) {
    worlds.mode = worlds::kNoOverride;
    return;
  }
  worlds.mode = 0;
  // One index runs over both arrays below, so their lengths have to agree.
  static_assert(prep::kPosedElements == worlds::kOverrideSlots);
  for (std::size_t e = 0; e < worlds::kOverrideSlots; ++e) {
    const prep::ElementPose& p = (*pose.elements)[e];
    // The order matters to world_pass_row(), which multiplies the scale by the first modifier and
    // adds the other three to the offset.
    worlds.overrides[e] = {.gain = p.visible,
                           .modifiers = {p.scale, p.offset[0], p.offset[1], p.offset[2]},
                           .unused = p.yaw,
                           .extra = p.further[0],
                           .reserved = {p.further[1], p.further[2], 0.0f}};
  }
}

void world_pass_rows(worlds::Worlds& worlds, const prep::CineScene& scene, const core::features::MusicFrame& music,
                     std::vector<ElemU>& rows) {
  // The palette holds the scene by reference and is used only during the call below.
  const worlds::Palette palette = [&scene](std::size_t slot) {
    const drive::Vec3 colour = drive::palette_colour(scene, slot);
    return std::array<float, 3>{colour.x, colour.y, colour.z};
  };
  worlds::world_pass_rows(worlds, music, rows, palette);
}

std::vector<WorldRowInstances> world_row_instances(const prep::CineScene&, const core::features::MusicFrame&) {
  return {};
}

}  // namespace render::cine::worlds
