#pragma once
// The per-slot buffers of the classic scene pass: the frame uniform, the
// particle systems' uniforms, the post uniform, the mesh instances, and the
// slot's LDR target. Each of the renderer's two scene slots owns one set.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/classic/pipelines.hpp"
#include "render/detail/gpu_image.hpp"
#include "render/detail/records.hpp"

namespace render::classic {

// Particle systems sit this far apart in the "particles" buffer (the
// dynamic-offset alignment).
inline constexpr std::uint64_t kParticleSlotStride = 256;
inline constexpr std::uint32_t kInitialInstanceCapacity = 1024;
inline constexpr std::uint32_t kInitialParticleCapacity = 4;

struct SceneBuffers {
  gpu::Buffer frame;  // "frame", one Frame
  gpu::BindGroup frame_group;
  gpu::Buffer particles;  // "particles", particle_capacity slots
  gpu::BindGroup particles_group;  // one ParticleU at a dynamic offset
  gpu::Buffer post;       // "post", one Post
  gpu::Buffer instances;  // "instances", instance_capacity records
  std::uint32_t instance_capacity = kInitialInstanceCapacity;
  std::uint32_t particle_capacity = kInitialParticleCapacity;
  std::vector<Instance> instance_list;  // refilled each frame, copied into "instances"
  GpuImage ldr;
};

std::expected<SceneBuffers, std::string> create_scene_buffers(const gpu::Device& device,
                                                              const ScenePipelines& pipelines, std::uint32_t width,
                                                              std::uint32_t height);

// Grows the instance and particle buffers (to the next power of two, never
// shrinking) so that they hold `instances` records and `particle_systems` slots.
std::expected<void, std::string> ensure_scene_capacity(const gpu::Device& device, const ScenePipelines& pipelines,
                                                       SceneBuffers& buffers, std::uint64_t instances,
                                                       std::uint64_t particle_systems);

}  // namespace render::classic
