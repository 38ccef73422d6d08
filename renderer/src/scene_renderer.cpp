#include "scene_renderer.hpp"

#include <span>

#include "render/renderer.hpp"

namespace scenewright {
namespace {

// A new scene replaces the shown one at once.
constexpr float kCut = 0.0f;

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
  show_render::CineTiming* cine_timing() override { return renderer_.cine_timing(); }

  std::expected<void, std::string> prewarm(const gpu::Gpu& gpu, const show_core::scene::Scene& scene,
                                           const std::filesystem::path& dir) override {
    return renderer_.prewarm(gpu, std::span(&scene, 1), dir);
  }
  std::expected<void, std::string> set_scene(const gpu::Gpu& gpu, const show_core::scene::Scene& scene,
                                             const std::filesystem::path& dir) override {
    return renderer_.set_scene(gpu, scene, dir, kCut);
  }
  void prewarm_pipes(const gpu::Gpu& gpu, gpu::TextureFormat format) override { renderer_.prewarm_pipes(gpu, format); }
  // The renderer's text layer takes the record; it shows one text at a time
  // until told otherwise, which is how the stage's cues last.
  void set_text(const gpu::Gpu& gpu, std::optional<TextCue> cue) override {
    renderer_.set_text(gpu, cue ? std::optional(std::move(cue->text)) : std::nullopt);
  }
  void wait_text(const gpu::Gpu& gpu) override { renderer_.wait_text(gpu, {}); }
  void clear_scenes() override { renderer_.clear_scenes(); }

 private:
  show_render::Renderer renderer_;
};

}  // namespace

std::unique_ptr<Renderer> make_scene_renderer(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) {
  return std::make_unique<ThreeDRenderer>(gpu, width, height);
}

}  // namespace scenewright
