#pragma once
// The pose of one sub-mesh of a live element part: its gear-style flight in
// and out of its run, a short action in some bars (a turn, a push, a swell
// or a tumble), a seeded spin, a hinge that opens with blinks, with the
// flight or with the beat, a pump on the caller's envelope, and its glow
// tinted toward the palette. Stateless and seeded.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/music_frame.hpp"
#include "render/detail/cine/elements/rig.hpp"
#include "render/detail/cine/materials/part_look.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::elements {

struct PiecePose {
  frame::math::Mat4 matrix;
  frame::math::Vec3 emissive;
  float share = 0.0f;  // how far the piece has flown in, 0..1
};

// None for a sub-mesh without a part meta or not yet flown in.
std::optional<PiecePose> element_piece_pose(const ElementsRig& rig, std::size_t part, std::size_t sub_mesh,
                                            const Run& run, const core::features::MusicFrame& music, float envelope,
                                            const materials::PaletteRows& rows, materials::Palette palette);

// The part meta of a sub-mesh of `part`; none when its piece has no meta for it.
const gear::PartMeta* part_meta_of(const RigPart& part, std::size_t sub_mesh);

// The colour and material values of a sub-mesh's row (its part look with
// `row` and `flag`).
materials::PartLookRow element_look(const ElementsRig& rig, std::size_t part, std::size_t sub_mesh, float row, float flag);

// The look of a sub-mesh placed in world space: flag 2, or for a part the
// elements' glass lists, the crystal flag 3 with half the glass amount
// (at most 1) added to the row index.
materials::PartLookRow world_look(const ElementsRig& rig, std::size_t part, std::size_t sub_mesh, float row);

// An instance row's matrix columns with the glow in their fourth values and
// max(`normal`, 0) under the translation; colour and material left zero.
world::GInst pose_row(const frame::math::Mat4& matrix, frame::math::Vec3 emissive, float normal);

// The beat envelope the callers pass: the beat's decay, eased in over its
// first 0.15, times the presence level.
float element_envelope(const core::features::MusicFrame& music);

// The glow group a part's glow follows: its `sv_group`, else its emissive group; negative for none.
std::int32_t glow_group(const gear::PartMeta& meta, const core::gear::Gear& look);

// `emissive` turned toward palette entry `index` (taken modulo the palette)
// by min(0.7 × `prism`, 1) at its own strength; unchanged without palette,
// glow or prism.
frame::math::Vec3 prism_tint(frame::math::Vec3 emissive, materials::Palette palette, std::uint64_t index, float prism);

}  // namespace render::cine::elements
