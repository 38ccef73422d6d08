#pragma once
// The morph particles: spinning additive sparks that fly between two point
// clouds, from the outgoing subject to the incoming head during a subject
// swap, or between the head and the lens on a world travel. One record per
// use; the cinematic frame fills its uniform and draws it. Built on the
// render thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "gpu/objects.hpp"

namespace render::classic {

// One spark: start xyz with its seed 0..1, landing xyz with its brightness.
struct MorphPt {
  std::array<float, 4> a{};
  std::array<float, 4> b{};
};
static_assert(sizeof(MorphPt) == 32);

// The intro layer's uniform; the sparks read res, clock, morph, the poses and hframe.
struct IntroU {
  using Vec4 = std::array<float, 4>;
  using Mat4 = std::array<float, 16>;
  Vec4 res, clock, space, morph, mcam, hand, ink, star, neb, sky;
  Mat4 pose_vp, pose_m;
  std::array<Vec4, 4> pose_rig;
  Vec4 pose_norm, hframe;
  std::array<Vec4, 64> lines, props;
  std::array<Vec4, 32> anims;
  std::array<Vec4, 4> xfer;
  Mat4 apose_vp, apose_m;
  Vec4 apose_norm, aframe;
  std::array<Vec4, 16> trail;
  Vec4 text, face_rgb, glitch, accent;
};
static_assert(sizeof(IntroU) == 3488);
static_assert(offsetof(IntroU, morph) == 48 && offsetof(IntroU, pose_vp) == 160 && offsetof(IntroU, hframe) == 368 &&
              offsetof(IntroU, lines) == 384 && offsetof(IntroU, apose_vp) == 3008 && offsetof(IntroU, trail) == 3168);

struct MorphParticles {
  gpu::BindGroupLayout layout;
  gpu::PipelineLayout pipeline_layout;
  gpu::RenderPipeline pipeline;  // "travel sparks"
  gpu::Buffer points;            // "travel sparks": the sparks, 32 bytes each
  gpu::Buffer uniform;           // "travel sparks": one IntroU
  gpu::BindGroup bind_group;     // "travel sparks": the uniform at binding 0
  IntroU uniform_copy{};         // zero but for hframe
  std::uint32_t point_count = 0;
  std::uint32_t frame_state = 0;
};

// The record for `points` framed by `placement` (head fit centre and scale),
// drawn with the vertex entry `vertex_entry` ("vs_pt" for the swap morph,
// "vs_travel" for travel), or the GPU failure that stopped it.
std::expected<MorphParticles, std::string> create_intro_pipeline(const gpu::Device& device,
                                                                 std::span<const MorphPt> points,
                                                                 std::array<float, 4> placement,
                                                                 std::string_view vertex_entry);

}  // namespace render::classic
