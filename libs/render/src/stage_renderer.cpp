// The public `Renderer` over the renderer core: the stage's calls, each a
// cut (no crossfade) where the core could fade.
#include <span>

#include "render/renderer.hpp"
#include "render/detail/renderer_core.hpp"

namespace render {
namespace {

// The fade length given to the core's set_scene; zero means the new scene replaces the old one at
// once.
constexpr float kCut = 0.0f;

// Owns the core by value and passes each call on, with the core's errors handed back unchanged.
class StageRenderer final : public Renderer {
 public:
  explicit StageRenderer(RendererCore core) : core_(std::move(core)) {}

  std::expected<void, std::string> resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) override {
    return core_.resize(gpu, width, height);
  }
  std::expected<void, std::string> render(const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                                          const gpu::TextureView& target) override {
    return core_.render(gpu, frame, target);
  }
  std::expected<void, std::string> set_cine_timing(const gpu::Gpu& gpu, bool on) override {
    return core_.set_cine_timing(gpu, on);
  }
  CineTiming* cine_timing() override { return core_.cine_timing(); }

  void set_assets_folder(const std::filesystem::path& folder) override { core_.set_assets_folder(folder); }
  // The core prewarms a list of scenes; this hands it a list of one that points at the caller's
  // scene without copying it.
  std::expected<void, std::string> prewarm(const gpu::Gpu& gpu, const core::scene::Scene& scene,
                                           const std::filesystem::path& dir) override {
    return core_.prewarm(gpu, std::span(&scene, 1), dir);
  }
  std::expected<void, std::string> set_scene(const gpu::Gpu& gpu, const core::scene::Scene& scene,
                                             const std::filesystem::path& dir) override {
    return core_.set_scene(gpu, scene, dir, kCut);
  }
  std::expected<void, std::string> prewarm_pipes(const gpu::Gpu& gpu, gpu::TextureFormat format) override {
    return core_.prewarm_pipes(gpu, format);
  }
  // The stage's cue starts at its bar and leaves after its length.
  void set_text(const gpu::Gpu& gpu, std::optional<TextCue> cue) override {
    if (!cue) return core_.set_text(gpu, std::nullopt);
    // The core's cue takes the end bar before the start bar, where the stage gives a start and a
    // length: start 8 with 4 bars becomes end 12, start 8. The cue is taken by value, so its text
    // can be moved out.
    core_.set_text(gpu, core::text::TextCue{std::move(cue->text), cue->start_bar + cue->bars, cue->start_bar});
  }
  void wait_text(const gpu::Gpu& gpu) override { core_.wait_text(gpu, {}); }
  void clear_scenes() override { core_.clear_scenes(); }

 private:
  RendererCore core_;
};

}  // namespace

// Builds the core first and returns its error if that fails, so a renderer never exists without a
// working core. On success the core is moved into the new object.
std::expected<std::unique_ptr<Renderer>, std::string> Renderer::create(const gpu::Gpu& gpu, std::uint32_t width,
                                                                       std::uint32_t height,
                                                                       const RenderOptions& options) {
  auto core = RendererCore::create(gpu, width, height, options);
  if (!core) return std::unexpected(std::move(core.error()));
  return std::make_unique<StageRenderer>(std::move(*core));
}

}  // namespace render
