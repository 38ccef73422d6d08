/*
 * Records one cinematic frame for a test by handing the fixture's device, queue and shared
 * pipeline set to the renderer's frame function.
 */
#include "cine_frame_fixture.hpp"

namespace render_test {

void CineFrameTest::record_frame(const render::cine::CineView& view, gpu::CommandEncoder& encoder,
                                 const gpu::TextureView& output, std::uint32_t width, std::uint32_t height,
                                 const core::features::MusicFrame& music,
                                 std::span<const std::optional<render::models::MeshGpu>> models) {
  // The passes go into the caller's encoder, which is not submitted here. Since this function is
  // static it uses set(), so a subclass that overrides bound_set does not change the pipelines.
  must(render::cine::visuals_frame({.view = view,
                                    .device = device_,
                                    .queue = queue_,
                                    .set = set(),
                                    .encoder = encoder,
                                    .output = output,
                                    .width = width,
                                    .height = height,
                                    .music = music,
                                    .models = models}));
}

}  // namespace render_test
