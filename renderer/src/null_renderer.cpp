#include "scene_renderer.hpp"

namespace scenewright {
namespace {

// No scene, no passes: nothing to draw and nothing to time.
class NullRenderer final : public Renderer {
 public:
  void resize(const gpu::Gpu&, std::uint32_t, std::uint32_t) override {}
  void render(const gpu::Gpu&, const show_core::features::MusicFrame&, const gpu::TextureView&) override {}
  void set_cine_timing(const gpu::Gpu&, bool) override {}
  gpu::CineTiming* cine_timing() override { return nullptr; }
};

}  // namespace

std::unique_ptr<Renderer> make_null_renderer() { return std::make_unique<NullRenderer>(); }

}  // namespace scenewright
