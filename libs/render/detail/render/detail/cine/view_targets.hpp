#pragma once
// A view's targets and everything built over them, kept between frames and
// remade together: when the internal size changes the targets are made
// again and the groups, the coverage textures, the inner-light targets and
// the previous camera are dropped, to be made again on their next use. The
// frame driver's per-view state holds one. Render thread only.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/detail/cine/groups.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/targets.hpp"

namespace render::cine {

struct InnerLightTargets {
  InnerTargets targets;
  InnerGroups groups;
};

struct CineViewTargets {
  std::optional<CineTargets> targets;
  std::optional<CineGroups> groups;
  std::vector<gpu::BindGroup> model_groups;  // one per model draw
  CoverageState coverage;
  std::optional<InnerLightTargets> inner;
  // The unjittered view-projection of the last frame drawn into these
  // targets; none: no antialiasing history or motion-blur reference yet.
  std::optional<cine::Mat4> previous_camera;

  static std::expected<CineViewTargets, std::string> create(const gpu::Device& device);

  // Makes the targets when absent or made for another size, dropping what
  // was built over the old ones. Returns whether they were made, so that the
  // caller drops its own per-frame GPU lists with them.
  std::expected<bool, std::string> ensure_targets(const gpu::Device& device, std::uint32_t width,
                                                  std::uint32_t height);
  // Builds the groups when absent, releasing the model groups first (they
  // are built again in the same step). Without targets this is a fault of
  // the caller: the program stops with "targets".
  std::expected<void, std::string> ensure_groups(const gpu::Device& device, const CinePipelines& set,
                                                 const FrameGroupInputs& inputs);
  // Builds the model groups when there are none and the view has model draws.
  std::expected<void, std::string> ensure_model_groups(const gpu::Device& device, const CinePipelines& set,
                                                       std::span<const ModelDraw> draws, const LoadedModels& models);
  // Makes the inner-light targets and groups when absent or made for another
  // size; `size` comes from the inner-light uniform (`inner_light_size`).
  std::expected<void, std::string> ensure_inner_targets(const gpu::Device& device, const CinePipelines& set,
                                                        TargetSize size, const InnerGroupInputs& inputs);
};

}  // namespace render::cine
