#pragma once
// A lavapipe device with the validation layer on and the classic path's
// pipelines made once per test binary, and the cinematic pipeline set its
// renderers share. Any validation message fails the test that caused it.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"
#include "render/renderer.hpp"
#include "render/detail/classic/pipelines.hpp"

namespace render_test {

float half_to_float(std::uint16_t h);
std::uint16_t float_to_half(float f);

// The cinematic pipeline set of every renderer on the test device that draws
// with the built-in shader sources: building it takes seconds on lavapipe
// under the sanitizers, so a test process builds it once.
std::shared_ptr<render::CinePipelineShare> cine_share();

class RenderGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The device, queue and adapter as the renderer takes them.
  gpu::Gpu gpu() const {
    gpu::Gpu g;
    g.device = device_;
    g.queue = queue_;
    g.adapter = adapter_;
    return g;
  }
  // A 2-D target that can also be copied from, written and sampled.
  gpu::Texture make_target(std::uint32_t width, std::uint32_t height,
                           gpu::TextureFormat format = gpu::TextureFormat::Rgba16Float);
  gpu::TextureView view_of(const gpu::Texture& texture);
  void submit(gpu::CommandEncoder& encoder);
  // RGBA floats of an Rgba16Float texture with copy-source use.
  std::vector<float> read_half(const gpu::Texture& texture);
  std::vector<std::uint8_t> read_bytes(const gpu::Texture& texture, std::uint32_t mip_level = 0);
  void write_half(const gpu::Texture& texture, std::span<const float> rgba);
  // Fills a render target that takes no queue writes, through the output stage.
  void fill_target(const gpu::TextureView& view, std::uint32_t width, std::uint32_t height, std::span<const float> rgba);
  // Any sampled Rgba16Float image, copied texel for texel through the output stage.
  std::vector<float> read_image(const gpu::TextureView& view, std::uint32_t width, std::uint32_t height);
  // Copies `source` texel for texel into `target` (same size): the output stage at weight 0.
  void copy(const gpu::TextureView& source, const gpu::TextureView& target);
  // A bind group of the "post" layout over `uniform` and the two images.
  gpu::BindGroup post_group(const gpu::Buffer& uniform, const gpu::TextureView& a, const gpu::TextureView& b);
  gpu::Buffer uniform_with(std::span<const std::byte> contents);

  static gpu::Adapter adapter_;
  static gpu::Device device_;
  static gpu::Queue queue_;
  static render::classic::ScenePipelines* pipelines_;
};

template <typename T, typename E>
T must(std::expected<T, E> result) {
  if (!result) {
    if constexpr (std::is_same_v<E, std::string>) {
      ADD_FAILURE() << result.error();
      throw std::runtime_error(result.error());
    } else {
      ADD_FAILURE() << result.error().message;
      throw std::runtime_error(result.error().message);
    }
  }
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace render_test
