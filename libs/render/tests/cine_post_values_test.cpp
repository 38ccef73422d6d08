// The post program's helpers evaluated on lavapipe by a small compute
// program (tests/shaders/post_probe.glsl, compiled after the shipped common
// and post texts): the tone curves against references of their formulas,
// the bloom knee, the fog's step count and cylinder, the depth-of-field taps
// and the motion blur's velocity cap.
#include <algorithm>
#include <cmath>

#include "cine_post_fixture.hpp"

namespace render_test {
namespace {

using Vec3d = std::array<double, 3>;
using Mat3 = std::array<Vec3d, 3>;  // columns

// The value travels in head[0] and selects the helper in the probe program, so the order here has
// to match the numbers used there. New entries belong at the end, after kHg = 13.
enum Helper : std::uint32_t {
  kFogSteps = 0, kFogSpan, kCoc, kDofTaps, kBloomKnee, kPrefilter, kAces, kAgx, kGrade, kSrgb, kMblurVelocity,
  kDither, kTpdf, kHg
};

// Leaves the three other integers at zero. The dither cases fill them in by hand because they need
// a pixel and a frame number.
PostProbeCase with(Helper h, std::array<float, 4> a = {}, std::array<float, 4> b = {}) {
  return {{h, 0, 0, 0}, a, b};
}

// m[c][r] is column c, row r, so each inner brace of the matrices below is a column. The first
// result is m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2]; for white through the first ACES
// matrix that is 0.59719 + 0.35458 + 0.04823 = 1.
Vec3d times(const Mat3& m, const Vec3d& v) {
  Vec3d out{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[r] += m[c][r] * v[c];
  return out;
}

// The weights add up to 1, so a grey is its own luminance and a saturation change leaves it alone.
double lum(const Vec3d& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }
double srgb_dec(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

Vec3d aces_reference(const Vec3d& c) {
  const Mat3 in{{{0.59719, 0.07600, 0.02840}, {0.35458, 0.90834, 0.13383}, {0.04823, 0.01566, 0.83777}}};
  const Mat3 out{{{1.60475, -0.10208, -0.00327}, {-0.53108, 1.10813, -0.07276}, {-0.07367, -0.00605, 1.07602}}};
  Vec3d v = times(in, {std::max(c[0], 0.0) * 2.0, std::max(c[1], 0.0) * 2.0, std::max(c[2], 0.0) * 2.0});
  // At zero this gives -0.000090537 / 0.238081, about -0.0004, so black becomes exact only through
  // the clamp after the second matrix.
  for (double& x : v) x = (x * (x + 0.0245786) - 0.000090537) / (x * (0.983729 * x + 0.4329510) + 0.238081);
  Vec3d o = times(out, v);
  for (double& x : o) x = std::clamp(x, 0.0, 1.0);
  return o;
}

Vec3d agx_reference(const Vec3d& c, double saturation) {
  const Mat3 inset{{{0.842479062253094, 0.0423282422610123, 0.0423756549057051},
                    {0.0784335999999992, 0.878468636469772, 0.0784336},
                    {0.0792237451477643, 0.0791661274605434, 0.879142973793104}}};
  const Mat3 outset{{{1.19687900512017, -0.0528968517574562, -0.0529716355144438},
                     {-0.0980208811401368, 1.15190312990417, -0.0980434501171241},
                     {-0.0990297440797205, -0.0989611768448433, 1.15107367264116}}};
  const double lo = -12.47393, hi = 4.026069;
  Vec3d v = times(inset, {std::max(c[0], 0.0) * 2.1, std::max(c[1], 0.0) * 2.1, std::max(c[2], 0.0) * 2.1});
  for (double& x : v) {
    // Maps the logarithm from lo to hi onto 0 to 1. A grey of 0.18 becomes 0.378 after the factor,
    // whose log2 is about -1.40, and lands near 0.67. The floor of 1e-10 keeps log2 finite for
    // black, which then clamps to 0.
    x = (std::clamp(std::log2(std::max(x, 1e-10)), lo, hi) - lo) / (hi - lo);
    x = 15.5 * std::pow(x, 6) - 40.14 * std::pow(x, 5) + 31.96 * std::pow(x, 4) - 6.868 * std::pow(x, 3) +
        0.4298 * x * x + 0.1191 * x - 0.00232;
    // The polynomial is -0.00232 at zero, and a negative base with a fractional exponent is NaN,
    // so it is cut at zero first.
    x = std::pow(std::max(x, 0.0), 1.35);
  }
  const double l = lum(v);
  for (double& x : v) x = l + (x - l) * saturation;
  Vec3d o = times(outset, v);
  // Decodes to linear, and its clamp also brings what the outset matrix pushed out of range back
  // to 0 to 1.
  for (double& x : o) x = srgb_dec(x);
  return o;
}

class CinePostValuesTest : public CinePostTest {};

TEST_F(CinePostValuesTest, ToneCurvesMatchTheirReferences) {
  // Covers black, middle grey, colours with unequal channels, values well above 1 and a negative
  // channel, which the references cut to zero before the curve.
  const std::vector<std::array<float, 3>> inputs{{0, 0, 0},     {0.18f, 0.18f, 0.18f}, {0.05f, 0.2f, 0.6f},
                                                 {1, 0.5f, 0.1f}, {4, 4, 4},            {30, 2, 0.5f},
                                                 {-1, 0.3f, 0}};
  std::vector<PostProbeCase> cases;
  for (const auto& c : inputs) {
    // Three cases for each input, always in this order; the loop below reads the results back in
    // the same order through one running index. The fourth float of an AgX case is the saturation.
    cases.push_back(with(kAces, {c[0], c[1], c[2], 0}));
    cases.push_back(with(kAgx, {c[0], c[1], c[2], 1.4f}));
    cases.push_back(with(kAgx, {c[0], c[1], c[2], 1.0f}));
  }
  const auto results = probe({}, cases);
  std::size_t i = 0;
  for (const auto& c : inputs) {
    const Vec3d in{c[0], c[1], c[2]};
    for (const auto& [expected, name] : {std::pair{aces_reference(in), "aces"}, std::pair{agx_reference(in, 1.4), "agx"},
                                         std::pair{agx_reference(in, 1.0), "agx plain"}}) {
      const auto& got = results[i++].x;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 2e-4) << name << " " << c[0] << " " << c[1] << " " << c[2];
    }
  }
  EXPECT_EQ(results[0].x, (std::array<float, 4>{0, 0, 0, 0})) << "ACES of black is black";
  EXPECT_EQ(results[1].x, (std::array<float, 4>{0, 0, 0, 0})) << "AgX of black is black";
}

TEST_F(CinePostValuesTest, GradeSrgbAndDitherKeepWhatTheyShould) {
  const std::vector<std::array<float, 3>> colours{{0, 0, 0}, {0.001f, 0.02f, 0.3f}, {0.5f, 0.25f, 0.75f}, {1, 1, 1}};
  std::vector<PostProbeCase> cases;
  for (const auto& c : colours) {
    // The grade must be neutral for two settings: ones in the first two parameters, and all zeros.
    cases.push_back(with(kGrade, {c[0], c[1], c[2], 0}, {1, 1, 0, 0}));
    cases.push_back(with(kGrade, {c[0], c[1], c[2], 0}, {0, 0, 0, 0}));
    cases.push_back(with(kSrgb, {c[0], c[1], c[2], 0}));
  }
  // The integers are the pixel (3, 5) and the frame, so the noise is sampled at several points in
  // time.
  for (const std::uint32_t frame : {0u, 7u, 63u}) {
    cases.push_back({{kDither, 3, 5, frame}, {0, 0, 0, 0}, {}});
    cases.push_back({{kDither, 3, 5, frame}, {1, 1, 1, 0}, {}});
    cases.push_back({{kTpdf, 3, 5, frame}, {}, {}});
  }
  const auto results = probe({}, cases);
  std::size_t i = 0;
  for (const auto& c : colours) {
    for (int pass = 0; pass < 2; ++pass) {
      const auto& graded = results[i++].x;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(graded[k], c[k]) << "grade leaves the colour " << pass;
    }
    const auto& srgb = results[i++];
    for (int k = 0; k < 3; ++k) {
      // y holds the colour encoded and decoded again, x the encoded one. Below the threshold the
      // encoding is linear, so 0.001 gives 0.01292.
      EXPECT_NEAR(srgb.y[k], c[k], 1e-6) << "round trip of " << c[k];
      EXPECT_NEAR(srgb.x[k], c[k] <= 0.0031308f ? 12.92 * c[k] : 1.055 * std::pow(c[k], 1 / 2.4) - 0.055, 1e-6);
    }
  }
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(results[i++].x, (std::array<float, 4>{0, 0, 0, 0})) << "black stays exact";
    EXPECT_EQ(results[i++].x, (std::array<float, 4>{1, 1, 1, 0})) << "full white stays exact";
    const float noise = results[i++].x[0];
    EXPECT_GT(noise, -1.0f);
    EXPECT_LT(noise, 1.0f);
  }
}

TEST_F(CinePostValuesTest, BloomKneeAndPrefilterCap) {
  // The second number is the share of the colour that is kept. The expected values follow (b -
  // 1)^2 / 2 over b between 1 and 2, and (b - 1.5) / b above: 1.5 gives 0.125 / 1.5, and both
  // branches meet at 2 with 0.5 / 2.
  const std::vector<std::pair<float, double>> knees{{0.0f, 0.0},  {0.5f, 0.0},          {1.0f, 0.0},
                                                    {1.5f, 0.125 / 1.5}, {2.0f, 0.5 / 2.0}, {3.0f, 1.5 / 3.0},
                                                    {10.0f, 8.5 / 10.0}};
  std::vector<PostProbeCase> cases;
  for (const auto& [br, k] : knees) cases.push_back(with(kBloomKnee, {br, 0, 0, 0}));
  cases.push_back(with(kPrefilter, {100, 50, 0, 0}));
  cases.push_back(with(kPrefilter, {1e4f, 1e4f, 5e3f, 0}));
  cases.push_back(with(kPrefilter, {0.9f, 1.0f, 0.2f, 0}));
  const auto results = probe({}, cases);
  for (std::size_t i = 0; i < knees.size(); ++i) {
    EXPECT_NEAR(results[i].x[0], knees[i].second, 1e-6) << knees[i].first;
  }
  // The prefilter cases follow the seven knee cases. For (100, 50, 0) the knee leaves 98.5 in red,
  // still above the cap, so the colour is scaled to (40, 20, 0).
  const auto& capped = results[knees.size()].x;
  EXPECT_NEAR(capped[0], 40.0f, 1e-3);
  EXPECT_NEAR(capped[1], 20.0f, 1e-3) << "the hue is kept";
  EXPECT_NEAR(results[knees.size() + 1].x[0], 40.0f, 1e-2);
  EXPECT_EQ(results[knees.size() + 2].x, (std::array<float, 4>{0, 0, 0, 0})) << "at or below 1.0 no bloom";
}

TEST_F(CinePostValuesTest, FogStepsAndTheCylinderSpan) {
  CineRecords r;
  r.frame.fogv = {10, 0, 0, 1};       // base centre, radius 1
  r.frame.fogv2 = {3, 0, 0.1f, 1};    // height 3, a clear room, on
  // Step cases give the start and end of the ray, and the count is the length rounded up and held
  // between 24 and 32: 28.2 becomes 29. Span cases give an origin and a direction and return the
  // entry and exit distances, with entry beyond exit meaning a miss.
  const std::vector<PostProbeCase> cases{
      with(kFogSteps, {0, 10}),  with(kFogSteps, {5, 29}),  with(kFogSteps, {0, 28.2f}), with(kFogSteps, {0, 80}),
      with(kFogSpan, {0, 1, 0}, {0, 0, -1}),  // passes by
      with(kFogSpan, {0, 1, 0}, {1, 0, 0}),   // through the middle
      with(kFogSpan, {10, 5, 0}, {0, -1, 0}), // down from above
      with(kFogSpan, {10, 5, 0}, {1, 0, 0}),  // level, above the top
      with(kHg, {1, 0}), with(kHg, {0.3f, 0.5f})};
  const auto results = probe(r, cases);
  EXPECT_EQ(results[0].x[0], 24.0f) << "a ray shorter than 24 m still takes 24 steps";
  EXPECT_EQ(results[1].x[0], 24.0f);
  EXPECT_EQ(results[2].x[0], 29.0f);
  EXPECT_EQ(results[3].x[0], 32.0f) << "a ray longer than 32 m takes 32";
  EXPECT_GT(results[4].x[0], results[4].x[1]) << "a miss";
  // From x = 0 along x, a cylinder around x = 10 with radius 1 is entered at 9 and left at 11. The
  // falling ray starts at y = 5 and meets the top at height 3 after 2 and the base after 5.
  EXPECT_NEAR(results[5].x[0], 9.0f, 1e-4);
  EXPECT_NEAR(results[5].x[1], 11.0f, 1e-4);
  EXPECT_NEAR(results[6].x[0], 2.0f, 1e-5);
  EXPECT_NEAR(results[6].x[1], 5.0f, 1e-5);
  EXPECT_GT(results[7].x[0], results[7].x[1]) << "a level ray outside the caps misses";
  EXPECT_NEAR(results[8].x[0], 1.0 / (4.0 * 3.14159265), 1e-6) << "g = 0 is isotropic";
  // The arguments are the cosine 0.3 and g = 0.5: the numerator is 1 - 0.25, and the bracket is 1
  // + 0.25 - 2 * 0.5 * 0.3 = 0.95.
  EXPECT_NEAR(results[9].x[0], 0.75 / (4.0 * 3.14159265 * std::pow(1.25 - 0.3, 1.5)), 1e-6);
}

TEST_F(CinePostValuesTest, DepthOfFieldTapsAndCircle) {
  CineRecords r = post_camera(32, 32);
  r.frame.pc = {0, 0, 5, 0};
  std::vector<PostProbeCase> cases{with(kCoc, {2}), with(kCoc, {50})};
  const auto sharp = probe(r, cases);
  EXPECT_EQ(sharp[0].x[0], 0.0f) << "aperture 0";
  EXPECT_EQ(sharp[1].x[0], 0.0f);
  // Aperture 2, focus at 5 and, through bg[3] = 1, a sharp band of 1 on either side of the focus.
  r.frame.pc = {0, 2, 5, 0};
  r.frame.bg[3] = 1;
  const auto blurred = probe(r, {with(kCoc, {5.5f}), with(kCoc, {3}), with(kCoc, {0.2f})});
  EXPECT_EQ(blurred[0].x[0], 0.0f) << "inside the sharp band";
  // Depth 3 is 2 from the focus, 1 of it beyond the band, so the circle is 2 * 1 / 3 * 32 * 0.09 =
  // 1.92 pixels. Depth 0.2 would give about 109 and is cut to 24.
  EXPECT_NEAR(blurred[1].x[0], 2.0 * 1.0 / 3.0 * 32 * 0.09, 1e-5);
  EXPECT_EQ(blurred[2].x[0], 24.0f) << "at most 24 pixels";
  // The counts fit 40 times the quality with a minimum of 12: 0.5 gives 20, while 0.25 would give
  // 10 and 0.1 would give 4. A quality of 0 counts as unset and takes the full 40.
  for (const auto& [quality, taps] : {std::pair{0.0f, 40.0f}, std::pair{0.25f, 12.0f}, std::pair{0.5f, 20.0f}, std::pair{1.0f, 40.0f},
                                    std::pair{0.1f, 12.0f}}) {
    r.frame.flr2[3] = quality;
    EXPECT_EQ(probe(r, {with(kDofTaps)})[0].x[0], taps) << quality;
  }
}

TEST_F(CinePostValuesTest, MotionBlurVelocityIsCutTo48PixelsAndOffBelowHalfAPixel) {
  CineRecords r = post_camera(32, 32);
  r.frame.pc[0] = 1;
  // Multiplied from the left, so the change happens in clip space after the camera. A shift k
  // moves the picture by k / 2 of its width: 6.25 is 100 pixels of 32 and 0.02 is 0.32.
  const auto shifted = [&](float k, float w) {
    auto s = identity();
    s.c[3][0] = k;  // clip x moves by k·w
    s.c[3][3] = w;
    return s * r.frame.vp_nj;
  };
  r.frame.shut_vp = shifted(6.25f, 1);  // 100 pixels across 32
  // The case is a screen position from 0 to 1 and a depth. The velocity comes back in the same
  // unit, hence the factor 32 below, and x[2] says whether there is any blur.
  const auto fast = probe(r, {with(kMblurVelocity, {0.5f, 0.6f, 5})})[0].x;
  EXPECT_EQ(fast[2], 1.0f);
  EXPECT_NEAR(std::hypot(fast[0] * 32, fast[1] * 32), 48.0, 1e-3);
  r.frame.shut_vp = shifted(0.02f, 1);  // 0.32 pixels
  EXPECT_EQ(probe(r, {with(kMblurVelocity, {0.5f, 0.6f, 5})})[0].x[2], 0.0f);
  // The same shift as the fast case, which did blur, so the negative w alone must switch it off.
  r.frame.shut_vp = shifted(6.25f, -1);  // the earlier camera behind the point
  EXPECT_EQ(probe(r, {with(kMblurVelocity, {0.5f, 0.6f, 5})})[0].x[2], 0.0f);
}

}  // namespace
}  // namespace render_test
