#include <fmt/format.h>

#include "creation.hpp"
#include "or_exit.hpp"
#include "render/output_stage.hpp"
#include "render/renderer.hpp"

namespace show_render {

std::expected<void, std::string> Renderer::prewarm(const gpu::Gpu& gpu,
                                                   std::span<const show_core::scene::Scene> scenes,
                                                   const std::filesystem::path& dir) {
  const GpuImage scratch = detail::or_exit(detail::guarded([&] {
    return detail::make_target(gpu.device, "prewarm scratch", width_, height_, 1, gpu::TextureFormat::Rgba8UnormSrgb,
                               gpu::TextureUsageBit::RenderAttachment);
  }));
  const show_core::features::MusicFrame silent{};
  std::expected<void, std::string> result;
  // With a fade asked for, the second set goes to the other slot whenever
  // the first one showed anything, so each slot draws the scene once.
  for (const show_core::scene::Scene& scene : scenes) {
    for (int pass = 0; pass < 2 && result; ++pass) {
      if (auto set = set_scene(gpu, scene, dir, 1.0f); !set) {
        result = std::unexpected(fmt::format("{}: {}", scene.name, set.error()));
        break;
      }
      fade_.phase = SceneFade::Phase::None;
      render(gpu, silent, scratch.view);
    }
    if (!result) break;
  }
  clear_scenes();
  return result;
}

void Renderer::prewarm_pipes(const gpu::Gpu& gpu, gpu::TextureFormat format) {
  std::vector<OutKind> kinds{OutKind::present(), OutKind::present_mix(), OutKind::present_add(),
                             OutKind::clip(post::ClipBlend::Over)};
  for (const SceneSlot& slot : slots_) {
    for (const ClipState& clip : slot.clips) kinds.push_back(clip.kind);
  }
  for (const OutKind& kind : kinds) {
    detail::or_exit(post::output_pipeline(pipelines_, gpu.device, kind, format));
    if (kind.tag == OutKind::Tag::Clip) {
      detail::or_exit(post::output_pipeline(pipelines_, gpu.device, kind, gpu::TextureFormat::Rgba16Float));
    }
  }
  // The slots' cinematic coverage pipelines are built here once the cinematic path is.
}

}  // namespace show_render
