// The post passes drawn one at a time through the pipeline set at 32 x 32 on
// synthetic inputs, and the whole chain pass by pass over a view's targets
// and groups at 64 x 36 against goldens (rewritten with
// ZZ_UPDATE_GOLDENS=1, then looked at before they are committed).
#include <algorithm>
#include <cmath>

#include "cine_post_fixture.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/view_targets.hpp"
#include "test_support/golden.hpp"

namespace render_test {
namespace {

// Even, so that kSide / 2 gives the half-size fog and bloom pictures exactly: 16 x 16.
constexpr std::uint32_t kSide = 32;

// A picture whose texels all differ: a gradient in red and green with a blue checker.
std::vector<float> varied(std::uint32_t width, std::uint32_t height) {
  // Horizontal neighbours differ by 0.6 in blue, so a pass that mixes or shifts texels shows up in
  // a comparison. Red runs from 0.1 to 1.03 and green from 0.05 to 0.67 at a side of 32.
  std::vector<float> texels;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      texels.insert(texels.end(), {0.1f + 0.03f * static_cast<float>(x), 0.05f + 0.02f * static_cast<float>(y),
                                   (x + y) % 2 == 0 ? 0.8f : 0.2f, 1.0f});
    }
  }
  return texels;
}

// A picture as an Rgba16Float image holds it.
std::vector<float> as_stored(std::vector<float> texels) {
  // Values such as 0.1 have no exact half, so an expected picture has to go through the same
  // rounding as the image before it can be compared for equality.
  for (float& f : texels) f = half_to_float(float_to_half(f));
  return texels;
}

// The tolerance is relative, with magnitudes below 1e-3 treated as 1e-3 so that an expected zero
// still has some room: at a relative 1e-3, 0.5 may be off by 5e-4 and 0 by 1e-6. The count rises
// only on a mismatch, which limits the report to the first four. A size mismatch leaves this
// function before anything is indexed, but the calling test goes on.
void expect_near_all(const std::vector<float>& got, const std::vector<float>& expected, float relative,
                     const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::abs(got[i] - expected[i]) > relative * std::max(std::abs(expected[i]), 1e-3f) && wrong++ < 4) {
      ADD_FAILURE() << what << ": texel " << i / 4 << " channel " << i % 4 << " is " << got[i] << ", not " << expected[i];
    }
  }
}

class CinePostPassTest : public CinePostTest {
 protected:
  // The linear depth of the floor as the camera sees it, 6000 where the sky is.
  gpu::Texture floor_depth_image(const CineRecords& r, std::uint32_t width = kSide,
                                 std::uint32_t height = kSide) {
    // R32Float rather than a half format: near 6000 halves are 4 apart, too coarse for passes that
    // compare a depth with the floor plane.
    return image(width, height, floor_depth(r, width, height, 6000.0f), gpu::TextureFormat::R32Float);
  }
};

// Fog has two ways to be off, a density of zero in fog[0] and a cleared switch in fog2[2], and
// each is tried while the other is set.
TEST_F(CinePostPassTest, FogOffWritesClearAirAndTheCompositeKeepsTheScene) {
  CineRecords r = post_camera(kSide, kSide);
  r.frame.fog = {0.0f, 2.0f, 0.3f, 0.5f};
  r.frame.fog2 = {0.2f, 0.5f, 1.0f, 0.0f};  // on, but of no density
  const auto depth = floor_depth_image(r);
  // Clear air is no added light and a transmittance of 1 in alpha. Both 0 and 1 are exact as
  // halves, so the results can be compared for equality.
  const auto clear_air = uniform_rgba(kSide / 2, kSide / 2, {0, 0, 0, 1});
  EXPECT_EQ(pass("cine fog", r, {.c = &depth}, kSide / 2, kSide / 2), clear_air);
  r.frame.fog = {0.3f, 2.0f, 0.3f, 0.5f};
  r.frame.fog2[2] = 0.0f;  // dense, but off
  EXPECT_EQ(pass("cine fog", r, {.c = &depth}, kSide / 2, kSide / 2), clear_air);
  // The blur gets a picture that is plainly not clear air, so returning clear air proves that it
  // tests the fog settings itself and does not filter stale contents of its input.
  const auto foggy =
      image(kSide / 2, kSide / 2, uniform_rgba(kSide / 2, kSide / 2, {0.5f, 0.5f, 0.5f, 0.2f}));
  EXPECT_EQ(pass("cine fog blur h", r, {.a = &foggy, .c = &depth}, kSide / 2, kSide / 2), clear_air);

  const auto scene = varied(kSide, kSide);
  const auto hdr = image(kSide, kSide, scene);
  const auto fog = image(kSide / 2, kSide / 2, clear_air);
  // The scene was stored as halves when it was uploaded, so the expectation is rounded the same
  // way. The tolerance covers the arithmetic of adding the fog.
  expect_near_all(pass("cine compose", r, {.a = &hdr, .b = &fog, .c = &depth}, kSide, kSide), as_stored(scene), 1e-3f,
                  "the composite without fog or floor");
}

TEST_F(CinePostPassTest, AClearRoomCylinderTheRayMissesLeavesTheAirClear) {
  CineRecords r = post_camera(kSide, kSide);
  r.frame.fog = {0.3f, 3.0f, 0.2f, 0.0f};
  r.frame.fog2 = {0.0f, 0.5f, 1.0f, 0.0f};
  r.frame.fogc = {1, 1, 1, 0};
  // The centre is at x = 40 with radius 2, so the cylinder covers x from 38 to 42 and lies 4 to 8
  // ahead of the camera. At 8 ahead the view reaches about 8 * tan(0.5) = 4.4 to the side, so no
  // ray can touch it.
  r.frame.fogv = {40.0f, 0.0f, 0.0f, 2.0f};  // far off to the side
  r.frame.fogv2 = {4.0f, 0.0f, 0.1f, 1.0f};
  const auto depth = floor_depth_image(r);
  EXPECT_EQ(pass("cine fog", r, {.c = &depth}, kSide / 2, kSide / 2), uniform_rgba(kSide / 2, kSide / 2, {0, 0, 0, 1}));
  // Now centred on the origin with radius 3. The camera at z = 6 stays outside, with the near side
  // 3 ahead of it.
  r.frame.fogv = {0.0f, 0.0f, 0.0f, 3.0f};  // in front of the camera
  const auto seen = pass("cine fog", r, {.c = &depth}, kSide / 2, kSide / 2);
  // Alpha of texel (8, 8) in the 16 x 16 result, at index (8 * 16 + 8) * 4 + 3 = 547. Alpha holds
  // the transmittance, so fog on the ray pulls it below 1.
  const float centre = seen[(8 * 16 + 8) * 4 + 3];
  EXPECT_LT(centre, 0.99f) << "a ray through the cylinder is dimmed";
}

TEST_F(CinePostPassTest, FloorReflectionsOnlyOnTheFloorPlaneAndOnlyTheEnvironmentWhenRough) {
  CineRecords r = post_camera(kSide, kSide);
  r.frame.flr = {0.0f, 0.2f, 1.0f, 0.0f};
  r.frame.flr2 = {0.0f, 1.0f, 0.0f, 0.0f};
  r.frame.flrc = {1, 1, 1, 0};
  r.frame.flr3 = {0.0f, 0.0f, 1.0f, 2.0f};
  r.frame.sky = {0, 1.0f, 0.5f, 0.0f};
  r.frame.sky1 = {0.9f, 0.45f, 0.2f, 0};
  r.frame.bg = {0.3f, 0.3f, 0.4f, 0};
  const auto floor = floor_depth(r, kSide, kSide, 6000.0f);
  const auto depth = image(kSide, kSide, floor, gpu::TextureFormat::R32Float);
  std::vector<float> raised = floor;
  // Nearer than the plane; the grazing rows near the horizon, whose tolerance grows with depth, as sky.
  for (float& d : raised) d = d < 100.0f ? d * 0.8f : 6000.0f;
  const auto off_plane = image(kSide, kSide, raised, gpu::TextureFormat::R32Float);
  // With a black scene and clear fog, whatever red the composite returns must come from the floor
  // reflection, which is why the checks below can test a single channel against zero.
  const auto black = image(kSide, kSide, uniform_rgba(kSide, kSide, {0, 0, 0, 1}));
  const auto fog = image(kSide / 2, kSide / 2, uniform_rgba(kSide / 2, kSide / 2, {0, 0, 0, 1}));

  const auto reflected = pass("cine compose", r, {.a = &black, .b = &fog, .c = &depth}, kSide, kSide);
  // Counting lit pixels guards against a pass that reflects nothing, which would satisfy the zero
  // checks by itself. More than a quarter of the 1024 pixels, so over 256, have to be lit.
  std::size_t lit = 0;
  for (std::size_t i = 0; i < floor.size(); ++i) {
    if (floor[i] >= 5000.0f) {
      EXPECT_EQ(reflected[4 * i], 0.0f) << "beyond 5000: no reflection, pixel " << i;
    } else if (reflected[4 * i] > 0.0f) {
      ++lit;
    }
  }
  EXPECT_GT(lit, floor.size() / 4) << "the floor reflects the sky";
  // Same scene and fog, but each near depth is cut by a fifth, for example 10 to 8, so the points
  // rebuilt from it float above the floor and must be left alone.
  const auto raised_result = pass("cine compose", r, {.a = &black, .b = &fog, .c = &off_plane}, kSide, kSide);
  for (std::size_t i = 0; i < floor.size(); ++i) {
    EXPECT_EQ(raised_result[4 * i], 0.0f) << "pixels off the floor plane get no reflection, pixel " << i << " depth " << raised[i];
  }

  // flr[1] is the roughness. It was 0.2 above; at 0.8 the reflection may no longer depend on the
  // scene colour.
  r.frame.flr[1] = 0.8f;
  // The second scene is 50 in the sky pixels and still black on the floor. The floor pixels' own
  // colour is therefore equal in both runs, and a difference there could come only from reflected
  // scene pixels.
  auto bright = uniform_rgba(kSide, kSide, {0, 0, 0, 1});
  for (std::size_t i = 0; i < floor.size(); ++i) {
    if (floor[i] < 5000.0f) continue;
    bright[4 * i] = bright[4 * i + 1] = bright[4 * i + 2] = 50.0f;
  }
  const auto bright_sky = image(kSide, kSide, bright);
  const auto rough = pass("cine compose", r, {.a = &black, .b = &fog, .c = &depth}, kSide, kSide);
  const auto rough_bright = pass("cine compose", r, {.a = &bright_sky, .b = &fog, .c = &depth}, kSide, kSide);
  for (std::size_t i = 0; i < floor.size(); ++i) {
    // Sky pixels are skipped because their own input differs between the two scenes, 0 against 50.
    if (floor[i] >= 5000.0f) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(rough_bright[4 * i + k], rough[4 * i + k], 1e-3f) << "roughness 0.8 shows the environment only, pixel " << i;
    }
  }
}

// The antialiasing over a checker of two greys with a history between them,
// inside every neighbourhood box.
class CineTaaTest : public CinePostPassTest {
 protected:
  // The two greys alternate, so each 3 x 3 neighbourhood inside the picture contains both. A
  // history value between them lies inside the neighbourhood's range and is not clipped, which
  // leaves the blend weight as the one unknown.
  static constexpr std::array<float, 2> kGreys{0.2f, 0.6f};
  // Compresses 0 and up into the range 0 to 1; utw is the inverse. The floor of 1e-3 in utw keeps
  // the division finite as its argument reaches 1.
  static float tw(float c) { return c / (1.0f + c); }
  static float utw(float c) { return c / std::max(1.0f - c, 1e-3f); }
  // The midpoint is taken in the compressed space: tw(0.2) = 0.1667 and tw(0.6) = 0.375 average to
  // 0.2708, which utw turns back into about 0.371.
  static float history() { return utw(0.5f * (tw(kGreys[0]) + tw(kGreys[1]))); }
  static float current(std::uint32_t x, std::uint32_t y) { return kGreys[(x + y) % 2]; }

  // Draws one antialiasing pass over the checker with the flat history. The switches, matrices and
  // sizes come from r, so a test changes r between calls. The checker is kept in checker_ for
  // tests that expect the frame back unchanged.
  std::vector<float> run(const CineRecords& r) {
    std::vector<float> checker;
    for (std::uint32_t y = 0; y < kSide; ++y) {
      for (std::uint32_t x = 0; x < kSide; ++x) checker.insert(checker.end(), {current(x, y), current(x, y), current(x, y), 1});
    }
    const auto cur = image(kSide, kSide, checker);
    const float h = history();
    const auto past = image(kSide, kSide, uniform_rgba(kSide, kSide, {h, h, h, 1}));
    const auto depth = floor_depth_image(r);
    checker_ = checker;
    return pass("cine taa", r, {.a = &cur, .b = &past, .c = &depth}, kSide, kSide);
  }
  std::vector<float> checker_;
};

TEST_F(CineTaaTest, OffOrWithoutHistoryItPassesTheFrameThrough) {
  CineRecords r = post_camera(kSide, kSide);
  // pb[3] switches the antialiasing on and pc[3] says that a history exists. Each is cleared in
  // turn with the other set, so either one alone must stop the blend.
  r.frame.pb[3] = 0.0f;
  r.frame.pc[3] = 1.0f;
  const auto off = run(r);
  expect_near_all(off, checker_, 2e-3f, "antialiasing off");
  r.frame.pb[3] = 1.0f;
  r.frame.pc[3] = 0.0f;
  // checker_ is passed by reference and read inside the comparison, so it does not matter in which
  // order the arguments are evaluated: run has filled it by then.
  expect_near_all(run(r), checker_, 2e-3f, "no history");
}

TEST_F(CineTaaTest, AStaticCameraTakesATenthAndFastMotionAThirdOfTheFrame) {
  CineRecords r = post_camera(kSide, kSide);
  r.frame.pb[3] = 1.0f;
  r.frame.pc[3] = 1.0f;
  const auto still = run(r);
  // The expected blend for a weight alpha of the new frame. At 0.1 the greys become 0.9 * 0.371 +
  // 0.02 = 0.354 and 0.9 * 0.371 + 0.06 = 0.394; at 0.35 they become 0.311 and 0.451.
  const auto blended = [&](std::uint32_t x, std::uint32_t y, float alpha) {
    return (1.0f - alpha) * history() + alpha * current(x, y);
  };
  // The outer ring is left out, since its neighbourhoods reach past the picture.
  for (std::uint32_t y = 1; y + 1 < kSide; ++y) {
    for (std::uint32_t x = 1; x + 1 < kSide; ++x) {
      EXPECT_NEAR(still[(y * kSide + x) * 4], blended(x, y, 0.1f), 2e-3f) << x << "," << y;
    }
  }
  // The previous camera saw every point 24 pixels further right.
  auto shift = identity();
  // The last column is scaled by w, so clip x grows by 1.5 w and x / w by 1.5. The picture spans 2
  // in that unit, which makes 1.5 / 2 * 32 = 24 pixels.
  shift.c[3][0] = 1.5f;
  r.frame.prev_vp = shift * r.frame.vp_nj;
  const auto moving = run(r);
  for (std::uint32_t y = 1; y + 1 < kSide; ++y) {
    // Columns 1 to 6 come from columns 25 to 30 of the history, still inside the picture. From
    // column 8 on the source lies outside it and the expected blend no longer applies. The history
    // is uniform, so the fetch position changes no value and the difference from the still case is
    // the weight alone.
    for (std::uint32_t x = 1; x < 7; ++x) {
      EXPECT_NEAR(moving[(y * kSide + x) * 4], blended(x, y, 0.35f), 2e-3f) << x << "," << y;
    }
  }
}

TEST_F(CinePostPassTest, WithoutApertureOrMotionThePixelStays) {
  CineRecords r = post_camera(kSide, kSide);
  // Rounded to halves first, so the passes that should change nothing can be held to exact
  // equality.
  const auto scene = as_stored(varied(kSide, kSide));
  const auto colour = image(kSide, kSide, scene);
  const auto depth = floor_depth_image(r);
  // The depth-of-field pass reads this one-channel copy as its second input, so the seed has to be
  // drawn before it.
  auto dof_depth = make_target(kSide, kSide, gpu::TextureFormat::R16Float);
  draw("cine dof seed", r, {.c = &depth}, dof_depth);
  const auto seeded = read_single(dof_depth);
  const auto expected_depth = floor_depth(r, kSide, kSide, 6000.0f);
  for (std::size_t i = 0; i < seeded.size(); ++i) {
    // 65504 is the largest finite half, and a depth beyond it is expected to stop there. The
    // tolerance grows with the depth because the rounding of a half does too.
    EXPECT_NEAR(seeded[i], std::min(expected_depth[i], 65504.0f), 2e-3f * expected_depth[i]) << i;
  }
  // pc[0] = 1 keeps the motion blur switched on, so its pixels must stay because nothing moved and
  // not because the pass is off.
  r.frame.pc = {1.0f, 0.0f, 4.0f, 0.0f};  // aperture 0
  EXPECT_EQ(pass("cine dof", r, {.a = &colour, .b = &dof_depth}, kSide, kSide), scene);
  EXPECT_EQ(pass("cine mblur", r, {.a = &colour, .c = &depth}, kSide, kSide), scene) << "the camera did not move";
  auto behind = identity();
  // This turns w into -w, which puts every visible point behind the earlier camera. The 6 added in
  // x would be a large motion if the pass divided by that w regardless, so an unchanged picture
  // shows that the point was rejected.
  behind.c[3][3] = -1.0f;
  behind.c[3][0] = 6.0f;
  r.frame.shut_vp = behind * r.frame.vp_nj;
  EXPECT_EQ(pass("cine mblur", r, {.a = &colour, .c = &depth}, kSide, kSide), scene) << "the earlier camera behind";
  r.frame.pc[1] = 3.0f;
  EXPECT_NE(pass("cine dof", r, {.a = &colour, .b = &dof_depth}, kSide, kSide), scene) << "an open aperture blurs";
}

TEST_F(CinePostPassTest, ToneMapKeepsBlackAndFullWhiteExact) {
  CineRecords r = post_camera(kSide, kSide);
  r.frame.pb = {1.2f, 0.0f, 1.0f, 0.0f};
  r.frame.pa = {1.0f, 0.0f, 0.3f, 0.5f};  // bloom, vignette and grain on
  r.frame.jit[2] = 5.0f;
  const auto black = image(kSide, kSide, uniform_rgba(kSide, kSide, {0, 0, 0, 1}));
  // 5000 is exact as a half and far above the range of either curve, so the result must saturate.
  const auto white = image(kSide, kSide, uniform_rgba(kSide, kSide, {5000, 5000, 5000, 1}));
  const auto bloom = image(kSide / 2, kSide / 2, uniform_rgba(kSide / 2, kSide / 2, {0, 0, 0, 1}));
  const auto zero = uniform_rgba(kSide, kSide, {0, 0, 0, 1});
  // Both curves have small offsets near zero, so exact black depends on their final clamp as well
  // as on the grain leaving black alone.
  for (const float curve : {0.0f, 1.0f}) {
    r.frame.pb[2] = curve;
    EXPECT_EQ(pass("cine tonemap", r, {.a = &black, .b = &bloom}, kSide, kSide), zero) << "curve " << curve;
  }
  r.frame.pb[2] = 1.0f;
  // pa[2] goes to 0 for the white picture while pa[0] and pa[3] keep their values, so exact 1 must
  // hold with those two still set.
  r.frame.pa[2] = 0.0f;
  EXPECT_EQ(pass("cine tonemap", r, {.a = &white, .b = &bloom}, kSide, kSide), uniform_rgba(kSide, kSide, {1, 1, 1, 1}));
}

// The whole colour is scaled so that its largest channel becomes 40: red 2000 goes to 40 and green
// 500 to 10. The lower bound of 39 catches a pass that simply darkens too much.
TEST_F(CinePostPassTest, ThePrefilterCapsTheBrightestChannel) {
  CineRecords r = post_camera(kSide, kSide);
  const auto bright = image(kSide, kSide, uniform_rgba(kSide, kSide, {2000, 500, 1, 1}));
  const auto level = pass("cine prefilter", r, {.a = &bright}, kSide / 2, kSide / 2);
  for (std::size_t i = 0; i < level.size(); i += 4) {
    EXPECT_LE(std::max({level[i], level[i + 1], level[i + 2]}), 40.0f) << i / 4;
    EXPECT_GT(level[i], 39.0f) << i / 4;
  }
}

// ---- The chain over a view's targets and groups ----

constexpr std::uint32_t kPostWidth = 64;
// Half of 64 x 36 is 32 x 18, the size at which the fog is drawn and compared.
constexpr std::uint32_t kPostHeight = 36;

// One spot light above the floor aimed down at it, shadowed by a map of
// empty depth, in a thin haze; the floor reflective under a sky.
CineRecords chain_records(std::uint32_t width, std::uint32_t height) {
  // Starts from the shared camera and turns on every effect the chain has a visible result for:
  // fog, floor reflection, bloom, antialiasing with history, depth of field and motion blur. The
  // picture size matters here because the camera's matrices are made for it.
  CineRecords r = post_camera(width, height);
  r.frame.fog = {0.08f, 3.0f, 0.4f, 0.3f};
  r.frame.fog2 = {0.2f, 0.3f, 1.0f, 0.0f};
  r.frame.fogc = {1.0f, 0.95f, 0.9f, 0};
  r.frame.lights[0] = render::cine::Light{{0.0f, 4.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f, 0.85f}, {60.0f, 50.0f, 40.0f, 0.95f},
                                             {1.0f, 0.0f, 0.0f, 0.0f}};
  r.frame.cnt = {1, 2, 1, 0};
  // The shadow camera sits at the light and looks straight down, so its up vector is -z; the y
  // axis would be parallel to the view and give no orientation. The floor is 4 away, well between
  // the planes at 0.1 and 50.
  r.frame.shadow_vp = render::frame::math::perspective(1.2f, 1.0f, 0.1f, 50.0f) *
                      render::frame::math::look_to({0.0f, 4.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
  r.frame.flr = {0.0f, 0.15f, 0.8f, 0.0f};
  r.frame.flr2 = {0.0f, 1.0f, 0.0f, 1.0f};
  r.frame.flrc = {1, 1, 1, 0};
  r.frame.flr3 = {0.0f, 0.0f, 1.0f, 2.0f};
  r.frame.sky = {0, 1.0f, 0.5f, 0.0f};
  r.frame.sky1 = {0.9f, 0.45f, 0.2f, 0};
  r.frame.sky2 = {0.2f, 0.35f, 0.9f, 0};
  r.frame.bg = {0.05f, 0.06f, 0.09f, 0};
  r.frame.pa = {1.0f, 0.2f, 0.3f, 0.0f};
  r.frame.pb = {1.2f, 0.0f, 0.0f, 1.0f};
  r.frame.pc = {0.5f, 0.5f, 6.0f, 1.0f};
  r.frame.pd = {0.6f, 0.0f, 0.0f, 0.0f};
  r.frame.pe = {1.0f, 1.0f, 0, 0};
  return r;
}

// A dim gradient with one bright spot above the floor.
std::vector<float> spot_scene(std::uint32_t width, std::uint32_t height) {
  // All measures scale with the size, so each resolution shows the same picture. The spot's radius
  // is the root of 0.0004, 0.02 of the width: at 64 x 36 that is 1.28 pixels around (32, 10.8),
  // which lights five texels, and at 3840 wide it is 76.8 pixels. Its value of 30 is far above the
  // level where bloom starts.
  std::vector<float> texels;
  texels.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float dx = static_cast<float>(x) - 0.5f * static_cast<float>(width);
      const float dy = static_cast<float>(y) - 0.3f * static_cast<float>(height);
      const float spot = dx * dx + dy * dy < 0.0004f * static_cast<float>(width * width) ? 30.0f : 0.0f;
      const float v = 0.05f + 0.1f * static_cast<float>(y) / static_cast<float>(height);
      texels.insert(texels.end(), {v + spot, v + 0.8f * spot, v + 0.5f * spot, 1.0f});
    }
  }
  return texels;
}

class CinePostChainTest : public CinePostTest {
 protected:
  // Made on first use with the device of the test that asks, then shared by the later tests and
  // never deleted. Its contents carry over from test to test, so prepared writes the frame and
  // environment again each time.
  render::cine::CineResources& buffers() {
    static auto* made = new render::cine::CineResources(must(render::cine::CineResources::create(device_)));
    return *made;
  }

  // The view's targets and groups at `width` x `height`, its frame uniform
  // written, the HDR scene, the linear depth of the floor and an empty
  // shadow map filled in. Every other target starts cleared: a new texture's
  // contents are undefined, and the chain reads the history, glow and bloom
  // targets that a running frame would have written before.
  render::cine::CineViewTargets prepared(const CineRecords& r, std::uint32_t width, std::uint32_t height) {
    // The targets have to exist before the groups that bind them, and both before view.targets is
    // dereferenced below.
    auto view = must(render::cine::CineViewTargets::create(device_));
    must(view.ensure_targets(device_, width, height));
    must(view.ensure_groups(device_, set(), {&buffers(), nullptr}));
    must(queue_.write_buffer(buffers().frame, 0, std::as_bytes(std::span(&r.frame, 1))));
    must(queue_.write_buffer(buffers().environment, 0, std::as_bytes(std::span(&r.env, 1))));
    const render::cine::CineTargets& t = *view.targets;
    fill_target(t.hdr.view, width, height, spot_scene(width, height));
    fill_single(t.linear_depth.view, gpu::TextureFormat::R32Float, width, height, floor_depth(r, width, height, 6000.0f));
    auto encoder = device_.create_command_encoder();
    // A pass with no draws still carries out its load operation, which is what clears the map.
    // Empty depth means that nothing blocks the light.
    auto clear = encoder.begin_render_pass({"clear shadow", {}, gpu::RenderPassDepthAttachment{&t.shadow.view}, std::nullopt});
    clear.end();
    // The scene, the linear depth and the shadow map are absent here because they were filled
    // above; clearing them would wipe the inputs.
    std::vector<const gpu::TextureView*> unwritten{&t.hdr_b.view, &t.history[0].view, &t.history[1].view,
                                                   &t.vfx_depth.view, &t.fog.view, &t.fog_b.view,
                                                   &t.glow.view, &t.glow_b.view};
    for (const auto& level : t.bloom) unwritten.push_back(&level.view);
    for (const gpu::TextureView* target : unwritten) {
      // Each target gets a pass of its own, since the attachments of one pass must agree in size
      // and these are a mix of full, half and smaller sizes.
      gpu::RenderPassColorAttachment colour;
      colour.view = target;
      encoder.begin_render_pass({"clear target", {colour}, std::nullopt, std::nullopt}).end();
    }
    // Submitted before the view is returned, so the fills and clears come ahead of whatever the
    // test submits next on the same queue.
    submit(encoder);
    return view;
  }

  // The fog pass alone, into the half-size fog target.
  void fog(gpu::CommandEncoder& encoder, const render::cine::CineViewTargets& view) {
    const render::cine::CineGroups& g = *view.groups;
    render::cine::full_screen_pass(encoder, g.frame, view.targets->fog.view, set().pipeline(render::cine::Pipeline::Fog), g.scene_io, gpu::Color{});
  }

  // Every pass of the chain in the frame driver's order, the tone map into `ldr`.
  void chain(gpu::CommandEncoder& encoder, const render::cine::CineViewTargets& view, const gpu::TextureView& ldr) {
    // Few targets serve many passes, so the order is also what frees them. The full-size images
    // are numbered hdr 0, hdr_b 1, history[0] 2 and history[1] 3, and g.image[n] binds image n as
    // the source. The colour goes from 0 to 1 by the composite, to 2 by the antialiasing, back to
    // 0 by the depth of field and to 3 by the motion blur.
    const render::cine::CineTargets& t = *view.targets;
    const render::cine::CineGroups& g = *view.groups;
    // Clears the target unless told otherwise; passing std::nullopt as the load keeps what the
    // target already holds.
    const auto pass = [&](const char* label, const gpu::TextureView& target, const gpu::BindGroup& io,
                          render::cine::PassLoad load = gpu::Color{}) {
      render::cine::full_screen_pass(encoder, g.frame, target, set().pipeline(render::cine::pipeline_labelled(label)), io, load);
    };
    fog(encoder, view);
    // A pass cannot read the target it draws into, so the two blur directions go through fog_b and
    // end in fog, where the composite expects the result.
    pass("cine fog blur h", t.fog_b.view, g.fog);
    pass("cine fog blur v", t.fog.view, g.fog_b);
    pass("cine compose", t.hdr_b.view, g.compose);
    pass("cine taa", t.history[0].view, g.taa[0]);  // history index 0 writes image 2 from history B
    pass("cine dof seed", t.vfx_depth.view, g.scene_io);
    // Overwrites the original scene, which is free once the composite has read it. It needs the
    // depth seeded by the pass before.
    pass("cine dof", t.hdr.view, g.image[2]);
    // history[1] is the history the antialiasing read, so this pass may reuse it only after that
    // one.
    pass("cine mblur", t.history[1].view, g.image[0]);
    pass("cine prefilter", t.bloom[0].view, g.image[3]);
    for (std::size_t k = 0; k + 1 < t.bloom.size(); ++k) pass("cine down", t.bloom[k + 1].view, g.bloom[k]);
    // Walks back from the smallest level: with five levels, 4 into 3, 3 into 2, 2 into 1 and 1
    // into 0. The load keeps the downsampled contents beneath each draw; a clear would lose them.
    for (std::size_t k = t.bloom.size() - 1; k > 0; --k) pass("cine up", t.bloom[k - 1].view, g.bloom[k], std::nullopt);
    // No pass here draws into the glow target, so this blurs the black left by prepared.
    pass("cine glow h", t.glow_b.view, g.glow);
    pass("cine glow v", t.glow.view, g.glow_b);
    // Reads image 3, the output of the motion blur, so it has to come last.
    pass("cine tonemap", ldr, g.tonemap[3]);
  }
};

TEST_F(CinePostChainTest, TheFogOfOneShadowedSpotLight) {
  const CineRecords r = chain_records(kPostWidth, kPostHeight);
  auto view = prepared(r, kPostWidth, kPostHeight);
  auto encoder = device_.create_command_encoder();
  fog(encoder, view);
  submit_and_wait(encoder);
  const auto fog = read_image(view.targets->fog.view, kPostWidth / 2, kPostHeight / 2);
  std::vector<float> light;
  // Alpha holds the transmittance and is replaced by 1, so the golden compares the scattered light
  // alone.
  for (std::size_t i = 0; i < fog.size(); i += 4) light.insert(light.end(), {fog[i], fog[i + 1], fog[i + 2], 1.0f});
  EXPECT_TRUE(test_support::matches_golden("cine-post-fog", kPostWidth / 2, kPostHeight / 2, encoded(light),
                                           {.levels = 2, .share = 0.0}));
}

TEST_F(CinePostChainTest, TheWholeChainPassByPass) {
  const CineRecords r = chain_records(kPostWidth, kPostHeight);
  auto view = prepared(r, kPostWidth, kPostHeight);
  auto ldr = make_target(kPostWidth, kPostHeight);
  auto encoder = device_.create_command_encoder();
  chain(encoder, view, view_of(ldr));
  submit_and_wait(encoder);
  const auto out = read_half(ldr);
  EXPECT_TRUE(test_support::matches_golden("cine-post-chain", kPostWidth, kPostHeight, encoded(out),
                                           {.levels = 2, .share = 0.0}));
}

TEST_F(CinePostChainTest, AStageFrameAtRenderScaleTwo) {
  // The stage's 1920 x 1080 output drawn at render scale 2.
  constexpr std::uint32_t kInnerWidth = 3840, kInnerHeight = 2160;
  CineRecords r = chain_records(kInnerWidth, kInnerHeight);
  r.frame.flr2[3] = 0.25f;  // the lowest quality: the fewest depth-of-field taps keep the software run short
  auto view = prepared(r, kInnerWidth, kInnerHeight);
  const render::cine::CineTargets& t = *view.targets;
  // Sums real texture sizes over eleven targets, seven at full size and four at half size in each
  // direction: 7 * 3840 * 2160 + 4 * 1920 * 1080 = 66355200 texels. The bloom levels and the
  // shadow map are not part of this sum.
  std::uint64_t made = 0;
  for (const render::GpuImage* target : {&t.hdr, &t.hdr_b, &t.history[0], &t.history[1], &t.depth, &t.linear_depth,
                                        &t.vfx_depth, &t.fog, &t.fog_b, &t.glow, &t.glow_b}) {
    made += std::uint64_t{target->texture.width()} * target->texture.height();
  }
  EXPECT_EQ(made, 7ull * kInnerWidth * kInnerHeight + 4ull * (kInnerWidth / 2) * (kInnerHeight / 2));
  EXPECT_EQ(t.memory_estimate, render::cine::cine_target_sizes(kInnerWidth, kInnerHeight).memory_estimate);
  // The output stage's 1920 x 1080 target, drawn from the tone map at half the size.
  auto ldr = make_target(kInnerWidth / 2, kInnerHeight / 2);
  auto encoder = device_.create_command_encoder();
  chain(encoder, view, view_of(ldr));
  submit_and_wait(encoder);
  const auto out = read_half(ldr);
  // An assertion rather than an expectation, because the iterators found next are dereferenced and
  // an empty result would have no element to point at.
  ASSERT_EQ(out.size(), std::size_t{1920} * 1080 * 4);
  const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
  EXPECT_GE(*lo, 0.0f);
  EXPECT_LE(*hi, 1.0f);
  EXPECT_GT(*hi, 0.5f) << "the bright spot shows";
}

}  // namespace
}  // namespace render_test
