#pragma once
// The instance rows of a face's worn gear: every mesh part of every piece
// gets one row, the worn piece's parts flying in one after another,
// overshooting, spinning into place, hovering on the bass and glowing in
// the palette's colours; every other part is a hidden row. The flight pose
// and the palette rows of the bar are shared with the floating elements and
// the flyers.
#include <optional>
#include <vector>

#include "core/gear.hpp"
#include "core/music_frame.hpp"
#include "render/detail/cine/materials/part_look.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/gear/rig.hpp"

namespace render::cine::elements {

// The four rows of the bar: the palette turned one entry per bar, eased over
// the bar's first beat; levels from bass, mid, high and kick times the
// look's `emissive`.
materials::PaletteRows palette_rows_at_bar(const core::gear::Gear& look, const core::features::MusicFrame& music,
                                materials::Palette palette);

// Where a part with placement `placement` (0 none, 1 in place) is at beat
// `beat`: none when it has not arrived. `bass` lifts its hover;
// `default_hover` is the hover amplitude of a part without its own.
std::optional<frame::math::Mat4> piece_flight_pose(const core::gear::Gear& look, const gear::PartMeta& meta,
                                                   float placement, float beat, float bass, float default_hover);

// Appends one row per mesh part of every piece of `rig`, with `row` as the
// face model's element row index.
void gear_rig_rows(const gear::GearRig& rig, const core::features::MusicFrame& music, materials::Palette palette,
                   std::vector<world::GInst>& rows, float row);

}  // namespace render::cine::elements
