#pragma once
// Stands in for the cinematic pipeline set until it is built: the renderer
// makes it once, on first use, and the stage dancers are loaded with it.
#include "gpu/gpu.hpp"

namespace show_render {

struct CinePipelines {};

CinePipelines build_cine_pipelines(const gpu::Gpu& gpu);

}  // namespace show_render
