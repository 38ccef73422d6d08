/*
 * Builds the bind groups of the cinematic passes: the frame's buffers, the particle buffers, the
 * input and output pictures of the screen passes, one group per model draw, and those of the inner
 * light. The public functions run their work inside detail::guarded and take each new group out of
 * its result with made, so a caller gets either the full set or an error text. A bind group keeps
 * the views and buffers it was made with, so groups must be built again whenever the targets or
 * resources behind them are replaced.
 */
#include "render/detail/cine/groups.hpp"

#include "render/detail/creation.hpp"

namespace render::cine {
namespace {

using detail::made;

// A "cine io" group without a material: tex_c the linear depth and the
// shadow map unless the caller says otherwise, the dummy view elsewhere.
struct IoGroup {
  // The helper holds references alone, so it must not outlive the device, the pipelines or the
  // targets; the functions below use it as a local.
  const gpu::Device& device;
  const CinePipelines& set;
  const CineTargets& targets;

  gpu::BindGroup operator()(const gpu::TextureView& a, const gpu::TextureView& b) const {
    return with_shadow(a, b, targets.shadow.view);
  }
  gpu::BindGroup with_shadow(const gpu::TextureView& a, const gpu::TextureView& b,
                             const gpu::TextureView& shadow) const {
    const gpu::TextureView* dummy = &set.dummy.view;
    // The seven views go by position: the two inputs, linear depth, shadow, then three slots a
    // model draw would fill with its material textures and the glow. A pass without a material
    // puts the dummy there, as each slot needs a view.
    return made(create_frame_bind_group(device, set, nullptr,
                                        {&a, &b, &targets.linear_depth.view, &shadow, dummy, dummy, dummy}));
  }
};

gpu::BindGroup frame_group(const gpu::Device& device, const CinePipelines& set, const FrameGroupInputs& inputs) {
  // The buffers pointer is read without a test and must be set; the environment may be null, and
  // the dummy view then takes its slot.
  const CineResources& r = *inputs.buffers;
  return made(device.create_bind_group({"cine frame",
                                        &set.frame_layout,
                                        {{0, gpu::BufferBinding{&r.frame}},
                                         {1, gpu::BufferBinding{&r.elems.buffer}},
                                         {2, &set.linear},
                                         {3, gpu::BufferBinding{&r.emits.buffer}},
                                         {4, inputs.environment ? inputs.environment : &set.dummy.view},
                                         {5, &set.environment},
                                         {6, gpu::BufferBinding{&r.environment}}}}),
              "cine frame");
}

// Mixes two owners: depth and the four accumulation buffers come from the targets, the pool from
// the resources. Replacing either one makes this group stale.
gpu::BindGroup particles_group(const gpu::Device& device, const CinePipelines& set, const CineTargets& t,
                               const CineResources& r) {
  return made(device.create_bind_group({"cine particles",
                                        &set.particles_layout,
                                        {{0, &t.depth.view},
                                         {1, gpu::BufferBinding{&t.accum[0]}},
                                         {2, gpu::BufferBinding{&t.accum[1]}},
                                         {3, gpu::BufferBinding{&t.accum[2]}},
                                         {4, gpu::BufferBinding{&t.accum[3]}},
                                         {5, gpu::BufferBinding{&r.pool.buffer}}}}),
              "cine particles");
}

gpu::BindGroup inner_group(const gpu::Device& device, const CinePipelines& set, const CineTargets& targets,
                           const InnerGroupInputs& inputs, const gpu::TextureView& a, const gpu::TextureView& b,
                           const gpu::TextureView& c) {
  return made(device.create_bind_group({"inner light",
                                        &set.inner_layout,
                                        {{0, gpu::BufferBinding{inputs.uniform}},
                                         {1, &a},
                                         {2, &b},
                                         {3, &c},
                                         {4, &targets.linear_depth.view}}}),
              "inner light");
}

}  // namespace

std::expected<std::vector<gpu::BindGroup>, std::string> cine_io_groups_for_bloom(const gpu::Device& device,
                                                                                 const CinePipelines& set,
                                                                                 const CineTargets& targets) {
  return detail::guarded([&] {
    const IoGroup io{device, set, targets};
    std::vector<gpu::BindGroup> groups;
    // Group k reads bloom level k, so the order of the vector has to follow the order of the
    // levels.
    for (const GpuImage& level : targets.bloom) groups.push_back(io(level.view, set.dummy.view));
    return groups;
  });
}

std::expected<CineGroups, std::string> CineGroups::create(const gpu::Device& device, const CinePipelines& set,
                                                          const CineTargets& t, const FrameGroupInputs& inputs) {
  return detail::guarded([&] {
    const IoGroup io{device, set, t};
    const gpu::TextureView& dummy = set.dummy.view;
    CineGroups g;
    g.frame = frame_group(device, set, inputs);
    g.particles = particles_group(device, set, t, *inputs.buffers);
    g.scene_io = io(dummy, dummy);
    // A pass cannot sample the depth picture it draws into. With the dummy depth in the shadow
    // slot, this group can be bound while the shadow map is the target.
    g.shadowless_io = io.with_shadow(dummy, dummy, set.dummy_depth.view);
    g.compose = io(t.hdr.view, t.fog.view);
    g.fog = io(t.fog.view, dummy);
    g.fog_b = io(t.fog_b.view, dummy);
    // The history pair is crossed: group 0 reads history 1 and group 1 reads history 0. Frames
    // that alternate between the groups thus read the picture of the other index, not their own.
    g.taa[0] = io(t.hdr_b.view, t.history[1].view);
    g.taa[1] = io(t.hdr_b.view, t.history[0].view);
    // plan_passes decides frame by frame which image is current, so a group for each image is made
    // ahead, here with the effects depth and below with the first bloom level for the tonemap.
    for (std::size_t k = 0; k < g.image.size(); ++k) g.image[k] = io(t.image(k), t.vfx_depth.view);
    for (std::size_t k = 0; k < g.tonemap.size(); ++k) g.tonemap[k] = io(t.image(k), t.bloom.front().view);
    g.bloom = made(cine_io_groups_for_bloom(device, set, t));
    g.glow = io(t.glow.view, dummy);
    g.glow_b = io(t.glow_b.view, dummy);
    return g;
  });
}

// Returns one group per draw in the order of `draws`, so a draw's index also finds its group. A
// mesh, part, material or texture that can't be found falls back to the dummy view instead of
// dropping the entry, which would shift those after it.
std::expected<std::vector<gpu::BindGroup>, std::string> model_io_groups(const gpu::Device& device,
                                                                        const CinePipelines& set,
                                                                        const CineTargets& targets,
                                                                        std::span<const ModelDraw> draws,
                                                                        const LoadedModels& models) {
  const auto texture = [&](const std::optional<std::string>& name) -> const gpu::TextureView* {
    if (!name || models.textures == nullptr) return &set.dummy.view;
    const auto found = models.textures->find(*name);
    return found == models.textures->end() ? &set.dummy.view : &found->second.view;
  };
  return detail::guarded([&] {
    std::vector<gpu::BindGroup> groups;
    for (const ModelDraw& draw : draws) {
      // Two separate cases end in null here: an index past the end, and an entry of the table that
      // is itself null.
      const models::MeshGpu* mesh = draw.mesh < models.meshes.size() ? models.meshes[draw.mesh] : nullptr;
      const models::PartViews* part =
          mesh != nullptr && draw.part < mesh->part_views.size() ? &mesh->part_views[draw.part] : nullptr;
      const MaterialTextureNames* names =
          draw.material < models.materials.size() ? &models.materials[draw.material] : nullptr;
      const gpu::TextureView* first = names ? texture(names->first) : &set.dummy.view;
      const gpu::TextureView* second = names ? texture(names->second) : &set.dummy.view;
      const gpu::TextureView* a = part ? &part->textures[0].view : &set.dummy.view;
      const gpu::TextureView* b = part ? &part->textures[1].view : &set.dummy.view;
      // The last slot is the glow target, which plan_passes has a pass write on every frame, glow
      // or not, before the geometry reads it.
      groups.push_back(made(create_frame_bind_group(
          device, set, part,
          {a, b, &targets.linear_depth.view, &targets.shadow.view, first, second, &targets.glow.view})));
    }
    return groups;
  });
}

std::expected<InnerGroups, std::string> InnerGroups::create(const gpu::Device& device, const CinePipelines& set,
                                                            const CineTargets& targets, const InnerTargets& inner,
                                                            const InnerGroupInputs& inputs) {
  return detail::guarded([&] {
    const gpu::TextureView& placeholder = *inputs.placeholder;
    const auto group = [&](const gpu::TextureView& a, const gpu::TextureView& b, const gpu::TextureView& c) {
      return inner_group(device, set, targets, inputs, a, b, c);
    };
    InnerGroups g;
    // Crossed like the history: the plan draws into shaft `shaft & 1`, and the group of that index
    // reads the other shaft, since a target can't be sampled while it is drawn.
    g.shaft[0] = group(inner.open.view, inner.shaft[1].view, placeholder);
    g.shaft[1] = group(inner.open.view, inner.shaft[0].view, placeholder);
    // Names none of the inner targets, so it can be bound while any of them is being drawn.
    g.open = group(placeholder, placeholder, placeholder);
    // The first index is the image to read, the second the shaft, so every pairing of current
    // image and shaft has its group ready.
    for (std::size_t k = 0; k < g.composite.size(); ++k) {
      for (std::size_t p = 0; p < 2; ++p) g.composite[k][p] = group(targets.image(k), inner.shaft[p].view, inner.open.view);
    }
    return g;
  });
}

}  // namespace render::cine
