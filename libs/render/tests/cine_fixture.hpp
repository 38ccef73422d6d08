#pragma once
// The cinematic pipeline set on lavapipe with the records of one frame bound
// as the programs read them: group 0 "cine frame" over a Frame, an EnvU and
// the element and emitter tables, group 1 "cine io" with placeholder views.
#include <vector>

#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/records.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {

struct CineRecords {
  render::cine::Frame frame;
  render::cine::EnvU env;
  std::vector<render::cine::Elem> elems{1};
  std::vector<render::cine::Emit> emits{1};
};

// The buffers of a CineRecords and the two bind groups over them.
struct BoundRecords {
  gpu::Buffer frame, env, elems, emits;
  gpu::BindGroup frame_group, io_group;
};

render::cine::Mat4 identity();
// 8-bit sRGB of a linear picture of RGBA floats, as the output encodes it (alpha as it is).
std::vector<std::uint8_t> encoded(const std::vector<float>& rgba);

class CineGpuTest : public RenderGpuTest {
 protected:
  // The set the process's renderers share (cine_share), built inside the
  // first test that needs it, so that its messages fail that test.
  static const render::cine::CinePipelines& set();
  // The set's layouts, samplers, buffers and dummies without its modules and
  // pipelines, made once: for harnesses whose programs are their own, which
  // need the set's groups and not its pipelines' seconds of driver compiles.
  static const render::cine::CinePipelines& layouts_only();
  // The set whose layouts, samplers and dummies `bind` uses.
  virtual const render::cine::CinePipelines& bound_set() const { return set(); }
  // `environment`: the view bound as the environment texture (none: the dummy).
  BoundRecords bind(const CineRecords& records, const gpu::TextureView* environment = nullptr);
  gpu::Buffer buffer_of(std::span<const std::byte> bytes, gpu::BufferUsage usage);
  // The contents of a buffer with copy-source use.
  std::vector<std::byte> read_buffer(const gpu::Buffer& buffer);
};

}  // namespace render_test
