// The crossfade between the two scene slots, the slots each frame renders,
// the output stage's uniform and the face-FX state byte.
#include <gtest/gtest.h>

#include <optional>

#include "render/detail/renderer_core.hpp"
#include "render/detail/scene_fade.hpp"

namespace {

using render::SceneFade;

// A fade as it stands before its first frame. No start time is set, because the first
// crossfade_step takes its own time as the start.
SceneFade pending(float duration, std::uint64_t seed = 0, std::int8_t wipe = 0) {
  SceneFade fade;
  fade.phase = SceneFade::Phase::Pending;
  fade.duration = duration;
  fade.seed = seed;
  fade.wipe = wipe;
  return fade;
}

// One fade is stepped through every row, so the order of the rows matters. The first fixes the
// start at 10.0 and later ones give (t - start) / duration, clamped to 0..1: 0.4 / 0.5 = 0.8 at
// 10.4. The outgoing slot is cleared by the step that ends the fade and not again by the one after
// it.
TEST(SceneFade, HalfSecondFromTenRisesAndEndsClearingTheOutgoingSlot) {
  SceneFade fade = pending(0.5f);
  struct Step {
    float t;
    bool running;
    float progress;
    bool clear;
  };
  const Step steps[] = {{10.0f, true, 0.0f, false},
                        {10.25f, true, 0.5f, false},
                        {9.0f, true, 0.0f, false},  // time ran back: no restart
                        {10.4f, true, 0.8f, false},
                        {10.5f, false, 1.0f, true},
                        {10.6f, false, 1.0f, false}};
  for (const Step& expected : steps) {
    SCOPED_TRACE(expected.t);
    const auto step = render::crossfade_step(fade, expected.t);
    EXPECT_EQ(step.running, expected.running);
    EXPECT_NEAR(step.progress, expected.progress, 1e-5f);
    EXPECT_EQ(step.clear_outgoing, expected.clear);
    const auto params = render::present_params(fade, step, 200, 100);
    EXPECT_NEAR(params.v[0], expected.progress, 1e-5f);
    EXPECT_FLOAT_EQ(params.v[3], 2.0f);
  }
  // The step at 9.0 showed progress 0 but left the start where it was.
  EXPECT_FLOAT_EQ(fade.start, 10.0f);
  EXPECT_EQ(fade.phase, SceneFade::Phase::None);
}

TEST(SceneFade, UniformCarriesWipeAndTheSeedsTopBitsOnlyWhileRunning) {
  SceneFade fade = pending(1.0f, 0x0123'4567'89AB'CDEFull, 3);
  const auto step = render::crossfade_step(fade, 2.0f);
  const auto params = render::present_params(fade, step, 100, 100);
  EXPECT_FLOAT_EQ(params.v[1], 3.0f);
  // The top 24 of the seed's 64 bits are 0x012345. A float holds 24 bits exactly, so dividing by
  // 2^24 loses nothing and the values can be compared for equality.
  EXPECT_EQ(params.v[2], static_cast<float>(0x012345) / 16777216.0f);
  // The fade still holds wipe 3 and its seed, but a default step passes neither on. Progress reads
  // 1, and 100 / 50 gives 2.
  const auto idle = render::present_params(fade, {}, 100, 50);
  EXPECT_EQ(idle.v, (render::Vec4{1, 0, 0, 2}));
}

// An outgoing slot that has a scene is left out of the first frame, which renders the incoming
// slot alone; without a scene both are rendered. After that the slots take turns, counted by
// fade.frames, so the calls must come once per frame and in order.
TEST(SceneFade, SlotChoiceAlternatesDuringACrossfade) {
  struct Case {
    bool outgoing_has_scene;
    std::vector<std::vector<std::uint32_t>> frames;  // incoming slot 1, outgoing 0
  };
  const Case cases[] = {{true, {{1}, {0}, {1}}}, {false, {{0, 1}, {0}, {1}}}};
  for (const Case& c : cases) {
    SceneFade fade = pending(1.0f);
    for (const auto& expected : c.frames) {
      EXPECT_EQ(render::choose_slots(fade, true, 1, c.outgoing_has_scene), expected);
    }
    EXPECT_EQ(fade.frames, 3u);
  }
  SceneFade idle;
  // With no crossfade running only the shown slot is rendered, and the frame is not counted.
  EXPECT_EQ(render::choose_slots(idle, false, 1, true), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(idle.frames, 0u);
}

// Faces without a value are passed over. In the fifth row the first face gives 1, although the
// second would give 2 on its own. A face whose first value is 0 counts for nothing, so the result
// is 255, as with no faces.
TEST(FaceFxState, FirstActiveFaceDecides) {
  using render::FaceFxLevels;
  using Faces = std::vector<std::optional<FaceFxLevels>>;
  struct Case {
    Faces faces;
    std::uint8_t state;
  };
  const Case cases[] = {{{}, 255},
                        {{std::nullopt}, 255},
                        {{std::nullopt, FaceFxLevels{1, 0.7f, 0.6f}}, 2},
                        {{std::nullopt, FaceFxLevels{1, 0.7f, 0.4f}}, 0},
                        {{FaceFxLevels{2, 0.2f, 0.9f}, FaceFxLevels{1, 0.7f, 0.6f}}, 1},
                        {{FaceFxLevels{0, 0.9f, 0.9f}}, 255}};
  for (const Case& c : cases) EXPECT_EQ(render::face_fx_state(c.faces), c.state) << c.faces.size();
}

// Trails are held to 0..0.95. The frame number is the song time in whole sixtieths of a second,
// never below 0: 1.51 * 60 = 90.6 becomes 90, and -3 becomes 0.
TEST(PostUniform, ClampsTrailsAndCountsFramesFromSongTime) {
  core::scene::Post settings;
  core::features::MusicFrame frame;
  struct Case {
    float trails, t, want_trails, want_frame;
  };
  for (const Case c : {Case{2.0f, -3.0f, 0.95f, 0.0f}, Case{-1.0f, 1.51f, 0.0f, 90.0f}, Case{0.5f, 0.0f, 0.5f, 0.0f}}) {
    settings.trails = c.trails;
    frame.time_s = c.t;
    const auto post = render::post_uniform(settings, frame, 2, true, 300, 150);
    EXPECT_FLOAT_EQ(post.a[1], c.want_trails);
    EXPECT_FLOAT_EQ(post.c[1], c.want_frame);
    EXPECT_FLOAT_EQ(post.c[2], 2.0f);
    EXPECT_FLOAT_EQ(post.c[3], 1.0f);
    EXPECT_EQ(post.d, (render::Vec4{2.0f, 1.0f, 0.0f, 0.0f}));
  }
}

}  // namespace
