// Which layers a frame draws, the fit factors of the videos and the steady clock.
#include <gtest/gtest.h>

#include "renderer/layer_plan.hpp"
#include "renderer/steady_clock.hpp"

namespace renderer {
namespace {

constexpr PixelSize kStage{1920, 1080};

// A cover factor is the share of the video that stays visible along an axis, so the axis that fits
// exactly gets 1. On the 16:9 stage a 1080x1920 video keeps its whole width and 0.5625 / 1.7778 =
// 0.3164 of its height, while a 3840x1080 one keeps half its width.
TEST(FitFactors, CoverAndContainOnAFullHdStage) {
  struct Case {
    PixelSize target;
    PixelSize video;
    std::array<float, 2> cover;
  };
  for (const Case& c : {Case{kStage, {1080, 1920}, {1.0f, 0.31640625f}}, Case{kStage, {3840, 1080}, {0.5f, 1.0f}},
                        Case{kStage, {1920, 1080}, {1.0f, 1.0f}},
                        // Zero sides count as 1: a 0 x 0 video is square.
                        Case{kStage, {0, 0}, {1.0f, 0.5625f}}, Case{{0, 0}, {1, 1}, {1.0f, 1.0f}}}) {
    const auto cover = cover_fit(c.target, c.video);
    EXPECT_NEAR(cover[0], c.cover[0], 1e-4) << c.video.width << "x" << c.video.height;
    EXPECT_NEAR(cover[1], c.cover[1], 1e-4) << c.video.width << "x" << c.video.height;
  }
}

// At size 1 the box is the largest one of the video's shape inside 80 % of the stage, 1536 x 864,
// and the size then multiplies it. A square gets 864 x 864, and at size 3 it grows to 2592 x 2592,
// past the stage edges, without being clamped. The 1080x1920 video at 0.5 gets a height of 432 and
// a width of 432 * 9 / 16 = 243.
TEST(FitFactors, ShieldContainBoxes) {
  struct Case {
    PixelSize video;
    float size;
    float box_width;
    float box_height;
  };
  // The box on the stage is the target size divided by the scale.
  for (const Case& c : {Case{{500, 500}, 1.0f, 864, 864}, Case{{3840, 1080}, 1.0f, 1536, 432},
                        Case{{500, 500}, 3.0f, 2592, 2592}, Case{{1080, 1920}, 0.5f, 243, 432}}) {
    const auto scale = contain_fit(kStage, c.video, c.size);
    EXPECT_NEAR(1920.0f / scale[0], c.box_width, 0.01f) << c.video.width << "x" << c.video.height << " @" << c.size;
    EXPECT_NEAR(1080.0f / scale[1], c.box_height, 0.01f) << c.video.width << "x" << c.video.height << " @" << c.size;
  }
}

// Every input is switched on, so all the records must be present, and their index is fixed: loop,
// engine scene, shield, overlay, hint. The mirror flag reaches all but the hint, and the glitch
// flag only the engine's layer.
TEST(LayerPlan, EachLayerHasItsModesAndOnlyTheHintIsNeverMirrored) {
  LayerInputs in;
  in.target = kStage;
  in.mirror = true;
  in.glitch = true;
  in.nickname_size = 0.5f;
  in.loop = PixelSize{3840, 1080};
  in.engine = EngineLayer::NicknameScene;
  in.shield = PixelSize{500, 500};
  in.overlay = true;
  in.hint_shown = true;
  // The hint started at 1 s and the plan is made for 3 s, so it is still within its five seconds.
  in.hint_since = 1.0f;
  const LayerRecords layers = plan_layers(in, 3.0f);
  for (const auto& layer : layers) {
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->time, 3.0f);
  }
  EXPECT_EQ(*layers[0], (Layer{1, kAlphaOpaque, 0, 3, {0.5f, 1}, {0, 0}}));
  // The nickname scene is scaled by the inverse of nickname_size, here 1 / 0.5 = 2, as a larger
  // factor makes a smaller picture.
  EXPECT_EQ(*layers[1], (Layer{1, kAlphaBrightest, 1, 3, {2, 2}, {1, 0}}));
  EXPECT_EQ(*layers[2], (Layer{1, kAlphaGreenKey, 0, 3, contain_fit(kStage, {500, 500}, 0.5f), {1, 0}}));
  EXPECT_EQ(*layers[3], (Layer{1, kAlphaPremultiplied, 0, 3, {1, 1}, {0, 0}}));
  EXPECT_EQ(*layers[4], (Layer{0, kAlphaPremultiplied, 0, 3, {1, 1}, {0, 0}}));

  // A world in the same slot is opaque and ignores nickname_size: its scale stays 1. The glitch
  // still applies.
  in.engine = EngineLayer::World;
  EXPECT_EQ(*plan_layers(in, 3.0f)[1], (Layer{1, kAlphaOpaque, 1, 3, {1, 1}, {0, 0}}));
}

TEST(LayerPlan, NothingShownDrawsNoLayer) {
  LayerInputs in;
  in.target = kStage;
  for (const auto& layer : plan_layers(in, 0.0f)) EXPECT_FALSE(layer);
}

// The end is exclusive: a hint started at 10 s is drawn at 14.99 s and gone at 15 s. With
// hint_shown false the time does not matter.
TEST(LayerPlan, TheHintShowsForFiveSecondsFromItsStart) {
  struct Case {
    bool shown;
    float since;
    float t;
    bool drawn;
  };
  for (const Case& c : {Case{true, 0, 4.99f, true}, Case{true, 0, 5.0f, false}, Case{true, 10, 14.99f, true},
                        Case{true, 10, 15.0f, false}, Case{true, 0, 0, true}, Case{false, 0, 1, false}}) {
    LayerInputs in;
    in.hint_shown = c.shown;
    in.hint_since = c.since;
    EXPECT_EQ(plan_layers(in, c.t)[4].has_value(), c.drawn) << c.since << " " << c.t;
  }
}

TEST(SteadyClock, HundredBeatsPerMinuteWithFixedLevels) {
  // 1.5 s at 100 beats per minute is 1.5 * 100 / 60 = 2.5 beats, and with four beats to a bar that
  // is 0.625 bars.
  const auto frame = steady_music_frame(1.5f);
  EXPECT_EQ(frame.time_s, 1.5f);
  EXPECT_EQ(frame.tempo_bpm, 100.0f);
  EXPECT_FLOAT_EQ(frame.beat, 2.5f);
  EXPECT_FLOAT_EQ(frame.bar, 0.625f);
  EXPECT_EQ(frame.energy, 0.35f);
  EXPECT_EQ(frame.bass, 0.3f);
  EXPECT_EQ(frame.mid, 0.3f);
  EXPECT_EQ(frame.high, 0.25f);
  EXPECT_EQ(frame.onset, 0.0f);
  EXPECT_EQ(frame.kick, 0.0f);
  EXPECT_EQ(frame.sub, 0.25f);
  EXPECT_EQ(frame.air, 0.2f);
  // Nothing beyond the clock and the levels is filled.
  for (float v : frame.kick_strength) EXPECT_EQ(v, 0.0f);
  for (float v : frame.further) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(frame.groove, 0.0f);
  EXPECT_EQ(frame.kick_nod_gate, 0.0f);
}

// The level is 0.25 * (1 - the fraction of the beat): at 0.45 s, three quarters through, it is
// 0.0625. At 0.6 s the next beat starts and it jumps back to 0.25.
TEST(SteadyClock, TheBeatLevelIsASawFromAQuarterDownToZero) {
  struct Case {
    float t;
    float level;
  };
  // One beat lasts 0.6 s.
  for (const Case& c : {Case{0.0f, 0.25f}, Case{0.3f, 0.125f}, Case{0.45f, 0.0625f}, Case{0.6f, 0.25f},
                        Case{0.9f, 0.125f}}) {
    EXPECT_NEAR(steady_music_frame(c.t).beat_level, c.level, 1e-5) << c.t;
  }
}

}  // namespace
}  // namespace renderer
