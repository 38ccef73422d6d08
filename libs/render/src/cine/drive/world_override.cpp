// The world passes' cut for the frame, laid into its 17 floats.
#include "render/detail/cine/drive/world_override.hpp"

namespace render::cine::drive {

// Packs the world passes' cut into a record of plain floats and reads a shot back out of one.
// frame_override asks the passes in turn and hands the first cut it gets to override_of, while
// shot_of goes the other way. Both directions share the pose flag: 1 means the shot fields are
// filled, and without it only the lens and start beat are set.
WorldOverride override_of(const std::optional<WorldCut>& cut) {
  if (!cut) return {};
  WorldOverride out{.lens = cut->lens, .start_beat = cut->start_beat};
  if (!cut->has_pose) return out;
  const core::scene::Shot& s = cut->pose;
  out.pose = 1.0f;
  out.zoom = s.zoom;
  out.distance = s.distance;
  out.dolly = s.dolly;
  out.yaw = s.yaw;
  out.arc = s.arc;
  out.angle = s.angle;
  out.roll = s.roll;
  out.frame_x = s.frame[0];
  out.frame_y = s.frame[1];
  out.frame_z = s.frame[2];
  out.bars = s.bars;
  out.look = static_cast<float>(s.look);
  out.exposure = s.exposure;
  return out;
}

std::optional<core::scene::Shot> shot_of(const WorldOverride& o) {
  // A cut without a pose still has a lens, but a lens alone makes no shot.
  if (o.pose != 1.0f) return std::nullopt;
  return core::scene::Shot{.lens = o.lens,
                           .zoom = o.zoom,
                           .distance = o.distance,
                           .dolly = o.dolly,
                           .yaw = o.yaw,
                           .arc = o.arc,
                           .angle = o.angle,
                           .roll = o.roll,
                           .frame = {o.frame_x, o.frame_y, o.frame_z},
                           .bars = o.bars,
                           .look = static_cast<std::uint32_t>(o.look),
                           .exposure = o.exposure};
}

WorldOverride frame_override(std::span<CutPass* const> passes, float hidden, const core::features::MusicFrame& music) {
  for (CutPass* pass : passes) {
    // Written as a negated test so that a NaN weight skips the pass too. A pass without a weight
    // counts as 1.
    if (!(pass->weight().value_or(1.0f) * (1.0f - hidden) > 0.0f)) continue;
    // A visible pass may have no cut, and the search then moves on, so the order of the span
    // decides who wins.
    if (std::optional<WorldCut> cut = pass->cut(music)) return override_of(cut);
  }
  return {};
}

}  // namespace render::cine::drive
