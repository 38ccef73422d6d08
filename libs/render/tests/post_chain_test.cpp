// The post chain: bloom levels, the memory estimate, and what compose and
// grade do to known images.
#include <algorithm>
#include <cmath>

#include "render/detail/classic/post_chain.hpp"
#include "render/detail/records.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

namespace classic = render::classic;
using classic::Size;

// The first level is half the image, and each later one halves again, rounding down: 135 becomes
// 67, then 33, then 16. A level with a side below 16 is still listed but is the last, as 8 x 8 is
// for 64 x 64. The 1920 x 1080 list ends after six levels, at 30 x 16, although neither side is
// below 16 there.
TEST(BloomLevels, HalveUntilASideDropsBelowSixteen) {
  struct Case {
    std::uint32_t width, height;
    std::vector<Size> levels;
  };
  // Sides never go below 1, so an empty image still gets one 1 x 1 level, and 40 x 3 gives 20 x 1.
  for (const auto& c : std::vector<Case>{
           {1920, 1080, {{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}}},
           {64, 64, {{32, 32}, {16, 16}, {8, 8}}},
           {1080, 1920, {{540, 960}, {270, 480}, {135, 240}, {67, 120}, {33, 60}, {16, 30}}},
           {1, 1, {{1, 1}}},
           {0, 0, {{1, 1}}},
           {40, 3, {{20, 1}}}}) {
    EXPECT_EQ(classic::bloom_level_sizes(c.width, c.height), c.levels) << c.width << "x" << c.height;
  }
}

// The cost per pixel grows with the sample count, from 36 bytes at one sample to 48 + 32 = 80 at
// four, while the bloom part stays the same.
TEST(BloomLevels, MemoryEstimate) {
  // Eight bytes per texel over the three levels of a 64 x 64 image: 8 * (1024 + 256 + 64) = 10752.
  const std::uint64_t bloom = 8 * (32 * 32 + 16 * 16 + 8 * 8);
  EXPECT_EQ(classic::memory_estimate(64, 64, 1), 64u * 64 * 36 + bloom);
  EXPECT_EQ(classic::memory_estimate(64, 64, 4), 64u * 64 * 48 + 64u * 64 * 32 + bloom);
  // The per-pixel part uses the raw size and is 0 here; the 8 bytes come from the single 1 x 1
  // bloom level.
  EXPECT_EQ(classic::memory_estimate(0, 0, 4), 8u);  // the size before the minimum of 1
}

// A test calls build first, since run writes to the buffer and images made there. A later build
// replaces both.
class PostChain : public RenderGpuTest {
 protected:
  static constexpr std::uint32_t kSize = 8;

  void build(std::uint32_t width, std::uint32_t height) {
    using enum gpu::BufferUsageBit;
    // The buffer must exist before the chain, which is created with it; run then changes settings
    // by writing to this same buffer.
    post_buffer_ = must(device_.create_buffer({"post", sizeof(render::Post), Uniform | CopyDst}));
    chain_ = must(classic::create_post_chain(device_, *pipelines_, post_buffer_, width, height));
  }

  // Runs the chain with `settings` over `hdr`, with `previous` in the other
  // accumulation image; returns the output and the compose result.
  std::pair<std::vector<float>, std::vector<float>> run(const render::Post& settings,
                                                         const std::vector<float>& hdr,
                                                         const std::vector<float>& previous, std::uint32_t parity,
                                                         std::uint32_t out_width, std::uint32_t out_height) {
    must(queue_.write_buffer(post_buffer_, 0, std::as_bytes(std::span(&settings, 1))));
    // Sizes come from the texture rather than from build's arguments, because a side of 0 is
    // raised to 1. Both hdr and previous must therefore hold four floats per texel of the chain,
    // not of the output.
    const auto& size = chain_.hdr.texture;
    fill_target(chain_.hdr.view, size.width(), size.height(), hdr);
    // The two accumulation images swap roles by parity: the chain reads history from 1 - parity
    // and writes the composed frame to parity, which is read back below.
    fill_target(chain_.accum[1 - parity].view, size.width(), size.height(), previous);
    auto output = make_target(out_width, out_height);
    auto output_view = view_of(output);
    auto encoder = device_.create_command_encoder();
    classic::run_post_chain(encoder, *pipelines_, chain_, parity, output_view);
    submit(encoder);
    const auto& accum = chain_.accum[parity].texture;
    return {read_half(output), read_image(chain_.accum[parity].view, accum.width(), accum.height())};
  }

  // The baseline the tests change one setting at a time: c[2] is the supersample factor, here 1,
  // and c[3] turns history on, here off. Tests set a[0] for bloom, a[1] for trails and b[0] for
  // the kaleidoscope's segments.
  static render::Post neutral() {
    render::Post p;
    p.c = {1, 0, 1, 0};
    p.d = {1, 1, 0, 0};
    return p;
  }

  gpu::Buffer post_buffer_;
  classic::PostChain chain_;
};

// Red rises with x and green with y, so moved or mirrored texels can be told apart. The
// multiplication by scale comes first, which makes the division a float one: at width 8 and scale
// 2, red runs from 0.25 to 2.
std::vector<float> image_of(std::uint32_t width, std::uint32_t height, float scale) {
  std::vector<float> rgba;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {scale * (x + 1) / width, scale * (y + 1) / height, scale * 0.5f, 1});
    }
  }
  return rgba;
}

std::vector<float> solid(std::uint32_t width, std::uint32_t height, float value) {
  std::vector<float> rgba;
  for (std::uint32_t i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {value, value, value, 1});
  return rgba;
}

// The size check comes first so the loop can't index past the end of expected. A failed ASSERT
// only leaves this helper; the calling test goes on.
void expect_near(const std::vector<float>& got, const std::vector<float>& expected, float tolerance) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], tolerance) << "value " << i;
}

TEST_F(PostChain, TargetsAndLevels) {
  build(64, 32);
  // 64 x 32 gives the levels 32 x 16 and 16 x 8, and passes run between neighbouring levels, so
  // two levels need one down group and one up group.
  EXPECT_EQ(chain_.bloom.size(), 2u);
  EXPECT_EQ(chain_.down_groups.size(), 1u);
  EXPECT_EQ(chain_.up_groups.size(), 1u);
  EXPECT_EQ(chain_.hdr.texture.label(), "hdr");
  EXPECT_EQ(chain_.depth.texture.sample_count(), pipelines_->sample_count);
  EXPECT_EQ(chain_.msaa.has_value(), pipelines_->sample_count > 1);
  EXPECT_EQ(chain_.memory_estimate, classic::memory_estimate(64, 32, pipelines_->sample_count));
  // A zero size is raised to 1 x 1, which leaves one bloom level and so no neighbour to scale to.
  build(0, 0);
  EXPECT_EQ(chain_.hdr.texture.width(), 1u);
  EXPECT_EQ(chain_.bloom.size(), 1u);
  EXPECT_TRUE(chain_.down_groups.empty());
}

// Without history, or with trails 0, compose ignores the previous frame;
// with both it keeps the brighter of now and the faded previous frame.
TEST_F(PostChain, TrailsNeedHistory) {
  build(kSize, kSize);
  const auto now = solid(kSize, kSize, 0.5f);
  const auto previous = solid(kSize, kSize, 1.0f);
  struct Case {
    float trails, history, expected;
  };
  // The last two rows show the maximum at work: 1.0 faded by 0.9 beats the current 0.5, while 1.0
  // faded by 0.3 loses to it.
  for (const auto& c : std::vector<Case>{{0.9f, 0, 0.5f}, {0, 1, 0.5f}, {0.9f, 1, 0.9f}, {0.3f, 1, 0.5f}}) {
    auto settings = neutral();
    settings.a[1] = c.trails;
    settings.c[3] = c.history;
    // Both parities run, so each accumulation image serves once as history and once as target.
    for (std::uint32_t parity : {0u, 1u}) {
      auto composed = run(settings, now, previous, parity, kSize, kSize).second;
      expect_near(composed, solid(kSize, kSize, c.expected), 1e-3f);
    }
  }
}

TEST_F(PostChain, KaleidoscopeBelowOneSegmentLeavesTheImage) {
  build(kSize, kSize);
  // A gradient is needed here, as a solid image would look the same after mirroring.
  const auto hdr = image_of(kSize, kSize, 2.0f);
  auto settings = neutral();
  settings.b[0] = 0.5f;
  expect_near(run(settings, hdr, solid(kSize, kSize, 0), 0, kSize, kSize).second, hdr, 2e-3f);
  settings.b[0] = 6;
  auto mirrored = run(settings, hdr, solid(kSize, kSize, 0), 0, kSize, kSize).second;
  // This only shows that six segments change the image, not which pattern results.
  EXPECT_NE(mirrored, hdr);
}

// The CPU counterpart of the grade's curve, used to compute expected pixels. For large x the
// fraction tends to 2.51 / 2.43, which is above 1, hence the clamp.
float aces(float x) { return std::clamp(x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f); }

// Factor 2: a chain at twice the output size, each output pixel the mean of
// the tone-mapped 2 x 2 block.
TEST_F(PostChain, SupersampleTwoAveragesFourTexels) {
  build(2 * kSize, 2 * kSize);
  const auto hdr = image_of(2 * kSize, 2 * kSize, 3.0f);
  auto settings = neutral();
  // The factor must match the ratio of chain size to output size, 16 to 8 here.
  settings.c[2] = 2;
  auto output = run(settings, hdr, solid(2 * kSize, 2 * kSize, 0), 1, kSize, kSize).first;
  std::vector<float> expected;
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (std::uint32_t dy = 0; dy < 2; ++dy) {
          // Output pixel (1, 0) reads columns 2 and 3 of rows 0 and 1. The curve is applied to
          // each texel before averaging; since it isn't linear, averaging first would give other
          // values.
          for (std::uint32_t dx = 0; dx < 2; ++dx) sum += aces(hdr[((2 * y + dy) * 2 * kSize + 2 * x + dx) * 4 + c]);
        }
        expected.push_back(sum / 4);
      }
      expected.push_back(1);
    }
  }
  expect_near(output, expected, 3e-3f);
}

// Bloom adds the bright part of the image; without it the grade is the
// filmic curve of the exposed image.
TEST_F(PostChain, BloomBrightensAroundHotTexels) {
  build(32, 32);
  auto hdr = solid(32, 32, 0.1f);
  // A 4 x 4 block in the centre, columns and rows 14 to 17, far brighter than the 0.1 around it.
  for (std::uint32_t y = 14; y < 18; ++y) {
    for (std::uint32_t x = 14; x < 18; ++x) {
      for (int c = 0; c < 3; ++c) hdr[(y * 32 + x) * 4 + c] = 50.0f;
    }
  }
  auto settings = neutral();
  auto plain = run(settings, hdr, solid(32, 32, 0), 0, 32, 32).first;
  // Pixel (4, 4) is well away from the block, so it shows just the curve of the background:
  // aces(0.1) is about 0.126.
  EXPECT_NEAR(plain[(4 * 32 + 4) * 4], aces(0.1f), 2e-3f);
  settings.a[0] = 1;
  auto bloomed = run(settings, hdr, solid(32, 32, 0), 0, 32, 32).first;
  // Pixel (12, 12) lies outside the block and holds 0.1 itself, so extra light there must have
  // spread from the hot texels.
  EXPECT_GT(bloomed[(12 * 32 + 12) * 4], plain[(12 * 32 + 12) * 4] + 0.01f);
  for (float v : bloomed) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace render_test
