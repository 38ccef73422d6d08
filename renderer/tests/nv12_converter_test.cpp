// The stage's NV12-to-RGB pass on lavapipe: colours of both matrices and both
// ranges come out as the colours they encode.
#include <gtest/gtest.h>

#include "stage_gpu.hpp"
#include "video/gpu/nv12.hpp"

namespace renderer::video {
namespace {

class Nv12ConverterTest : public StageGpuTest {};

// Limited range puts black at 16 and white at 235, full range uses 0 to 255, so luma 128 stays
// 0x80 there. Chroma 128 means no colour. The two reds need different bytes because each matrix
// weighs the channels differently.
TEST_F(Nv12ConverterTest, EachMatrixAndRangeGivesTheColourItEncodes) {
  auto converter = ::video::gpu::Nv12Converter::create(gpu().device, gpu::TextureFormat::Rgba8Unorm);
  ASSERT_TRUE(converter) << converter.error();
  const struct {
    const char* name;
    bool bt709, full_range;
    std::uint8_t y, cb, cr;
    std::uint32_t rgba;  // 0xRRGGBBAA
  } cases[] = {
      {"limited black", false, false, 16, 128, 128, 0x000000FF},
      {"limited white", false, false, 235, 128, 128, 0xFFFFFFFF},
      {"BT.601 red", false, false, 81, 90, 240, 0xFF0000FF},
      {"BT.709 red", true, false, 63, 102, 240, 0xFF0000FF},
      {"BT.709 blue", true, false, 32, 240, 118, 0x0000FFFF},
      {"full-range white", false, true, 255, 128, 128, 0xFFFFFFFF},
      {"full-range grey", true, true, 128, 128, 128, 0x808080FF},
  };
  for (const auto& c : cases) {
    ::video::Frame frame{{}, 0, 0, 4, 2};
    // A 4 x 2 NV12 frame has 8 luma bytes, then one Cb, Cr pair for each 2 x 2 block: two pairs,
    // 12 bytes in all.
    frame.data.assign(8, c.y);
    for (int pair = 0; pair < 2; ++pair) frame.data.insert(frame.data.end(), {c.cb, c.cr});
    auto planes = converter->texture(gpu().device, 4, 2, c.bt709, c.full_range);
    ASSERT_TRUE(planes) << planes.error();
    ASSERT_TRUE(planes->upload(gpu().queue, frame));
    const gpu::Texture out = target(4, 2);
    gpu::CommandEncoder encoder = gpu().device.create_command_encoder();
    converter->convert(encoder, *planes, *out.create_view());
    auto commands = encoder.finish();
    ASSERT_TRUE(commands);
    ASSERT_TRUE(gpu().queue.submit(*commands));
    for (std::uint32_t pixel : pixels(out)) {
      for (int shift : {24, 16, 8, 0}) {
        const int got = static_cast<int>((pixel >> shift) & 0xFF), want = static_cast<int>((c.rgba >> shift) & 0xFF);
        // The encoded bytes are rounded, so the result is only close: BT.601 red gives 1.164 * (81
        // - 16) + 1.596 * (240 - 128), about 254 instead of 255.
        ASSERT_NEAR(got, want, 3) << c.name << ", channel at bit " << shift;
      }
    }
  }
}

}  // namespace
}  // namespace renderer::video
