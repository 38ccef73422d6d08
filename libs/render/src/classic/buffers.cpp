/*
 * Creates the GPU buffers of the classic scene and enlarges two of them when a frame needs more
 * room. create_scene_buffers starts with fixed initial capacities, and ensure_scene_capacity later
 * replaces the instance or particle buffer once a count exceeds its capacity. Replacing a buffer
 * doesn't carry its contents over, so capacity has to be ensured before the frame's data is
 * written.
 */
#include "render/detail/classic/buffers.hpp"

#include <algorithm>
#include <bit>

#include "render/detail/creation.hpp"

namespace render::classic {
namespace {

gpu::Buffer make_particles(const gpu::Device& device, std::uint32_t capacity) {
  using enum gpu::BufferUsageBit;
  // Slots are spaced by the slot stride and not by sizeof(ParticleU), since a dynamic uniform
  // offset must meet the device's alignment.
  return detail::made(device.create_buffer({"particles", kParticleSlotStride * capacity, Uniform | CopyDst}),
                      "particles");
}

gpu::BindGroup make_particles_group(const gpu::Device& device, const ScenePipelines& pipelines,
                                    const gpu::Buffer& particles) {
  // The binding covers a single ParticleU. The layout has a dynamic offset, so a draw picks its
  // slot with that offset and one group serves the whole buffer.
  return detail::made(device.create_bind_group({"particles",
                                                &pipelines.particles_layout,
                                                {{0, gpu::BufferBinding{&particles, 0, sizeof(ParticleU)}}}}),
                      "particles");
}

gpu::Buffer make_instances(const gpu::Device& device, std::uint32_t capacity) {
  using enum gpu::BufferUsageBit;
  return detail::made(device.create_buffer({"instances", sizeof(Instance) * capacity, Vertex | CopyDst}),
                      "instances");
}

// Turns 0 into 1, 5 into 8, and leaves 8 as it is. The count must not exceed 2^31 for the result
// to fit 32 bits.
std::uint32_t next_power_of_two(std::uint64_t count) {
  return static_cast<std::uint32_t>(std::bit_ceil(std::max<std::uint64_t>(count, 1)));
}

}  // namespace

std::expected<SceneBuffers, std::string> create_scene_buffers(const gpu::Device& device,
                                                              const ScenePipelines& pipelines, std::uint32_t width,
                                                              std::uint32_t height) {
  return detail::guarded([&] {
    using detail::made;
    using enum gpu::BufferUsageBit;
    SceneBuffers b;
    b.frame = made(device.create_buffer({"frame", sizeof(Frame), Uniform | CopyDst}), "frame");
    b.frame_group = made(device.create_bind_group({"frame", &pipelines.frame_layout, {{0, gpu::BufferBinding{&b.frame}}}}),
                         "frame");
    b.particles = make_particles(device, kInitialParticleCapacity);
    b.particles_group = make_particles_group(device, pipelines, b.particles);
    b.post = made(device.create_buffer({"post", sizeof(Post), Uniform | CopyDst}), "post");
    b.instances = make_instances(device, kInitialInstanceCapacity);
    b.instance_list.reserve(kInitialInstanceCapacity);
    b.ldr = made(create_ldr_target(device, width, height));
    return b;
  });
}

std::expected<void, std::string> ensure_scene_capacity(const gpu::Device& device, const ScenePipelines& pipelines,
                                                       SceneBuffers& buffers, std::uint64_t instances,
                                                       std::uint64_t particle_systems) {
  return detail::guarded([&] {
    // Grows when the count is above capacity and never shrinks: with capacity 8, a count of 8
    // changes nothing and 9 gives 16.
    if (instances > buffers.instance_capacity) {
      buffers.instance_capacity = next_power_of_two(instances);
      buffers.instances = make_instances(device, buffers.instance_capacity);
    }
    if (particle_systems > buffers.particle_capacity) {
      buffers.particle_capacity = next_power_of_two(particle_systems);
      buffers.particles = make_particles(device, buffers.particle_capacity);
      // The old group still refers to the replaced buffer, so it has to be made again along with
      // it.
      buffers.particles_group = make_particles_group(device, pipelines, buffers.particles);
    }
  });
}

}  // namespace render::classic
