// Leaving the GPU as bytes: one frame of latency through two buffers, the
// surface-only frames, the preview and phone pictures read back.
#include "camcore/surface.hpp"
#include "compositor_fixture.hpp"

namespace gpu_compositor::testing {
namespace {

using CompositorReadBack = CompositorTest;

TEST_F(CompositorReadBack, HandsOutThePreviousFrameInSteadyRunning) {
  const auto white = solid(4, 4, 255, 255, 255);
  const auto black = solid(4, 4, 0, 0, 0);
  const auto grey = solid(4, 4, 128, 128, 128);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gpu().read_back_last(out));  // drains whatever earlier tests left in flight

  ASSERT_TRUE(gpu().compose({white, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  EXPECT_NEAR(out[kCentre], 235, 1);  // nothing was in flight: its own frame
  ASSERT_TRUE(gpu().compose({black, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  EXPECT_NEAR(out[kCentre], 235, 1);  // the first frame's
  ASSERT_TRUE(gpu().compose({grey, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  EXPECT_NEAR(out[kCentre], 16, 1);
  EXPECT_TRUE(gpu().read_back_pending());
  ASSERT_TRUE(gpu().read_back_last(out));
  EXPECT_NEAR(out[kCentre], luma_of(128, 128, 128), 1);
  EXPECT_FALSE(gpu().read_back_pending());
  EXPECT_EQ(out.size(), kNv12Bytes);
  EXPECT_NEAR(out[std::size_t{kOutW} * kOutH + kOutW / 2], 128, 1);  // chroma of grey
}

TEST_F(CompositorReadBack, ASurfaceOnlyFrameIsReadOnlyWhenAsked) {
  const auto white = solid(4, 4, 255, 255, 255);
  const auto black = solid(4, 4, 0, 0, 0);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gpu().compose({white, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  ASSERT_TRUE(gpu().read_back_pending());

  gpu().settings.surface_only = true;
  std::vector<std::uint8_t> untouched{1, 2, 3};
  const auto taken = gpu().counters.frames_taken;
  ASSERT_TRUE(gpu().compose({black, 4, 4}, Transform{}, std::nullopt, untouched, nullptr));
  EXPECT_EQ(untouched, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(gpu().read_back_pending());  // the one in flight was cancelled
  EXPECT_EQ(gpu().counters.frames_taken, taken);

  ASSERT_TRUE(gpu().read_back_last(out));
  EXPECT_NEAR(out[kCentre], 16, 1);  // the frame just composed
  EXPECT_FALSE(gpu().read_back_pending());
  // And reading goes on as before once frames are read back again.
  gpu().settings.surface_only = false;
  ASSERT_TRUE(gpu().compose({white, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  EXPECT_NEAR(out[kCentre], 235, 1);
}

TEST_F(CompositorReadBack, ThePreviewIsQuarterSizeOpaqueRgba) {
  const auto orange = solid(4, 4, 0, 128, 255);
  std::vector<std::uint8_t> out, preview;
  ASSERT_TRUE(gpu().read_back_last(out));
  ASSERT_TRUE(gpu().compose({orange, 4, 4}, Transform{}, std::nullopt, out, &preview));
  ASSERT_EQ(preview.size(), kPreviewBytes);
  const std::size_t centre = (std::size_t{kPreviewH} / 2 * kPreviewW + kPreviewW / 2) * 4;
  EXPECT_EQ(preview[centre], 255);
  EXPECT_NEAR(preview[centre + 1], 128, 1);
  EXPECT_EQ(preview[centre + 2], 0);
  EXPECT_EQ(preview[centre + 3], 255);
}

TEST_F(CompositorReadBack, APhonePictureOfWidthOneReadsBackItsRows) {
  auto surface = camcore::SharedSurface::create(2, 4);
  ASSERT_TRUE(surface) << surface.error();
  auto& s = **surface;
  for (long y = 0; y < s.height(); ++y)
    for (long x = 0; x < s.width(); ++x)
      for (int c = 0; c < 4; ++c) s.data()[y * s.stride() + x * 4 + c] = static_cast<std::uint8_t>(y * 16 + x * 4 + c);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gpu().read_shared({&s, s.identity(), 1, 4}, out));
  const std::vector<std::uint8_t> expected{0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51};
  EXPECT_EQ(out, expected);

  // New pixels in the same surface are read again.
  s.data()[0] = 99;
  ASSERT_TRUE(gpu().read_shared({&s, s.identity(), 1, 4}, out));
  EXPECT_EQ(out[0], 99);

  auto empty = gpu().read_shared({&s, s.identity(), 0, 4}, out);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "empty phone frame");
  auto none = gpu().read_shared({nullptr, 5, 2, 2}, out);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "frame has no surface");
}

TEST_F(CompositorReadBack, APhoneSurfaceIsTheCameraOfComposeShared) {
  auto surface = camcore::SharedSurface::create(4, 4);
  ASSERT_TRUE(surface) << surface.error();
  auto& s = **surface;
  std::fill(s.data(), s.data() + s.byteSize(), 255);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gpu().read_back_last(out));
  ASSERT_TRUE(gpu().compose_shared({&s, s.identity(), 4, 4}, Transform{}, std::nullopt, out, nullptr));
  EXPECT_NEAR(out[kCentre], 235, 1);
  // The memory is shared, the texture is not: new pixels are copied in at each use.
  std::fill(s.data(), s.data() + s.byteSize(), 0);
  ASSERT_TRUE(gpu().compose_shared({&s, s.identity(), 4, 4}, Transform{}, std::nullopt, out, nullptr));
  ASSERT_TRUE(gpu().read_back_last(out));
  EXPECT_NEAR(out[kCentre], 16, 1);

  auto empty = gpu().compose_shared({&s, s.identity(), 4, 0}, Transform{}, std::nullopt, out, nullptr);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "empty phone frame");
}

TEST_F(CompositorReadBack, EveryNewPhonePictureIsDrawnFromTheTextureOfItsSize) {
  // The decoder reuses its surfaces, and every stored picture has an identity of its own.
  std::vector<std::unique_ptr<camcore::SharedSurface>> surfaces;
  for (std::uint8_t fill : {255, 0}) {
    auto made = camcore::SharedSurface::create(4, 4);
    ASSERT_TRUE(made) << made.error();
    std::fill((*made)->data(), (*made)->data() + (*made)->byteSize(), fill);
    surfaces.push_back(std::move(*made));
  }
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gpu().read_back_last(out));
  ASSERT_TRUE(gpu().compose_shared({surfaces[0].get(), 1, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  const gpu::Texture kept = gpu().slot_layer(0)->texture;
  ASSERT_TRUE(gpu().compose_shared({surfaces[1].get(), 2, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  ASSERT_TRUE(gpu().read_back_last(out));
  EXPECT_NEAR(out[kCentre], 16, 1) << "the second picture's pixels";
  EXPECT_TRUE(gpu().slot_layer(0)->texture == kept);
  ASSERT_TRUE(gpu().compose_shared({surfaces[0].get(), 3, 2, 2}, Transform{}, std::nullopt, out, nullptr));
  EXPECT_FALSE(gpu().slot_layer(0)->texture == kept) << "a picture of another size";
  ASSERT_TRUE(gpu().read_back_last(out));
  EXPECT_NEAR(out[kCentre], 235, 1);

  // A surface smaller than the picture it claims is refused, with a kept
  // texture of the claimed size or a new one.
  auto small = camcore::SharedSurface::create(2, 2);
  ASSERT_TRUE(small);
  ASSERT_TRUE(gpu().compose_shared({surfaces[0].get(), 4, 4, 4}, Transform{}, std::nullopt, out, nullptr));
  for (const PhoneFrame& claimed : {PhoneFrame{small->get(), 5, 4, 4}, PhoneFrame{small->get(), 6, 4, 2}}) {
    auto refused = gpu().compose_shared(claimed, Transform{}, std::nullopt, out, nullptr);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "surface did not open as a GPU texture");
  }
}

}  // namespace
}  // namespace gpu_compositor::testing
