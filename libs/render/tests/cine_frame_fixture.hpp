#pragma once
// Drawing whole cinematic frames on lavapipe: one frame of a view recorded
// into an encoder with the test's device and the shared pipeline set, the
// vocal values, colours, text, dancers and timer left out.
#include <cstdint>
#include <optional>
#include <span>

#include "cine_fixture.hpp"
#include "core/music_frame.hpp"
#include "render/detail/cine/visuals_frame.hpp"
#include "render/detail/models/upload.hpp"

namespace render_test {

class CineFrameTest : public CineGpuTest {
 protected:
  // Fails the test when the frame cannot be recorded.
  static void record_frame(const render::cine::CineView& view, gpu::CommandEncoder& encoder,
                           const gpu::TextureView& output, std::uint32_t width, std::uint32_t height,
                           const core::features::MusicFrame& music,
                           std::span<const std::optional<render::models::MeshGpu>> models = {});
};

}  // namespace render_test
