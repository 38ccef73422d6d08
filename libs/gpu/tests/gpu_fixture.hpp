#pragma once
// A device on lavapipe with the validation layer on. Any message from the
// layer fails the test that caused it.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"
#include "gpu/testing/software_driver.hpp"

namespace gpu_test {

// One device per test suite (opening one with validation takes a while);
// each test checks that it caused no validation message.
class GpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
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

  static gpu::Instance& shared_instance();
  static gpu::Adapter& shared_adapter();
  static gpu::Device& shared_device();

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

inline void must(std::expected<void, gpu::Error> result) {
  if (!result) {
    ADD_FAILURE() << "gpu error: " << result.error().message;
    throw std::runtime_error(result.error().message);
  }
}

}  // namespace gpu_test
