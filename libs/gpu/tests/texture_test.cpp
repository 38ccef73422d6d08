// Texture uploads and downloads: odd widths, row alignment, mips, layers and 3-D.
#include <numeric>

#include "gpu_fixture.hpp"

namespace gpu_test {
namespace {

using enum gpu::BufferUsageBit;
using Textures = GpuTest;

// Textures are filled with known bytes through queue writes, buffer copies or render pass clears,
// then read back and compared. The recurring matter is row layout: queue writes here use tightly
// packed rows, while copies between textures and buffers use rows of 256 bytes, so comparisons
// step through the two at different strides. Mapped buffers follow a fixed order: submit the copy,
// request the map, wait, read, unmap. pattern() makes the test data, with bytes that rise by 7
// from a seed and wrap at 256.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
  return out;
}

// Row sizes fall on both sides of 256 bytes: 5 RGBA texels make 20, which has to be padded to 256
// for a copy, while 65 make 260 and need 512. The padding must not show in the download.
TEST_F(Textures, OddWidthsRoundTripThroughAlignedRows) {
  struct Case {
    gpu::TextureFormat format;
    std::uint32_t bytes_per_texel, width, height;
  } cases[] = {
      {gpu::TextureFormat::Rgba8Unorm, 4, 5, 3},   {gpu::TextureFormat::Rgba8Unorm, 4, 1, 1},
      {gpu::TextureFormat::Bgra8Unorm, 4, 65, 2},  {gpu::TextureFormat::R8Unorm, 1, 7, 3},
      {gpu::TextureFormat::Rg8Unorm, 2, 13, 4},    {gpu::TextureFormat::Rgba16Float, 8, 3, 3},
      {gpu::TextureFormat::R32Float, 4, 33, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " texel " << c.bytes_per_texel);
    auto texture = make_texture(c.width, c.height, c.format);
    // The width also serves as the seed, so cases of different width start from different bytes.
    auto data = pattern(std::size_t{c.width} * c.height * c.bytes_per_texel, static_cast<std::uint8_t>(c.width));
    // Queue writes take tight rows.
    must(queue_.write_texture({.texture = &texture}, std::as_bytes(std::span(data)), {0, c.width * c.bytes_per_texel, c.height},
                              {c.width, c.height, 1}));
    EXPECT_EQ(download(texture), data);
  }
}

// 1920 texels make 7680 bytes, exactly 30 * 256, so there is no padding to drop. 1000 texels make
// 4000 bytes, padded by 96 to 4096, and a single texel is 4 bytes followed by 252 of padding.
TEST_F(Textures, ReadTextureDropsRowPaddingForAnyWidth) {
  struct Case {
    std::uint32_t width, height;
  } cases[] = {{1920, 1}, {1000, 2}, {1, 3}};
  for (auto c : cases) {
    auto texture = make_texture(c.width, c.height);
    auto data = pattern(std::size_t{c.width} * c.height * 4, 5);
    must(queue_.write_texture({.texture = &texture}, std::as_bytes(std::span(data)), {0, c.width * 4, c.height},
                              {c.width, c.height, 1}));
    auto readback = gpu::read_texture(device_, texture);
    EXPECT_EQ(readback.width, c.width);
    EXPECT_EQ(readback.height, c.height);
    // An ASSERT, because the memcmp below reads this many bytes.
    ASSERT_EQ(readback.pixels.size(), std::size_t{c.width} * c.height * 4) << c.width;
    EXPECT_EQ(std::memcmp(readback.pixels.data(), data.data(), data.size()), 0) << c.width;
  }
}

// Unlike a queue write, an encoder copy states the buffer's real row stride, which has to be a
// multiple of 256.
TEST_F(Textures, EncoderCopiesNeedRowsOf256Bytes) {
  auto texture = make_texture(5, 2);
  // Holds two rows of 256 bytes. CopySrc is for the upload in the second half of the test.
  auto buffer = make_buffer(512, CopySrc | CopyDst);
  auto encoder = device_.create_command_encoder();
  // A 20-byte stride fits five texels but is not aligned. The call itself reports nothing; the
  // error comes out of finish().
  encoder.copy_texture_to_buffer({.texture = &texture}, {&buffer, {0, 20, 2}}, {5, 2, 1});
  auto result = encoder.finish();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().type, gpu::ErrorType::Validation);
  // The message has to name the required alignment, so that the caller can see what to change.
  EXPECT_NE(result.error().message.find("256"), std::string::npos);

  // With 256-byte rows the same copy goes both ways.
  auto data = pattern(512, 3);
  must(queue_.write_buffer(buffer, 0, std::as_bytes(std::span(data))));
  auto upload = device_.create_command_encoder();
  upload.copy_buffer_to_texture({&buffer, {0, 256, 2}}, {.texture = &texture}, {5, 2, 1});
  submit(upload);
  auto pixels = download(texture);
  // The download is tight: two rows of 5 * 4 bytes.
  ASSERT_EQ(pixels.size(), 40u);
  // Row 0 comes from buffer offset 0 and row 1 from offset 256; the bytes between them are
  // padding.
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 20, data.begin()));
  EXPECT_TRUE(std::equal(pixels.begin() + 20, pixels.end(), data.begin() + 256));
}

// Gives every mip and layer its own value, overwrites one of them through a narrow view, then
// reads them all back to see that only that one changed.
TEST_F(Textures, MipsAndLayersKeepTheirOwnContents) {
  gpu::TextureDescriptor d{"array", {8, 8, 3}, 4, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Rgba8Unorm,
                           gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::CopySrc |
                               gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::TextureBinding,
                           {}};
  auto texture = must(device_.create_texture(d));
  for (std::uint32_t mip = 0; mip < 4; ++mip) {
    // Mip sizes are 8, 4, 2 and 1.
    std::uint32_t size = 8 >> mip;
    for (std::uint32_t layer = 0; layer < 3; ++layer) {
      // The value identifies its place: mip 3 of layer 2 holds 3 * 16 + 2 = 50. With three layers
      // the values cannot collide.
      std::vector<std::uint8_t> data(std::size_t{size} * size * 4, static_cast<std::uint8_t>(mip * 16 + layer));
      must(queue_.write_texture({.texture = &texture, .mip_level = mip, .origin = {0, 0, layer}}, std::as_bytes(std::span(data)), {0, size * 4, size},
                                {size, size, 1}));
    }
  }
  // Draw into mip 1 of layer 2 through a view of just that.
  gpu::TextureViewDescriptor vd;
  // The texture has three layers, but a colour attachment here is one layer of one mip, so the
  // view is cut down to that.
  vd.dimension = gpu::TextureViewDimension::D2;
  vd.base_mip_level = 1;
  vd.mip_level_count = 1;
  vd.base_array_layer = 2;
  vd.array_layer_count = 1;
  auto view = must(texture.create_view(vd));
  auto encoder = device_.create_command_encoder();
  // No draw is needed: the clear alone turns the viewed level white.
  encoder.begin_render_pass({"layer", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {1, 1, 1, 1}}}, {}, {}}).end();
  submit(encoder);

  // Sized for the largest mip, 8 rows of 256 bytes, and reused for the smaller ones.
  auto staging = make_buffer(256 * 8, MapRead | CopyDst);
  for (std::uint32_t mip = 0; mip < 4; ++mip) {
    std::uint32_t size = 8 >> mip;
    for (std::uint32_t layer = 0; layer < 3; ++layer) {
      auto copy = device_.create_command_encoder();
      copy.copy_texture_to_buffer({.texture = &texture, .mip_level = mip, .origin = {0, 0, layer}}, {&staging, {0, 256, size}}, {size, size, 1});
      submit(copy);
      // No callback is given, so the wait below is what guarantees that the mapping is ready.
      staging.map_async(gpu::MapModeBit::Read, 0, staging.size(), nullptr);
      must(device_.wait());
      auto mapped = staging.get_const_mapped_range(0, staging.size());
      auto expected = mip == 1 && layer == 2 ? 255 : static_cast<int>(mip * 16 + layer);
      // Reads the red byte of the last texel, the one farthest from the origin: for size 8 that is
      // 7 * 256 + 7 * 4 = 1820.
      EXPECT_EQ(static_cast<int>(mapped[(size - 1) * 256 + (size - 1) * 4]), expected) << mip << "/" << layer;
      // A buffer must not be mapped while a submission uses it, so it is unmapped before the next
      // copy.
      staging.unmap();
    }
  }
}

// Slices of a 3-D texture are part of the copy extent, so one write and one copy move the whole
// volume, unlike array layers, which the test above addresses through the origin.
TEST_F(Textures, ThreeDimensionalTexturesCopyLayerByLayer) {
  gpu::TextureDescriptor d{"lut", {4, 4, 4}, 1, 1, gpu::TextureDimension::D3, gpu::TextureFormat::Rgba8Unorm,
                           gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::CopySrc | gpu::TextureUsageBit::TextureBinding,
                           {}};
  auto texture = must(device_.create_texture(d));
  auto data = pattern(4 * 4 * 4 * 4, 9);
  // 16 bytes per row and 4 rows per slice, so the slices follow one another every 64 bytes.
  must(queue_.write_texture({.texture = &texture}, std::as_bytes(std::span(data)), {0, 16, 4}, {4, 4, 4}));
  // Four slices of four rows, each row padded to 256 bytes.
  auto buffer = make_buffer(256 * 4 * 4, MapRead | CopyDst);
  auto encoder = device_.create_command_encoder();
  encoder.copy_texture_to_buffer({.texture = &texture}, {&buffer, {0, 256, 4}}, {4, 4, 4});
  submit(encoder);
  buffer.map_async(gpu::MapModeBit::Read, 0, buffer.size(), nullptr);
  must(device_.wait());
  auto mapped = buffer.get_const_mapped_range(0, buffer.size());
  for (std::size_t slice = 0; slice < 4; ++slice) {
    for (std::size_t row = 0; row < 4; ++row) {
      // Slice 2, row 1 is row 9 overall: byte 2304 in the padded buffer, byte 144 in the source.
      EXPECT_EQ(std::memcmp(mapped.data() + (slice * 4 + row) * 256, data.data() + (slice * 4 + row) * 16, 16), 0);
    }
  }
  buffer.unmap();
  auto view = must(texture.create_view());
  EXPECT_EQ(view.format(), gpu::TextureFormat::Rgba8Unorm);
}

// The last list in the descriptor names the extra formats that views may use. The test clears
// through the sRGB format and checks the stored bytes, then checks which view formats are
// accepted.
TEST_F(Textures, SrgbTextureSeenThroughAnUnormView) {
  gpu::TextureDescriptor d{"engine", {2, 2, 1}, 1, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Rgba8UnormSrgb,
                           gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::TextureBinding |
                               gpu::TextureUsageBit::CopySrc,
                           {gpu::TextureFormat::Rgba8Unorm}};
  auto texture = must(device_.create_texture(d));
  auto srgb = view_of(texture);
  auto encoder = device_.create_command_encoder();
  // Linear 0.5 is stored encoded as 188.
  encoder.begin_render_pass({"srgb", {{&srgb, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0.5, 0.5, 0.5, 1}}}, {}, {}}).end();
  submit(encoder);
  // Encoding 0.5 gives about 0.735, or 187.5 out of 255, so a difference of one either way is
  // allowed for rounding.
  EXPECT_NEAR(download(texture)[0], 188, 1);
  gpu::TextureViewDescriptor vd;
  vd.format = gpu::TextureFormat::Rgba8Unorm;
  EXPECT_TRUE(texture.create_view(vd).has_value());
  // Bgra8Unorm has the same texel size but was not listed at creation, so the view is refused.
  vd.format = gpu::TextureFormat::Bgra8Unorm;
  EXPECT_FALSE(texture.create_view(vd).has_value());
}

TEST_F(Textures, BlockCompressedFormatsWhenTheDeviceHasThem) {
  if (!device_.has_feature(gpu::FeatureName::TextureCompressionBc)) GTEST_SKIP() << "no BC on this device";
  // BC1 stores 4x4 texels in 8 bytes, so 8x4 texels are two blocks side by side.
  gpu::TextureDescriptor d{"bc1", {8, 4, 1}, 1, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Bc1RgbaUnorm,
                           gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::TextureBinding, {}};
  auto texture = must(device_.create_texture(d));
  auto blocks = pattern(16, 1);  // two 8-byte blocks
  // Rows are counted in blocks: one row of 16 bytes, while the copy extent stays in texels.
  EXPECT_TRUE(queue_.write_texture({.texture = &texture}, std::as_bytes(std::span(blocks)), {0, 16, 1}, {8, 4, 1}).has_value());
  // 6 is not a multiple of the block width 4, so creation itself has to fail.
  d.size = {6, 4, 1};
  EXPECT_FALSE(device_.create_texture(d).has_value()) << "partial blocks";
}

}  // namespace
}  // namespace gpu_test
