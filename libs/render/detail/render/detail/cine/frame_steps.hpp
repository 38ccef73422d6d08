#pragma once
// The decisions of one cinematic frame that need no GPU: the internal size,
// the frame step time, whether the previous camera still counts, the
// particle workgroups, the wire ranges and the order of the passes with
// their targets, loads and timing slots. The frame driver records what these
// give; tests read them directly.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "render/detail/frame/math.hpp"

namespace render::cine {

struct InternalSize {
  std::uint32_t width = 0, height = 0;  // output size times the render scale
  std::uint32_t scale = 1;
  bool operator==(const InternalSize&) const = default;
};

// The render scale keeps the internal width within 3840 for outputs up to
// 3840 wide; a requested scale of 0 means 1.
InternalSize internal_size(std::uint32_t width, std::uint32_t height, std::uint32_t requested_scale);

using Clock = std::chrono::steady_clock;
// Seconds since `previous` (0 without one), at most 0.25.
float frame_step_seconds(std::optional<Clock::time_point> previous, Clock::time_point now);

// Whether the previous frame's camera may still be used at `time`: not after
// a step backwards or one of more than 0.25 s.
bool camera_history_holds(std::optional<float> previous_time, float time);

// The splat's workgroups for `n` particles (n > 0), 256 threads each,
// spread over y past the 65535 limit of x.
std::array<std::uint32_t, 3> splat_workgroups(std::uint64_t n);

// Whether a height field on the world grid placed by `placement` (its row's
// matrix times its instance's) is drawn last row first: when the view along
// `forward` looks toward the grid's -z, where that order meets the near rows
// first and the depth test turns away what lies behind them unshaded.
bool grid_last_row_first(const frame::math::Mat4& placement, frame::math::Vec3 forward);

// The wire instance list split into face wires 0..a, other wires a..b and
// bursts b..n.
struct WireRanges {
  std::uint32_t a = 0, b = 0, n = 0;
};

// The wire glow of a frame: its strength, the brightest glow of the caged
// faces (0 leaves the glow passes out), and the blur radius in pixels of the
// half-resolution glow, a fixed share of the internal height (at least 1).
struct WireGlow {
  float strength = 0.0f;
  float radius = 0.0f;
  bool operator==(const WireGlow&) const = default;
};
WireGlow wire_glow_of(std::span<const float> caged_glows, std::uint32_t internal_height);

// Every pass the frame can record, in encoding order; each has its entry,
// at the same place, in the pass table (pass_table.hpp), which says all
// else about it. The tone map stays last.
enum class PassId : std::uint8_t {
  Shadow,
  WireGlow,
  GlowBlurH,
  GlowBlurV,
  CutFront,
  Geometry,
  Splat,
  TextParticles,
  Dancers,
  Resolve,
  Fog,
  FogBlurH,
  FogBlurV,
  Compose,
  Taa,
  DofSeed,
  VfxEarly,
  Dof,
  WireLate,
  MotionBlur,
  VfxLate,
  InnerOpen,
  InnerShaft,
  InnerComp,
  InnerDust,
  Prefilter,
  Down,
  Up,
  Tonemap,
};

// What decides which passes run.
struct PassConditions {
  bool shadow_light = false;     // a light of the shadow list casts shadows
  float wire_glow = 0.0f;        // the wire-glow strength
  WireRanges wires;
  bool cut_front_off = true;     // draw switch 0
  bool model_draws = false;      // the view has model draws
  bool model_groups = false;     // every model draw has its material group
  std::uint64_t particles = 0;   // particle count of the emitter table
  bool text_layer = false;
  bool dancers = false;          // a stage dance and a dancers world
  float aperture = 0.0f;         // FrameU pc.y
  float motion_blur = 0.0f;      // FrameU pc.x
  bool inner_light = false;      // the inner light is on
  std::uint32_t dust = 0;        // the inner light's dust count
  float dust_gain = 0.0f;
  std::uint32_t history = 0;     // 0 or 1
  std::uint32_t shaft = 0;       // the inner shaft index, 0 or 1
  // The image the VFX passes leave their result in (0 or 1); none: they
  // leave the current image as it is.
  std::optional<std::uint32_t> vfx_result;
  std::size_t bloom_levels = 6;
};

// Whether the wires' glow is drawn and blurred; without it the glow pass only clears.
bool glow_drawn(const PassConditions& c);

// Where the wires go: late wires are drawn after depth of field.
bool wires_late(const PassConditions& c);

enum class Load : std::uint8_t { Clear, Load, Transparent };  // Transparent: clear to (0, 0, 0, 0)

// The targets a pass draws into: image 0..3 of the post chain, bloom level
// k, the inner light's shaft k, one of the view's other targets or the
// caller's output.
enum class Target : std::uint8_t {
  Image,
  Bloom,
  Glow,
  GlowB,
  Fog,
  FogB,
  LinearDepth,
  VfxDepth,
  Depth,
  Shadow,
  InnerOpen,
  InnerShaft,
  Output,
};

// A colour or depth attachment as a pass records it.
struct PlannedAttachment {
  Target target = Target::Image;
  std::uint32_t index = 0;  // the image, the bloom level or the shaft
  Load load = Load::Clear;
  bool operator==(const PlannedAttachment&) const = default;
};

// The GPU timing slots, in the order of the renderer's timed pass names
// (render::kPassNames, which frame_steps.cpp checks against them).
enum class TimingSlot : std::uint32_t {
  Shadow,
  Geometry,
  Splat,
  Resolve,
  Fog,
  Compose,
  Taa,
  Dof,
  MotionBlur,
  Bloom,
  Tonemap,
  Skin,
  Vfx,
  Inner,
};

struct PlannedPass {
  PassId id;
  std::string_view label;  // the pass's label (for VFX and dancers the step's name)
  std::vector<PlannedAttachment> colour;
  std::optional<PlannedAttachment> depth;
  std::optional<TimingSlot> timing;  // the GPU slot
  bool timing_begin = false, timing_end = false;
  std::uint32_t level = 0;  // bloom level k of the down and up passes
};

struct PassPlan {
  std::vector<PlannedPass> passes;
  std::uint32_t current = 0;  // the image holding the frame before the tone map
};

// The passes of a frame under `c`, in encoding order, with the current
// image each leaves behind; each pass is its table entry with the image,
// level or shaft and the loads this frame gives it.
PassPlan plan_passes(const PassConditions& c);

}  // namespace render::cine
