#pragma once
// The Composer's GPU path over the GPU compositor: what the Composer asks of
// a GPU compositor, answered by `gpu_compositor::Compositor`.
#include "gpu/types.hpp"
#include "gpu_compositor/compositor.hpp"
#include "player/compose/gpu.hpp"

namespace player::gpu_compose {

// Makes the compositor on the first call of the Composer's `ensure_gpu`;
// `instance` sets the validation layer (tests turn it on).
compose::MakeGpuCompositor make_compositor(
    gpu::InstanceDescriptor instance = {},
    gpu_compositor::SoftwareRenderer software = gpu_compositor::SoftwareRenderer::allowed);

}  // namespace player::gpu_compose
