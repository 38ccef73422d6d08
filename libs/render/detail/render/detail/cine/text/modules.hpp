#pragma once
// The shader modules of the 3-D text ("text geom", "text particles", "site
// text"), compiled at build time from the text sections joined with the
// cinematic texts, and the vertex layout every text pipeline draws with.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/cine/pipelines.hpp"

namespace render::cine::text {

// The entry points compiled from module `label`.
std::expected<CineModule, std::string> text_module(const gpu::Device& device, std::string_view label);

// One `TVertex` of 48 bytes a vertex: position, normal and centroid, four floats each.
std::vector<gpu::VertexBufferLayout> text_vertex_layout();

}  // namespace render::cine::text
