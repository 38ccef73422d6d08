/*
 * Opens one instance, adapter and device for a whole test suite and hands them to each of its
 * tests, together with helpers that create resources, submit work and read textures back. The
 * suite set-up fills three shared handles, the set-up of each test copies the adapter and device
 * into members, and the suite tear-down empties them again. The helpers pass each result through
 * must(), so they suit steps that are expected to work; a test of a fault calls the device
 * directly.
 */
#include "gpu_fixture.hpp"


namespace gpu_test {

// A local static is created on first use and stays an empty handle until SetUpTestSuite assigns
// it; the two functions below work the same way.
gpu::Instance& GpuTest::shared_instance() {
  static gpu::Instance instance;
  return instance;
}
gpu::Adapter& GpuTest::shared_adapter() {
  static gpu::Adapter adapter;
  return adapter;
}
gpu::Device& GpuTest::shared_device() {
  static gpu::Device device;
  return device;
}

void GpuTest::SetUpTestSuite() {
  gpu::testing::use_software_driver();
  auto instance = gpu::Instance::create(gpu::testing::validating_instance());
  ASSERT_TRUE(instance.has_value()) << instance.error().message;
  auto adapter = instance->request_adapter({gpu::PowerPreference::HighPerformance, true, nullptr});
  ASSERT_TRUE(adapter.has_value()) << adapter.error().message;
  gpu::DeviceDescriptor descriptor{"test", {}, {}};
  // Only features the adapter has are requested, so a device still opens where one is lacking, and
  // tests that need it can skip themselves.
  for (auto feature : {gpu::FeatureName::TimestampQuery, gpu::FeatureName::TextureCompressionBc}) {
    if (adapter->has_feature(feature)) descriptor.required_features.push_back(feature);
  }
  auto device = adapter->request_device(descriptor);
  ASSERT_TRUE(device.has_value()) << device.error().message;
  // Stored only after all three have opened. A failed ASSERT above returns early and leaves the
  // shared device empty, which SetUp checks for.
  shared_instance() = *instance;
  shared_adapter() = *adapter;
  shared_device() = *device;
}

void GpuTest::TearDownTestSuite() {
  // Released in the reverse order of their creation.
  shared_device() = {};
  shared_adapter() = {};
  shared_instance() = {};
}

void GpuTest::SetUp() {
  ASSERT_TRUE(shared_device()) << "no device";
  gpu::testing::validation_log().take();
  adapter_ = shared_adapter();
  device_ = shared_device();
  queue_ = device_.get_queue();
}

void GpuTest::TearDown() {
  // TearDown also runs when SetUp has failed, and then there may be no device to wait for.
  if (device_) {
    // Waiting first lets the submitted work finish, so that messages it causes are in the log when
    // it is read below.
    EXPECT_TRUE(device_.wait().has_value());
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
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
  // Faults made while recording come out here and throw through must().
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
