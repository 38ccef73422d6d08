#pragma once
// Where a room-effect pack's body-bound layers go in one frame: the halo over
// the head, the light lines to the wrists and the clips held in the hands,
// placed from the tracked body or, for the head, the person mask's top.
// Pure: the compositor calls come from `FxGpu`.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gpu_compositor/effect_records.hpp"
#include "gpu_compositor/transform.hpp"
#include "player/look/orientation.hpp"
#include "vision/person/cutter.hpp"
#include "vision/pose/poser.hpp"
#include "player/roomfx/pack.hpp"

namespace player::compose {

using Fraction2 = std::array<float, 2>;

// How the camera picture lies on the output.
struct CameraPlace {
  gpu_compositor::Transform place;
  float width = 0, height = 0;  // of the camera frame
  look::Orientation m{1, 0, 0, 1};

  // A point of the upright picture (fractions), turned into the camera frame
  // about its centre, on the output (fractions).
  Fraction2 upright_to_output(Fraction2 point) const;
  // A point of the camera frame in its own orientation on the output.
  Fraction2 frame_to_output(Fraction2 point) const { return place.to_output(width, height, point); }
};

// The head point from the mask: the mean x of its pixels above 128 on the
// output, and the highest of those within 0.05 of that x. Nothing when no
// pixel is above 128.
std::optional<Fraction2> mask_top(const vision::person::Mask& mask, const CameraPlace& camera);

// What the body-bound layers are placed from; a missing pose or mask is not there.
struct BodyInputs {
  const vision::pose::Pose* pose = nullptr;
  const vision::person::Mask* mask = nullptr;
  CameraPlace camera;
};

struct Placed {
  gpu_compositor::Transform box;
  float alpha = 0;
};
struct HeldClip {
  std::size_t slot = 0;
  Placed placed;
};
struct BodyFx {
  std::optional<Placed> halo;  // of the first sprite layer; none without a head point
  std::vector<gpu_compositor::Line> lines;
  std::vector<HeldClip> clips;
};

// True when the pack has a layer that follows the body (a sprite, lines, or a held clip).
bool follows_body(const roomfx::Pack& pack);

// The body-bound layers of `pack` at `ms` milliseconds.
BodyFx body_fx(const roomfx::Pack& pack, std::uint64_t ms, const BodyInputs& in);

}  // namespace player::compose
