// The effect step on the processor: run states on their triggers, the
// envelope, the storm windows, the light slots, the orbit members and the
// table limit, with a hand-made effect state and music frames as the clock.
#include <gtest/gtest.h>

#include <cmath>

#include "render/detail/cine/vfx/step.hpp"

namespace {

using core::vfx::OrbitKind;
using core::vfx::VfxAnchor;
using core::vfx::VfxKind;
using core::vfx::VfxMode;
using render::cine::FrameU;
using render::cine::vfx::Item;
using render::cine::vfx::OrbitRun;
using render::cine::vfx::VfxInst;
using render::cine::vfx::VfxState;

// Fields not set here keep the record's defaults, so each test states only what it depends on. An
// empty name leaves the effect out of reach of the pending names.
core::vfx::Vfx effect(VfxKind kind, VfxMode mode, std::string name = "") {
  core::vfx::Vfx v;
  v.kind = kind;
  v.trigger.mode = mode;
  v.name = std::move(name);
  return v;
}

// One effect state, frame and music record serve every step of a test, so run states, smoothed
// levels and the light count carry over from one step to the next unless the test resets them.
class VfxStepTest : public ::testing::Test {
 protected:
  VfxStepTest() {
    frame_.fwd = {0.0f, 0.0f, -1.0f, 0.0f};
    frame_.eye = {0.0f, 0.35f, 1.0f, 1.0f};
    frame_.res = {64.0f, 36.0f, 1.0f / 64.0f, 1.0f / 36.0f};
    // With an identity projection the on-screen size of a unit depends on the 36 rows alone, which
    // keeps the pixel size checked further down easy to work out.
    frame_.vp_nj = render::frame::math::kIdentity;
    light_.aura = 1.0f;
    light_.orbit = 1.0f;
    light_.particles = 1.0f;
  }

  // The element index is read before the push, so it equals the item's own index in the list.
  void add(const core::vfx::Vfx& v) { state_.items.push_back(Item{.record = v, .element = state_.items.size()}); }
  // The seed is the same for every run, so two runs with equal records can be compared member by
  // member.
  void add_orbit(core::vfx::Orbit o) { state_.orbit_runs.push_back(OrbitRun{.record = std::move(o), .seed = 7}); }

  // One frame at song time `time`.
  void step(float time) {
    // Only the time changes here; beat, bar, tempo and levels stay as the test last set them.
    music_.time_s = time;
    const render::cine::vfx::VfxInputs in{.music = music_,
                                             .face = {},
                                             .light = light_,
                                             .colours = colours_,
                                             .world = world_,
                                             .channels = {},
                                             .quality = 1.0f};
    render::cine::vfx::vfx_frame(state_, in, frame_);
  }

  VfxState state_;
  FrameU frame_;
  core::features::MusicFrame music_;
  render::cine::drive::VfxLight light_;
  std::vector<core::scene::LinearRgb> colours_{{1.0f, 0.2f, 0.1f}, {0.1f, 0.3f, 1.0f}, {0.2f, 1.0f, 0.4f}};
  render::cine::prep::WorldPaletteState world_;
};

TEST_F(VfxStepTest, AllStartsEveryNamedFiredEmissionThatIsReady) {
  add(effect(VfxKind::Fire, VfxMode::Manual, "a"));
  add(effect(VfxKind::Fire, VfxMode::Kick, "b"));
  add(effect(VfxKind::Fire, VfxMode::Band, "c"));
  add(effect(VfxKind::Fire, VfxMode::Manual));  // no name: never triggered
  add(effect(VfxKind::Fire, VfxMode::Manual, "cooling"));
  // The run state is written by hand, as if a name had started this item before the first step.
  state_.items[4].run = {.fired = 1, .fired_at = 9.8f};  // started 0.2 s ago, cooldown 0.5 s
  step(9.9f);
  state_.pending = {"all"};
  step(10.0f);
  // Kick and band effects start by name too, without their own trigger. The unnamed item stays at
  // zero, and the cooling one keeps 9.8 because 0.2 s is short of its cooldown. A start on the 9.9
  // step, which had no names, would show here as well.
  const float started[] = {10.0f, 10.0f, 10.0f, 0.0f, 9.8f};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(state_.items[i].run.fired, i == 3 ? 0u : 1u) << i;
    EXPECT_FLOAT_EQ(state_.items[i].run.fired_at, started[i]) << i;
  }
  EXPECT_TRUE(state_.pending.empty());  // the names apply to one frame
  // Once past its cooldown a name starts it again; others keep their start.
  state_.pending = {"cooling"};
  // By now 10.4 - 9.8 = 0.6 s have passed, more than the 0.5 s cooldown.
  step(10.4f);
  EXPECT_FLOAT_EQ(state_.items[4].run.fired_at, 10.4f);
  EXPECT_FLOAT_EQ(state_.items[0].run.fired_at, 10.0f);
}

TEST_F(VfxStepTest, AOneSecondEmissionFadesInAndOutByItsAnchor) {
  struct Case {
    VfxAnchor anchor;
    float age, fade;
    std::size_t instances;
  };
  // A head emission is at half strength after 0.06 s, full at 0.12 s and back to half 0.15 s
  // before its end. At exactly 1.0 s it still has an instance with fade 0; after that it has none.
  // For shoulders at 0.25 s, smoothstep gives 0.0741 for 0.25 / 1.5 in and 0.5 for 0.75 / 1.5 out,
  // and their product is 0.0370.
  const Case cases[] = {
      {VfxAnchor::Head, 0.06f, 0.5f, 1},      {VfxAnchor::Head, 0.12f, 1.0f, 1},
      {VfxAnchor::Head, 0.5f, 1.0f, 1},       {VfxAnchor::Head, 0.85f, 0.5f, 1},
      {VfxAnchor::Head, 1.0f, 0.0f, 1},       {VfxAnchor::Head, 1.05f, 0.0f, 0},
      {VfxAnchor::Shoulders, 0.5f, 0.0672154f, 2},  // 1.5 s fades both ways: 0.259 squared
      {VfxAnchor::Shoulders, 0.25f, 0.0370370f, 2},
  };
  for (const Case& c : cases) {
    VfxState fresh;
    // The ages do not only rise from case to case, and a step back in time would return the
    // emission to idle, so each case needs a new state.
    state_ = std::move(fresh);
    core::vfx::Vfx v = effect(VfxKind::Fire, VfxMode::Manual, "burst");
    v.duration = 1.0f;
    v.anchor = c.anchor;
    v.position = {0.1f, 0.0f, 0.0f};
    add(v);
    // Started at time 0, so the time given to the step is the emission's age.
    state_.items[0].run = {.fired = 1, .fired_at = 0.0f};
    step(c.age);
    ASSERT_EQ(state_.instances.size(), c.instances) << c.age;
    for (const VfxInst& inst : state_.instances) EXPECT_NEAR(inst.col2[3], c.fade, 1e-4f) << c.age;
    if (c.instances == 2) {
      // Mirrored about the face: the offset goes outward on either side.
      const auto& [l, r] = std::pair{state_.instances[0].pos, state_.instances[1].pos};
      // A default anchor matches the empty face inputs that the fixture passes.
      const render::cine::elements::FaceAnchor face;
      EXPECT_NEAR(l[0] - face.centre.x, -(r[0] - face.centre.x), 1e-5f);
      EXPECT_NEAR(l[1], r[1], 1e-6f);
      // The left copy comes first and carries side -1, the right one +1.
      EXPECT_FLOAT_EQ(state_.instances[0].c[2], -1.0f);
      EXPECT_FLOAT_EQ(state_.instances[1].c[2], 1.0f);
    }
  }
}

// With no tempo a bar counts as 240 s. Bar 7.5 with a trigger every bar is halfway through, so the
// age is 120 s, and at 0.01 frames per second that is frame 1.2: frame 1, blended 0.2 towards
// frame 2.
TEST_F(VfxStepTest, ABarAtTempoZeroLastsFourMinutes) {
  render::cine::vfx::Book book;
  book.cols = book.rows = 2;
  book.frame_count = 4;
  book.emission.assign(4, {0.5f, 0.5f, 0.5f});
  state_.books.push_back(std::move(book));
  core::vfx::Vfx v = effect(VfxKind::Flipbook, VfxMode::Bar);
  v.fps = 0.01f;  // four frames last 400 s
  v.trigger.every = 1.0f;
  add(v);
  state_.items[0].has_book = true;
  music_.tempo_bpm = 0.0f;
  music_.bar = 7.5f;
  step(1.0f);
  ASSERT_EQ(state_.instances.size(), 1u);
  const VfxInst& inst = state_.instances[0];
  EXPECT_NEAR(inst.b[0], 120.0f, 1e-3f);  // half a bar
  EXPECT_FLOAT_EQ(inst.b[1], 1.0f);       // frame 1.2
  EXPECT_NEAR(inst.b[2], 0.2f, 1e-4f);
  EXPECT_FLOAT_EQ(inst.c[0], 2.0f);
  ASSERT_EQ(state_.draws.size(), 1u);
  EXPECT_TRUE(state_.draws[0].has_book);
}

TEST_F(VfxStepTest, AStormWindowFlashesOnlyOnAHeardBeat) {
  core::vfx::Vfx v = effect(VfxKind::Clouds, VfxMode::Always);
  v.flash.share = 1.0f;
  v.flash.rim = 1.0f;
  v.light = 1.0f;
  add(v);
  // The second level starts again at time 0 after 63. An always-on effect still gives its one
  // instance after such a jump back.
  for (const float level : {0.0f, 1.0f}) {
    music_.kick_strength.fill(level);
    int flashes = 0;
    for (int i = 0; i < 64; ++i) {
      // Four samples fall in each beat, at 0.1, 0.35, 0.6 and 0.85, over sixteen beats.
      music_.beat = 0.1f + 0.25f * static_cast<float>(i);
      // The step adds its lights to the frame's count, so without this reset the counts below
      // would include those of earlier steps.
      frame_.cnt[0] = 0.0f;
      step(static_cast<float>(i));
      ASSERT_EQ(state_.instances.size(), 1u);
      const VfxInst& inst = state_.instances[0];
      if (inst.d[0] > 0.0f) {
        ++flashes;
        EXPECT_EQ(frame_.cnt[0], 2.0f);  // the rim light and the flash light
        EXPECT_EQ(frame_.lights[0].ex[1], 1.0f);
        EXPECT_EQ(frame_.lights[1].ex[1], 0.0f);
      } else {
        // Between flashes neither light takes a slot, although the effect's light is 1.
        EXPECT_EQ(frame_.cnt[0], 0.0f);
      }
    }
    if (level == 0.0f) {
      EXPECT_EQ(flashes, 0);
    } else {
      EXPECT_GT(flashes, 0);
    }
  }
}

TEST_F(VfxStepTest, ALightPastTheTwelfthSlotIsCountedAndDropped) {
  for (int i = 0; i < 2; ++i) {
    core::vfx::Vfx v = effect(VfxKind::Fire, VfxMode::Always);
    v.light = 1.0f;
    v.position = {0.5f * static_cast<float>(i), 0.0f, 0.0f};
    add(v);
  }
  // Eleven slots are taken, which leaves index 11 for the first effect and none for the second.
  frame_.cnt[0] = 11.0f;
  // Filler values, so that the checks below prove the slot was overwritten.
  frame_.lights[11].pos = {9.0f, 9.0f, 9.0f, 0.0f};
  step(1.0f);
  EXPECT_EQ(frame_.cnt[0], 12.0f);
  EXPECT_EQ(state_.lights_added, 1u);
  EXPECT_EQ(state_.lights_dropped, 1u);
  EXPECT_EQ(frame_.lights[11].pos[3], 1.0f);  // a point light
  // The effects stand 0.5 apart, so this shows that the earlier item got the slot.
  EXPECT_FLOAT_EQ(frame_.lights[11].pos[0], state_.instances[0].pos[0]);
  EXPECT_EQ(frame_.lights[11].col[3], -1.0f);
}

// A step 0.2 s back keeps the run, while a further 0.3 s clears it together with its stored level.
// A manual effect then draws nothing until it is named again.
TEST_F(VfxStepTest, AJumpBackReturnsEmissionsToIdle) {
  add(effect(VfxKind::Fire, VfxMode::Manual, "a"));
  state_.items[0].run = {.fired = 1, .fired_at = 1.0f, .last_level = 0.7f};
  step(5.0f);
  step(4.8f);  // jitter
  EXPECT_EQ(state_.items[0].run.fired, 1u);
  step(4.5f);  // a seek back of 0.3 s
  EXPECT_EQ(state_.items[0].run.fired, 0u);
  EXPECT_EQ(state_.items[0].run.last_level, 0.0f);
  EXPECT_TRUE(state_.instances.empty());
}

TEST_F(VfxStepTest, TheFrameRecordCarriesClocksCameraAndLevels) {
  add(effect(VfxKind::Fire, VfxMode::Always));
  music_.beat = 12.5f;
  music_.bar = 3.125f;
  music_.high = 0.5f;
  step(2.0f);
  step(2.25f);  // a full step toward the high level
  const auto& v = state_.frame_uniform;
  EXPECT_EQ(v.eye[3], 2.25f);
  EXPECT_EQ(v.right[3], 12.5f);
  EXPECT_EQ(v.up[3], 3.125f);
  EXPECT_EQ(v.fwd[2], -1.0f);
  EXPECT_EQ(v.right[0], 1.0f);
  EXPECT_EQ(v.up[1], 1.0f);
  EXPECT_FLOAT_EQ(v.env[0], 0.5f);
  // One unit covers 18 of the 36 rows, so a pixel is 2 / 36 of a unit.
  EXPECT_FLOAT_EQ(v.env[2], 2.0f / 36.0f);  // identity projection: one unit is half the height
}

core::vfx::Orbit orbit_of(std::uint32_t count, std::vector<OrbitKind> kinds) {
  core::vfx::Orbit o;
  o.count = count;
  o.kinds = std::move(kinds);
  // No hue turn by default, so colours move only in the test that sets one.
  o.hue = 0.0f;
  return o;
}

TEST_F(VfxStepTest, OrbitMembersByCountKindAndModeWeight) {
  struct Case {
    std::uint32_t count;
    OrbitKind kind;
    float weight;
    std::size_t shown;
  };
  // The weight applies before the cap of 48: 100 prisms at 0.5 make 50, cut to 48, where capping
  // first would give 24. Swirls ignore the weight, even at 0.
  const Case cases[] = {
      {100, OrbitKind::Prism, 1.0f, 48}, {100, OrbitKind::Prism, 0.5f, 48}, {48, OrbitKind::Prism, 0.5f, 24},
      {48, OrbitKind::Swirl, 0.5f, 48},  {48, OrbitKind::Swirl, 0.0f, 48},  {0, OrbitKind::Prism, 1.0f, 0},
  };
  for (const Case& c : cases) {
    state_.orbit_runs.clear();
    add_orbit(orbit_of(c.count, {c.kind}));
    light_.flare_mode = c.weight;
    step(1.0f);
    EXPECT_EQ(state_.instances.size(), c.shown) << c.count << " " << c.weight;
    if (c.shown > 0) {
      ASSERT_EQ(state_.draws.size(), 1u);  // one run for them all
      EXPECT_EQ(state_.draws[0].count, c.shown);
    }
  }
}

TEST_F(VfxStepTest, FluidGainSharesTenMembersWorthAmongTheFluids) {
  light_.particles = 0.8f;
  // The gain is the particle level times 10 / count, at most the level itself: 2 swirls keep 0.8,
  // and 20 get 0.8 * 10 / 20 = 0.4.
  for (const auto& [count, gain] : {std::pair{2u, 0.8f}, std::pair{20u, 0.4f}}) {
    state_.orbit_runs.clear();
    add_orbit(orbit_of(count, {OrbitKind::Swirl}));
    step(1.0f);
    ASSERT_EQ(state_.instances.size(), count);
    for (const VfxInst& inst : state_.instances) {
      EXPECT_FLOAT_EQ(inst.col[3], gain);
      EXPECT_FLOAT_EQ(inst.d[3], 1.5f);  // a swirl's quad factor
      EXPECT_FLOAT_EQ(inst.a[0], 13.0f);
    }
  }
  state_.orbit_runs.clear();
  add_orbit(orbit_of(3, {OrbitKind::Prism}));
  step(1.0f);
  for (const VfxInst& inst : state_.instances) EXPECT_FLOAT_EQ(inst.d[3], 1.15f);
}

TEST_F(VfxStepTest, AFullHueTurnReturnsTheColours) {
  music_.mid = 1.0f;  // the hue band
  std::vector<std::vector<VfxInst>> seen;
  for (const float hue : {0.0f, 1.0f, 0.5f}) {
    state_.orbit_runs.clear();
    core::vfx::Orbit o = orbit_of(4, {OrbitKind::Prism});
    o.color = 0;
    o.color2 = 1;
    o.hue = hue;
    add_orbit(o);
    step(0.0f);
    step(0.25f);  // the hue level reaches 1
    // A copy, because the next step fills the instance list anew.
    seen.push_back(state_.instances);
  }
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(seen[1][k].col[ch], seen[0][k].col[ch], 1e-5f);
      EXPECT_NEAR(seen[1][k].col2[ch], seen[0][k].col2[ch], 1e-5f);
    }
    // Without this check the test would also pass if the hue were ignored.
    EXPECT_GT(std::abs(seen[2][k].col[0] - seen[0][k].col[0]), 0.05f);  // half a turn moves them
  }
}

TEST_F(VfxStepTest, OrbitGroupsStopAtTheTableLimitEmissionsDoNot) {
  for (int i = 0; i < 250; ++i) add(effect(VfxKind::Fire, VfxMode::Always));
  add_orbit(orbit_of(48, {OrbitKind::Prism}));
  step(1.0f);
  EXPECT_EQ(state_.instances.size(), 256u);
  // Orbit groups come after the emissions, so the last draw is theirs: 256 - 250 leaves room for 6
  // of the 48 prisms.
  EXPECT_EQ(state_.draws.back().count, 6u);
  for (int i = 0; i < 10; ++i) add(effect(VfxKind::Fire, VfxMode::Always));
  step(1.1f);
  EXPECT_EQ(state_.instances.size(), 260u);  // no orbit member past the limit
  // Each emission has its own draw, and an orbit group with no room adds no empty one.
  EXPECT_EQ(state_.draws.size(), 260u);
}

}  // namespace
