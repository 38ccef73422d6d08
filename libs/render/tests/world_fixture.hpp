#pragma once
// The generative world programs on lavapipe: the harness
// (tests/shaders/world_probe.glsl, compiled after the shipped common and
// world texts) evaluates their helpers and vertices, and `draw_worlds` draws
// world rows through their world pipelines, as the geometry pass does.
#include <array>
#include <cstdint>
#include <vector>

#include "cine_fixture.hpp"
#include "render/detail/frame/math.hpp"

namespace render_test {

using render::cine::Vec4;

// One case of the harness: the helper, integer arguments, float vectors.
struct WorldCase {
  std::array<std::uint32_t, 4> head{};
  Vec4 a{}, b{}, c{}, d{};
};
struct WorldResult {
  std::array<Vec4, 5> r{};
};

enum WorldHelper : std::uint32_t {
  kTunPoly = 0, kTunVertex, kTunShade, kPrzShard, kPrzVertex, kPrzGlitch, kPrzWave, kPrzLocal, kPrzOrient,
  kMarMap, kMarFrag, kMarCode, kSjStep, kSjOpen, kSjMap, kPrzShade
};

// The worlds in the order of the built-in world table.
enum class World : std::size_t { Tunnel = 0, Prism = 1, March = 2 };

inline constexpr std::uint32_t kWorldWidth = 64;
inline constexpr std::uint32_t kWorldHeight = 36;

// A camera at `eye` looking along `forward` onto `width` x `height` (1-radian vertical field of view, 0.1 to 200).
CineRecords world_camera(render::frame::math::Vec3 eye, render::frame::math::Vec3 forward,
                         std::uint32_t width = kWorldWidth, std::uint32_t height = kWorldHeight);

// One world row drawn as one instance of `verts` vertices, as the geometry pass draws a world.
struct WorldDraw {
  World world;
  std::uint32_t verts;
  std::uint32_t row;
};

// smoothstep as the programs' `sstep` computes it.
float smooth_step(float e0, float e1, float x);

// The rows the tests start from, and the vertex counts of their draws
// (rings x around x 12, slices x per x 72).
render::cine::Elem tunnel_row();
std::uint32_t tunnel_verts(const render::cine::Elem& e);
render::cine::Elem prism_row();
std::uint32_t prism_verts(const render::cine::Elem& e);
// A cube of 3 x 3 x 3 blocks 4 m ahead of a camera at the origin looking along
// +z, no halo, no playhead; its motion row: no turn, no slot codes.
render::cine::Elem march_row();
render::cine::Elem march_motion();

// The worlds write alpha 0 (their light is added to the scene): the picture
// of a golden shows their colour opaque, encoded as the output does.
std::vector<std::uint8_t> opaque_picture(std::vector<float> rgba);

class WorldGpuTest : public CineGpuTest {
 protected:
  // The probes are programs of their own and the draws need only the
  // worlds' pipelines: the rest of the set is never drawn.
  const render::cine::CinePipelines& bound_set() const override { return layouts_only(); }
  // The cases, all of one world's helpers (the subjects' are the march
  // world's), under `records`; each world's program is made on first need.
  std::vector<WorldResult> probe(const CineRecords& records, const std::vector<WorldCase>& cases);
  // Helpers that read neither the rows nor the frame, under the frame of a
  // camera at the origin looking along +z, as the other cases look: the
  // driver compiles the harness again for each frame whose values steer its
  // branches, a long compile on the processor.
  std::vector<WorldResult> probe(const std::vector<WorldCase>& cases);
  // The draws in one pass into a cleared HDR target with a depth buffer;
  // RGBA floats back. The worlds' pipelines are made side by side on the first.
  std::vector<float> draw_worlds(const CineRecords& records, const std::vector<WorldDraw>& draws,
                                 std::uint32_t width = kWorldWidth, std::uint32_t height = kWorldHeight,
                                 gpu::Color clear = {});
};

}  // namespace render_test
