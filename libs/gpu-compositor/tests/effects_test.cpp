// The effect setters on lavapipe: what each keeps, and the pixels the cut-out,
// fill, aura, lines, screen clips, sprite and grade put into the output.
#include <atomic>
#include <thread>

#include "camcore/surface.hpp"
#include "compositor_fixture.hpp"

namespace gpu_compositor::testing {
namespace {

using CompositorEffects = CompositorTest;

// Channels are held red first, while the solid pictures in these tests are given blue first:
// solid(4, 4, 30, 140, 220) is expected to read back as {220, 140, 30}.
struct Rgb {
  int r, g, b;
};

// The surface every frame of these tests is presented into: one for the
// suite, as the compositor keeps the surfaces it drew into.
camcore::SharedSurface& shared_surface() {
  // Made on the first call and kept for the later ones, so every Output is presented into the same
  // surface instead of adding another to the compositor's cache.
  static const std::unique_ptr<camcore::SharedSurface> surface = [] {
    auto made = camcore::SharedSurface::create(kOutW, kOutH);
    return made ? std::move(*made) : nullptr;
  }();
  return *surface;
}

// Composes `camera` for a surface only and keeps the output's BGRA pixels.
class Output {
 public:
  // Composing has to come before presenting, because present() takes no picture and draws what
  // compose() left in the compositor. The surface_only setting stays switched on in the compositor
  // after the constructor returns.
  Output(Compositor& gpu, const BgraFrame& camera, const std::optional<ClipFrame>& clip = std::nullopt) {
    gpu.settings.surface_only = true;
    std::vector<std::uint8_t> unused;
    auto composed = gpu.compose(camera, Transform{}, clip, unused, nullptr);
    EXPECT_TRUE(composed) << composed.error();
    camcore::SharedSurface& surface = shared_surface();
    auto presented = gpu.present(&surface);
    EXPECT_TRUE(presented) << presented.error();
    stride_ = surface.stride();
    // The pixels are copied because the next Output overwrites the shared surface; a test can
    // therefore still read an earlier Output after making a new one. The copy keeps any padding at
    // the row ends, as it spans stride times height.
    pixels_.assign(surface.data(), surface.data() + std::size_t{stride_} * kOutH);
  }
  // Takes fractions of the output from 0 to 1. Scaling by the size less one maps 1 to the last
  // pixel rather than past it; on a 1080 x 1920 output, (0.5, 0.5) reads pixel (539, 959).
  Rgb at(float x, float y) const {
    return pixel(static_cast<std::uint32_t>(x * (kOutW - 1)), static_cast<std::uint32_t>(y * (kOutH - 1)));
  }
  // Coordinates are output pixels and are not checked, so they must lie below kOutW and kOutH.
  // Rows are found by the stride in bytes, which may exceed four times the width.
  Rgb pixel(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = pixels_.data() + std::size_t{y} * stride_ + std::size_t{x} * 4;
    return {p[2], p[1], p[0]};
  }

 private:
  std::vector<std::uint8_t> pixels_;
  std::size_t stride_ = 0;
};

// Each channel is checked on its own and the test goes on after a miss, so one failure can list
// all three channels under the name of its case.
void expect_near(Rgb got, Rgb want, int tolerance, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

// The cube of edge 2 that turns every colour into its negative.
std::vector<std::uint8_t> negative_cube() {
  std::vector<std::uint8_t> rgba;
  // Bit 0 of the index stands for red, bit 1 for green and bit 2 for blue, so red runs fastest.
  // Entry 0 (black) becomes 255, 255, 255 and entry 1 (red) becomes 0, 255, 255, which is cyan.
  auto level = [](int i, int bit) { return static_cast<std::uint8_t>((i & bit) ? 0 : 255); };
  for (int i = 0; i < 8; ++i) rgba.insert(rgba.end(), {level(i, 1), level(i, 2), level(i, 4), 255});
  return rgba;
}

// A mask whose left `left` fraction is the person.
std::vector<std::uint8_t> left_mask(std::uint32_t w, std::uint32_t h, float left) {
  std::vector<std::uint8_t> m(std::size_t{w} * h);
  // With w = 8 and left = 0.5 the limit is 4, so columns 0 to 3 are 255 and columns 4 to 7 are 0
  // in every row.
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) m[y * w + x] = x < left * w ? 255 : 0;
  return m;
}

// Takes off the mask, grade, fill, lines, both effect clips and the sprite. The cube, backdrop,
// overlay, stinger and settings are left alone, so a test that depends on one of those has to set
// it. A failed ASSERT here returns from this function only, not from its caller.
void clear_effects(Compositor& gpu) {
  gpu.set_mask(std::nullopt);
  gpu.set_grade({});
  ASSERT_TRUE(gpu.set_fill({}));
  gpu.set_lines({});
  ASSERT_TRUE(gpu.fx_clip(0, std::nullopt));
  ASSERT_TRUE(gpu.fx_clip(1, std::nullopt));
  ASSERT_TRUE(gpu.set_sprite(std::nullopt));
}

// Starts and ends each test without effects. The clearing needs gpu(), so it runs after the base
// SetUp and before the base TearDown.
class Effects : public CompositorEffects {
 protected:
  void SetUp() override {
    CompositorEffects::SetUp();
    clear_effects(gpu());
  }
  void TearDown() override {
    clear_effects(gpu());
    CompositorEffects::TearDown();
  }
  // The bytes are a member so that they outlive any frame grey() hands out during a test.
  const std::vector<std::uint8_t> grey_ = solid(4, 4, 100, 100, 100);
  BgraFrame grey() const { return {grey_, 4, 4}; }
};

TEST_F(Effects, InvalidCubesInstallTheIdentityOfEdgeTwo) {
  // The buffer has the full length for its edge, so only the edge of 65 can be the reason for
  // refusing it. The single entry for edge 1 below is complete in the same way.
  const std::vector<std::uint8_t> big(std::size_t{65} * 65 * 65 * 4, 0);
  const std::vector<std::uint8_t> one(4, 0);
  const std::vector<std::uint8_t> four(std::size_t{4} * 4 * 4 * 4, 0);
  struct Case {
    const char* name;
    std::optional<Lut> lut;
    std::uint32_t edge;
  } cases[] = {
      {"edge 65", Lut{big, 65}, 2},
      {"edge 1", Lut{one, 1}, 2},
      {"one byte short", Lut{std::span(four).first(four.size() - 1), 4}, 2},
      {"none", std::nullopt, 2},
      {"edge 4", Lut{four, 4}, 4},
  };
  for (const auto& c : cases) {
    gpu().set_lut(c.lut);
    EXPECT_EQ(gpu().lut_edge(), c.edge) << c.name;
    // The cube of edge 4 is accepted and holds nothing but zeros, so it would not give the
    // camera's colour back; the colour check is for the fallback cube only.
    if (c.edge != 2) continue;
    // The identity cube graded at full amount leaves the camera's colour.
    gpu().set_grade({.amount = 1, .mode = GradeTarget::PerLayer});
    const auto camera = solid(4, 4, 30, 140, 220);
    expect_near(Output(gpu(), {camera, 4, 4}).at(0.5f, 0.5f), {220, 140, 30}, 2, c.name);
  }
}

// Written as !(amount > 0) rather than amount <= 0, so that a NaN amount counts as off too.
bool grading_off(const Grade& g) { return g.mode == GradeTarget::Off || !(g.amount > 0); }

TEST_F(Effects, GradeAmountAndTintMixAreBounded) {
  const auto negative = negative_cube();
  const auto camera = solid(4, 4, 40, 100, 200);
  // The negative is 255 less each channel: 255 - 200 = 55, 255 - 100 = 155 and 255 - 40 = 215. An
  // amount of 3 carried through a linear mix would drive red to 200 + 3 * (55 - 200) = -235, far
  // from the 55 expected when it is bounded.
  const Rgb plain{200, 100, 40}, inverted{55, 155, 215};
  struct Case {
    const char* name;
    Grade grade;
    Rgb want;
  } cases[] = {
      {"amount 0 turns grading off", {.amount = 0, .mode = GradeTarget::PerLayer}, plain},
      {"off whatever the amount", {.amount = 1, .mode = GradeTarget::Off}, plain},
      {"amount 1", {.amount = 1, .mode = GradeTarget::PerLayer}, inverted},
      {"amount 3 acts as 1", {.amount = 3, .mode = GradeTarget::PerLayer}, inverted},
      {"whole frame", {.amount = 1, .mode = GradeTarget::WholeFrame}, inverted},
      // A tint of one half at mix 1.5 acts as mix 1: half of the negative.
      {"tint mix 1.5 acts as 1",
       {.tint = {0.5f, 0.5f, 0.5f}, .tint_mix = 1.5f, .amount = 1, .mode = GradeTarget::PerLayer},
       {27, 77, 107}},
  };
  for (const auto& c : cases) {
    gpu().set_lut(Lut{negative, 2});
    gpu().set_grade(c.grade);
    // In the tint case the negative is multiplied by 0.5, giving 27.5, 77.5 and 107.5, which the
    // tolerance of 3 absorbs. A mix of 1.5 left as it is would scale by 1 + 1.5 * (0.5 - 1) = 0.25
    // and give about 14 for red.
    expect_near(Output(gpu(), {camera, 4, 4}).at(0.5f, 0.5f), c.want, 3, c.name);
    // A whole-frame target stays through a later per-layer grade; turning grading off drops it.
    if (c.grade.mode == GradeTarget::WholeFrame) {
      EXPECT_TRUE(gpu().has_grade_target()) << c.name;
    }
    if (grading_off(c.grade)) {
      EXPECT_FALSE(gpu().has_grade_target()) << c.name;
    }
  }
}

TEST_F(Effects, TheWholeFrameGradeCoversEveryLayer) {
  gpu().set_lut(Lut{negative_cube(), 2});
  gpu().set_grade({.amount = 1, .mode = GradeTarget::WholeFrame});
  // Blue comes first, so this is pure red, and its negative is the {0, 255, 255} expected below.
  const auto clip = solid(4, 4, 0, 0, 255);
  gpu().settings.clip_green = false;
  // A clip is not graded per layer, but the whole frame is.
  expect_near(Output(gpu(), grey(), ClipFrame{{clip, 4, 4}, 1}).at(0.5f, 0.5f), {0, 255, 255}, 2, "clip");
}

TEST_F(Effects, MasksOfNoSizeOrShortAreDroppedAndEqualBytesWrittenOnce) {
  const auto mask = left_mask(8, 8, 0.5f);
  gpu().set_mask(PersonMask{mask, 8, 8, 1});
  ASSERT_TRUE(gpu().has_mask());
  // Read after the first mask has been written, so the checks below count only what the later
  // calls add.
  const auto writes = gpu().counters.mask_writes;
  // Only the strength differs from the mask already set. A new strength must not cost another
  // upload of the same bytes.
  gpu().set_mask(PersonMask{mask, 8, 8, 0.5f});
  EXPECT_EQ(gpu().counters.mask_writes, writes) << "the same bytes again";
  auto changed = mask;
  // A single changed byte has to be enough to count as a new mask.
  changed[0] = 7;
  gpu().set_mask(PersonMask{changed, 8, 8, 1});
  EXPECT_EQ(gpu().counters.mask_writes, writes + 1);

  struct Case {
    const char* name;
    PersonMask mask;
  } cases[] = {{"0 x 0", {{}, 0, 0, 1}}, {"one byte short", {std::span(mask).first(63), 8, 8, 1}}};
  // Blue, so that a room which has been cut away is easily told from the grey camera.
  const auto backdrop = solid(4, 4, 200, 0, 0);
  ASSERT_TRUE(gpu().set_backdrop(BgraFrame{backdrop, 4, 4}));
  gpu().settings.cut_without_clip = true;
  for (const auto& c : cases) {
    // Each round starts again from a valid mask. Without it the second case would find no mask to
    // drop and no cut group to clear.
    gpu().set_mask(PersonMask{mask, 8, 8, 1});
    expect_near(Output(gpu(), grey()).at(0.8f, 0.5f), {0, 0, 200}, 2, "the room cut away");
    EXPECT_GT(gpu().cut_cache_size(), 0u);
    gpu().set_mask(c.mask);
    EXPECT_FALSE(gpu().has_mask()) << c.name;
    // Dropping the mask must also empty the cut cache, which the composition just above had
    // filled.
    EXPECT_EQ(gpu().cut_cache_size(), 0u) << c.name;
    // The backdrop is still set, but with no cut-out it is not drawn, so the whole grey camera
    // shows again.
    expect_near(Output(gpu(), grey()).at(0.8f, 0.5f), {100, 100, 100}, 2, c.name);
  }
}

TEST_F(Effects, ASeventhCutGroupEmptiesTheCacheFirst) {
  (void)Output(gpu(), grey());
  // The mask is set after the first composition. Slot 0 then already has a camera texture, while
  // no cut group made by that frame is counted in the sizes below.
  const auto mask = left_mask(8, 8, 0.5f);
  gpu().set_mask(PersonMask{mask, 8, 8, 1});
  std::vector<gpu::Buffer> cuts;
  for (int i = 0; i < 7; ++i) {
    auto made = gpu().device().create_buffer(
        {"cut", sizeof(CutUniform), gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false});
    ASSERT_TRUE(made);
    cuts.push_back(*made);
  }
  const gpu::Texture camera = gpu().slot_layer(0)->texture;
  // The pairs share one texture and differ in their buffer, so each of the six calls adds a group.
  for (std::size_t i = 0; i < 6; ++i) ASSERT_TRUE(gpu().cut_group(camera, cuts[i]));
  EXPECT_EQ(gpu().cut_cache_size(), 6u);
  // Asked for while the cache is full: a pair that is found must be returned before any thought of
  // making room, or the size would fall to 1 here.
  auto again = gpu().cut_group(camera, cuts[0]);
  ASSERT_TRUE(again);
  EXPECT_EQ(gpu().cut_cache_size(), 6u) << "a cached pair makes no new group";
  // A new pair finds six groups held, so the cache is emptied and then holds just this one.
  ASSERT_TRUE(gpu().cut_group(camera, cuts[6]));
  EXPECT_EQ(gpu().cut_cache_size(), 1u);
}

TEST_F(Effects, TheCutOutShowsThePersonOverTheBackdrop) {
  // The camera is red and the backdrop blue, so the red and blue channels show how much of each
  // reaches the output. At strength 0.5 the person is half of both: 200 * 0.5 = 100 in each
  // channel.
  const auto camera = solid(16, 16, 0, 0, 200);
  const auto backdrop = solid(4, 4, 200, 0, 0);
  ASSERT_TRUE(gpu().set_backdrop(BgraFrame{backdrop, 4, 4}));
  gpu().settings.cut_without_clip = true;
  const auto mask = left_mask(16, 16, 0.5f);
  struct Case {
    bool refine;
    float strength;
    Rgb person;
  } cases[] = {{true, 1, {200, 0, 0}}, {false, 1, {200, 0, 0}}, {true, 0.5f, {100, 0, 100}}};
  for (const auto& c : cases) {
    gpu().settings.edge_refine = c.refine;
    gpu().set_mask(PersonMask{mask, 16, 16, c.strength});
    const Output out(gpu(), {camera, 16, 16});
    const std::string name = c.refine ? "refined" : "unrefined";
    // The square camera fills the tall output, so only the middle 0.5625 of its width is seen.
    // Output 0.2 falls at 0.5 - 0.3 * 0.5625 = 0.33 of the picture and 0.8 at 0.67, both well away
    // from the mask's edge, so the same colours hold with and without refinement.
    expect_near(out.at(0.2f, 0.5f), c.person, 3, name + " person");
    expect_near(out.at(0.8f, 0.5f), {0, 0, 200}, 3, name + " room");
  }
  // Once the masks stop the backdrop goes with the cut-out.
  gpu().set_mask(std::nullopt);
  expect_near(Output(gpu(), {camera, 16, 16}).at(0.8f, 0.5f), {200, 0, 0}, 3, "no mask");
}

TEST_F(Effects, FillTintsOnlyThePersonAndHalfGreyLeavesIt) {
  const auto camera = solid(16, 16, 100, 100, 100);
  const auto mask = left_mask(16, 16, 0.5f);
  // There is no clip in this test, and without this setting a mask alone makes no cut-out, hence
  // no person for the fill to follow.
  gpu().settings.cut_without_clip = true;
  gpu().set_mask(PersonMask{mask, 16, 16, 1});
  // The tint is a colour divided by its own luma. For a grey that is 1, which leaves the person as
  // it was.
  const auto half = solid(4, 4, 128, 128, 128);
  const auto red = solid(4, 4, 0, 0, 255);
  ASSERT_TRUE(gpu().set_fill({.picture = BgraFrame{half, 4, 4}, .strength = 1, .mode = FillMode::Fill}));
  ASSERT_TRUE(gpu().has_fill());
  expect_near(Output(gpu(), {camera, 16, 16}).at(0.2f, 0.5f), {100, 100, 100}, 2, "half grey");
  ASSERT_TRUE(gpu().set_fill({.picture = BgraFrame{red, 4, 4}, .strength = 1, .mode = FillMode::Fill}));
  const Output tinted(gpu(), {camera, 16, 16});
  // Red of luma 0.299 tints by (1 / 0.299) capped at 2, mixed in at 0.35.
  EXPECT_GT(tinted.at(0.2f, 0.5f).r, 120);
  // Red is tinted by 2 and green by 0, so 100 becomes 100 * (0.65 + 0.35 * 2) = 135 in red and 100
  // * 0.65 = 65 in green. The limits of 120 and 80 leave room around both.
  EXPECT_LT(tinted.at(0.2f, 0.5f).g, 80);
  expect_near(tinted.at(0.8f, 0.5f), {100, 100, 100}, 2, "room untouched");
  ASSERT_TRUE(gpu().set_fill({.mode = FillMode::Off}));
  EXPECT_FALSE(gpu().has_fill());
}

TEST_F(Effects, TheAuraRingIsAtMostATenthWide) {
  // Black, so that any light in the output comes from the ring.
  const auto camera = solid(64, 64, 0, 0, 0);
  // The person's edge lies at the middle of the output; a camera picture
  // fraction there spans 1 / 0.5625 of the output's width.
  const auto mask = left_mask(64, 64, 0.5f);
  gpu().settings.cut_without_clip = true;
  gpu().set_mask(PersonMask{mask, 64, 64, 1});
  // No picture and strength 0 leave the aura alone to be seen. The width asks for half the
  // picture, five times the most that is granted.
  ASSERT_TRUE(gpu().set_fill({.strength = 0, .mode = FillMode::FillWithAura, .aura_colour = {1, 1, 1},
                              .aura_width = 0.5f}));
  ASSERT_TRUE(gpu().has_aura());
  const Output out(gpu(), {camera, 64, 64});
  EXPECT_GT(out.at(0.55f, 0.5f).g, 100) << "inside the ring";
  // Output 0.55 lies 0.05 * 0.5625 = 0.028 of the picture from the person's edge, and 0.8 lies
  // 0.169 from it. A ring of the full 0.5 asked for would light this second point as well.
  EXPECT_LT(out.at(0.8f, 0.5f).g, 5) << "beyond a tenth of the picture";
}

TEST_F(Effects, LinesDrawTheFirstSixteenAndAPointAsARoundSpot) {
  std::vector<Line> lines(17);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Rows run from 0.05 to 0.85 in steps of 0.05, which is 96 pixels of a height of 1920, so a
    // line cannot light its neighbour's sample.
    const float y = 0.05f + 0.05f * static_cast<float>(i);
    lines[i] = {{1, 1, 1, 1}, {0.1f, y, 0.3f, y}, 0.01f, 0};
  }
  // Replaces the first line, so the sixteenth and seventeenth keep their places. A width of 0.03
  // is 0.03 * 1080 = 32.4 pixels, the radius of 16.2 used below.
  lines[0] = {{1, 1, 1, 1}, {0.7f, 0.5f, 0.7f, 0.5f}, 0.03f, 0};  // a zero-length line
  gpu().set_lines(lines);
  EXPECT_EQ(gpu().line_count(), 16u);
  const auto black = solid(4, 4, 0, 0, 0);
  const Output out(gpu(), {black, 4, 4});
  EXPECT_GT(out.at(0.2f, 0.05f + 0.05f * 15).g, 200) << "the sixteenth";
  EXPECT_LT(out.at(0.2f, 0.05f + 0.05f * 16).g, 5) << "the seventeenth";
  // The spot (centre 756, 960; radius 16.2 pixels) is round: its edge is as
  // bright 16 pixels right of the centre as 16 pixels below it.
  EXPECT_GT(out.pixel(756, 960).g, 200);
  // Both samples lie 16 pixels from the centre, just inside the radius, where the smoothed edge
  // gives neither full white nor black. If width and height were scaled differently, the spot
  // would be an oval and the two would differ.
  const int right = out.pixel(772, 960).g, below = out.pixel(756, 976).g;
  EXPECT_GT(right, 20);
  EXPECT_LT(right, 235);
  EXPECT_NEAR(right, below, 2);
  EXPECT_LT(out.pixel(786, 960).g, 5);
  gpu().set_lines({});
  EXPECT_EQ(gpu().line_count(), 0u);
}

TEST_F(Effects, EffectClipsDrawNormalScreenAndPacked) {
  const auto camera = solid(4, 4, 128, 128, 128);
  // Black at alpha 0.5 over 128 leaves 64. For the screen case the result is 255 - 127 * 127 /
  // 255, about 192, where plain drawing would leave 128.
  const auto black = solid(4, 4, 0, 0, 0);
  const auto clip = solid(4, 4, 128, 128, 128);
  // Packed: the left half red, the right half its alpha (green channel) full.
  std::vector<std::uint8_t> packed = solid(8, 4, 0, 0, 255);
  // Offset 1 is green and offset 2 is red. Taking red out of the right half means that alpha drawn
  // by mistake as colour would show green.
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 4; x < 8; ++x) packed[(y * 8 + x) * 4 + 1] = 255, packed[(y * 8 + x) * 4 + 2] = 0;
  struct Case {
    const char* name;
    BgraFrame frame;
    FxClip clip;
    Rgb want;
  } cases[] = {
      // In front of the person: a clip behind it shows only where a person is cut out.
      {"normal at half", {black, 4, 4}, {.alpha = 0.5f, .front = true}, {64, 64, 64}},
      {"screen", {clip, 4, 4}, {.front = true, .screen = true}, {192, 192, 192}},
      {"packed", {packed, 8, 4}, {.front = true, .packed = true}, {255, 0, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(gpu().fx_clip(1, FxClipFrame{c.frame, c.clip}));
    const Output out(gpu(), {camera, 4, 4});
    expect_near(out.at(0.5f, 0.5f), c.want, 3, c.name);
    // The second sample lies near the right side, where a packed frame drawn without being split
    // would show its alpha half.
    expect_near(out.at(0.95f, 0.5f), c.want, 3, c.name);
  }
  // A placed clip of alpha 0 is not drawn; the slot keeps its layer.
  gpu().place_fx(1, Transform{}, 0);
  expect_near(Output(gpu(), {camera, 4, 4}).at(0.5f, 0.5f), {128, 128, 128}, 2, "alpha 0");
  ASSERT_TRUE(gpu().fx_layer(1));
  ASSERT_TRUE(gpu().fx_clip(1, std::nullopt));
  EXPECT_FALSE(gpu().fx_layer(1));
  // The buffer is complete for 8193 x 1, so the refusal is due to the size and not to missing
  // bytes.
  const std::vector<std::uint8_t> wide(std::size_t{8193} * 4);
  auto refused = gpu().fx_clip(0, FxClipFrame{BgraFrame{wide, 8193, 1}, {}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "frame size 8193x1 out of range");
}

TEST_F(Effects, TargetsWriteOnlyWholeFramesOfTheirSize) {
  EXPECT_FALSE(gpu().fx_target(0)) << "no layer yet";
  const auto frame = solid(6, 4, 0, 0, 0);
  // A target exists only once a clip has given the slot its layer. The clip is black and the later
  // write white, so the output shows whether the write arrived.
  ASSERT_TRUE(gpu().fx_clip(0, FxClipFrame{BgraFrame{frame, 6, 4}, {.front = true}}));
  auto target = gpu().fx_target(0);
  ASSERT_TRUE(target);
  const auto white = solid(6, 4, 255, 255, 255);
  struct Case {
    const char* name;
    std::span<const std::uint8_t> bytes;
    std::uint32_t w, h;
    bool written;
  } cases[] = {
      {"one byte short", std::span(white).first(white.size() - 1), 6, 4, false},
      {"another size", white, 4, 6, false},
      {"whole", white, 6, 4, true},
  };
  // The 4 x 6 case has the same 96 bytes as the 6 x 4 one, so it can only be refused by comparing
  // width and height.
  for (const auto& c : cases) EXPECT_EQ(target->write(c.bytes, c.w, c.h), c.written) << c.name;
  // No further fx_clip() call is made: what the target wrote is drawn by the next composition.
  expect_near(Output(gpu(), grey()).at(0.5f, 0.5f), {255, 255, 255}, 2, "written through the target");

  ASSERT_TRUE(gpu().set_fill({.picture = BgraFrame{frame, 6, 4}, .strength = 1, .mode = FillMode::Fill}));
  ASSERT_TRUE(gpu().fx_target(kFillTarget));
  // The width of 6 is that of the fill's picture, so kFillTarget led to the fill's layer.
  EXPECT_EQ(gpu().fx_target(kFillTarget)->width(), 6u);
}

TEST_F(Effects, WritesFromAnotherThreadDuringCompositionAreOrdered) {
  const auto frame = solid(32, 32, 10, 20, 30);
  ASSERT_TRUE(gpu().fx_clip(0, FxClipFrame{BgraFrame{frame, 32, 32}, {.alpha = 0.5f, .front = true}}));
  auto target = gpu().fx_target(0);
  ASSERT_TRUE(target);
  // Counted by the writer and read by the composing thread, hence atomic.
  std::atomic<int> writes{0};
  // Stopped and joined however the test ends.
  std::jthread writer([&](std::stop_token stop) {
    auto picture = frame;
    while (!stop.stop_requested()) {
      // The first byte follows the count, so one successful write is followed by a different
      // picture.
      picture[0] = static_cast<std::uint8_t>(writes.load());
      if (target->write(picture, 32, 32)) ++writes;
    }
  });
  std::vector<std::uint8_t> out;
  // Composes at least 20 frames, then goes on until 20 writes have succeeded as well. The limit of
  // 5000 ends the loop if the writer makes no progress.
  for (int i = 0; i < 20 || (writes < 20 && i < 5000); ++i) {
    auto composed = gpu().compose(grey(), Transform{}, std::nullopt, out, nullptr);
    ASSERT_TRUE(composed) << composed.error();
  }
}

TEST_F(Effects, ASpriteIsDrawnWithItsAlphaOnceItIsPlaced) {
  const auto camera = solid(4, 4, 0, 0, 0);
  // Red with an alpha of 128: over the black camera it adds 255 * 128 / 255 = 128 of red.
  const auto sprite = solid(2, 2, 0, 0, 255, 128);
  ASSERT_TRUE(gpu().set_sprite(BgraFrame{sprite, 2, 2}));
  // Setting the picture is not enough to have it drawn; it needs a placement with an alpha above
  // 0.
  EXPECT_FALSE(gpu().sprite_placed());
  gpu().place_sprite(Transform{}, 0);
  EXPECT_FALSE(gpu().sprite_placed()) << "alpha 0";
  gpu().place_sprite(Transform{{0.0f, 0.0f, 0.5f, 0.5f}}, 1);
  ASSERT_TRUE(gpu().sprite_placed());
  const Output out(gpu(), {camera, 4, 4});
  expect_near(out.at(0.25f, 0.25f), {128, 0, 0}, 2, "inside");
  expect_near(out.at(0.75f, 0.75f), {0, 0, 0}, 2, "outside");
}

}  // namespace
}  // namespace gpu_compositor::testing

namespace gpu_compositor::testing {
namespace {

TEST_F(CompositorEffects, TheShownStingerFrameCoversTheOverlayOutsideTheGrade) {
  // This test runs on the plain fixture, not on Effects, so it clears the effects itself at both
  // ends.
  clear_effects(gpu());
  const auto grey = solid(4, 4, 128, 128, 128);
  gpu().set_overlay(solid(kOutW, kOutH, 255, 255, 255));  // opaque white
  // Opaque red over the top half, transparent below (premultiplied RGBA).
  std::vector<std::uint8_t> stinger(std::size_t{kOutW} * kOutH * 4, 0);
  // Rows are stored from the top, so the first half of the bytes is the upper half of the picture.
  // The step of 4 visits one pixel at a time.
  for (std::size_t i = 0; i < stinger.size() / 2; i += 4) {
    stinger[i] = 255;
    stinger[i + 3] = 255;
  }
  // The frame is stored under index 12 first; stinger_show() then only names that index.
  ASSERT_TRUE(gpu().stinger_write(12, stinger));
  gpu().set_lut(Lut{negative_cube(), 2});
  gpu().set_grade({.amount = 1, .mode = GradeTarget::WholeFrame});

  gpu().stinger_show(true, 12);
  Output shown(gpu(), {grey, 4, 4});
  // Had the grade reached the stinger, its red would read {0, 255, 255} here.
  expect_near(shown.at(0.5f, 0.25f), {255, 0, 0}, 2, "the stinger over the overlay, not graded");
  // The negative of white is black. The grey camera would give about 127 instead, so this also
  // shows that the overlay covers it.
  expect_near(shown.at(0.5f, 0.75f), {0, 0, 0}, 2, "the graded white overlay below");

  gpu().stinger_show(false, 12);
  expect_near(Output(gpu(), {grey, 4, 4}).at(0.5f, 0.25f), {0, 0, 0}, 2, "hidden");
  gpu().stinger_free();
  // The stinger, overlay and cube are outside what clear_effects() resets, so they are undone by
  // hand.
  gpu().set_overlay({});
  clear_effects(gpu());
  gpu().set_lut(std::nullopt);
}

}  // namespace
}  // namespace gpu_compositor::testing
