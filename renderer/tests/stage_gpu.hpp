#pragma once
// The test program's one lavapipe device with the validation layer on (the
// headless runs' device), shared by every suite; any validation message fails
// the test that caused it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gpu/gpu.hpp"
#include "gpu/testing/software_driver.hpp"
#include "shared_headless_gpu.hpp"

namespace renderer {

// A test that any validation message of the process, from whichever device,
// fails: the messages come while the test runs.
class ValidationCheckedTest : public ::testing::Test {
 protected:
  void SetUp() override { gpu::testing::validation_log().take(); }
  void TearDown() override {
    for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
  }
};

class StageGpuTest : public ValidationCheckedTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(testing::shared_headless_gpu(), nullptr); }

  static const gpu::Gpu& gpu() { return testing::shared_headless_gpu()->gpu; }

  // A `width` x `height` picture of RGBA pixels given row by row, top first.
  static gpu::Texture picture(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& rgba) {
    auto texture = gpu().device.create_texture(
        {"test picture", {width, height, 1}, 1, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Rgba8Unorm,
         gpu::TextureUsageBit::TextureBinding | gpu::TextureUsageBit::CopyDst});
    EXPECT_TRUE(texture);
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t pixel : rgba)
      for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
    EXPECT_TRUE(gpu().queue.write_texture({&*texture}, std::as_bytes(std::span(bytes)), {0, width * 4, height},
                                          {width, height, 1}));
    return *texture;
  }

  // A target the composite can draw into and the test can read back.
  static gpu::Texture target(std::uint32_t width, std::uint32_t height,
                             gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) {
    auto texture = gpu().device.create_texture(
        {"test target", {width, height, 1}, 1, 1, gpu::TextureDimension::D2, format,
         gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::CopySrc});
    EXPECT_TRUE(texture);
    return *texture;
  }

  // Pixels as 0xRRGGBBAA, row by row.
  static std::vector<std::uint32_t> pixels(const gpu::Texture& texture) {
    const gpu::Readback back = gpu::read_texture(gpu().device, texture);
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 3 < back.pixels.size(); i += 4) {
      std::uint32_t pixel = 0;
      for (std::size_t c = 0; c < 4; ++c) pixel = (pixel << 8) | std::to_integer<std::uint32_t>(back.pixels[i + c]);
      out.push_back(pixel);
    }
    return out;
  }
};

}  // namespace renderer
