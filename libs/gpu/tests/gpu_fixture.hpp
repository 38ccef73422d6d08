#pragma once
// A device on lavapipe with the validation layer on. Any message from the
// layer fails the test that caused it.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"

namespace gpu_test {

// Points the Vulkan loader at Mesa's software device unless the caller chose a driver.
void use_software_driver();

// Every validation message of the process, so that tests can fail on them.
struct ValidationLog {
  std::mutex mutex;
  std::vector<std::string> messages;
  void add(const std::string& message);
  std::vector<std::string> take();
};
ValidationLog& validation_log();

gpu::InstanceDescriptor validating_instance();

class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A 2-D texture usable as render target, copy source and destination, and binding.
  gpu::Texture make_texture(std::uint32_t width, std::uint32_t height,
                            gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm);
  gpu::TextureView view_of(const gpu::Texture& texture);
  gpu::ShaderModule shader(std::span<const std::uint32_t> spirv, const std::string& label);
  gpu::Buffer make_buffer(std::uint64_t size, gpu::BufferUsage usage);
  void submit(gpu::CommandEncoder& encoder);
  std::vector<std::uint8_t> download(const gpu::Texture& texture);

  template <typename T>
  static std::span<const std::byte> bytes(const T& values) {
    return std::as_bytes(std::span(values));
  }

  gpu::Instance instance_;
  gpu::Adapter adapter_;
  gpu::Device device_;
  gpu::Queue queue_;
};

// Unwraps an expected value, failing the test with the error text.
template <typename T>
T must(std::expected<T, gpu::Error> result) {
  if (!result) {
    ADD_FAILURE() << "gpu error: " << result.error().message;
    throw std::runtime_error(result.error().message);
  }
  return std::move(*result);
}

}  // namespace gpu_test
