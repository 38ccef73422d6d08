#include "scene_renderer.hpp"

#include "render/renderer.hpp"

namespace scenewright {
namespace {

// The stage's 3-D renderer at scale 1 and density 1.
class ThreeDRenderer final : public Renderer {
 public:
  ThreeDRenderer(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height)
      : renderer_(gpu, width, height, {1, 1.0f}) {}

  void resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) override {
    renderer_.resize(gpu, width, height);
  }
  void render(const gpu::Gpu& gpu, const show_core::features::MusicFrame& frame,
              const gpu::TextureView& target) override {
    renderer_.render(gpu, frame, target);
  }
  void set_cine_timing(const gpu::Gpu& gpu, bool on) override { renderer_.set_cine_timing(gpu, on); }
  gpu::CineTiming* cine_timing() override { return renderer_.cine_timing(); }

 private:
  show_render::Renderer renderer_;
};

}  // namespace

std::unique_ptr<Renderer> make_scene_renderer(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) {
  return std::make_unique<ThreeDRenderer>(gpu, width, height);
}

}  // namespace scenewright
