/*
 * Supplies GPU tests with pipeline sets, filled buffers, bind groups and a way to read results
 * back. The sets are made on first use and then reused by later tests, while the buffers and
 * groups belong to the caller. Records pass through buffer_of into bind, whose groups follow the
 * layouts of the set that bound_set selects. After a test has submitted its work, read_buffer
 * copies a result into memory the CPU can read.
 */
#include "cine_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "render/detail/cine/resources.hpp"
#include "render/detail/cine_pipeline_share.hpp"

namespace render_test {

render::cine::Mat4 identity() {
  render::cine::Mat4 m;
  for (int i = 0; i < 4; ++i) m.c[i][i] = 1.0f;
  return m;
}

std::vector<std::uint8_t> encoded(const std::vector<float>& rgba) {
  std::vector<std::uint8_t> out(rgba.size());
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const float c = std::clamp(rgba[i], 0.0f, 1.0f);
    // Every fourth value is alpha and skips the curve. Linear 0.5 becomes about 0.735 and is
    // stored as 188, while an alpha of 0.5 is stored as 128.
    const float srgb = i % 4 == 3 ? c : c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    out[i] = static_cast<std::uint8_t>(std::lround(srgb * 255.0f));
  }
  return out;
}

const render::cine::CinePipelines& CineGpuTest::set() {
  // The share keeps the set for the whole binary.
  static const render::cine::CinePipelines* built =
      must(render::shared_cine_pipelines(*cine_share(), device_, render::cine::CineSources::builtin())).get();
  return *built;
}

const render::cine::CinePipelines& CineGpuTest::layouts_only() {
  // Allocated once and never deleted, so the GPU objects are not destroyed among the other statics
  // at process exit.
  static const auto* made = new render::cine::CinePipelines(must(render::cine::build_cine_layouts(device_)));
  return *made;
}

gpu::Buffer CineGpuTest::buffer_of(std::span<const std::byte> bytes, gpu::BufferUsage usage) {
  // Copy-destination use is added to whatever the caller asks for, because write_buffer on the
  // next line needs it.
  auto buffer = must(device_.create_buffer({"test records", bytes.size(), usage | gpu::BufferUsageBit::CopyDst}));
  must(queue_.write_buffer(buffer, 0, bytes));
  return buffer;
}

BoundRecords CineGpuTest::bind(const CineRecords& records, const gpu::TextureView* environment) {
  using enum gpu::BufferUsageBit;
  const render::cine::CinePipelines& set = bound_set();
  // The buffers come first and the groups start empty, since the bindings below point at the
  // buffers in this struct. The default records hold one element and one emitter, which keeps the
  // storage buffers from having zero size.
  BoundRecords b{buffer_of(std::as_bytes(std::span(&records.frame, 1)), Uniform),
                 buffer_of(std::as_bytes(std::span(&records.env, 1)), Uniform),
                 buffer_of(std::as_bytes(std::span(records.elems)), Storage),
                 buffer_of(std::as_bytes(std::span(records.emits)), Storage),
                 {},
                 {}};
  // The binding numbers do not follow the field order: the environment record sits at 6, after the
  // texture and its sampler.
  b.frame_group = must(device_.create_bind_group({"cine frame",
                                                  &set.frame_layout,
                                                  {{0, gpu::BufferBinding{&b.frame}},
                                                   {1, gpu::BufferBinding{&b.elems}},
                                                   {2, &set.linear},
                                                   {3, gpu::BufferBinding{&b.emits}},
                                                   {4, environment ? environment : &set.dummy.view},
                                                   {5, &set.environment},
                                                   {6, gpu::BufferBinding{&b.env}}}}));
  const gpu::TextureView* v = &set.dummy.view;
  b.io_group = must(render::cine::create_frame_bind_group(
      device_, set, nullptr, {v, v, v, &set.dummy_depth.view, v, v, v}));
  return b;
}

std::vector<std::byte> CineGpuTest::read_buffer(const gpu::Buffer& buffer) {
  using enum gpu::BufferUsageBit;
  auto staging = must(device_.create_buffer({"test readback", buffer.size(), MapRead | CopyDst}));
  auto encoder = device_.create_command_encoder();
  encoder.copy_buffer_to_buffer(buffer, 0, staging, 0, buffer.size());
  submit(encoder);
  // No callback is given, so the wait that follows is what makes the mapping ready to read. The
  // copy must be submitted before this, and the bytes must be taken out before unmap ends the
  // mapped range.
  staging.map_async(gpu::MapModeBit::Read, 0, staging.size(), nullptr);
  must(device_.wait(std::nullopt, std::chrono::minutes(5)));
  const auto mapped = staging.get_const_mapped_range(0, staging.size());
  std::vector<std::byte> bytes(mapped.begin(), mapped.end());
  staging.unmap();
  return bytes;
}

}  // namespace render_test
