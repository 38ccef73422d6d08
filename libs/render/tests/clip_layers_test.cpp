// Clip layers: which frames are uploaded when, the upload layout of block
// compressed frames, decode failures and the stacking of layers.

#include <fmt/format.h>

#include "render/detail/clip_layers.hpp"
#include "render_gpu_fixture.hpp"
#include "solid_clip.hpp"

namespace render_test {
namespace {

// One 4 x 4 block, so a BC1 frame of this size is a single block.
constexpr std::uint32_t kClipSize = 4;

TEST(ClipHeader, UploadLayoutCountsWholeBlocks) {
  struct Case {
    ClipHeader header;
    bool compressed;
    std::uint32_t bytes_per_row, rows;
  };
  // A row of 100 texels is 25 blocks, at 8 bytes for BC1 and 16 for BC3, so 200 and 400 bytes. The
  // 50 rows make 12.5 blocks, rounded up to 13. Without compression the frame counts in texels of
  // 4 bytes: 101 x 4 = 404, with all 50 rows.
  for (const Case& c : {Case{{100, 50, 30, 1, BlockFormat::Bc1}, true, 200, 13},
                        Case{{100, 50, 30, 1, BlockFormat::Bc3}, true, 400, 13},
                        Case{{101, 50, 30, 1, BlockFormat::Bc1}, false, 404, 50}}) {
    const auto layout = render::clip_upload_layout(c.header, c.compressed);
    EXPECT_EQ(layout.bytes_per_row, c.bytes_per_row);
    EXPECT_EQ(layout.rows, c.rows);
  }
}

class ClipLayers : public RenderGpuTest {
 protected:
  // Hands back a plain pointer to the clip through source, so that a test can read which frames
  // were decoded. The state owns the clip, and the pointer is good only as long as that state
  // lives.
  render::ClipState make_clip(std::map<std::uint32_t, std::array<std::uint8_t, 4>> colors, float fps,
                                   std::uint32_t frames, SolidClip** source) {
    auto clip =
        std::make_unique<SolidClip>(ClipHeader{kClipSize, kClipSize, fps, frames, BlockFormat::Bc1}, std::move(colors));
    *source = clip.get();
    core::scene::ClipLayer layer;
    layer.src = "clip";
    // The last argument asks for decoded texels and not blocks, so these tests need no BC support
    // from the device.
    return must(render::create_clip_state(device_, *pipelines_, std::move(clip), layer, false));
  }

  // The layers composited into a cleared target: the colour of its first texel.
  std::array<float, 4> composite(const std::vector<render::ClipState>& clips) {
    // A new target for each call, read back only after the submit. One texel is enough because
    // every clip frame is a single colour.
    auto target = make_target(kClipSize, kClipSize);
    auto encoder = device_.create_command_encoder();
    must(render::composite_clips(encoder, *pipelines_, device_, clips, view_of(target),
                                      gpu::TextureFormat::Rgba16Float, true));
    submit(encoder);
    auto texels = read_half(target);
    return {texels[0], texels[1], texels[2], texels[3]};
  }
};

TEST_F(ClipLayers, ThirtyFpsClipAtSixtyFpsUploadsEverySecondFrame) {
  SolidClip* source = nullptr;
  std::vector<render::ClipState> clips;
  clips.push_back(make_clip({{0, kRed}, {1, kRed}, {2, kRed}, {3, kRed}}, 30.0f, 4, &source));
  // The clip position is the time x 30: frame 1 gives 0.503 and stays on 0, frame 2 gives 1.003
  // and moves to 1. The added 1e-4 keeps rounding from putting 2 / 60 just below the step.
  for (int frame = 0; frame < 8; ++frame) render::update_clips(queue_, clips, frame / 60.0f + 1e-4f);
  // Eight updates but four entries, so an update that stays on the same clip frame must not decode
  // it again.
  EXPECT_EQ(source->decoded, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST_F(ClipLayers, BrokenFrameKeepsTheTextureAndLaterLayersCoverEarlierOnes) {
  SolidClip* first = nullptr;
  SolidClip* second = nullptr;
  std::vector<render::ClipState> clips;
  // The second argument is the frame rate and the third the frame count. The header promises two
  // frames while the map holds only the first.
  clips.push_back(make_clip({{0, kRed}}, 1.0f, 2, &first));  // frame 1 fails to decode
  render::update_clips(queue_, clips, 0.0f);
  render::update_clips(queue_, clips, 1.5f);
  // The failed frame is in the list too, which shows that it was tried and that the red below
  // isn't there because the update was skipped.
  EXPECT_EQ(first->decoded, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(composite(clips), (std::array<float, 4>{1, 0, 0, 1}));

  // Growing the vector may move the first state, but its clip stays where it is on the heap. This
  // clip has a single frame, so at 1.5 seconds it still has to show frame 0.
  clips.push_back(make_clip({{0, kGreen}}, 1.0f, 1, &second));
  render::update_clips(queue_, clips, 1.5f);
  EXPECT_EQ(composite(clips), (std::array<float, 4>{0, 1, 0, 1}));
}

// A header past the clip picture cap makes no texture, whatever the device
// would allow: the layer is refused with the reader's own words.
TEST_F(ClipLayers, AHeaderPastThePictureCapMakesNothing) {
  // The first header is too large both ways, the second by one texel in width alone, so each side
  // has to be checked by itself.
  for (const ClipHeader& header : {ClipHeader{65536, 65536, 30, 1, BlockFormat::Bc1},
                                   ClipHeader{4097, 4, 30, 1, BlockFormat::Bc3}}) {
    auto clip = std::make_unique<SolidClip>(header, std::map<std::uint32_t, std::array<std::uint8_t, 4>>{});
    const auto made = render::create_clip_state(device_, *pipelines_, std::move(clip), {}, false);
    // Stops here if a state was made, since error() may only be read when there is no value.
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), fmt::format("clip frame {} x {} is larger than 4096 x 4096", header.width, header.height));
  }
}

// A device with BC textures takes the clip's blocks as they are; the odd
// height pads the texture to whole blocks.
TEST_F(ClipLayers, BlockCompressedClipIsUploadedAsBlocks) {
  // The adapter's support isn't enough: a feature has to be requested when the device is created.
  // The test therefore makes its own device, queue and pipelines, as objects of one device can't
  // be used with another.
  if (!adapter_.has_feature(gpu::FeatureName::TextureCompressionBc)) GTEST_SKIP() << "no BC textures here";
  auto device = must(adapter_.request_device({"bc test", {gpu::FeatureName::TextureCompressionBc}, {}}));
  auto queue = device.get_queue();
  auto pipelines = must(render::classic::create_scene_pipelines(device, queue, adapter_));
  auto clip = std::make_unique<SolidClip>(ClipHeader{100, 50, 30.0f, 1, BlockFormat::Bc1},
                                          std::map<std::uint32_t, std::array<std::uint8_t, 4>>{{0, kRed}});
  // Taken before the clip is moved into the state, which leaves the unique_ptr empty.
  SolidClip* source = clip.get();
  std::vector<render::ClipState> clips;
  clips.push_back(must(render::create_clip_state(device, pipelines, std::move(clip), {}, true)));
  EXPECT_EQ(clips[0].texture.format(), gpu::TextureFormat::Bc1RgbaUnormSrgb);
  // The 50 rows need 13 blocks of 4, which is 52. The width of 100 is already a whole number of
  // blocks.
  EXPECT_EQ(clips[0].texture.height(), 52u);
  render::update_clips(queue, clips, 0.0f);
  EXPECT_EQ(source->decoded, (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(clips[0].has_frame);

  gpu::TextureDescriptor d;
  d.label = "bc target";
  d.size = {4, 4, 1};
  d.format = gpu::TextureFormat::Rgba8Unorm;
  // RenderAttachment for the composite pass, CopySrc for the download at the end.
  d.usage = gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::CopySrc;
  auto target = must(device.create_texture(d));
  auto encoder = device.create_command_encoder();
  must(render::composite_clips(encoder, pipelines, device, clips, must(target.create_view()),
                                    gpu::TextureFormat::Rgba8Unorm, true));
  // Submitted to this device's own queue, and before the download that reads the result.
  must(queue.submit(must(encoder.finish())));
  auto bytes = must(gpu::download_texture(device, target));
  // Full red is exact here, because 0 and 1 stay as they are when sRGB texels are turned into
  // linear values.
  EXPECT_EQ(std::to_integer<int>(bytes[0]), 255);
  EXPECT_EQ(std::to_integer<int>(bytes[1]), 0);
  EXPECT_EQ(std::to_integer<int>(bytes[3]), 255);
}

TEST_F(ClipLayers, NoLayersClearToOpaqueBlack) {
  // With nothing to draw the target must still be cleared, and to alpha 1, not to transparent
  // black.
  EXPECT_EQ(composite({}), (std::array<float, 4>{0, 0, 0, 1}));
}

}  // namespace
}  // namespace render_test
