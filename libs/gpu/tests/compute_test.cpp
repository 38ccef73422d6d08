// Compute pipelines: atomics on a storage buffer, and dispatches that see each other.
#include "gpu_fixture.hpp"
#include "gpu_test/shaders.hpp"

namespace gpu_test {
namespace {

using enum gpu::BufferUsageBit;
using Compute = GpuTest;

// Shared steps for tests that run a shader over one storage buffer: run submits the work without
// waiting, and read waits for it and returns the contents.
class StorageCompute : public GpuTest {
 protected:
  // Runs `dispatches` x `groups` workgroups of `spirv` over `buffer` at group 0 binding 0.
  void run(std::span<const std::uint32_t> spirv, const gpu::Buffer& buffer, std::uint32_t groups, int dispatches) {
    auto layout = must(device_.create_bind_group_layout(
        {"storage", {{0, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{.type = gpu::BufferBindingType::Storage}}}}));
    auto pl = must(device_.create_pipeline_layout({"storage", {&layout}}));
    auto module = shader(spirv, "compute");
    auto pipeline = must(device_.create_compute_pipeline({"compute", &pl, &module, "main"}));
    auto group = must(device_.create_bind_group({"storage", &layout, {{0, gpu::BufferBinding{.buffer = &buffer}}}}));
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_compute_pass();
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    // The dispatches go into one pass with nothing recorded between them, so making each see the
    // writes of the one before is left to the library.
    for (int i = 0; i < dispatches; ++i) pass.dispatch_workgroups(groups);
    pass.end();
    submit(encoder);
  }

  // Goes through a mappable staging buffer, so the source needs CopySrc but not MapRead. The copy
  // is submitted after the work of run, so the values include it.
  std::vector<std::uint32_t> read(const gpu::Buffer& buffer) {
    auto staging = make_buffer(buffer.size(), MapRead | CopyDst);
    auto encoder = device_.create_command_encoder();
    encoder.copy_buffer_to_buffer(buffer, 0, staging, 0, buffer.size());
    submit(encoder);
    staging.map_async(gpu::MapModeBit::Read, 0, staging.size(), nullptr);
    must(device_.wait());
    auto mapped = staging.get_const_mapped_range(0, staging.size());
    std::vector<std::uint32_t> out(mapped.size() / 4);
    // The values are copied out because the mapped span ends with the unmap.
    std::memcpy(out.data(), mapped.data(), mapped.size());
    staging.unmap();
    return out;
  }
};

TEST_F(StorageCompute, AtomicsCountEveryInvocation) {
  auto counters = make_buffer(12, Storage | CopyDst | CopySrc);
  const std::uint32_t initial[3] = {0, 0, 0xFFFFFFFFu};
  must(queue_.write_buffer(counters, 0, bytes(initial)));
  run(shaders::atomics_comp(), counters, 10, 1);
  auto values = read(counters);
  // Ten workgroups count to 640, which is 64 for each; a lost update would leave it lower.
  EXPECT_EQ(values[0], 640u);
  EXPECT_EQ(values[1], 639u);
  EXPECT_EQ(values[2], 7u);
}

// Two workgroups cover the 128 values and each of three dispatches doubles them: element 5 goes 5,
// 10, 20, 40, which is 5 * 8. A dispatch that missed the one before would leave a smaller number.
TEST_F(StorageCompute, EachDispatchSeesTheLastOne) {
  std::vector<std::uint32_t> initial(128);
  for (std::uint32_t i = 0; i < initial.size(); ++i) initial[i] = i;
  auto values = make_buffer(initial.size() * 4, Storage | CopyDst | CopySrc);
  must(queue_.write_buffer(values, 0, bytes(initial)));
  run(shaders::double_comp(), values, 2, 3);
  auto out = read(values);
  for (std::uint32_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i * 8) << i;
}

TEST_F(StorageCompute, WritesAStorageTextureThenSamplesIt) {
  auto texture = must(device_.create_texture({"storage", {9, 5, 1}, 1, 1, gpu::TextureDimension::D2,
                                              gpu::TextureFormat::Rgba8Unorm,
                                              gpu::TextureUsageBit::StorageBinding | gpu::TextureUsageBit::CopySrc, {}}));
  auto view = view_of(texture);
  auto layout = must(device_.create_bind_group_layout(
      {"image", {{0, gpu::ShaderStageBit::Compute, gpu::StorageTextureBindingLayout{}}}}));
  auto pl = must(device_.create_pipeline_layout({"image", {&layout}}));
  auto module = shader(shaders::store_comp(), "store");
  auto pipeline = must(device_.create_compute_pipeline({"store", &pl, &module, "main"}));
  auto group = must(device_.create_bind_group({"image", &layout, {{0, &view}}}));
  auto encoder = device_.create_command_encoder();
  auto pass = encoder.begin_compute_pass();
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  // Two groups across and one down must reach all 9 by 5 texels.
  pass.dispatch_workgroups(2, 1);
  pass.end();
  submit(encoder);
  auto pixels = download(texture);
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 9; ++x) {
      // Rows are packed at 9 * 4 = 36 bytes, with x expected in red and y in green. The last
      // texel, x 8 and y 4, starts at byte (4 * 9 + 8) * 4 = 176, so 8 is there and 4 at 177.
      EXPECT_EQ(pixels[(y * 9 + x) * 4 + 0], x);
      EXPECT_EQ(pixels[(y * 9 + x) * 4 + 1], y);
    }
  }
}

}  // namespace
}  // namespace gpu_test
