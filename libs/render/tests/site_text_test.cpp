// The site style of the text layer: the frame uniform made from the site's
// globals, and on lavapipe the site pass itself: the word's coverage and view
// depth where it is and nothing elsewhere, nothing for a word without
// vertices or one fully dissolved, the depth target kept per size, and each
// layer clearing only its own depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/detail/cine/text/layer.hpp"
#include "render/detail/cine/text/site_text.hpp"
#include "render_gpu_fixture.hpp"
#include "text_fixture.hpp"

namespace render_test {
namespace {

using core::text::Text;
using core::text::TextCue;
using render::frame::math::Mat4;
using render::cine::text::SiteState;
using render::cine::text::TextLayer;

constexpr float kTanHalfFov = 0.5f;

void put(std::vector<float>& g, std::size_t at, std::initializer_list<float> values) {
  std::copy(values.begin(), values.end(), g.begin() + static_cast<std::ptrdiff_t>(at));
}

// A site camera at the origin looking down -z, as the battle scene's.
std::vector<float> site_globals(float aspect) {
  std::vector<float> g(112, 0.0f);
  g[2] = 1.5f;
  put(g, 16, {0.1f, 0.2f, 0.4f});
  put(g, 20, {0.3f, 0.1f, 0.2f});
  put(g, 24, {1, 1, 1});
  const Mat4 vp = render::frame::math::perspective(2 * std::atan(kTanHalfFov), aspect, 0.05f, 200.0f) *
                  render::frame::math::look_to({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) g[44 + 4 * c + r] = vp.c[c][r];
  g[63] = kTanHalfFov;
  put(g, 64, {0, 0, -1});
  g[67] = aspect;
  put(g, 76, {1.5f, 2.5f, 2.0f});
  g[79] = 0.25f;
  return g;
}

TEST(SiteFrame, FilledFromTheSiteGlobals) {
  std::vector<float> g(112);
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = 0.01f * static_cast<float>(i);
  put(g, 60, {1, 2, 3});
  put(g, 64, {0, 0, -2});
  put(g, 76, {1, 2, -3});  // the light at camera + 3 forward
  g[79] = 0.5f;
  const render::cine::Frame f = render::cine::text::site_frame_uniform(g, 64, 32);
  EXPECT_EQ(f.vp.c[0][0], g[44]);
  EXPECT_EQ(f.vp.c[3][3], g[59]);
  EXPECT_EQ(f.prev_vp.c[2][1], g[53]);
  EXPECT_EQ(f.shadow_vp.c[0][0], 0.0f);
  EXPECT_EQ(f.eye, (render::cine::Vec4{1, 2, 3, g[2]}));
  EXPECT_EQ(f.res, (render::cine::Vec4{64, 32, 1.0f / 64, 1.0f / 32}));
  EXPECT_EQ(f.sky, (render::cine::Vec4{0, 1, 0, 0}));
  EXPECT_EQ(f.sky1, (render::cine::Vec4{g[16], g[17], g[18], 0}));
  EXPECT_EQ(f.sky2, (render::cine::Vec4{g[20], g[21], g[22], 0}));
  EXPECT_FLOAT_EQ(f.bg[1], 0.04f * g[17]);
  EXPECT_EQ(f.cam, (render::cine::Vec4{0.05f, 200.0f, g[63], g[67]}));
  EXPECT_EQ(f.cnt, (render::cine::Vec4{1, 0, 0, 0}));
  EXPECT_EQ(f.fwd, (render::cine::Vec4{0, 0, -2, 0}));
  EXPECT_EQ(f.lights[0].pos, (render::cine::Vec4{0, 0, 0, 2}));
  EXPECT_EQ(f.lights[0].dir, (render::cine::Vec4{0, 0, 0, 0})) << "a zero length floored at 0.0001";
  EXPECT_FLOAT_EQ(f.lights[0].col[0], g[24] * 4 * 0.5f);
  EXPECT_FLOAT_EQ(f.lights[0].col[2], g[26] * 4 * 0.5f);
  EXPECT_EQ(f.lights[0].col[3], 0.0f);
  EXPECT_EQ(f.lights[1].col, (render::cine::Vec4{}));

  put(g, 76, {1, 2, 6});  // the light straight behind: the sun shines down -z
  const render::cine::Frame behind = render::cine::text::site_frame_uniform(g, 64, 32);
  EXPECT_NEAR(behind.lights[0].dir[2], -1.0f, 1e-6f);
  const Mat4 inverse = render::frame::math::inverse(behind.vp);
  EXPECT_EQ(behind.inv_vp.c[1][2], inverse.c[1][2]);
}

class SiteTextTest : public RenderGpuTest {
 protected:
  static constexpr std::uint32_t kW = 48, kH = 32;

  TextLayer layer(std::uint32_t letters = 1) {
    return must(TextLayer::create(device_, fake_worker([=](const Text&) { return FakeWord{letters, 0, 3.0f}; })));
  }
  // The word shown for good from bar 0, held (enter skipped).
  static TextCue held_cue(std::size_t colour = 1) {
    Text t = Text::from_word("A");
    t.anim.enter_bars = 0;
    t.anim.hold_bars = 1e9f;
    t.melody = false;
    t.material = core::text::TextMaterial::Matte;
    t.color = t.color2 = colour;
    return TextCue{t};
  }
  void ready(TextLayer& l, const TextCue& cue, float bar = 0.5f) {
    l.set(cue);
    l.wait({});
    core::features::MusicFrame music;
    music.bar = bar;
    must(l.update(gpu(), nullptr, music, std::span<const std::string>(palette_), nullptr));
    ASSERT_TRUE(l.ready());
  }
  gpu::Texture filled() {
    auto t = make_target(kW, kH);
    std::vector<float> rgba;
    for (std::uint32_t i = 0; i < kW * kH; ++i) rgba.insert(rgba.end(), {0.25f, 0.5f, 0.75f, 0.5f});
    write_half(t, rgba);
    return t;
  }
  void draw(TextLayer& l, const gpu::Texture& colour, const gpu::Texture& aux, std::uint32_t w = kW,
            std::uint32_t h = kH) {
    auto encoder = device_.create_command_encoder();
    const auto colour_view = view_of(colour), aux_view = view_of(aux);
    must(l.draw_site(device_, queue_, encoder, site_globals(float(w) / float(h)), w, h, colour_view, aux_view));
    submit(encoder);
  }
  static std::size_t at(std::uint32_t x, std::uint32_t y) { return (std::size_t{y} * kW + x) * 4; }

  std::vector<std::string> palette_ = {"#ff0000", "#00ff00", "#0000ff", "#ffffff"};
};

TEST_F(SiteTextTest, TheWordWritesFullAlphaAndItsViewDepthAndNothingElse) {
  TextLayer l = layer();
  ready(l, held_cue());
  const gpu::Texture colour = filled(), aux = filled();
  const auto before = read_half(colour);
  draw(l, colour, aux);
  const auto c = read_half(colour), a = read_half(aux);
  // The one square letter fills the middle of the frame.
  const std::size_t middle = at(kW / 2, kH / 2);
  EXPECT_EQ(c[middle + 3], 1.0f);
  EXPECT_GT(c[middle + 1], c[middle + 0]) << "lit in its palette colour, green";
  EXPECT_NEAR(a[middle], 3.0f, 0.01f) << "the view depth of the front face";
  EXPECT_EQ(a[middle + 1], 0.0f);
  EXPECT_EQ(a[middle + 3], 0.0f);
  std::size_t covered = 0;
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      const std::size_t i = at(x, y);
      if (c[i + 3] == 1.0f) {
        ++covered;
        EXPECT_GT(a[i], 2.5f);
        continue;
      }
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(c[i + k], before[i + k]) << x << "," << y;
        ASSERT_EQ(a[i + k], before[i + k]) << x << "," << y;
      }
    }
  EXPECT_GT(covered, 20u);
  EXPECT_LT(covered, std::size_t{kW} * kH / 2);
  ASSERT_TRUE(l.site());
  EXPECT_EQ(l.site()->depth_targets_made, 1u);
}

TEST_F(SiteTextTest, NothingIsDrawnWhenNothingShows) {
  struct Case {
    const char* name;
    std::uint32_t letters;
    TextCue cue;
  };
  // A sweep enter at its start: solid 0 over the reveal field discards the whole word.
  TextCue sweeping = held_cue();
  sweeping.text.anim.enter = core::text::TextEnter::Sweep;
  sweeping.text.anim.enter_bars = 2;
  sweeping.start = 0.5f;
  for (const Case& c : {Case{"a word without vertices", 0, held_cue()}, Case{"solid 0, reveal", 1, sweeping}}) {
    TextLayer l = layer(c.letters);
    ready(l, c.cue);
    const gpu::Texture colour = filled(), aux = filled();
    const auto before = read_half(colour);
    draw(l, colour, aux);
    EXPECT_EQ(read_half(colour), before) << c.name;
    EXPECT_EQ(read_half(aux), before) << c.name;
    ASSERT_TRUE(l.site()) << c.name << ": the frame uniform is written all the same";
  }
  TextLayer empty = layer(0);
  ready(empty, held_cue());
  const gpu::Texture colour = filled(), aux = filled();
  draw(empty, colour, aux);
  EXPECT_EQ(empty.site()->depth_targets_made, 0u) << "no pass, no depth target";
}

TEST_F(SiteTextTest, OneDepthTargetPerSize) {
  TextLayer l = layer();
  ready(l, held_cue());
  const gpu::Texture colour = filled(), aux = filled();
  draw(l, colour, aux);
  draw(l, colour, aux);
  EXPECT_EQ(l.site()->depth_targets_made, 1u);
  const gpu::Texture small_colour = make_target(24, 16), small_aux = make_target(24, 16);
  draw(l, small_colour, small_aux, 24, 16);
  EXPECT_EQ(l.site()->depth_targets_made, 2u);
  ASSERT_TRUE(l.site()->depth);
  EXPECT_EQ(l.site()->depth->width, 24u);
}

TEST_F(SiteTextTest, EachLayerClearsOnlyItsOwnDepth) {
  // Three words in one place, drawn in turn: each is as near as the one
  // before, so a shared depth would hide the later ones.
  std::vector<TextLayer> layers;
  for (const std::size_t colour : {0u, 1u, 2u}) {
    layers.push_back(layer());
    ready(layers.back(), held_cue(colour));
  }
  const gpu::Texture colour = filled(), aux = filled();
  auto encoder = device_.create_command_encoder();
  const auto colour_view = view_of(colour), aux_view = view_of(aux);
  for (TextLayer& l : layers)
    must(l.draw_site(device_, queue_, encoder, site_globals(float(kW) / kH), kW, kH, colour_view, aux_view));
  submit(encoder);
  const auto c = read_half(colour);
  const std::size_t middle = at(kW / 2, kH / 2);
  EXPECT_GT(c[middle + 2], 2 * c[middle + 0]) << "the last word, blue, is on top";
  EXPECT_GT(c[middle + 2], 2 * c[middle + 1]);
}

TEST_F(SiteTextTest, ShardsMoveTheTrianglesAndNoShatterOrMeltDrawsTheWordWhole) {
  auto picture = [&](core::text::TextHold hold, float bar) {
    TextLayer l = layer(2);
    TextCue cue = held_cue();
    cue.text.anim.hold = hold;
    ready(l, cue, bar);
    const gpu::Texture colour = filled(), aux = filled();
    draw(l, colour, aux);
    return read_half(aux);
  };
  // A burst before its first quarter bar has shatter 0 and melt 0: the word
  // lies exactly where a word without any hold motion does.
  const auto plain = picture(core::text::TextHold::Spin, 0.0f);
  EXPECT_EQ(picture(core::text::TextHold::Burst, 0.1f), plain);
  // At the burst (2.12 bars held) every triangle flies from its letter.
  EXPECT_NE(picture(core::text::TextHold::Burst, 2.12f), plain);
}

TEST_F(SiteTextTest, TooFewGlobalsAreRefused) {
  TextLayer l = layer();
  ready(l, held_cue());
  const gpu::Texture colour = filled(), aux = filled();
  auto encoder = device_.create_command_encoder();
  const std::vector<float> few(79);
  const auto colour_view = view_of(colour), aux_view = view_of(aux);
  const auto drawn = l.draw_site(device_, queue_, encoder, few, kW, kH, colour_view, aux_view);
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error(), "site text: 79 site values, at least 80 needed");
}

}  // namespace
}  // namespace render_test
