// Opening a device, clearing a target and reading it back.
#include <cstdlib>

#include "gpu_fixture.hpp"

namespace gpu_test {
namespace {

using Device = GpuTest;

TEST_F(Device, ClearsATargetAndReadsBackExactBytes) {
  // The 3 by 2 size gives rows of 12 bytes, so any row padding left in by the download would break
  // the exact size check of 3 x 2 x 4 = 24 bytes.
  auto texture = make_texture(3, 2);
  auto view = view_of(texture);
  auto encoder = device_.create_command_encoder();
  // The load operation does the clearing, so the pass needs no pipeline and no draw; Store keeps
  // the result for the copy that follows.
  auto pass = encoder.begin_render_pass({"clear", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store,
                                                    {1.0, 0.0, 0.2, 1.0}}}, {}, {}});
  pass.end();
  submit(encoder);
  auto pixels = download(texture);
  ASSERT_EQ(pixels.size(), 3u * 2u * 4u);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // 0.2 x 255 = 51 exactly.
    EXPECT_EQ(pixels[i + 0], 255);
    EXPECT_EQ(pixels[i + 1], 0);
    EXPECT_EQ(pixels[i + 2], 51);
    EXPECT_EQ(pixels[i + 3], 255);
  }
}

TEST_F(Device, ReportsTheSoftwareAdapter) {
  auto info = adapter_.info();
  EXPECT_EQ(info.adapter_type, gpu::AdapterType::Cpu);
  EXPECT_FALSE(info.name.empty());
  // 8192 is the default WebGPU limit, so the adapter has to reach at least that.
  EXPECT_GE(adapter_.limits().max_texture_dimension_2d, 8192u);
}

// lavapipe renders 4-sample colour and depth; a compressed format is no attachment at all.
TEST_F(Device, AnswersFourSamplesPerFormat) {
  EXPECT_TRUE(adapter_.get_texture_format_features(gpu::TextureFormat::Rgba16Float).multisample_x4);
  EXPECT_TRUE(adapter_.get_texture_format_features(gpu::TextureFormat::Depth32Float).multisample_x4);
  EXPECT_FALSE(adapter_.get_texture_format_features(gpu::TextureFormat::Bc1RgbaUnorm).multisample_x4);
  // Undefined is answered with false like any format that cannot be sampled, not with a failure.
  EXPECT_FALSE(adapter_.get_texture_format_features(gpu::TextureFormat::Undefined).multisample_x4);
}

// Without any Vulkan driver, opening fails with an error value.
TEST(NoDriver, InstanceOrAdapterFailsCleanly) {
  const char* saved = std::getenv("VK_DRIVER_FILES");
  // The value is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  std::string restore = saved ? saved : "";
  setenv("VK_DRIVER_FILES", "/nonexistent/none.json", 1);
  auto instance = gpu::Instance::create();
  // With no driver the failure may come from creating the instance or from asking it for an
  // adapter, so whichever error comes first is kept and judged below.
  std::optional<gpu::Error> error;
  if (!instance) {
    error = instance.error();
  } else {
    auto adapter = instance->request_adapter();
    if (!adapter) error = adapter.error();
  }
  // The variable is restored before the first ASSERT, which returns on failure and would leave
  // later tests in this process without a driver.
  if (saved) {
    setenv("VK_DRIVER_FILES", restore.c_str(), 1);
  } else {
    unsetenv("VK_DRIVER_FILES");
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->type, gpu::ErrorType::Unavailable);
  EXPECT_FALSE(error->message.empty());
}

}  // namespace
}  // namespace gpu_test
