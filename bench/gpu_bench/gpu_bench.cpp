// Frames per second of a full-screen pass into the 1080x1920 RGBA8 output
// plus its read-back, on the software device, beside a CPU loop doing the
// same per-pixel arithmetic in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu/gpu.hpp"
#include "gpu/testing/software_driver.hpp"
#include "gpu_bench/shaders.hpp"
#include "grade.hpp"

namespace gpu_bench {
namespace {

constexpr std::uint32_t kWidth = 1080, kHeight = 1920;

// Everything the GPU frame needs, made once.
struct GpuFrame {
  gpu::Gpu gpu;
  gpu::Texture target;
  gpu::TextureView view;
  gpu::RenderPipeline pipeline;
  gpu::BindGroup group;
  gpu::Buffer readback;
  // Bytes from one row to the next in the read-back buffer, which can exceed the 4,320 bytes of
  // pixels in a row.
  std::uint32_t padded_row = 0;

  // Returns an empty string on success and the reason otherwise. It must succeed before run() is
  // called, as run() uses the pipeline, bind group and buffer without checking them.
  std::string setup() {
    gpu::testing::use_software_driver();
    auto opened = gpu::Gpu::headless();
    if (!opened) return opened.error();
    gpu = std::move(*opened);
    // Refers to the member, so it is bound only after the opened GPU has been moved into it.
    auto& device = gpu.device;
    using enum gpu::TextureUsageBit;
    // The target is drawn into and then copied from, hence both usages.
    auto texture = device.create_texture({"out", {kWidth, kHeight, 1}, 1, 1, gpu::TextureDimension::D2,
                                          gpu::TextureFormat::Rgba8Unorm, RenderAttachment | CopySrc, {}});
    if (!texture) return texture.error().message;
    target = *texture;
    view = *target.create_view();
    auto layout = device.create_bind_group_layout(
        {"params", {{0, gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{}}}});
    auto pipeline_layout = device.create_pipeline_layout({"params", {&*layout}});
    auto vs = device.create_shader_module({"fullscreen.vert", shaders::fullscreen_vert()});
    auto fs = device.create_shader_module({"grade.frag", shaders::grade_frag()});
    if (!layout || !pipeline_layout || !vs || !fs) return "pipeline parts";
    gpu::RenderPipelineDescriptor d;
    d.label = "grade";
    d.layout = &*pipeline_layout;
    d.vertex = {&*vs, "main", {}};
    // The colour format has to match the target texture's, or the pipeline cannot draw into it.
    d.fragment = gpu::FragmentState{&*fs, "main", {{.format = gpu::TextureFormat::Rgba8Unorm}}};
    auto made = device.create_render_pipeline(d);
    if (!made) return made.error().message;
    pipeline = *made;
    // The same defaults the CPU side uses, so both grade alike. The four floats fill the 16-byte
    // buffer in the order contrast, brightness, gamma, saturation.
    Grade grade;
    const float values[4] = {grade.contrast, grade.brightness, grade.gamma, grade.saturation};
    auto params = device.create_buffer({"params", 16, gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false});
    if (!params || !gpu.queue.write_buffer(*params, 0, std::as_bytes(std::span(values)))) return "params";
    group = *device.create_bind_group({"params", &*layout, {{0, gpu::BufferBinding{.buffer = &*params}}}});
    // Texture copies need aligned rows: if the alignment is 256 bytes, as in WebGPU, 4,320 becomes
    // 4,352.
    padded_row = gpu::align_bytes_per_row(kWidth * 4);
    auto buffer = device.create_buffer({"readback", std::uint64_t{padded_row} * kHeight,
                                        gpu::BufferUsageBit::MapRead | gpu::BufferUsageBit::CopyDst, false});
    if (!buffer) return buffer.error().message;
    readback = *buffer;
    return {};
  }

  // Draws, copies out, waits for the mapping and unpads the rows into `out`.
  bool run(std::vector<std::uint8_t>& out) {
    auto encoder = gpu.device.create_command_encoder();
    auto pass = encoder.begin_render_pass(
        {"grade", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}, {}, {}});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    // No vertex buffer is bound: three vertices make the one triangle that covers the whole
    // target.
    pass.draw(3);
    pass.end();
    // Recorded after the pass has ended, so it copies the finished picture.
    encoder.copy_texture_to_buffer({.texture = &target}, {&readback, {0, padded_row, kHeight}}, {kWidth, kHeight, 1});
    auto commands = encoder.finish();
    if (!commands || !gpu.queue.submit(*commands)) return false;
    // Asked for after the submit, so that the mapping waits for the copy. There is no callback;
    // the wait below is what lets it complete, for at most two seconds.
    readback.map_async(gpu::MapModeBit::Read, 0, readback.size(), nullptr);
    if (!gpu.device.wait(std::nullopt, std::chrono::seconds(2))) return false;
    auto mapped = readback.get_const_mapped_range(0, readback.size());
    if (mapped.empty()) return false;
    // Row y moves from y x padded_row to y x 4,320, dropping the padding. The caller's vector must
    // already hold 1080 x 1920 x 4 = 8,294,400 bytes, as nothing here resizes it.
    for (std::uint32_t y = 0; y < kHeight; ++y)
      std::memcpy(&out[std::size_t{y} * kWidth * 4], mapped.data() + std::size_t{y} * padded_row, kWidth * 4);
    // The buffer must be unmapped before the next frame's submit can copy into it again.
    readback.unmap();
    return true;
  }
};

// Device, pipeline and buffers are made once, outside the timed loop, so each iteration costs one
// draw, copy, wait and unpadding.
void BM_GpuFullScreenPassAndReadback(benchmark::State& state) {
  GpuFrame frame;
  if (auto fault = frame.setup(); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  // Both sides must compute the same picture, or the comparison means nothing.
  std::vector<std::uint8_t> out(std::size_t{kWidth} * kHeight * 4), cpu(out.size());
  grade_cpu(Grade{}, kWidth, kHeight, cpu);
  if (!frame.run(out)) return state.SkipWithError("GPU frame failed");
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Leaves room for rounding between the two float paths: channel values of 100 and 102 pass,
    // 100 and 103 stop the benchmark.
    if (std::abs(int{out[i]} - int{cpu[i]}) > 2) return state.SkipWithError("GPU and CPU pictures differ");
  }
  for (auto _ : state) {
    if (!frame.run(out)) {
      state.SkipWithError("GPU frame failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  // A rate counter is divided by the measured time: 50 iterations in 2 seconds show as 25 fps.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time, because the thread's CPU time would leave out the time it spends waiting for the
// device.
BENCHMARK(BM_GpuFullScreenPassAndReadback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpuSameArithmetic(benchmark::State& state) {
  std::vector<std::uint8_t> out(std::size_t{kWidth} * kHeight * 4);
  Grade grade;
  for (auto _ : state) {
    grade_cpu(grade, kWidth, kHeight, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuSameArithmetic)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gpu_bench

BENCHMARK_MAIN();
