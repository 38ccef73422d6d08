/*
 * Keeps one view's size-dependent images and the bind groups built over them, making each only
 * when it is missing or has the wrong size. ensure_targets has to come first: a new size drops
 * everything that refers to the old images, and the other ensure calls then build their part
 * again. Those calls panic if they need to build and no targets exist.
 */
#include "render/detail/cine/view_targets.hpp"

#include "base/panic.hpp"

namespace render::cine {
namespace {

const CineTargets& required(const std::optional<CineTargets>& targets) {
  if (!targets) base::panic("targets");
  return *targets;
}

}  // namespace

std::expected<CineViewTargets, std::string> CineViewTargets::create(const gpu::Device& device) {
  auto pipeline = classic::create_coverage_pipeline(device);
  if (!pipeline) return std::unexpected(pipeline.error());
  CineViewTargets view;
  view.coverage.pipeline = std::move(*pipeline);
  return view;
}

// True tells the caller that the images are new, with contents and outside bind groups to be dealt
// with; fit_targets then clears the accumulation buffers and drops the effects' frame groups.
std::expected<bool, std::string> CineViewTargets::ensure_targets(const gpu::Device& device, std::uint32_t width,
                                                                 std::uint32_t height) {
  if (targets && targets->width == width && targets->height == height) return false;
  auto made = CineTargets::create(device, width, height);
  if (!made) return std::unexpected(made.error());
  // Reached only on success, so a failed resize keeps the old targets and their groups together.
  targets = std::move(*made);
  groups.reset();
  model_groups.clear();
  coverage.textures.reset();
  inner.reset();
  // The new images hold no earlier frame, so the camera that went with the old ones is dropped
  // too.
  previous_camera.reset();
  return true;
}

std::expected<void, std::string> CineViewTargets::ensure_groups(const gpu::Device& device, const CinePipelines& set,
                                                                const FrameGroupInputs& inputs) {
  if (groups) return {};
  // Building the frame groups also empties the model groups, so ensure_model_groups has to run
  // after this call in a frame.
  model_groups.clear();
  auto made = CineGroups::create(device, set, required(targets), inputs);
  if (!made) return std::unexpected(made.error());
  groups = std::move(*made);
  return {};
}

std::expected<void, std::string> CineViewTargets::ensure_model_groups(const gpu::Device& device,
                                                                      const CinePipelines& set,
                                                                      std::span<const ModelDraw> draws,
                                                                      const LoadedModels& models) {
  // Existing groups are kept without a look at `draws`; whoever changes the draws must empty
  // model_groups first.
  if (!model_groups.empty() || draws.empty()) return {};
  auto made = model_io_groups(device, set, required(targets), draws, models);
  if (!made) return std::unexpected(made.error());
  model_groups = std::move(*made);
  return {};
}

std::expected<void, std::string> CineViewTargets::ensure_inner_targets(const gpu::Device& device,
                                                                       const CinePipelines& set, TargetSize size,
                                                                       const InnerGroupInputs& inputs) {
  if (inner && inner->targets.size == size) return {};
  const CineTargets& frame_targets = required(targets);
  // Released before the new ones are made, so both sizes aren't held at once. If creation then
  // fails, inner stays empty and the next call tries again.
  inner.reset();
  auto made = InnerTargets::create(device, size);
  if (!made) return std::unexpected(made.error());
  auto made_groups = InnerGroups::create(device, set, frame_targets, *made, inputs);
  if (!made_groups) return std::unexpected(made_groups.error());
  inner = InnerLightTargets{std::move(*made), std::move(*made_groups)};
  return {};
}

}  // namespace render::cine
