// The cinematic frame's GPU-free decisions: the internal size, the clock and
// camera history, the particle workgroups and the order of the passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/detail/cine/frame_steps.hpp"

namespace render_test {
namespace {

using namespace render::cine;

TEST(InternalSize, TheRenderScaleKeepsTheWidthWithin3840) {
  struct Case {
    std::uint32_t width, height, requested;
    InternalSize expected;
  };
  // At 1920 wide a scale of 2 gives exactly 3840, and a request for 3 would give 5760, so it drops
  // to 2. A picture already wider than the limit keeps its size at scale 1, and a request for 0
  // counts as 1. The row with width 0 covers a limit that cannot be found by dividing by the
  // width.
  const Case cases[] = {
      {1920, 1080, 2, {3840, 2160, 2}}, {1920, 1080, 3, {3840, 2160, 2}}, {4000, 2000, 3, {4000, 2000, 1}},
      {1280, 720, 0, {1280, 720, 1}},   {0, 10, 2, {0, 20, 2}},            {96, 54, 1, {96, 54, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal_size(c.width, c.height, c.requested), c.expected) << c.width << " x" << c.requested;
  }
}

TEST(FrameClock, StepsAreCappedAndTheCameraHistoryClearsOnJumps) {
  const Clock::time_point t0{};
  // Without an earlier frame there is no time to step over. A long pause counts as a quarter of a
  // second at most, so 2 s gives 0.25.
  EXPECT_EQ(frame_step_seconds(std::nullopt, t0), 0.0f);
  EXPECT_NEAR(frame_step_seconds(t0, t0 + std::chrono::milliseconds(16)), 0.016f, 1e-6f);
  EXPECT_EQ(frame_step_seconds(t0, t0 + std::chrono::seconds(2)), 0.25f);
  // A first frame has nothing to jump from, so the history holds. After that a gap of 0.2 s is
  // accepted and one of 0.3 s is not, while any step backwards clears it, even one of 0.01 s.
  EXPECT_TRUE(camera_history_holds(std::nullopt, 5.0f));
  EXPECT_FALSE(camera_history_holds(10.0f, 10.3f)) << "0.3 s later";
  EXPECT_TRUE(camera_history_holds(10.0f, 10.2f)) << "0.2 s later";
  EXPECT_FALSE(camera_history_holds(10.0f, 9.99f)) << "backwards";
}

TEST(GridOrder, AHeightFieldIsDrawnLastRowFirstWhenTheViewLooksTowardItsMinusZ) {
  namespace m = render::frame::math;
  constexpr float kHalfTurn = 3.14159265f;
  struct Case {
    const char* what;
    m::Mat4 placement;
    m::Vec3 forward;
    bool last_row_first;
  };
  // What counts is the view direction against the field's own z axis after placement. A half turn
  // or a mirror in z makes that axis point to the world's -z, so the same view now looks toward
  // its plus z and the answer flips. A view at right angles to the axis gives false, and size and
  // position leave the answer alone.
  const Case cases[] = {
      {"looking down -z", m::kIdentity, {0, 0, -1}, true},
      {"looking down +z", m::kIdentity, {0, 0, 1}, false},
      {"looking along x: either order", m::kIdentity, {1, 0, 0}, false},
      {"from above, a little toward -z", m::kIdentity, {0, -0.99f, -0.14f}, true},
      {"sized and raised", m::compose({3, -1, 2}, m::axis_angle({0, 1, 0}, 0), {30, 4, 30}), {0, -0.5f, -0.8f}, true},
      {"turned half round about y", m::compose({}, m::axis_angle({0, 1, 0}, kHalfTurn), {1, 1, 1}), {0, 0, -1}, false},
      {"mirrored in z", m::compose({}, m::axis_angle({0, 1, 0}, 0), {1, 1, -1}), {0, 0, -1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_last_row_first(c.placement, c.forward), c.last_row_first) << c.what;
}

TEST(SplatWorkgroups, SpreadOverYPastTheLimit) {
  using Groups = std::array<std::uint32_t, 3>;
  // A group holds 256 particles, so particle 257 needs a second one.
  EXPECT_EQ(splat_workgroups(1), (Groups{1, 1, 1}));
  EXPECT_EQ(splat_workgroups(257), (Groups{2, 1, 1}));
  // 65534 x 256 + 1 particles first need all 65535 groups of x, which still hold them.
  EXPECT_EQ(splat_workgroups(16'776'705), (Groups{65535, 1, 1}));
  // One particle more than 65535 x 256 = 16,776,960 no longer fits in a single row of groups. The
  // count in x stays at 65535 and y rises to 2, which gives more groups than the particles fill.
  EXPECT_EQ(splat_workgroups(16'776'961), (Groups{65535, 2, 1}));
  EXPECT_EQ(splat_workgroups(20'000'000), (Groups{65535, 2, 1}));
}

std::vector<std::string_view> labels(const PassPlan& plan) {
  std::vector<std::string_view> out;
  for (const PlannedPass& p : plan.passes) out.push_back(p.label);
  return out;
}

bool has(const PassPlan& plan, PassId id) {
  return std::ranges::any_of(plan.passes, [&](const PlannedPass& p) { return p.id == id; });
}

// The index of the first pass with this id, or the number of passes when there is none. A caller
// that indexes the plan with the result needs the pass to be present.
std::size_t position(const PassPlan& plan, PassId id) {
  return static_cast<std::size_t>(
      std::ranges::find_if(plan.passes, [&](const PlannedPass& p) { return p.id == id; }) - plan.passes.begin());
}

TEST(WireGlow, TheBrightestCagedFaceGatesTheGlowAndTheRadiusFollowsTheHeight) {
  struct Case {
    std::vector<float> glows;
    std::uint32_t height;
    WireGlow expected;
  };
  // With no glow above zero the result is the default one. In the third row the NaN is passed over
  // and 2.0 wins. The radius is the height divided by 180: 1080 gives 6 and 2160 gives 12, while
  // 54 would give 0.3 and is raised to 1.
  const Case cases[] = {
      {{}, 1080, {}},
      {{0.0f, -1.0f}, 1080, {}},
      {{0.5f, 2.0f, std::nanf("")}, 1080, {2.0f, 6.0f}},
      {{1.0f}, 2160, {1.0f, 12.0f}},
      {{1.0f}, 54, {1.0f, 1.0f}},  // a small frame keeps a radius of one pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wire_glow_of(c.glows, c.height), c.expected) << c.glows.size() << " at " << c.height;
  }
}

TEST(PassPlan, TheAlwaysRunningPassesInOrderWithTheirLoads) {
  // Default conditions leave only the passes that run in each frame. The numbers used on
  // plan.passes below are places in this list, so a pass added to it shifts them and they must be
  // changed with it.
  const PassPlan plan = plan_passes({});
  const std::vector<std::string_view> expected{
      "cine wire glow", "cine geometry", "cine resolve", "fog", "fog blur h", "fog blur v", "compose", "taa", "vfx",
      "prefilter", "down", "down", "down", "down", "down", "up", "up", "up", "up", "up", "tonemap"};
  EXPECT_EQ(labels(plan), expected);
  const PlannedPass& glow = plan.passes[0];
  EXPECT_EQ(glow.colour.front(), (PlannedAttachment{Target::Glow, 0, Load::Clear})) << "cleared without a glow";
  const PlannedPass& geometry = plan.passes[1];
  EXPECT_EQ(geometry.colour.front(), (PlannedAttachment{Target::Image, 0, Load::Clear}));
  EXPECT_EQ(geometry.depth, (PlannedAttachment{Target::Depth, 0, Load::Clear}));
  const PlannedPass& resolve = plan.passes[2];
  // The resolve loads the image because the geometry pass has just drawn into it; clearing here
  // would lose that picture. The linear depth is written for the first time and starts cleared.
  EXPECT_EQ(resolve.colour, (std::vector<PlannedAttachment>{{Target::Image, 0, Load::Load}, {Target::LinearDepth, 0, Load::Clear}}));
  // One timing spans the three fog passes, so it begins on the first of them and ends on the last.
  EXPECT_TRUE(plan.passes[3].timing_begin && !plan.passes[3].timing_end) << "the fog times its begin only";
  EXPECT_TRUE(!plan.passes[5].timing_begin && plan.passes[5].timing_end) << "the second blur its end";
  EXPECT_EQ(plan.passes[7].colour.front(), (PlannedAttachment{Target::Image, 2, Load::Clear}));
  const PlannedPass& last_up = plan.passes[19];
  // The last of the five up passes has level 1 and draws into bloom level 0. It loads that level,
  // so what is already stored there is kept under the new result.
  EXPECT_EQ(last_up.level, 1u);
  EXPECT_EQ(last_up.colour.front(), (PlannedAttachment{Target::Bloom, 0, Load::Load}));
  EXPECT_TRUE(last_up.timing_end && !last_up.timing_begin);
  EXPECT_EQ(plan.current, 2u) << "no effect moved the frame out of the history image";
  // The history index picks between images 2 and 3, and the frame stays in the chosen one while no
  // later pass moves it.
  EXPECT_EQ(plan_passes({.history = 1}).current, 3u);
}

TEST(PassPlan, ConditionsAddAndMovePasses) {
  const WireRanges face_wires{3, 5, 9};
  struct Case {
    const char* what;
    PassConditions c;
    std::vector<PassId> present, absent;
  };
  // Each row names only the passes its condition decides, and other passes may be in the plan as
  // well. Rows 1 and 11 are used again by number after the loop, so new rows belong at the end.
  const Case cases[] = {
      {"aperture 0", {.wires = face_wires, .model_draws = true, .model_groups = true},
       {PassId::VfxLate}, {PassId::DofSeed, PassId::Dof, PassId::WireLate, PassId::VfxEarly}},
      {"aperture above 0, face wires", {.wires = face_wires, .model_draws = true, .model_groups = true, .aperture = 2},
       {PassId::DofSeed, PassId::VfxEarly, PassId::Dof, PassId::WireLate}, {PassId::VfxLate}},
      {"aperture above 0, no face wires", {.wires = {0, 4, 9}, .model_draws = true, .model_groups = true, .aperture = 2},
       {PassId::Dof}, {PassId::WireLate}},
      {"wire glow 0", {.wire_glow = 0, .wires = face_wires}, {PassId::WireGlow}, {PassId::GlowBlurH, PassId::GlowBlurV}},
      {"wire glow", {.wire_glow = 1, .wires = face_wires}, {PassId::WireGlow, PassId::GlowBlurH, PassId::GlowBlurV}, {}},
      {"no shadow light", {}, {}, {PassId::Shadow}},
      {"shadow light", {.shadow_light = true}, {PassId::Shadow}, {}},
      {"inner light off", {}, {}, {PassId::InnerOpen, PassId::InnerShaft, PassId::InnerComp, PassId::InnerDust}},
      {"no dancers world", {.dancers = false}, {}, {PassId::Dancers}},
      {"particles", {.particles = 5}, {PassId::Splat}, {}},
      {"no particles", {}, {}, {PassId::Splat}},
      {"cut front", {.cut_front_off = false, .model_draws = true, .model_groups = true}, {PassId::CutFront}, {}},
      {"cut front switched off", {.cut_front_off = true, .model_draws = true, .model_groups = true}, {}, {PassId::CutFront}},
  };
  for (const Case& c : cases) {
    const PassPlan plan = plan_passes(c.c);
    for (PassId id : c.present) EXPECT_TRUE(has(plan, id)) << c.what << " " << static_cast<int>(id);
    for (PassId id : c.absent) EXPECT_FALSE(has(plan, id)) << c.what << " " << static_cast<int>(id);
  }
  const PassPlan late = plan_passes(cases[1].c);
  // The face wires come after the depth of field, so the blur does not reach them.
  EXPECT_LT(position(late, PassId::Dof), position(late, PassId::WireLate));
  const PassPlan early = plan_passes({.motion_blur = 1});
  EXPECT_LT(position(early, PassId::MotionBlur), position(early, PassId::VfxLate)) << "the effects after motion blur";
  const PassPlan cut = plan_passes(cases[11].c);
  // With a cut front the geometry pass loads the image instead of clearing it as in the default
  // plan, so what was drawn there earlier in the frame survives.
  EXPECT_EQ(cut.passes[position(cut, PassId::Geometry)].colour.front().load, Load::Load);
}

TEST(PassPlan, TheCurrentImageMovesThroughDofMotionBlurAndInnerLight) {
  // Images 0 and 1 take turns, because a pass cannot sample the image it is writing. From the
  // history image the depth of field goes to 0. If the effects left the frame in 0, it goes to 1,
  // and motion blur then brings it back to 0.
  EXPECT_EQ(plan_passes({.aperture = 1}).current, 0u) << "dof out of the history image";
  EXPECT_EQ(plan_passes({.aperture = 1, .vfx_result = 0}).current, 1u) << "dof writes 1 - r";
  EXPECT_EQ(plan_passes({.aperture = 1, .motion_blur = 1, .vfx_result = 0}).current, 0u);
  // The inner light moves the frame by the same rule: to 0 from the history image, and to 1 when
  // the effects left it in 0. The shaft value picks the level its pass draws into, which starts
  // out transparent.
  const PassPlan inner = plan_passes({.inner_light = true, .shaft = 1});
  EXPECT_EQ(inner.current, 0u);
  EXPECT_EQ(inner.passes[position(inner, PassId::InnerShaft)].colour.front(),
            (PlannedAttachment{Target::InnerShaft, 1, Load::Transparent}));
  EXPECT_EQ(plan_passes({.inner_light = true, .vfx_result = 0}).current, 1u);
}

}  // namespace
}  // namespace render_test
