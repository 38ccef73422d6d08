#pragma once
// The head rig of the model programs, on the processor for one point: what
// the eyes and the focus need to see a world point as the turned head does.
#include "render/detail/cine/records.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::prep {

// `point` (world) carried into the face row's normalised model space by the
// inverse of its m and, while the row's rig is on, turned about the neck
// pivot and pushed as the head is at `reference` (model units) by the rig's
// weight there; returned in model units (centre + p · scale).
frame::math::Vec3 rig_point(const ElemU& row, frame::math::Vec3 centre, float scale, frame::math::Vec3 point,
                            frame::math::Vec3 reference);

// The rig's weight at `p` (normalised model space): 1 on the head, 0 on the
// shoulders and torso, blended through the neck and toward the sides.
float rig_weight(const ElemU& row, frame::math::Vec3 p);

}  // namespace render::cine::prep
