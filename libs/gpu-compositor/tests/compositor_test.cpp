// The compositor's layers on lavapipe: frame checks, uploads, the overlay,
// the backdrop, the scene slots and the placed pictures, seen through the
// composed output.
#include <fmt/format.h>

#include "compositor_fixture.hpp"

namespace gpu_compositor::testing {
namespace {

// The luma plane comes first in NV12 with one byte per pixel, so the result indexes the output
// directly. The row is cut to a whole number before it is multiplied by the width; otherwise the
// column would shift. Both coordinates must stay below 1.
std::size_t luma_at(float x, float y) {
  return static_cast<std::size_t>(y * kOutH) * kOutW + static_cast<std::size_t>(x * kOutW);
}

using CompositorLayers = CompositorTest;

TEST_F(CompositorLayers, RefusesFramesItCannotDraw) {
  // Enough bytes for each of the out-of-range sizes below, so those are refused for their size and
  // not for being short. The last case needs 2 × 2 × 4 = 16 bytes and gets 15.
  const std::vector<std::uint8_t> big(std::size_t{8193} * 4);
  struct Case {
    BgraFrame frame;
    const char* error;
  } cases[] = {
      {{big, 0, 5}, "frame size 0x5 out of range"},
      {{big, 8193, 1}, "frame size 8193x1 out of range"},
      {{big, 1, 8193}, "frame size 1x8193 out of range"},
      {{std::span(big).first(15), 2, 2}, "short BGRA frame"},
  };
  // A marker value: finding it unchanged after the loop shows that a refused compose leaves out
  // alone.
  std::vector<std::uint8_t> out{7};
  for (const auto& c : cases) {
    auto composed = gpu().compose(c.frame, Transform{}, std::nullopt, out, nullptr);
    ASSERT_FALSE(composed) << c.error;
    EXPECT_EQ(composed.error(), c.error);
    // A bad clip is refused the same way.
    const std::vector<std::uint8_t> camera = solid(2, 2, 0, 0, 0);
    // The camera is valid this time, so the error can only come from the clip.
    auto with_clip = gpu().compose({camera, 2, 2}, Transform{}, ClipFrame{c.frame, 1}, out, nullptr);
    ASSERT_FALSE(with_clip);
    EXPECT_EQ(with_clip.error(), c.error);
  }
  EXPECT_EQ(out, std::vector<std::uint8_t>{7});
  // The largest side is accepted either way.
  EXPECT_TRUE(gpu().compose({big, 8192, 1}, Transform{}, std::nullopt, out, nullptr));
  EXPECT_TRUE(gpu().compose({big, 1, 8192}, Transform{}, std::nullopt, out, nullptr));
  // The marker is gone and a whole frame is there, so the accepted sizes really were composed.
  EXPECT_EQ(out.size(), kNv12Bytes);
}

TEST_F(CompositorLayers, KeepsTheCameraTextureWhileTheSizeStays) {
  const auto a = solid(64, 36, 10, 20, 30);
  compose(a, 64, 36);
  // A copy of the handle, not a reference into the slot, so it can still be compared after the
  // slot's layer is replaced.
  const gpu::Texture first = gpu().slot_layer(0)->texture;
  compose(solid(64, 36, 90, 80, 70), 64, 36);
  EXPECT_TRUE(gpu().slot_layer(0)->texture == first);
  // The sides are swapped and the byte count stays the same, so this fails if only the amount of
  // data were compared.
  compose(solid(36, 64, 90, 80, 70), 36, 64);
  EXPECT_FALSE(gpu().slot_layer(0)->texture == first);
  EXPECT_EQ(gpu().slot_layer(0)->width, 36u);
}

TEST_F(CompositorLayers, DrawsTheCameraInItsColours) {
  struct Case {
    std::uint8_t r, g, b;
  } cases[] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 60}, {20, 140, 240}};
  for (const auto& c : cases) {
    compose(solid(8, 8, c.b, c.g, c.r), 8, 8);
    const auto out = compose(solid(8, 8, c.b, c.g, c.r), 8, 8);  // the previous frame comes out: the same colour
    // The tolerance of 1 allows for rounding on the GPU. For 200, 30, 60 the expected luma is 16 +
    // 51.36 + 15.12 + 5.87, rounded to 88.
    EXPECT_NEAR(out[kCentre], luma_of(c.r, c.g, c.b), 1) << fmt::format("{} {} {}", c.r, c.g, c.b);
  }
}

TEST_F(CompositorLayers, TheOverlayTakesOnlyAWholeOutputPicture) {
  std::vector<std::uint8_t> white(kOverlayBytes, 255);
  gpu().set_overlay(white);
  EXPECT_TRUE(gpu().has_overlay());
  const auto black = solid(4, 4, 0, 0, 0);
  compose(black, 4, 4);
  EXPECT_NEAR(compose(black, 4, 4)[kCentre], 235, 1);  // opaque white overlay over black

  // One byte short counts as no overlay: set_overlay drops the one already shown instead of
  // keeping it, and the black camera is back at 16.
  gpu().set_overlay(std::span(white).first(kOverlayBytes - 1));
  EXPECT_FALSE(gpu().has_overlay());
  compose(black, 4, 4);
  EXPECT_NEAR(compose(black, 4, 4)[kCentre], 16, 1);
}

TEST_F(CompositorLayers, TheBackdropShowsBehindAKeyedCameraOnly) {
  const auto backdrop = solid(4, 4, 255, 0, 0);  // blue
  ASSERT_TRUE(gpu().set_backdrop(BgraFrame{backdrop, 4, 4}));
  // The arguments run blue, green, red here, while luma_of takes red, green, blue, so the same
  // colour appears reversed below.
  const auto green = solid(4, 4, 0x33, 0xd9, 0x00);  // the key colour
  compose(green, 4, 4);
  EXPECT_NEAR(compose(green, 4, 4)[kCentre], luma_of(0x00, 0xd9, 0x33), 1);  // not keyed: the backdrop is left out

  gpu().settings.camera_key = kDefaultKey;
  compose(green, 4, 4);
  // The two outcomes are far apart: the unkeyed green has a luma of 130, the blue backdrop 41.
  EXPECT_NEAR(compose(green, 4, 4)[kCentre], luma_of(0, 0, 255), 1);

  auto refused = gpu().set_backdrop(BgraFrame{backdrop, 0, 4});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "frame size 0x4 out of range");
}

TEST_F(CompositorLayers, SceneSlotsUploadOnlyANewVersionButAlwaysPlace) {
  const auto white = solid(4, 4, 255, 255, 255);
  const auto black = solid(4, 4, 0, 0, 0);
  Transform left;
  left.rect = {0, 0, 0.5f, 1};
  Transform right;
  right.rect = {0.5f, 0, 0.5f, 1};

  // The compositor is shared by the suite, so the counter may not start at 0 and only its growth
  // is compared.
  const auto uploads = gpu().counters.scene_uploads;
  ASSERT_TRUE(gpu().scene_layer(2, {BgraFrame{white, 4, 4}, 7}, false, left));
  // Same version, new place: nothing is uploaded, yet the picture has to appear in the right half,
  // which shows that the uniform is written regardless.
  ASSERT_TRUE(gpu().scene_layer(2, {BgraFrame{white, 4, 4}, 7}, false, right));
  EXPECT_EQ(gpu().counters.scene_uploads, uploads + 1);
  compose(black, 4, 4);
  auto out = compose(black, 4, 4);
  EXPECT_NEAR(out[luma_at(0.25f, 0.5f)], 16, 1);
  EXPECT_NEAR(out[luma_at(0.75f, 0.5f)], 235, 1);

  // Empty slots below the index stay hidden; a picture without pixels only moves.
  ASSERT_TRUE(gpu().scene_layer(0, {std::nullopt, 0}, false, Transform{}));
  // The version differs, but without pixels there is nothing to upload, so the counter stays and
  // only the placement changes.
  ASSERT_TRUE(gpu().scene_layer(2, {std::nullopt, 8}, false, left));
  EXPECT_EQ(gpu().counters.scene_uploads, uploads + 1);
  compose(black, 4, 4);
  out = compose(black, 4, 4);
  EXPECT_NEAR(out[luma_at(0.25f, 0.5f)], 235, 1);
  EXPECT_NEAR(out[luma_at(0.75f, 0.5f)], 16, 1);

  // A fade halves it; out of range does nothing; hiding and ending drop it.
  gpu().scene_fade(2, false, left, 0.5f);
  // Index 9 is past the three slots made so far, so the call returns at once.
  gpu().scene_fade(9, false, left, 0.5f);
  compose(black, 4, 4);
  // White at half opacity over black is about 128 per channel, a luma of 126; the tolerance of 2
  // covers rounding either way.
  EXPECT_NEAR(compose(black, 4, 4)[luma_at(0.25f, 0.5f)], luma_of(128, 128, 128), 2);
  gpu().scene_hide(2);
  compose(black, 4, 4);
  EXPECT_NEAR(compose(black, 4, 4)[luma_at(0.25f, 0.5f)], 16, 1);

  // A 4x4 picture needs 64 bytes and gets 3. Slot 1 already exists, so the refusal comes from the
  // frame check.
  auto refused = gpu().scene_layer(1, {BgraFrame{std::span(white).first(3), 4, 4}, 1}, false, left);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "short BGRA frame");
}

TEST_F(CompositorLayers, BackSceneLayersGoBehindTheKeyedCameraAndFrontOnesOver) {
  const auto white = solid(4, 4, 255, 255, 255);
  const auto green = solid(4, 4, 0x33, 0xd9, 0x00);
  gpu().settings.camera_key = kDefaultKey;
  ASSERT_TRUE(gpu().scene_layer(0, {BgraFrame{white, 4, 4}, 1}, false, Transform{}));
  // One byte for each scene slot, where 1 puts slot 0 behind the camera. The temporary vector may
  // go at once, because scene_backs copies the bytes.
  gpu().scene_backs(std::vector<std::uint8_t>{1});
  // Behind a camera keyed away, the white back layer shows.
  compose(green, 4, 4);
  EXPECT_NEAR(compose(green, 4, 4)[kCentre], 235, 1);
  // In front, it covers an opaque camera too.
  gpu().settings.camera_key.reset();
  // With no entry for it, slot 0 counts as a front layer. Its picture is not set again; only the
  // order changes.
  gpu().scene_backs({});
  const auto black = solid(4, 4, 0, 0, 0);
  compose(black, 4, 4);
  EXPECT_NEAR(compose(black, 4, 4)[kCentre], 235, 1);
}

TEST_F(CompositorLayers, PlacedPicturesLieInOrderOverTheSceneAndUnderTheOverlay) {
  const auto white = solid(4, 4, 255, 255, 255), grey = solid(4, 4, 128, 128, 128), black = solid(4, 4, 0, 0, 0);
  Transform left;
  left.rect = {0, 0, 0.5f, 1};
  Transform top_left;
  top_left.rect = {0, 0, 0.5f, 0.5f};
  ASSERT_TRUE(gpu().scene_layer(0, {BgraFrame{black, 4, 4}, 1}, false, Transform{}));
  // The grey box is the upper half of the white one, so the point at 0.25, 0.25 lies in both and
  // tests their order, while 0.25, 0.75 lies in the white one alone.
  const PlacedPicture pictures[] = {{{white, 4, 4}, left, 1.0f}, {{grey, 4, 4}, top_left, 1.0f}};
  ASSERT_TRUE(gpu().set_pictures(pictures));
  EXPECT_EQ(gpu().picture_count(), 2u);
  compose(black, 4, 4);
  auto out = compose(black, 4, 4);
  EXPECT_NEAR(out[luma_at(0.25f, 0.25f)], luma_of(128, 128, 128), 2);  // the later picture over the earlier
  EXPECT_NEAR(out[luma_at(0.25f, 0.75f)], 235, 1);                     // the first over the scene's black
  EXPECT_NEAR(out[luma_at(0.75f, 0.5f)], 16, 1);                       // outside both

  // Half opaque, under a whole overlay.
  const PlacedPicture faded[] = {{{white, 4, 4}, left, 0.5f}};
  // Replaces the two pictures with one, so the grey one no longer takes part. Half of white over
  // the scene's black gives about 128 per channel.
  ASSERT_TRUE(gpu().set_pictures(faded));
  compose(black, 4, 4);
  EXPECT_NEAR(compose(black, 4, 4)[luma_at(0.25f, 0.5f)], luma_of(128, 128, 128), 2);
  std::vector<std::uint8_t> overlay(kOverlayBytes, 0);
  // Only the alpha bytes are set. With the colours left at 0 the overlay is opaque black and must
  // hide the faded picture completely.
  for (std::size_t i = 3; i < overlay.size(); i += 4) overlay[i] = 255;  // opaque black
  gpu().set_overlay(overlay);
  compose(black, 4, 4);
  EXPECT_NEAR(compose(black, 4, 4)[luma_at(0.25f, 0.5f)], 16, 1);
  // Has to go before the next check: under an opaque black overlay the output would be 16 whether
  // or not a picture was left.
  gpu().set_overlay({});

  // None, or one that cannot be drawn, leaves no picture.
  ASSERT_TRUE(gpu().set_pictures({}));
  compose(black, 4, 4);
  EXPECT_NEAR(compose(black, 4, 4)[luma_at(0.25f, 0.5f)], 16, 1);
  const PlacedPicture short_one[] = {{{std::span(white).first(3), 4, 4}, left, 1.0f}};
  auto refused = gpu().set_pictures(short_one);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "short BGRA frame");
  // set_pictures resets its count before it checks a frame, so a refused first picture leaves none
  // shown.
  EXPECT_EQ(gpu().picture_count(), 0u);
}

}  // namespace
}  // namespace gpu_compositor::testing
