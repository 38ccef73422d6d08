/*
 * Does the costly set-up of scenes and output pipelines before they are needed. prewarm sets each
 * scene and renders it twice into a scratch target, using the same set_scene and render as normal
 * frames, then clears both slots. prewarm_pipes makes the output pipelines for one target format
 * and reads the clips the slots hold at that moment, so clips set later are not covered by their
 * own kind.
 */
#include <fmt/format.h>

#include "render/detail/classic/output_stage.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/renderer_core.hpp"

namespace render {

using classic::OutKind;

// The first failure ends the run and is returned with the scene's name. Whatever was on screen
// before the call is gone afterwards.
std::expected<void, std::string> RendererCore::prewarm(const gpu::Gpu& gpu,
                                                   std::span<const core::scene::Scene> scenes,
                                                   const std::filesystem::path& dir) {
  auto scratch = detail::guarded([&] {
    return detail::make_target(gpu.device, "prewarm scratch", width_, height_, 1, gpu::TextureFormat::Rgba8UnormSrgb,
                               gpu::TextureUsageBit::RenderAttachment);
  });
  if (!scratch) return std::unexpected(scratch.error());
  const core::features::MusicFrame silent{};
  std::expected<void, std::string> result;
  prewarming_ = true;
  // With a fade asked for, the second set goes to the other slot whenever
  // the first one showed anything, so each slot draws the scene once.
  for (const core::scene::Scene& scene : scenes) {
    for (int pass = 0; pass < 2 && result; ++pass) {
      if (auto set = set_scene(gpu, scene, dir, 1.0f); !set) {
        result = std::unexpected(fmt::format("{}: {}", scene.name, set.error()));
        break;
      }
      // The fade was asked for just to make set_scene change slots. Ending it here makes render
      // draw the shown slot at once instead of alternating between the two.
      fade_.phase = SceneFade::Phase::None;
      if (auto drawn = render(gpu, silent, scratch->view); !drawn) {
        result = std::unexpected(fmt::format("{}: {}", scene.name, drawn.error()));
        break;
      }
    }
    if (!result) break;
  }
  // The loops leave by break and not by return, so a failed run also clears the slots and resets
  // the flag.
  clear_scenes();
  prewarming_ = false;
  return result;
}

std::expected<void, std::string> RendererCore::prewarm_pipes(const gpu::Gpu& gpu, gpu::TextureFormat format) {
  std::vector<OutKind> kinds{OutKind::present(), OutKind::present_mix(), OutKind::present_add(),
                             OutKind::clip(classic::ClipBlend::Over)};
  for (const SceneSlot& slot : slots_) {
    for (const ClipState& clip : slot.clips) kinds.push_back(clip.kind);
  }
  for (const OutKind& kind : kinds) {
    if (auto made = classic::output_pipeline(pipelines_, gpu.device, kind, format); !made) {
      return std::unexpected(made.error());
    }
    // Clip kinds are made a second time for a 16-bit float target, the other kinds for the
    // caller's format alone.
    if (kind.tag == OutKind::Tag::Clip) {
      auto made = classic::output_pipeline(pipelines_, gpu.device, kind, gpu::TextureFormat::Rgba16Float);
      if (!made) return std::unexpected(made.error());
    }
  }
  // The slots' cinematic coverage pipelines are built here once the cinematic path is.
  return {};
}

}  // namespace render
