#pragma once
// The uniform and vertex records the classic GPU path shares with its
// shaders. Each is declared once here; the static_asserts hold the byte
// layout the GLSL blocks and vertex layouts read.
#include <array>
#include <cstddef>
#include <cstdint>

namespace render {

using Vec4 = std::array<float, 4>;

// The per-frame uniform of the scene pass (group 0 binding 0).
struct Frame {
  std::array<float, 16> view_proj{};  // column-major
  Vec4 cam_pos{};     // w: scene time in seconds
  Vec4 cam_right{};
  Vec4 cam_up{};
  Vec4 cam_fwd{};     // w: tan(vertical field of view / 2)
  Vec4 bg_top{};
  Vec4 bg_horizon{};  // w: aspect ratio
  Vec4 accent{};      // w: fog distance
  Vec4 light{};       // xyz: unit direction toward the key light; w: intensity
  Vec4 screen{};      // x, y: target size in pixels; z: minimum particle size in pixels
};
static_assert(sizeof(Frame) == 208);
static_assert(offsetof(Frame, cam_pos) == 64 && offsetof(Frame, cam_fwd) == 112);
static_assert(offsetof(Frame, bg_top) == 128 && offsetof(Frame, light) == 176 && offsetof(Frame, screen) == 192);

// One mesh instance (vertex buffer slot 1, per instance).
struct Instance {
  Vec4 m0{}, m1{}, m2{}, m3{};  // model matrix columns; xyz read, m3 the translation
  Vec4 color{};   // rgb element colour, w glow
  Vec4 params{};  // x tint, y rim strength, z emissive scale, w specular damping
};
static_assert(sizeof(Instance) == 96);
static_assert(offsetof(Instance, m3) == 48 && offsetof(Instance, color) == 64 && offsetof(Instance, params) == 80);

// One particle system (group 2 binding 0, at a dynamic offset).
struct ParticleU {
  Vec4 a{};      // x spread (half size of the box), y speed, z size, w intensity
  Vec4 color{};  // rgb
  Vec4 push{};   // xyz world offset of the box
  std::array<std::uint32_t, 4> misc{};  // x seed, y particle count
};
static_assert(sizeof(ParticleU) == 64);
static_assert(offsetof(ParticleU, push) == 32 && offsetof(ParticleU, misc) == 48);

// The post chain's uniform.
struct Post {
  Vec4 a{};  // bloom strength, trails, chroma, kick
  Vec4 b{};  // kaleidoscope segments, flash, vignette, grain
  Vec4 c{};  // exposure, frame index, supersample factor, has history
  Vec4 d{};  // aspect, bloom threshold
};
static_assert(sizeof(Post) == 64);
static_assert(offsetof(Post, b) == 16 && offsetof(Post, c) == 32 && offsetof(Post, d) == 48);

// The output stage's uniform: for the present entry x incoming weight,
// y wipe index, z wipe seed, w aspect; for the clip entry x opacity.
struct Params {
  Vec4 v{};
};
static_assert(sizeof(Params) == 16);

// A material's uniform. The classic mesh shader reads the first four vectors.
struct MaterialU {
  Vec4 base{};      // base colour factor
  Vec4 emissive{};  // rgb emissive factor, w normal scale
  Vec4 mr{};        // metallic, roughness, has normal map, alpha mode
  Vec4 ext{};       // transmission, clearcoat, sheen, clearcoat roughness
  Vec4 tex{};       // has base texture, occlusion strength, has images, has emissive texture
};
static_assert(sizeof(MaterialU) == 80);
static_assert(offsetof(MaterialU, mr) == 32 && offsetof(MaterialU, ext) == 48 && offsetof(MaterialU, tex) == 64);

}  // namespace render
