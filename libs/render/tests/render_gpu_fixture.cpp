/*
 * Opens one software device with validation on, keeps it and the classic pipelines in static
 * members for all suites of the binary, and gives tests helpers to fill, draw and read textures.
 * SetUpTestSuite does the opening, SetUp empties the validation log, and TearDown waits for the
 * device and turns what was logged since into failures. Pixel data passes through the half-float
 * converters on its way to and from Rgba16Float textures. Images that cannot be written or read
 * directly take a detour through a temporary target and copy(), which draws them with the output
 * stage.
 */
#include "render_gpu_fixture.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "gpu/testing/software_driver.hpp"
#include "render/detail/classic/output_stage.hpp"
#include "render/detail/records.hpp"

namespace render_test {

gpu::Adapter RenderGpuTest::adapter_;
gpu::Device RenderGpuTest::device_;
gpu::Queue RenderGpuTest::queue_;
// Null until the whole set-up has succeeded, so it doubles as the ready flag that SetUpTestSuite
// and SetUp test.
render::classic::ScenePipelines* RenderGpuTest::pipelines_ = nullptr;

float half_to_float(std::uint16_t h) {
  const int exponent = (h >> 10) & 0x1F;
  const int mantissa = h & 0x3FF;
  float value;
  if (exponent == 0) {
    // Exponent 0 means zero or a subnormal: there is no implicit leading bit, and one mantissa
    // step is worth 2^-24.
    value = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    value = mantissa ? NAN : INFINITY;
  } else {
    // 1024 is the implicit leading bit, and 25 is the exponent bias of 15 plus the 10 mantissa
    // bits. 0x3C00 has exponent 15 and mantissa 0, so it gives 1024 * 2^-10 = 1.
    value = std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
  }
  return (h & 0x8000) ? -value : value;
}

std::uint16_t float_to_half(float f) {
  // Test values are normal numbers well inside the half range.
  const auto bits = std::bit_cast<std::uint32_t>(f);
  const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000);
  if (f == 0.0f) return sign;
  // Swaps the float bias of 127 for the half bias of 15. For 1.5 the exponent becomes 15 and the
  // top ten mantissa bits are 0x200, which makes 0x3E00.
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  const std::uint32_t mantissa = bits & 0x7FFFFF;
  std::uint32_t half = (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
  // Bit 12 is the highest of the 13 dropped bits, so a tie rounds away from zero. A full mantissa
  // carries into the exponent, which is the right result: 0x3FFF + 1 is 0x4000, or 2.0.
  if (mantissa & 0x1000) ++half;  // round to nearest
  return static_cast<std::uint16_t>(sign | half);
}

std::shared_ptr<render::CinePipelineShare> cine_share() {
  // Kept for the whole binary, as the device is.
  static const auto* share = new std::shared_ptr<render::CinePipelineShare>(render::share_cine_pipelines());
  return *share;
}

void RenderGpuTest::SetUpTestSuite() {
  // googletest calls this once for each suite built on the fixture; later suites find the
  // pipelines and reuse the device. A failed ASSERT returns early and leaves pipelines_ null, so
  // the next suite tries again.
  if (pipelines_) return;
  gpu::testing::use_software_driver();
  auto instance = gpu::Instance::create(gpu::testing::validating_instance());
  ASSERT_TRUE(instance.has_value()) << instance.error().message;
  auto adapter = instance->request_adapter({gpu::PowerPreference::HighPerformance, true, nullptr});
  ASSERT_TRUE(adapter.has_value()) << adapter.error().message;
  auto device = adapter->request_device({"render test", {}, {}});
  ASSERT_TRUE(device.has_value()) << device.error().message;
  adapter_ = *adapter;
  device_ = *device;
  queue_ = device_.get_queue();
  auto pipelines = render::classic::create_scene_pipelines(device_, queue_, adapter_);
  ASSERT_TRUE(pipelines.has_value()) << pipelines.error();
  // Kept for the whole binary: opening a validating device takes a while.
  pipelines_ = new render::classic::ScenePipelines(std::move(*pipelines));
}

void RenderGpuTest::SetUp() {
  ASSERT_NE(pipelines_, nullptr) << "no device";
  // Discards messages logged before this test, so that TearDown charges it only with its own.
  gpu::testing::validation_log().take();
}

void RenderGpuTest::TearDown() {
  // TearDown also runs after SetUp has failed, when there may be no device. The wait comes before
  // the log is taken, so messages raised while submitted work finishes still count against this
  // test.
  if (device_) {
    EXPECT_TRUE(device_.wait().has_value());
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

gpu::Texture RenderGpuTest::make_target(std::uint32_t width, std::uint32_t height, gpu::TextureFormat format) {
  using enum gpu::TextureUsageBit;
  gpu::TextureDescriptor d;
  d.label = "test target";
  d.size = {width, height, 1};
  d.format = format;
  d.usage = RenderAttachment | CopySrc;
  d.usage = d.usage | CopyDst | TextureBinding;
  return must(device_.create_texture(d));
}

gpu::TextureView RenderGpuTest::view_of(const gpu::Texture& texture) { return must(texture.create_view()); }

void RenderGpuTest::submit(gpu::CommandEncoder& encoder) {
  auto commands = must(encoder.finish());
  must(queue_.submit(commands));
}

std::vector<std::uint8_t> RenderGpuTest::read_bytes(const gpu::Texture& texture, std::uint32_t mip_level) {
  auto bytes = must(gpu::download_texture(device_, texture, mip_level));
  std::vector<std::uint8_t> out(bytes.size());
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

std::vector<float> RenderGpuTest::read_half(const gpu::Texture& texture) {
  auto bytes = must(gpu::download_texture(device_, texture));
  std::vector<float> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint16_t h;
    // Copies each two-byte value out, as the downloaded bytes need not be read through a pointer
    // of another type.
    std::memcpy(&h, bytes.data() + 2 * i, 2);
    out[i] = half_to_float(h);
  }
  return out;
}

void RenderGpuTest::write_half(const gpu::Texture& texture, std::span<const float> rgba) {
  std::vector<std::uint16_t> halves;
  for (float f : rgba) halves.push_back(float_to_half(f));
  // A row is width * 8 bytes: four channels of two bytes. rgba therefore needs width * height * 4
  // floats, 16 of them for a 2 x 2 texture.
  must(queue_.write_texture({&texture}, std::as_bytes(std::span(halves)), {0, texture.width() * 8, texture.height()},
                            {texture.width(), texture.height(), 1}));
}

gpu::Buffer RenderGpuTest::uniform_with(std::span<const std::byte> contents) {
  using enum gpu::BufferUsageBit;
  auto buffer = must(device_.create_buffer({"test uniform", contents.size(), Uniform | CopyDst}));
  must(queue_.write_buffer(buffer, 0, contents));
  return buffer;
}

void RenderGpuTest::fill_target(const gpu::TextureView& view, std::uint32_t width, std::uint32_t height,
                                std::span<const float> rgba) {
  // The temporary texture accepts queue writes, which the caller's target may not; width and
  // height must be those of the target.
  auto source = make_target(width, height);
  write_half(source, rgba);
  copy(view_of(source), view);
}

gpu::BindGroup RenderGpuTest::post_group(const gpu::Buffer& uniform, const gpu::TextureView& a,
                                         const gpu::TextureView& b) {
  return must(device_.create_bind_group({"post",
                                         &pipelines_->post_layout,
                                         {{0, gpu::BufferBinding{&uniform}},
                                          {1, &pipelines_->linear_sampler},
                                          {2, &a},
                                          {3, &b}}}));
}

std::vector<float> RenderGpuTest::read_image(const gpu::TextureView& view, std::uint32_t width, std::uint32_t height) {
  // The caller's image needs only to be sampled: the download reads from this target, which has
  // copy-source use.
  auto target = make_target(width, height);
  copy(view, view_of(target));
  return read_half(target);
}

void RenderGpuTest::copy(const gpu::TextureView& view, const gpu::TextureView& target_view) {
  namespace classic = render::classic;
  render::Params params{{0, 0, 0, 1}};  // weight 0: the exact texels of tex_a
  auto uniform = uniform_with(std::as_bytes(std::span(&params, 1)));
  // The layout has two image slots, so the same view fills both; at weight 0 the second adds
  // nothing.
  auto group = post_group(uniform, view, view);
  // The pipeline is built for Rgba16Float output, so target_view has to be of that format.
  auto pipeline = must(classic::output_pipeline(*pipelines_, device_, classic::OutKind::present(),
                                             gpu::TextureFormat::Rgba16Float));
  auto encoder = device_.create_command_encoder();
  classic::draw_fullscreen(encoder, target_view, gpu::Color{}, pipeline, group);
  submit(encoder);
}

}  // namespace render_test
