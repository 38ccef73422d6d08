#include "gpu_fixture.hpp"

#include <glob.h>

#include <cstdlib>

namespace gpu_test {

void use_software_driver() {
  if (std::getenv("VK_DRIVER_FILES") || std::getenv("VK_ICD_FILENAMES")) return;
  glob_t found{};
  if (glob("/usr/share/vulkan/icd.d/lvp_icd.*.json", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
    setenv("VK_DRIVER_FILES", found.gl_pathv[0], 0);
  globfree(&found);
}

void ValidationLog::add(const std::string& message) {
  std::lock_guard lock(mutex);
  messages.push_back(message);
}

std::vector<std::string> ValidationLog::take() {
  std::lock_guard lock(mutex);
  return std::exchange(messages, {});
}

ValidationLog& validation_log() {
  static ValidationLog log;
  return log;
}

gpu::InstanceDescriptor validating_instance() {
  gpu::InstanceDescriptor descriptor;
  descriptor.validation = true;
  descriptor.on_validation_message = [](const std::string& message) { validation_log().add(message); };
  return descriptor;
}

void GpuTest::SetUp() {
  use_software_driver();
  validation_log().take();
  instance_ = must(gpu::Instance::create(validating_instance()));
  adapter_ = must(instance_.request_adapter({gpu::PowerPreference::HighPerformance, true, nullptr}));
  gpu::DeviceDescriptor descriptor{"test", {}, {}};
  if (adapter_.has_feature(gpu::FeatureName::TimestampQuery))
    descriptor.required_features.push_back(gpu::FeatureName::TimestampQuery);
  if (adapter_.has_feature(gpu::FeatureName::TextureCompressionBc))
    descriptor.required_features.push_back(gpu::FeatureName::TextureCompressionBc);
  device_ = must(adapter_.request_device(descriptor));
  queue_ = device_.get_queue();
}

void GpuTest::TearDown() {
  if (device_) {
    EXPECT_TRUE(device_.wait().has_value());
  }
  device_ = {};
  queue_ = {};
  adapter_ = {};
  instance_ = {};
  for (const auto& message : validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

gpu::Texture GpuTest::make_texture(std::uint32_t width, std::uint32_t height, gpu::TextureFormat format) {
  using enum gpu::TextureUsageBit;
  gpu::TextureDescriptor d;
  d.label = "target";
  d.size = {width, height, 1};
  d.format = format;
  d.usage = RenderAttachment | CopySrc;
  d.usage = d.usage | CopyDst | TextureBinding;
  return must(device_.create_texture(d));
}

gpu::TextureView GpuTest::view_of(const gpu::Texture& texture) { return must(texture.create_view()); }

gpu::ShaderModule GpuTest::shader(std::span<const std::uint32_t> spirv, const std::string& label) {
  return must(device_.create_shader_module({label, spirv}));
}

gpu::Buffer GpuTest::make_buffer(std::uint64_t size, gpu::BufferUsage usage) {
  return must(device_.create_buffer({"test buffer", size, usage, false}));
}

void GpuTest::submit(gpu::CommandEncoder& encoder) {
  auto commands = must(encoder.finish());
  must(queue_.submit(commands));
}

std::vector<std::uint8_t> GpuTest::download(const gpu::Texture& texture) {
  auto bytes = must(gpu::download_texture(device_, texture));
  std::vector<std::uint8_t> out(bytes.size());
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

}  // namespace gpu_test
