// The lyric band on lavapipe: nothing drawn without a state, one pipeline per
// target format, the band over a target (the target's alpha kept, the sung
// part lit), and the renderer's frame with the band over an empty stage at
// 1920 x 1080 against a golden picture.
#include <algorithm>
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "render/detail/lyrics/lyrics.hpp"
#include "render/detail/renderer_core.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/golden.hpp"

namespace render_test {
namespace {

namespace ly = render::lyrics;
using gpu::TextureFormat;

bool opaque_black(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0 || rgba[i + 3] != 255) return false;
  }
  return true;
}

ly::LyricState sung(float progress, float on = 1.0f) {
  return {"hold the line", "and the next one", 7, progress, on};
}

class LyricsGpuTest : public RenderGpuTest {
 protected:
  ly::Lyrics make_lyrics() { return must(ly::Lyrics::create(device_, pipelines_->linear_sampler)); }

  void draw(ly::Lyrics& lyrics, const gpu::Texture& target) {
    auto encoder = device_.create_command_encoder();
    must(lyrics.draw_lyrics(device_, queue_, encoder, view_of(target), target.format(),
                            static_cast<float>(target.width()) / static_cast<float>(target.height())));
    submit(encoder);
  }

  // An Rgba16Float target of one colour.
  gpu::Texture filled(std::uint32_t width, std::uint32_t height, std::array<float, 4> colour) {
    auto target = make_target(width, height);
    std::vector<float> rgba;
    for (std::uint32_t i = 0; i < width * height; ++i) rgba.insert(rgba.end(), colour.begin(), colour.end());
    write_half(target, rgba);
    return target;
  }
};

TEST_F(LyricsGpuTest, WithoutStateNothingIsDrawn) {
  ly::Lyrics lyrics = make_lyrics();
  EXPECT_FALSE(lyrics.state());
  auto target = filled(32, 18, {0.25f, 0.5f, 0.75f, 0.5f});
  const auto before = read_half(target);
  draw(lyrics, target);
  EXPECT_EQ(read_half(target), before);
  EXPECT_EQ(lyrics.pipeline_count(), 0u);

  // A state that is taken away again leaves the target alone too.
  lyrics.set_state(sung(0.5f));
  lyrics.set_state(std::nullopt);
  draw(lyrics, target);
  EXPECT_EQ(read_half(target), before);
}

TEST_F(LyricsGpuTest, OnePipelinePerTargetFormat) {
  ly::Lyrics lyrics = make_lyrics();
  lyrics.set_state(sung(0.5f));
  const TextureFormat formats[] = {TextureFormat::Rgba8Unorm, TextureFormat::Rgba16Float,
                                   TextureFormat::Rgba8UnormSrgb, TextureFormat::Rgba8Unorm,
                                   TextureFormat::Rgba16Float};
  for (TextureFormat format : formats) draw(lyrics, make_target(40, 20, format));
  EXPECT_EQ(lyrics.pipeline_count(), 3u);
}

TEST_F(LyricsGpuTest, BandLightsTheSungPartAndKeepsTheTargetsAlpha) {
  constexpr std::uint32_t kW = 640;
  constexpr std::uint32_t kH = 360;
  const std::array<float, 4> background{0.05f, 0.05f, 0.05f, 0.5f};
  ly::Lyrics lyrics = make_lyrics();
  lyrics.set_state(sung(0.5f));
  auto target = filled(kW, kH, background);
  const auto before = read_half(target);
  draw(lyrics, target);
  const auto pixels = read_half(target);
  const auto index = [&](std::uint32_t x, std::uint32_t y, int c) { return (std::size_t{y} * kW + x) * 4 + c; };
  const auto at = [&](std::uint32_t x, std::uint32_t y, int c) { return pixels[index(x, y, c)]; };

  // The band spans x 0.07 .. 0.93 and y 0.36 .. 0.36 + 0.215 x 16 / 9.
  const float band_y1 = 0.36f + 0.215f * static_cast<float>(kW) / static_cast<float>(kH);
  const float sweep_u = ly::sweep_position(lyrics.raster().sweep(), 0.5f);
  const auto sweep_x = static_cast<std::uint32_t>((0.07f + 0.86f * sweep_u) * kW);
  const auto row_of = [&](float texture_row) { return static_cast<std::uint32_t>((0.36f + (band_y1 - 0.36f) * texture_row) * kH); };
  float lit = 0.0f, unlit = 0.0f, next = 0.0f;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      ASSERT_EQ(at(x, y, 3), before[index(x, y, 3)]) << x << "," << y;
      const bool in_band = x + 1 >= 0.07f * kW && x <= 0.93f * kW + 1 && y + 1 >= 0.36f * kH && y <= band_y1 * kH + 1;
      if (!in_band) {
        ASSERT_EQ(at(x, y, 0), before[index(x, y, 0)]) << x << "," << y;
        continue;
      }
      if (y >= row_of(0.25f) && y <= row_of(0.6f)) {
        // Beyond the soft edge of the glow's sweep, 0.03 of the band either side.
        if (x + 20 < sweep_x) lit = std::max(lit, at(x, y, 0));
        if (x > sweep_x + 20) unlit = std::max(unlit, at(x, y, 0));
      }
      if (y >= row_of(0.78f) && y <= row_of(0.95f)) next = std::max(next, at(x, y, 0));
    }
  }
  // Sung letters: 2.2 x 1.0 lit against 2.2 x 0.32 unlit, plus a little glow.
  EXPECT_GT(lit, 2.1f);
  EXPECT_GT(unlit, 0.6f);
  EXPECT_LT(unlit, 0.95f);
  // The next line adds its dim accent light (0.7 x 0.32).
  EXPECT_GT(next, 0.12f);
  EXPECT_LT(next, 0.45f);
}

TEST_F(LyricsGpuTest, SwitchedOffBandLeavesTheTargetAsItWas) {
  ly::Lyrics lyrics = make_lyrics();
  lyrics.set_state(sung(0.5f, 0.0f));
  auto target = filled(64, 36, {0.2f, 0.4f, 0.6f, 1.0f});
  const auto before = read_half(target);
  draw(lyrics, target);
  EXPECT_EQ(read_half(target), before);

  // A shown band faded out keeps its picture for when it fades in again.
  lyrics.set_state(sung(0.5f));
  draw(lyrics, filled(64, 36, {0.2f, 0.4f, 0.6f, 1.0f}));
  const std::vector<std::uint8_t> shown(lyrics.raster().image().begin(), lyrics.raster().image().end());
  ASSERT_TRUE(std::ranges::any_of(shown, [](std::uint8_t byte) { return byte != 0; }));
  lyrics.set_state(sung(0.5f, 0.0f));
  draw(lyrics, target);
  EXPECT_EQ(read_half(target), before);
  EXPECT_TRUE(std::ranges::equal(lyrics.raster().image(), shown));
}

TEST_F(LyricsGpuTest, UniformOfTheFrame) {
  const ly::LyricU u = ly::lyric_uniform(0.4f, 0.75f, 1920.0f / 1080.0f);
  EXPECT_FLOAT_EQ(u.band[0], 0.07f);
  EXPECT_FLOAT_EQ(u.band[1], 0.36f);
  EXPECT_FLOAT_EQ(u.band[2], 0.93f);
  EXPECT_NEAR(u.band[3], 0.742f, 0.0005f);
  EXPECT_EQ(u.state, (std::array<float, 4>{0.4f, 0.75f, 0.0f, 0.0f}));
  EXPECT_EQ(u.tint, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.0f}));
  EXPECT_EQ(u.accent, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.0f}));
  EXPECT_EQ(u.rows, (std::array<float, 4>{0.0f, 1.0f, 0.0f, 0.0f}));
  // The image's rows 107.52 and 220.16 land near 52 % and 69 % of the frame's height.
  EXPECT_NEAR(u.band[1] + (u.band[3] - u.band[1]) * 107.52f / 256.0f, 0.52f, 0.002f);
  EXPECT_NEAR(u.band[1] + (u.band[3] - u.band[1]) * 220.16f / 256.0f, 0.69f, 0.002f);
}

// The way the band meets the stage: the renderer's frame over an empty
// stage, at the stage window's size, with a state set on its lyric slot.
TEST_F(LyricsGpuTest, RendererDrawsTheBandOverItsFrame) {
  constexpr std::uint32_t kW = 1920;
  constexpr std::uint32_t kH = 1080;
  auto renderer = must(render::RendererCore::create(gpu(), kW, kH, {.cine_share = cine_share()}));
  EXPECT_FALSE(renderer.lyrics().has_value());
  auto target = make_target(kW, kH, TextureFormat::Rgba8UnormSrgb);
  const auto render = [&] {
    must(renderer.render(gpu(), core::features::MusicFrame{}, view_of(target)));
    return read_bytes(target);
  };
  const auto black = render();
  ASSERT_TRUE(opaque_black(black));

  renderer.lyrics().emplace(must(ly::Lyrics::create(device_, renderer.pipelines().linear_sampler)));
  renderer.lyrics()->set_state(ly::LyricState{"Hello world, sing along", "and here comes the next line", 1, 0.5f, 1.0f});
  const auto frame = render();
  EXPECT_TRUE(test_support::matches_golden("lyrics-band-1920x1080", kW, kH, frame));

  const float sweep_u = ly::sweep_position(renderer.lyrics()->raster().sweep(), 0.5f);
  const auto sweep_x = static_cast<std::uint32_t>((0.07f + 0.86f * sweep_u) * kW);
  std::uint8_t lit = 0, unlit = 0;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const std::uint8_t* p = &frame[(std::size_t{y} * kW + x) * 4];
      ASSERT_EQ(p[3], 255);
      const bool above_or_below = y + 1 < 0.36f * kH || y > 0.7423f * kH + 1;
      if (above_or_below) {
        ASSERT_EQ(p[0], 0) << x << "," << y;
      }
      if (y >= 520 && y <= 600) {
        if (x + 60 < sweep_x) lit = std::max(lit, p[0]);
        if (x > sweep_x + 60) unlit = std::max(unlit, p[0]);
      }
    }
  }
  EXPECT_EQ(lit, 255);
  EXPECT_LT(unlit, 240);
  EXPECT_GT(unlit, 150);

  renderer.lyrics()->set_state(std::nullopt);
  EXPECT_EQ(render(), black);
}

}  // namespace
}  // namespace render_test
