#pragma once
// The GPU layer: a WebGPU-shaped C++ API over Vulkan 1.3.
//
// Usage, as in WebGPU:
//
//   auto instance = gpu::Instance::create();                       // errors are values
//   auto adapter = instance->request_adapter({gpu::PowerPreference::HighPerformance});
//   auto device = adapter->request_device({"compositor"});
//   gpu::Queue queue = device->get_queue();
//   auto target = device->create_texture({"target", {1080, 1920, 1}, 1, 1, gpu::TextureDimension::D2,
//                                         gpu::TextureFormat::Rgba8Unorm,
//                                         gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::CopySrc});
//   auto view = target->create_view();
//   auto module = device->create_shader_module({"compositor", my_shaders::layer_frag()});
//   ... bind group layouts (group N = `layout(set = N)`), pipeline layout, render pipeline ...
//   auto encoder = device->create_command_encoder();
//   auto pass = encoder.begin_render_pass({"out", {{&*view, nullptr, gpu::LoadOp::Clear,
//                                                   gpu::StoreOp::Store, {0, 0, 0, 1}}}});
//   pass.set_pipeline(*pipeline);
//   pass.set_bind_group(0, *group);
//   pass.draw(3);
//   pass.end();
//   queue.submit(*encoder.finish());
//   buffer.map_async(gpu::MapModeBit::Read, 0, size, on_mapped);  // runs inside device->poll()/wait()
//
// Clip space is WebGPU's (y up, depth 0..1): the layer flips the viewport.
// Shaders are GLSL 450 built into SPIR-V at build time (cmake/shaders.cmake).
// Barriers and image layouts are worked out by the layer at submission.
// Objects are shared handles; work in flight keeps what it uses alive.
// Queue methods are thread-safe; an encoder belongs to one thread.
#include "gpu/objects.hpp"
#include "gpu/pass_timing.hpp"
#include "gpu/gpu_device.hpp"
#include "gpu/readback.hpp"
#include "gpu/types.hpp"
