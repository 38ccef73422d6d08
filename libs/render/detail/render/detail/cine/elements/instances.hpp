#pragma once
// The instance matrices of the two kinds of model item that draw many
// copies: a mesh field (one mesh in a ring, grid, sphere, helix, spiral,
// scatter or wall, with spin, flow, lift and music reactions) and a runway
// piece (blended toward its second placement, snapped and bobbed with the
// music, repeated along its cable, made endless along the camera's travel
// and mirrored across the lane). Matrices are appended to the caller's list.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/runway.hpp"
#include "core/transform.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/prep/model_item.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::elements {

using frame::math::Mat4;

// A field's copies at time `time` with the item's reaction sums; none for
// a field without samples.
void field_instances(const prep::FieldSource& field, const frame::ReactSums& sums, float time,
                     std::vector<Mat4>& out);

// A runway piece as its instances read it.
struct RunwayPiece {
  core::scene::Transform base;
  std::optional<core::scene::Transform> transformed;  // the second placement, when it has one
  std::optional<core::runway::Cable> cable;
  bool snap = false;
  bool bob = false;
  bool mirror = false;
  bool camera_fixed = false;
};

// The runway's piece record seen as above. The record has no bob switch,
// so no piece of a scene bobs yet.
RunwayPiece runway_piece_of(const core::runway::Piece& piece);

// The four values of the frame's runway drive the pieces move with.
struct PieceDrive {
  float snap_weight = 0.0f;
  float lateral = 0.0f;
  float bob_gain = 0.0f;
  float bob_level = 0.0f;
};
PieceDrive piece_drive_of(const prep::RunwayDrive& drive);

// The runway's values every piece shares this frame.
struct RunwayFrame {
  const core::runway::Runway& runway;
  std::uint64_t seed = 0;     // the runway's seed
  float camera_z = 0.0f;      // the camera's travel along the runway
  float beat = 0.0f;
  PieceDrive drive;
};

// The matrices of piece `index`: one, or one per cable link, each followed
// by its mirror copy when the piece is mirrored.
void runway_piece_instances(const RunwayPiece& piece, std::uint64_t index, const RunwayFrame& frame,
                            std::vector<Mat4>& out);

}  // namespace render::cine::elements
