#pragma once
// The post programs on lavapipe: synthetic inputs of one size, one pass of
// the pipeline set drawn through `full_screen_pass` and read back, and the
// harness that evaluates the post program's helpers.
#include <cstdint>
#include <vector>

#include "cine_fixture.hpp"
#include "render/detail/frame/math.hpp"

namespace render_test {

// A camera 1.5 above the floor (y = 0) at z = 6 looking along -z, slightly
// down, with a 1-radian vertical field of view onto `width` x `height`.
CineRecords post_camera(std::uint32_t width, std::uint32_t height);

// The same picture everywhere, as RGBA floats.
std::vector<float> uniform_rgba(std::uint32_t width, std::uint32_t height, std::array<float, 4> rgba);

// The linear depth the camera of `post_camera` sees of the floor plane, with
// `far` where the ray misses it.
std::vector<float> floor_depth(const CineRecords& records, std::uint32_t width, std::uint32_t height, float far);

// One case of the post harness: the helper, integer arguments, two float vectors.
struct PostProbeCase {
  std::array<std::uint32_t, 4> head{};
  std::array<float, 4> a{}, b{};
};
struct PostProbeResult {
  std::array<float, 4> x, y;
};

class CinePostTest : public CineGpuTest {
 protected:
  // An image of RGBA floats (Rgba16Float) or of one float a texel (R32Float
  // or R16Float) that passes can read and draw into.
  gpu::Texture image(std::uint32_t width, std::uint32_t height, const std::vector<float>& texels,
                     gpu::TextureFormat format = gpu::TextureFormat::Rgba16Float);
  // Submits and waits as long as the software device takes: its first draw
  // with a program compiles that program.
  void submit_and_wait(gpu::CommandEncoder& encoder);
  // Draws one float a texel into a one-channel target that takes no queue writes.
  void fill_single(const gpu::TextureView& target, gpu::TextureFormat format, std::uint32_t width,
                   std::uint32_t height, const std::vector<float>& texels);
  // One float a texel of an R32Float or R16Float image.
  std::vector<float> read_single(const gpu::Texture& texture);

  // The pass `label` of the set with tex_a, tex_b, tex_c and the shadow map
  // (the dummies where none) into `target`.
  struct Inputs {
    const gpu::Texture* a = nullptr;
    const gpu::Texture* b = nullptr;
    const gpu::Texture* c = nullptr;
    const gpu::Texture* shadow = nullptr;
  };
  void draw(const char* label, const CineRecords& records, const Inputs& inputs, const gpu::Texture& target);
  // The same into a new Rgba16Float target of `width` x `height`, read back.
  std::vector<float> pass(const char* label, const CineRecords& records, const Inputs& inputs, std::uint32_t width,
                          std::uint32_t height);

  std::vector<PostProbeResult> probe(const CineRecords& records, const std::vector<PostProbeCase>& cases);
};

}  // namespace render_test
