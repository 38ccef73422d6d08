// The hero subjects of the march world: the beat helpers, the choice of the
// form, the kick's clamp, rays that miss, every subject drawn, and the gimbal,
// the tesseract and the sponge at one beat against goldens (rewritten with
// ZZ_UPDATE_GOLDENS=1, then looked at before they are committed).
#include <algorithm>
#include <cmath>
#include <string>

#include "test_support/golden.hpp"
#include "world_fixture.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;

// Starts from the fixture's march row and sets the form, beat and kick; the remaining values are
// shared, so two rows of this file differ only by these arguments.
cine::Elem subject_row(float form, float beat = 1.3f, float kick = 0.5f) {
  cine::Elem e = march_row();
  e.a[1] = form;
  e.k[0] = beat;
  e.e[1] = kick;
  e.c[3] = 0.3f;
  e.j[0] = 0.5f;
  e.a[3] = 0.9f;  // a half width of 1.35 m, 4 m ahead: the subject fills the middle of the picture
  return e;
}

// Element 0 stays empty and each subject row is followed by its motion row, so subject n sits at
// element 1 + 2n. Three subjects lie at 1, 3 and 5, which is why the loops over elements below go
// in steps of two.
CineRecords subject_scene(const std::vector<cine::Elem>& rows) {
  CineRecords r = world_camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  r.elems = {cine::Elem{}};
  for (const cine::Elem& row : rows) {
    r.elems.push_back(row);
    r.elems.push_back(march_motion());
  }
  return r;
}

// Ray directions from the eye at the origin towards clip position (x, y) of the 64 x 36 camera.
Vec4 ray_to(float x, float y) {
  // Half the vertical field of view is 0.5 rad, and x is widened by the aspect ratio. Clip
  // position (0.9, 0.9) gives a direction of about (0.874, 0.492, 1), which is not normalised.
  const float t = std::tan(0.5f);
  return {x * t * 64.0f / 36.0f, y * t, 1.0f, 0.002f};
}

class SubjectTest : public WorldGpuTest {};

TEST_F(SubjectTest, StepEasesIntoWholeStepsAndOpenIsOneThroughTheMiddle) {
  struct Case {
    WorldHelper helper;
    float x, ease, expected;
  };
  // With an ease of 0.3, x = 0.15 is halfway through the ease and gives 0.875, which is 1 - 0.5^3.
  // From 0.3 on the step is complete until the next whole number. Open is 0 at whole numbers and 1
  // from 0.25 to 0.75; 1.875 is halfway back down, so 0.5.
  const std::vector<Case> cases{
      {kSjStep, 0.0f, 0.3f, 0.0f},  {kSjStep, 0.3f, 0.3f, 1.0f},  {kSjStep, 0.9f, 0.3f, 1.0f},
      {kSjStep, 0.15f, 0.3f, 0.875f}, {kSjStep, 2.0f, 0.3f, 2.0f}, {kSjStep, -0.7f, 0.3f, 0.0f},
      {kSjOpen, 0.0f, 0, 0.0f},     {kSjOpen, 3.0f, 0, 0.0f},     {kSjOpen, 0.25f, 0, 1.0f},
      {kSjOpen, 0.5f, 0, 1.0f},     {kSjOpen, 0.75f, 0, 1.0f},    {kSjOpen, 1.875f, 0, 0.5f}};
  std::vector<WorldCase> probes;
  for (const Case& c : cases) probes.push_back({{c.helper, 0, 0, 0}, {c.x, c.ease, 0, 0}, {}});
  const auto got = probe(probes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(got[i].r[0][0], cases[i].expected, 1e-5f) << (cases[i].helper == kSjStep ? "step " : "open ") << cases[i].x;
  }
}

TEST_F(SubjectTest, TheFormChoosesTheCubeOrASubject) {
  struct Case {
    float form, same_as;
  };
  // Forms round to the nearest whole number and stop at 20: 0.4 is the cube, 0.6 and 1.4 are form
  // 1, and 25 is drawn as 20.
  const std::vector<Case> cases{{0.4f, 0}, {0.6f, 1}, {25, 20}, {1.4f, 1}, {19.6f, 20}};
  std::vector<cine::Elem> rows;
  for (const Case& c : cases) {
    rows.push_back(subject_row(c.form));
    rows.push_back(subject_row(c.same_as));
  }
  const CineRecords r = subject_scene(rows);
  std::vector<WorldCase> probes;
  const std::vector<std::array<float, 2>> rays{{0, 0}, {0.1f, 0.05f}, {-0.2f, 0.1f}, {0.05f, -0.25f}};
  // Results come in blocks of four rays per row. Case c has its form in block 2c and its reference
  // form in block 2c + 1, the order in which the rows were added.
  for (std::uint32_t row = 1; row < r.elems.size(); row += 2) {
    for (const auto& [x, y] : rays) probes.push_back({{kMarFrag, 0, row, 0}, ray_to(x, y), {}});
  }
  const auto got = probe(r, probes);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (std::size_t k = 0; k < rays.size(); ++k) {
      const auto& a = got[(2 * c) * rays.size() + k];
      const auto& b = got[(2 * c + 1) * rays.size() + k];
      EXPECT_EQ(a.r[0], b.r[0]) << "form " << cases[c].form << " as " << cases[c].same_as << ", ray " << k;
      EXPECT_EQ(a.r[1][0], b.r[1][0]) << "form " << cases[c].form << ", ray " << k;
    }
  }
  // The gimbal and the orbit are different subjects.
  EXPECT_NE(got[2 * rays.size()].r[0], got[4 * rays.size()].r[0]);
}

TEST_F(SubjectTest, KickAboveTwoIsClampedAndKickSizesTheSubjects) {
  std::vector<cine::Elem> rows;
  for (int form = 1; form <= 20; ++form) {
    // The order of the kicks fixes the result blocks read below: 0 first, then 2, then 3.5.
    for (const float kick : {0.0f, 2.0f, 3.5f}) rows.push_back(subject_row(static_cast<float>(form), 1.3f, kick));
  }
  const CineRecords r = subject_scene(rows);
  std::vector<Vec4> points;
  // The points wind around the vertical axis, with radii from 0.1 to 1.075 and heights from -0.8
  // up to 0.8, so they sample each subject both near its middle and further out.
  for (int i = 0; i < 40; ++i) {
    const float a = 0.7f * static_cast<float>(i), h = std::fmod(0.37f * static_cast<float>(i), 1.6f) - 0.8f;
    const float radius = 0.1f + 0.025f * static_cast<float>(i);
    points.push_back({radius * std::cos(a), h, radius * std::sin(a), 0});
  }
  std::vector<WorldCase> probes;
  for (std::uint32_t row = 1; row < r.elems.size(); row += 2) {
    for (const Vec4& p : points) probes.push_back({{kSjMap, 0, row, 0}, p, {}});
  }
  const auto got = probe(r, probes);
  const std::size_t per_row = points.size();
  for (int form = 1; form <= 20; ++form) {
    // Each form owns three blocks of 40 results. Form 6 starts at 600, with kick 0 at 600, kick 2
    // at 640 and kick 3.5 at 680.
    const std::size_t base = static_cast<std::size_t>(form - 1) * 3 * per_row;
    bool moved = false;
    for (std::size_t i = 0; i < per_row; ++i) {
      // A clamped 3.5 enters the map as exactly 2, so the results are compared without a
      // tolerance.
      EXPECT_EQ(got[base + 2 * per_row + i].r[0], got[base + per_row + i].r[0]) << "form " << form << ", point " << i;
      // One differing point is enough, since a kick need not change the map at all 40 points.
      moved = moved || got[base + i].r[0][0] != got[base + per_row + i].r[0][0];
    }
    // The helix is the one subject the kick does not size.
    EXPECT_EQ(moved, form != 6) << "form " << form;
  }
}

TEST_F(SubjectTest, RaysThatMissAreDiscardedWithoutHaloOrSky) {
  cine::Elem e = subject_row(1);
  // These two values are set so that a missed ray is shown to be discarded even with them in the
  // row.
  e.p[2] = 1;
  e.p[3] = 2;
  const CineRecords r = subject_scene({e});
  // Away from the subject's sphere, into it beside the rings, and straight at the core.
  const std::vector<WorldCase> probes{{{kMarFrag, 0, 1, 0}, ray_to(0.9f, 0.9f), {}},
                                      {{kMarFrag, 0, 1, 0}, {0, 0, -1, 0.002f}, {}},
                                      {{kMarFrag, 0, 1, 0}, ray_to(0.0f, 0.0f), {}}};
  const auto got = probe(r, probes);
  EXPECT_EQ(got[0].r[1][0], 0.0f);
  EXPECT_EQ(got[1].r[1][0], 0.0f);
  EXPECT_EQ(got[2].r[1][0], 1.0f);
}

class EverySubjectTest : public SubjectTest, public ::testing::WithParamInterface<int> {};

TEST_P(EverySubjectTest, IsDrawnInTheMiddleOfThePicture) {
  const auto pixels = draw_worlds(subject_scene({subject_row(static_cast<float>(GetParam()))}), {{World::March, 3, 1}});
  std::size_t lit = 0;
  // Each comparison adds 0 or 1, so this counts the pixels whose brightest channel is above 0.02.
  for (std::size_t i = 0; i < pixels.size(); i += 4) lit += std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) > 0.02f;
  // At 64 x 36 there are 2304 pixels, so more than 57 must be lit, and below at least one must
  // stay dark.
  EXPECT_GT(lit, pixels.size() / 4 / 40) << "form " << GetParam();
  EXPECT_LT(lit, pixels.size() / 4) << "rays beside the subject are discarded, form " << GetParam();
}

// The end of Range is exclusive, so this runs forms 1 to 20.
INSTANTIATE_TEST_SUITE_P(Forms, EverySubjectTest, ::testing::Range(1, 21));

class SubjectGoldenTest : public SubjectTest, public ::testing::WithParamInterface<int> {};

TEST_P(SubjectGoldenTest, TheSubjectAtOneBeat) {
  const auto pixels =
      opaque_picture(draw_worlds(subject_scene({subject_row(static_cast<float>(GetParam()))}), {{World::March, 3, 1}}));
  // Any form other than 1 and 2 takes the sponge's name. A value added to the list of golden forms
  // needs a name of its own here, or it is compared with the sponge's picture.
  const std::string name = std::string("world-subject-") + (GetParam() == 1 ? "gimbal" : GetParam() == 2 ? "tesseract" : "sponge");
  EXPECT_TRUE(test_support::matches_golden(name, kWorldWidth, kWorldHeight, pixels, {.levels = 2, .share = 0.01}));
}

INSTANTIATE_TEST_SUITE_P(Subjects, SubjectGoldenTest, ::testing::Values(1, 2, 5));

}  // namespace
}  // namespace render_test
