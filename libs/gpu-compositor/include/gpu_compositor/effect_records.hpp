#pragma once
// The records through which the owner hands the room effects and the person
// cut-out to the compositor.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gpu_compositor/frames.hpp"

namespace gpu_compositor {

// A colour cube: RGBA8 texels, red fastest, then green, then blue.
struct Lut {
  std::span<const std::uint8_t> texels;
  std::uint32_t edge = 0;
};
// Edges outside this range, or texels of another count, give the identity cube of edge 2.
inline constexpr std::uint32_t kMinLutEdge = 2, kMaxLutEdge = 64;

enum class GradeTarget : std::uint8_t { PerLayer = 0, WholeFrame = 1, Off = 2 };

struct Grade {
  std::array<float, 3> lift{0, 0, 0};
  std::array<float, 3> gamma{1, 1, 1};
  std::array<float, 3> gain{1, 1, 1};
  std::array<float, 3> tint{1, 1, 1};
  float tint_mix = 0;
  float amount = 0;  // above 1 acts as 1; 0 or less turns grading off
  GradeTarget mode = GradeTarget::Off;
};

// One byte per mask texel, rows packed, in the camera picture's own orientation.
struct PersonMask {
  std::span<const std::uint8_t> bytes;
  std::uint32_t width = 0, height = 0;
  float strength = 1;  // 0..1
};

enum class FillMode : std::uint8_t { Fill = 0, FillWithAura = 1, Off = 2 };
// The widest aura ring, as a fraction of the camera picture.
inline constexpr float kMaxAuraWidth = 0.1f;

struct Fill {
  std::optional<BgraFrame> picture;  // none keeps the picture held (a video may write it)
  float strength = 0;
  FillMode mode = FillMode::Off;
  std::array<float, 3> aura_colour{0, 0, 0};  // already scaled by the effect's strength
  float aura_width = 0;
};

struct Line {
  std::array<float, 4> colour{1, 1, 1, 1};  // red, green, blue, alpha
  std::array<float, 4> ends{0, 0, 0, 0};    // x0, y0, x1, y1 as output fractions
  float width = 0, glow = 0;                // fractions of the output width
};

struct FxClip {
  float alpha = 1;
  bool front = false;   // over the person, else behind
  bool screen = false;  // only lightens what lies below
  bool packed = false;  // colour in the left half of each frame, alpha in the right
};
// An effect clip for a slot: a frame to write (none keeps the texture's
// picture, which a video may be writing) and how it is drawn.
struct FxClipFrame {
  std::optional<BgraFrame> frame;
  FxClip clip;
};
inline constexpr std::size_t kFxClipSlots = 2;
// `fx_target` of this slot writes the fill picture.
inline constexpr std::size_t kFillTarget = 2;

}  // namespace gpu_compositor
