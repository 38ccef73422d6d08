// The inner light, sparks and background grid records a cinematic frame
// fills on the processor.
#include "render/detail/cine/frame_fills.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;
using cine::ElemU;
using cine::InnerLightState;
using cine::InnerU;

// The 1 in a[1] makes this a face row; the plain model row used further down has 0 there. The
// height 1.6 in e[1] comes back as the origin of the light, and dk[2] and b[3] are the values a
// burst lowers.
ElemU face_row_elem() {
  ElemU e{};
  e.a = {8.0f, 1.0f, 1.0f, 0.0f};
  e.b = {1.0f, 1.0f, 1.0f, 0.5f};
  e.dk = {0.0f, 8.0f, 1.0f, 0.0f};
  e.e = {0.0f, 1.6f, 0.0f, 0.0f};
  return e;
}

// A light at rest: the rays level 1 and the last time that of the frame, so
// that without a step nothing moves.
InnerLightState resting_light(float time = 2.0f) {
  InnerLightState light;
  light.settings = core::inner::InnerRays{};
  light.rays_level = 1.0f;
  light.previous_time = time;
  return light;
}

// Beat and time are set independently, so a test can hold the clock still while it changes the
// light or the palette.
core::features::MusicFrame at(float time, float beat = 0.0f) {
  core::features::MusicFrame m;
  m.time_s = time;
  m.beat = beat;
  return m;
}

// The light takes its colour from palette entry 1, which is why the tests put the colour they
// check in second place.
cine::prep::CineScene scene_of(std::vector<core::scene::LinearRgb> palette) {
  cine::prep::CineScene scene;
  scene.palette = std::move(palette);
  return scene;
}

// The rows are returned with the record because the fill changes the face row in place.
struct InnerRun {
  std::optional<cine::InnerLightFrame> frame;
  std::vector<ElemU> rows;
};

// The light is taken by reference, so its ramp, last time and remembered colour carry over to the
// next run. The rows are taken by value, so each run starts from an unchanged face row. In the
// inputs the third number is the quality, followed by the size in pixels.
InnerRun run(InnerLightState& light, const cine::prep::CineScene& scene, const core::features::MusicFrame& music,
             cine::InnerInputs in = {1.0f, 1.0f, 1.0f, 96, 54}, std::vector<ElemU> rows = {ElemU{}, face_row_elem()}) {
  InnerRun r{{}, std::move(rows)};
  r.frame = cine::inner_light_frame(light, r.rows, scene, music, in);
  return r;
}

// With the clock at rest the ramp stays at its full value, so the numbers are those of a complete
// burst: b[3] falls from 0.5 to 0.075, a share of 0.15, and dk[2] from 1 to 0.1497.
TEST(InnerLightFill, ABurstOpensTheFaceRowAndTheRecordTakesItsRow) {
  InnerLightState light = resting_light();
  light.ramp = {1.0f, 1.0f, 0.9f};  // at full burst
  const InnerRun r = run(light, scene_of({{1, 1, 1}, {1, 0, 0}}), at(2.0f));
  ASSERT_TRUE(r.frame);
  const ElemU& face = r.rows[1];
  EXPECT_NEAR(face.dk[2], 0.1497f, 1e-6f);
  EXPECT_NEAR(face.b[3], 0.075f, 1e-6f);
  EXPECT_EQ(face.n[2], 1.0f);
  const InnerU& u = r.frame->record;
  EXPECT_EQ(u.c, (cine::Vec4{0.0f, 1.6f, 0.0f, 1.0f}));  // origin raised by the head centre, row 1
  EXPECT_EQ(u.col[3], 1.0f);
  // The record holds the size and then half of it.
  EXPECT_EQ(u.s, (cine::Vec4{96.0f, 54.0f, 48.0f, 27.0f}));
  EXPECT_EQ(r.rows[0].n[2], 0.0f);  // other rows untouched
}

// The cases cover both ends and the rounding: 200 is held to 64, 48 at half quality gives 24, and
// 9 at half quality gives 4.5, which comes out as 5. The lower end holds after scaling as well, as
// 5 at a quarter is 1.25 yet gives 4.
TEST(InnerLightFill, TheSampleCountIsClampedAndScaledByTheQuality) {
  struct Case {
    std::uint32_t samples;
    float quality;
    float expected;
  };
  for (const Case& c : {Case{3, 0.25f, 4.0f}, Case{200, 1.0f, 64.0f}, Case{48, 0.5f, 24.0f}, Case{9, 0.5f, 5.0f},
                        Case{64, 0.25f, 16.0f}, Case{5, 0.25f, 4.0f}}) {
    InnerLightState light = resting_light();
    light.settings->samples = c.samples;
    const InnerRun r = run(light, scene_of({}), at(2.0f), {1.0f, 1.0f, c.quality, 96, 54});
    ASSERT_TRUE(r.frame);
    EXPECT_EQ(r.frame->record.p[1], c.expected) << c.samples << " at " << c.quality;
  }
}

TEST(InnerLightFill, TheColourIsBroughtTowardAMiddleBrightnessWithinItsLimits) {
  struct Case {
    float grey;  // the grey's luma
    float gain;
  };
  for (const Case& c : {Case{0.01f, 5.0f}, Case{3.0f, 0.2f}, Case{0.6f, 0.5f}}) {
    InnerLightState light = resting_light();
    // The luma weights sum to 1, so a grey's luma is its own level and all three channels share
    // one gain.
    const InnerRun r = run(light, scene_of({{0, 0, 0}, {c.grey, c.grey, c.grey}}), at(2.0f));
    ASSERT_TRUE(r.frame);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.frame->record.col[k], c.grey * c.gain, 1e-5f) << c.grey;
  }
}

// The light last ran at 10 and is now asked for 4. The negative step counts as zero for the rays
// level and the ramp, so both keep their values, while the blend of 1 drops the shafts built for
// the old time.
TEST(InnerLightFill, ATimeJumpBackIsNoStepAndTheShaftsFollowAtOnce) {
  InnerLightState light = resting_light(10.0f);
  light.rays_level = 0.25f;
  light.ramp = {0.5f, 1.0f, 0.9f};
  const InnerRun r = run(light, scene_of({}), at(4.0f));
  ASSERT_TRUE(r.frame);
  EXPECT_EQ(light.rays_level, 0.25f);
  EXPECT_EQ(light.ramp.value, 0.5f);
  // The new time is stored even after a jump back, so the next frame measures its step from 4 and
  // not from 10.
  EXPECT_EQ(light.previous_time, 4.0f);
  EXPECT_EQ(r.frame->record.t[0], 1.0f);

  // A small step blends toward this frame's shafts, a long one replaces them.
  for (const auto& [step, blend] : {std::pair{0.06f, 1.0f - std::exp(-0.5f)}, std::pair{0.3f, 1.0f}}) {
    InnerLightState moving = resting_light(1.0f);
    const InnerRun m = run(moving, scene_of({}), at(1.0f + step));
    ASSERT_TRUE(m.frame);
    EXPECT_NEAR(m.frame->record.t[0], blend, 1e-5f) << step;
  }
}

// The light remembers its colour between frames. The first run, without a burst, stores red; the
// second has a burst and a blue palette and must still show red.
TEST(InnerLightFill, ABurstShowsTheColourOfTheFrameBeforeIt) {
  InnerLightState light = resting_light();
  const cine::prep::CineScene red = scene_of({{0, 0, 0}, {0.3f, 0.0f, 0.0f}});
  const cine::prep::CineScene blue = scene_of({{0, 0, 0}, {0.0f, 0.0f, 0.3f}});
  ASSERT_TRUE(run(light, red, at(2.0f)).frame);
  // All runs use time 2, so no step changes the ramp and the values set here are the ones the fill
  // sees.
  light.ramp = {1.0f, 1.0f, 0.9f};
  const InnerRun burst = run(light, blue, at(2.0f));
  ASSERT_TRUE(burst.frame);
  EXPECT_GT(burst.frame->record.col[0], 0.0f);
  EXPECT_EQ(burst.frame->record.col[2], 0.0f);
  // Once the burst is over the colour follows the palette again.
  light.ramp = {0.0f, 0.0f, 0.9f};
  const InnerRun after = run(light, blue, at(2.0f));
  EXPECT_EQ(after.frame->record.col[0], 0.0f);
  EXPECT_GT(after.frame->record.col[2], 0.0f);
}

// A missing face row and missing settings end differently. Without the face there is still a
// frame, but it reports itself as off; without settings or intensity there is no frame at all.
TEST(InnerLightFill, WithoutAFaceRowTheLightIsOffAndNoGridRowIsMade) {
  InnerLightState light = resting_light();
  ElemU model{};
  model.a = {8.0f, 0.0f, 1.0f, 0.0f};  // a model that is not a face
  const InnerRun r = run(light, scene_of({{1, 1, 1}, {1, 1, 1}}), at(2.0f), {1.0f, 1.0f, 1.0f, 96, 54}, {model});
  ASSERT_TRUE(r.frame);
  EXPECT_FALSE(r.frame->on());
  EXPECT_EQ(r.rows[0].n[2], 0.0f);

  cine::drive::BgGridState grid;
  grid.grid = core::bggrid::BgGrid{};
  // The backdrop share is at its full 1, so the missing face row is the one reason left for making
  // no grid row.
  grid.shares = {0.0f, 1.0f};
  std::vector<ElemU> rows = r.rows;
  EXPECT_FALSE(cine::bg_grid_row(grid, rows));
  EXPECT_EQ(rows.size(), 1u);

  // No settings, or no intensity: no inner light at all.
  InnerLightState none;
  EXPECT_FALSE(run(none, scene_of({}), at(2.0f)).frame);
  InnerLightState dark = resting_light();
  dark.settings->intensity = 0.0f;
  EXPECT_FALSE(run(dark, scene_of({}), at(2.0f)).frame);
}

TEST(BgGridRow, TheRowCarriesTheGridWithItsFloorsAndLimits) {
  std::vector<ElemU> rows = {ElemU{}, face_row_elem()};
  cine::drive::BgGridState grid;
  grid.grid = core::bggrid::BgGrid{};
  grid.grid->form = core::bggrid::BgForm::Plane;
  grid.grid->width = 0.05f;
  grid.grid->warp = -1.0f;
  grid.grid->distance = 0.05f;
  grid.seed = 10000;
  grid.shares = {0.0f, 0.75f};
  const std::optional<std::uint32_t> row = cine::bg_grid_row(grid, rows);
  // The grid row is appended, and the index returned is its place in the list: 2 after the two
  // rows already there.
  ASSERT_EQ(row, 2u);
  const ElemU& g = rows[2];
  EXPECT_EQ(g.a, (cine::Vec4{40.0f, 1.0f, 3.0f, 0.75f}));
  EXPECT_EQ(g.b, (cine::Vec4{0.1f, 28.0f, 16.0f, 0.6f}));
  EXPECT_EQ(g.c, (cine::Vec4{0.1f, 0.125f, 0.0f, -1.0f}));  // no floor of its own
  // 27 is the remainder of the seed 10000 divided by 9973, so a large seed reaches the row in
  // reduced form.
  EXPECT_EQ(g.d[0], 27.0f);

  grid.grid->floor = 0.3f;
  // This call appends another row instead of replacing the first grid row, hence the look at the
  // last one.
  ASSERT_TRUE(cine::bg_grid_row(grid, rows));
  EXPECT_EQ(rows.back().c[3], 0.3f);

  // No row at the backdrop level 0.001 or without a grid.
  grid.shares[1] = 0.001f;
  EXPECT_FALSE(cine::bg_grid_row(grid, rows));
  // The level is restored first, so that the removed grid alone accounts for the missing row.
  grid.shares[1] = 1.0f;
  grid.grid.reset();
  EXPECT_FALSE(cine::bg_grid_row(grid, rows));
}

using Floats = std::array<float, cine::kSparkFloats>;

// Every float set to 1000 plus its index, so that kept floats show.
render::classic::IntroU marked() {
  Floats f{};
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = 1000.0f + static_cast<float>(i);
  // The cast compiles only if the uniform has exactly the size of the float array, so a change of
  // its layout size shows up at build time.
  return std::bit_cast<render::classic::IntroU>(f);
}

// A colour counts as vivid when it is bright and saturated enough: in the mixed palette the grey
// and the dark red {0.04, 0, 0} drop out, leaving entries 1 and 3. When none qualifies, as with
// the greys, the first colours are taken as they are. Either way at most 32 are written.
TEST(SparksFill, ThePaletteTakesTheVividColoursElseTheFirst) {
  std::vector<core::scene::LinearRgb> greys(40, {0.5f, 0.5f, 0.5f});
  // Tiny steps make each entry different, so a wrong order would show, while the colours stay too
  // grey to count as vivid.
  for (std::size_t i = 0; i < greys.size(); ++i) greys[i][0] = 0.5f + 0.001f * static_cast<float>(i);
  std::vector<core::scene::LinearRgb> vivid(40, {0.9f, 0.1f, 0.2f});
  for (std::size_t i = 0; i < vivid.size(); ++i) vivid[i][2] = 0.001f * static_cast<float>(i);
  const std::vector<core::scene::LinearRgb> mixed = {{0.5f, 0.5f, 0.5f}, {0.0f, 0.6f, 0.1f}, {0.04f, 0.0f, 0.0f},
                                                     {0.2f, 0.2f, 0.8f}};
  struct Case {
    // The case keeps a reference, so the palettes are named variables that outlive the loop; this
    // is also why the empty one has a name.
    const std::vector<core::scene::LinearRgb>& palette;
    std::vector<std::size_t> chosen;  // indices into the palette, in order
  };
  std::vector<std::size_t> first32(32);
  for (std::size_t i = 0; i < 32; ++i) first32[i] = i;
  const std::vector<core::scene::LinearRgb> empty;
  for (const Case& c : {Case{greys, first32}, Case{vivid, first32}, Case{mixed, {1, 3}}, Case{empty, {}}}) {
    render::classic::IntroU u = marked();
    EXPECT_EQ(cine::sparks_palette(c.palette, u), c.chosen.size());
    const auto f = std::bit_cast<Floats>(u);
    for (std::size_t k = 0; k < c.chosen.size(); ++k) {
      const auto& colour = c.palette[c.chosen[k]];
      // The palette starts at float 608 with four floats per colour, the fourth being 0. The
      // second colour therefore starts at 612.
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f[608 + 4 * k + i], colour[i]) << k;
      EXPECT_EQ(f[608 + 4 * k + 3], 0.0f);
    }
    // The float after the last colour must keep its mark: 736 for 32 colours, and 608 itself for
    // the empty palette.
    const std::size_t past = 608 + 4 * c.chosen.size();
    EXPECT_EQ(f[past], 1000.0f + static_cast<float>(past));
  }
}

// Each float is different, so a shifted or swapped block cannot match. The bases used are negative
// and stay clear of the marks, which start at 1000.
cine::FaceBlock counting_block(float base) {
  cine::FaceBlock b{};
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = base + static_cast<float>(i);
  return b;
}

// Floats in [first, first + count) and what each should hold; every other float keeps its mark.
struct Span {
  std::size_t first;
  std::vector<float> values;
};
// The first pass checks the listed floats and notes them; the second requires the mark in each
// float not noted. A stray write therefore fails even where no span mentions it.
void expect_floats(const render::classic::IntroU& u, const std::vector<Span>& spans) {
  const auto f = std::bit_cast<Floats>(u);
  std::vector<bool> written(f.size(), false);
  for (const Span& s : spans) {
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      EXPECT_EQ(f[s.first + i], s.values[i]) << "float " << s.first + i;
      written[s.first + i] = true;
    }
  }
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (!written[i]) {
      EXPECT_EQ(f[i], 1000.0f + static_cast<float>(i)) << "float " << i << " changed";
    }
  }
}

std::vector<float> block_values(const cine::FaceBlock& b) { return {b.begin(), b.end()}; }

// The blocks go to fixed places: the common head at 0, the numbers of the system at 12, the face
// block at 40 and, for the second system, another block at 752. Floats between them must be left
// alone.
TEST(SparksFill, BothUniformsWriteTheirFloatsAndKeepTheRest) {
  const cine::SparksFrame frame{96.0f, 54.0f, 3.5f, 7.25f, 1.5f, -0.5f};
  const std::vector<float> head = {96.0f, 54.0f, 1.0f / 96.0f, 1.0f / 54.0f, 3.5f, 7.25f, 1.0f, 0.0f};
  const cine::FaceBlock face = counting_block(-100.0f);
  core::world_director::TravelState travel;
  travel.progress = 0.4f;
  travel.from_face = true;

  render::classic::IntroU first = marked();
  cine::fill_first_sparks(first, frame, travel, 5, face);
  // From float 12 come the progress, then at 16 the sign for a flight from the face, at 17 the
  // colour count and at 18 whether there is a face block.
  expect_floats(first, {{0, head}, {12, {0.4f, 1.0f, 1.0f, 3.0f, 1.0f, 5.0f, 1.0f, 0.0f}}, {40, block_values(face)}});

  render::classic::IntroU bare = marked();
  travel.from_face = false;
  cine::fill_first_sparks(bare, frame, travel, 0, std::nullopt);
  // Without a face block the flag at 18 is 0 and the floats from 40 on are not cleared but left as
  // they were.
  expect_floats(bare, {{0, head}, {12, {0.4f, 1.0f, 1.0f, 3.0f, -1.0f, 0.0f, 0.0f, 0.0f}}});

  cine::SecondSparks second;
  second.value = 0.7f;
  second.strength = 0.9f;
  second.vector = {1.0f, 2.0f, 3.0f, 4.0f};
  cine::FaceBlock own = face;
  // The second system puts its own vector in the last four floats of the block at 40, that is
  // floats 88 to 91, while the copy at 752 keeps the vector it was given.
  std::copy(second.vector.begin(), second.vector.end(), own.begin() + 48);

  render::classic::IntroU with_face = marked();
  cine::fill_second_sparks(with_face, frame, second, face);
  expect_floats(with_face, {{0, head}, {12, {0.7f, 0.9f, 1.0f, 3.0f}}, {18, {1.0f}}, {40, block_values(own)},
                            {752, block_values(face)}});

  second.override_on = true;
  second.override_block = counting_block(-500.0f);
  render::classic::IntroU overridden = marked();
  cine::fill_second_sparks(overridden, frame, second, std::nullopt);
  // The override goes to 752 alone. As there is no face block in this call, float 18 and the block
  // at 40 keep their marks.
  expect_floats(overridden, {{0, head}, {12, {0.7f, 0.9f, 1.0f, 3.0f}}, {752, block_values(second.override_block)}});
}

// Each source has its own range of values, so b[i] shows where it came from. Matrices go in column
// by column: column 1, row 2 is float 6, and the same entry of the row's matrix is float 22.
TEST(SparksFill, TheFaceBlockIsTheCameraTheRowAndTheSparksVector) {
  cine::Mat4 vp;
  ElemU row{};
  for (std::size_t c = 0; c < 4; ++c) {
    for (std::size_t r = 0; r < 4; ++r) {
      vp.c[c][r] = static_cast<float>(4 * c + r);
      row.m.c[c][r] = 100.0f + static_cast<float>(4 * c + r);
    }
  }
  row.f = {200, 201, 202, 203};
  row.g = {204, 205, 206, 207};
  row.i = {208, 209, 210, 211};
  row.n = {212, 213, 214, 215};
  const cine::FaceBlock b = cine::face_block(vp, row, {300, 301, 302, 303});
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(b[i], static_cast<float>(i));
    EXPECT_EQ(b[16 + i], 100.0f + static_cast<float>(i));
    EXPECT_EQ(b[32 + i], 200.0f + static_cast<float>(i));
  }
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(b[48 + i], 300.0f + static_cast<float>(i));
}

// The sparks step over real systems on lavapipe: the travel sparks are
// filled and uploaded only during a flight, the second system only when on.
class SparksFrameTest : public RenderGpuTest {
 protected:
  // Four default points are enough, since the checks concern the uniforms and the flags, not the
  // picture.
  render::classic::MorphParticles system() {
    const std::vector<render::classic::MorphPt> points(4);
    return must(render::classic::create_intro_pipeline(device_, points, {0, 0, 0, 1}, "vs_travel"));
  }
};

TEST_F(SparksFrameTest, TheTravelSparksUploadDuringAFlightAndTheSecondWhenOn) {
  cine::SceneVisuals scene_visuals;
  scene_visuals.travel_sparks = system();
  std::optional<cine::SecondSparks> second{cine::SecondSparks{system()}};
  const cine::prep::CineScene scene = scene_of({{1, 0, 0}, {0.5f, 0.5f, 0.5f}});
  const core::features::MusicFrame music = at(2.0f, 4.0f);
  const std::optional<render::cine::Mat4> no_camera;

  // A default travel state is present but not in flight, so this covers the resting case and not
  // that of a missing state.
  const std::optional<core::world_director::TravelState> resting = core::world_director::TravelState{};
  cine::SparksDrawn drawn =
      cine::sparks_frame(scene_visuals, second, scene, {resting, {}, no_camera, music, 96, 54}, queue_);
  EXPECT_FALSE(drawn.first);
  EXPECT_FALSE(drawn.second);
  auto f = std::bit_cast<Floats>(scene_visuals.travel_sparks->uniform_copy);
  // Of the two colours the red alone is vivid, so it stands first in the palette.
  EXPECT_EQ(f[608], 1.0f) << "the palette is written every frame";
  EXPECT_EQ(f[0], 0.0f) << "nothing else without a flight";

  core::world_director::TravelState flight;
  flight.progress = 0.25f;
  // The first frame ran with the second system at its default, which is off; switching it on here
  // must give exactly one upload.
  second->enabled = true;
  second->strength = 0.5f;
  drawn = cine::sparks_frame(scene_visuals, second, scene, {flight, {}, no_camera, music, 96, 54}, queue_);
  EXPECT_TRUE(drawn.first);
  EXPECT_TRUE(drawn.second);
  EXPECT_EQ(second->uploads, 1u);
  f = std::bit_cast<Floats>(scene_visuals.travel_sparks->uniform_copy);
  EXPECT_EQ(f[12], 0.25f);
  EXPECT_EQ(f[17], 1.0f) << "one vivid colour";
  EXPECT_EQ(std::bit_cast<Floats>(second->system.uniform_copy)[13], 0.5f);
}

}  // namespace
}  // namespace render_test
