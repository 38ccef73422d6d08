// Faults come back as error values, never as aborts or validation messages.
#include "gpu_fixture.hpp"
#include "gpu_test/shaders.hpp"

namespace gpu_test {
namespace {

using enum gpu::BufferUsageBit;
using Errors = GpuTest;

TEST_F(Errors, BrokenSpirvIsAnErrorValue) {
  auto good = shaders::uv_frag();
  // Three kinds of damage are made from one good module: its second half cut off, a word in the
  // middle overwritten, and the magic number in the first word replaced.
  std::vector<std::uint32_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<std::uint32_t> garbage(good.begin(), good.end());
  garbage[garbage.size() / 2] = 0xDEADBEEF;
  std::vector<std::uint32_t> wrong_magic(good.begin(), good.end());
  wrong_magic[0] = 0x12345678;
  for (const auto* code : {&truncated, &garbage, &wrong_magic}) {
    auto module = device_.create_shader_module({"broken", *code});
    ASSERT_FALSE(module.has_value());
    EXPECT_EQ(module.error().type, gpu::ErrorType::Validation);
    // The label has to appear in the message, so that a caller with many modules can tell which
    // one was refused.
    EXPECT_NE(module.error().message.find("broken"), std::string::npos);
  }
  EXPECT_FALSE(device_.create_shader_module({"empty", {}}).has_value());
}

// One descriptor is changed step by step, and each fault is put right before the next is made, so
// every refusal has a single cause: a missing fragment entry point, a depth format as colour
// target, then a fragment module in the vertex stage.
TEST_F(Errors, PipelinesCheckEntryPointsAndTargets) {
  auto vs = shader(shaders::fullscreen_vert(), "vs");
  auto fs = shader(shaders::uv_frag(), "fs");
  auto layout = must(device_.create_pipeline_layout({"empty", {}}));
  gpu::RenderPipelineDescriptor d;
  d.layout = &layout;
  d.vertex = {&vs, "main", {}};
  d.fragment = gpu::FragmentState{&fs, "not_there", {{.format = gpu::TextureFormat::Rgba8Unorm}}};
  EXPECT_FALSE(device_.create_render_pipeline(d).has_value());
  d.fragment->entry_point = "main";
  d.fragment->targets[0].format = gpu::TextureFormat::Depth32Float;
  EXPECT_FALSE(device_.create_render_pipeline(d).has_value());
  d.fragment->targets[0].format = gpu::TextureFormat::Rgba8Unorm;
  d.vertex.module = &fs;  // a fragment module has no vertex entry
  EXPECT_FALSE(device_.create_render_pipeline(d).has_value());
  // The vertex module does have an entry point called main, but for the vertex stage, so matching
  // the name alone is not enough.
  auto compute = device_.create_compute_pipeline({"c", &layout, &vs, "main"});
  EXPECT_FALSE(compute.has_value());
}

TEST_F(Errors, CreationFaultsAreValues) {
  using enum gpu::TextureUsageBit;
  // The width is one above the device's own limit, so the case holds whatever limit the adapter
  // gives.
  auto too_wide = device_.create_texture({"wide", {device_.limits().max_texture_dimension_2d + 1, 1, 1}, 1, 1,
                                          gpu::TextureDimension::D2, gpu::TextureFormat::Rgba8Unorm, CopyDst, {}});
  EXPECT_FALSE(too_wide.has_value());
  EXPECT_FALSE(device_.create_texture({"empty", {0, 4, 1}, 1, 1, gpu::TextureDimension::D2,
                                       gpu::TextureFormat::Rgba8Unorm, CopyDst, {}}).has_value());
  // A 4 by 4 texture has three mip levels at most (4, 2, 1), so asking for four is one too many.
  EXPECT_FALSE(device_.create_texture({"mips", {4, 4, 1}, 4, 1, gpu::TextureDimension::D2,
                                       gpu::TextureFormat::Rgba8Unorm, CopyDst, {}}).has_value());
  // Size, format and mip count are all valid here; the empty usage is the only fault.
  EXPECT_FALSE(device_.create_texture({"no use", {4, 4, 1}, 1, 1, gpu::TextureDimension::D2,
                                       gpu::TextureFormat::Rgba8Unorm, {}, {}}).has_value());
  EXPECT_FALSE(device_.create_buffer({"huge", device_.limits().max_buffer_size + 1, Uniform, false}).has_value());
  EXPECT_FALSE(device_.create_buffer({"no use", 16, {}, false}).has_value());

  auto layout = must(device_.create_bind_group_layout(
      {"one", {{0, gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{}}}}));
  // The layout declares binding 0 and the group supplies no entry for it.
  EXPECT_FALSE(device_.create_bind_group({"missing", &layout, {}}).has_value());
  // The layout's default buffer binding is a uniform one, so a buffer made only for storage cannot
  // fill it although it is large enough.
  auto storage_only = make_buffer(256, Storage);
  EXPECT_FALSE(device_.create_bind_group({"wrong use", &layout, {{0, gpu::BufferBinding{.buffer = &storage_only}}}}).has_value());
  auto uniform = make_buffer(512, Uniform);
  // Bytes 16 to 32 lie well inside the 512-byte buffer, so it is the alignment of the offset that
  // is refused; the next line binds the same 16 bytes' worth at offset 256 and succeeds.
  EXPECT_FALSE(device_.create_bind_group({"offset", &layout, {{0, gpu::BufferBinding{&uniform, 16, 16}}}}).has_value());
  EXPECT_TRUE(device_.create_bind_group({"fine", &layout, {{0, gpu::BufferBinding{&uniform, 256, 16}}}}).has_value());
  // Binding number 0 appears twice, and the differing types of the two entries do not make that
  // legal.
  EXPECT_FALSE(device_.create_bind_group_layout(
      {"twice", {{0, gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{}},
                 {0, gpu::ShaderStageBit::Fragment, gpu::SamplerBindingLayout{}}}}).has_value());
  auto query = device_.create_query_set({"none", gpu::QueryType::Timestamp, 0});
  EXPECT_FALSE(query.has_value());
}

// Recording calls return no error of their own. A fault made while recording is held by the
// encoder and comes out of finish(), so each case records one fault on a fresh encoder and expects
// a Validation error there.
TEST_F(Errors, EncoderFaultsSurfaceAtFinish) {
  auto texture = make_texture(4, 4);
  auto view = view_of(texture);
  auto vs = shader(shaders::solid_vert(), "vs");
  auto fs = shader(shaders::solid_frag(), "fs");
  // The pipeline needs one uniform buffer at group 0, which the first case leaves unbound.
  // Everything else about the pipeline is valid, so the cases below can share it.
  auto layout = must(device_.create_bind_group_layout(
      {"params", {{0, gpu::ShaderStageBit::Vertex | gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{}}}}));
  auto pl = must(device_.create_pipeline_layout({"params", {&layout}}));
  gpu::RenderPipelineDescriptor d;
  d.layout = &pl;
  d.vertex = {&vs, "main", {}};
  d.fragment = gpu::FragmentState{&fs, "main", {{.format = gpu::TextureFormat::Rgba8Unorm}}};
  auto pipeline = must(device_.create_render_pipeline(d));

  // The name labels the assertion output, since all cases run through the same loop; record does
  // the faulty recording and leaves finish() to the loop.
  struct Case {
    const char* name;
    std::function<void(gpu::CommandEncoder&)> record;
  } cases[] = {
      {"draw without its bind group",
       [&](gpu::CommandEncoder& e) {
         auto pass = e.begin_render_pass({"p", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {}, {}});
         pass.set_pipeline(pipeline);
         pass.draw(3);
         pass.end();
       }},
      {"draw without a pipeline",
       [&](gpu::CommandEncoder& e) {
         auto pass = e.begin_render_pass({"p", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {}, {}});
         pass.draw(3);
         pass.end();
       }},
      {"pass left open",
       [&](gpu::CommandEncoder& e) {
         // The returned pass is dropped without end(). Its destruction must not count as ending
         // it, or finish() would succeed.
         e.begin_render_pass({"p", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {}, {}});
       }},
      {"pipeline for another format",
       [&](gpu::CommandEncoder& e) {
         // The pipeline was built for an Rgba8Unorm target and this pass has a Bgra8Unorm one.
         // Setting the pipeline is already the fault, so no draw is needed. Texture and view go
         // out of scope before finish() is called.
         auto other = make_texture(4, 4, gpu::TextureFormat::Bgra8Unorm);
         auto other_view = view_of(other);
         auto pass = e.begin_render_pass({"p", {{&other_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {}, {}});
         pass.set_pipeline(pipeline);
         pass.end();
       }},
      {"copy past a buffer",
       [&](gpu::CommandEncoder& e) {
         auto small = make_buffer(16, CopySrc | CopyDst);
         auto other = make_buffer(16, CopySrc | CopyDst);
         // Reading 16 bytes from offset 8 would end at byte 24 of a 16-byte source; the
         // destination range fits exactly, so only the source is at fault.
         e.copy_buffer_to_buffer(small, 8, other, 0, 16);
       }},
  };
  for (const auto& c : cases) {
    auto encoder = device_.create_command_encoder();
    c.record(encoder);
    auto result = encoder.finish();
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().type, gpu::ErrorType::Validation) << c.name;
  }
  // A command buffer goes to the queue once.
  auto encoder = device_.create_command_encoder();
  // An encoder with nothing recorded still finishes into a valid command buffer, which makes the
  // second submit the only fault here.
  auto commands = must(encoder.finish());
  EXPECT_TRUE(queue_.submit(commands).has_value());
  EXPECT_FALSE(queue_.submit(commands).has_value());
}

TEST_F(Errors, WritesOutsideABufferAreRefused) {
  auto buffer = make_buffer(16, CopyDst | Uniform);
  const std::uint32_t data[8] = {};
  // The array holds 8 x 4 = 32 bytes, twice the size of the buffer.
  EXPECT_FALSE(queue_.write_buffer(buffer, 0, bytes(data)).has_value());
  // Four bytes at offset 2 would fit; the write is refused because the offset is not a multiple of
  // 4.
  EXPECT_FALSE(queue_.write_buffer(buffer, 2, std::as_bytes(std::span(data, 1))).has_value());
  // This buffer is large enough and the write is aligned, but it lacks CopyDst usage, which a
  // queue write needs.
  auto no_copy = make_buffer(16, Uniform);
  EXPECT_FALSE(queue_.write_buffer(no_copy, 0, std::as_bytes(std::span(data, 1))).has_value());
  auto texture = make_texture(2, 2);
  // The region is 3 texels wide and the texture only 2.
  EXPECT_FALSE(queue_.write_texture({.texture = &texture}, bytes(data), {0, 8, 2}, {3, 2, 1}).has_value());
}

}  // namespace
}  // namespace gpu_test
