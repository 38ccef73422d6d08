/*
 * Creates the buffers, bind groups and output image that a scene is drawn with. Each buffer is
 * made before the group that binds it, and the first failure ends the work and is returned as the
 * error. Particles and instances start at a fixed initial capacity.
 */
#include "render/scene_buffers.hpp"

#include "creation.hpp"

namespace show_render {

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
    // One buffer holds a slot for each particle system, kParticleSlotStride bytes apart.
    b.particles = made(device.create_buffer({"particles", kParticleSlotStride * kInitialParticleCapacity,
                                             Uniform | CopyDst}),
                       "particles");
    // The binding spans a single ParticleU and not the whole buffer, so a draw sees one slot at a
    // time.
    b.particles_group = made(device.create_bind_group({"particles", &pipelines.particles_layout,
                                                       {{0, gpu::BufferBinding{&b.particles, 0, sizeof(ParticleU)}}}}),
                             "particles");
    b.post = made(device.create_buffer({"post", sizeof(Post), Uniform | CopyDst}), "post");
    b.instances = made(device.create_buffer({"instances", sizeof(Instance) * kInitialInstanceCapacity,
                                             Vertex | CopyDst}),
                       "instances");
    // Matches the GPU buffer's capacity, so the list can fill that buffer without reallocating.
    b.instance_list.reserve(kInitialInstanceCapacity);
    b.ldr = made(create_ldr_target(device, width, height));
    return b;
  });
}

}  // namespace show_render
