#pragma once
// The GPU records the cinematic programs share with the processor side, in
// the byte layout the shaders declare (std140 for uniforms, std430 for
// storage; with only vec4, uvec4 and mat4 members both are the plain
// little-endian packing below). The frame writer and the element, emitter and
// instance builders fill these same types.
#include <array>
#include <cstddef>
#include <cstdint>

#include "render/detail/frame/math.hpp"

namespace render::cine {

using Vec4 = std::array<float, 4>;
using UVec4 = std::array<std::uint32_t, 4>;
using frame::math::Mat4;

// One scene light: kind in pos.w (0 spot, 1 point, 2 sun).
struct Light {
  Vec4 pos{}, dir{}, col{}, ex{};
};

inline constexpr std::size_t kCineLights = 12;

// The frame uniform of group 0 binding 0.
struct Frame {
  Mat4 vp, vp_nj, prev_vp, shut_vp, inv_vp, shadow_vp;
  Vec4 eye{}, res{}, jit{}, au{}, au2{}, sky{}, sky1{}, sky2{}, bg{}, fog{}, fog2{}, fogc{}, flr{}, flr2{}, flrc{},
      flr3{}, pa{}, pb{}, pc{}, cam{}, cnt{}, fwd{};
  std::array<Light, kCineLights> lights{};
  Vec4 env{}, env1{}, env2{}, fogv{}, fogv2{}, pd{}, pe{};
};

// One drawable of the element table (group 0 binding 1); the meaning of
// `a` to `e` and of the row arrays depends on the kind of row.
struct Elem {
  Mat4 m;
  Vec4 a{}, b{}, c{}, d{}, e{}, f{}, g{}, h{}, i{}, j{}, k{}, l{}, n{}, o{}, p{}, q{}, r{}, s{}, t{}, u{}, v{};
  std::array<Vec4, 16> w{};
  Vec4 dv{}, dw{}, dx{}, dy{}, dz{}, dh{}, dk{}, dt{};
  std::array<Vec4, 32> lc{};
  Vec4 bd{}, be{}, gx{};
};

// One particle system of the emitter table (group 0 binding 3); `c2.w`
// carries the seed's bits.
struct Emit {
  UVec4 u{}, v{};
  Vec4 p{}, k{}, s{}, c1{}, c2{};
  Mat4 m;
  Vec4 f{}, g{}, l0{}, l1{}, vo{}, vo2{};
};

// The environment uniform (group 0 binding 6): nine SH9 irradiance
// coefficients, then intensity, rotation cosine and sine, highest mip.
struct EnvU {
  std::array<Vec4, 9> sh{};
  Vec4 p{};
};

// The names scene preparation writes them under.
using FrameU = Frame;
using ElemU = Elem;
using EmitU = Emit;

namespace world {
// One instance of a world or floor mesh: matrix columns (mesh to element
// space), tint with emissive share, and (element row, seed, build order, extra).
struct GInst {
  Vec4 m0{}, m1{}, m2{}, m3{}, col{}, prm{};
};
}  // namespace world

static_assert(sizeof(Mat4) == 64);
static_assert(sizeof(Light) == 64 && offsetof(Light, col) == 32 && offsetof(Light, ex) == 48);
static_assert(offsetof(Frame, eye) == 384 && offsetof(Frame, res) == 400 && offsetof(Frame, sky) == 464);
static_assert(offsetof(Frame, flr) == 576 && offsetof(Frame, flr3) == 624 && offsetof(Frame, cam) == 688);
static_assert(offsetof(Frame, cnt) == 704 && offsetof(Frame, fwd) == 720 && offsetof(Frame, lights) == 736);
static_assert(offsetof(Frame, env) == 1504 && offsetof(Frame, pd) == 1584 && offsetof(Frame, pe) == 1600);
static_assert(sizeof(Frame) == 1616);
static_assert(offsetof(Elem, a) == 64 && offsetof(Elem, e) == 128 && offsetof(Elem, v) == 384);
static_assert(offsetof(Elem, w) == 400 && offsetof(Elem, dv) == 656 && offsetof(Elem, dh) == 736);
static_assert(offsetof(Elem, lc) == 784 && offsetof(Elem, bd) == 1296 && offsetof(Elem, be) == 1312);
static_assert(offsetof(Elem, gx) == 1328 && sizeof(Elem) == 1344);
static_assert(offsetof(Emit, p) == 32 && offsetof(Emit, c2) == 96 && offsetof(Emit, m) == 112);
static_assert(offsetof(Emit, f) == 176 && offsetof(Emit, vo2) == 256 && sizeof(Emit) == 272);
static_assert(offsetof(EnvU, p) == 144 && sizeof(EnvU) == 160);
static_assert(offsetof(world::GInst, col) == 64 && offsetof(world::GInst, prm) == 80 && sizeof(world::GInst) == 96);

}  // namespace render::cine
