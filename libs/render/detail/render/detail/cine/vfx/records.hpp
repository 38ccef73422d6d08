#pragma once
// The two records the face-scene effect program reads, in the byte layout it
// declares (std140 uniform, std430 storage; with only vec4 and mat4 members
// both are the plain little-endian packing below). The effect step fills
// them each frame and the effect passes upload them as they are.
#include <array>
#include <cstddef>

#include "render/detail/cine/records.hpp"

namespace render::cine::vfx {

// The frame uniform, group 0 binding 0 ("vfx frame").
struct VFrame {
  Mat4 vp;      // view-projection
  Vec4 eye{};   // xyz camera position
  Vec4 right{}; // xyz camera right; w the beat phase
  Vec4 up{};    // xyz camera up
  Vec4 fwd{};   // xyz camera forward; w the cinematic quality (at or below 0 counts as 1)
  Vec4 res{};   // target size in pixels, then its reciprocals
  Vec4 au{};    // not read by the effect program
  Vec4 env{};   // smoothed high, smoothed kick peak, world size of a pixel at depth 1
};

// One effect instance of the table (group 0 binding 1, the program's `Inst`);
// `a`.x is the effect kind, the other lanes mean what that kind reads.
struct VfxInst {
  Vec4 pos{}, col{}, col2{}, a{}, b{}, c{}, d{};
};

static_assert(sizeof(VFrame) == 176 && offsetof(VFrame, eye) == 64 && offsetof(VFrame, fwd) == 112);
static_assert(offsetof(VFrame, res) == 128 && offsetof(VFrame, env) == 160);
static_assert(sizeof(VfxInst) == 112 && offsetof(VfxInst, a) == 48 && offsetof(VfxInst, d) == 96);

}  // namespace render::cine::vfx
