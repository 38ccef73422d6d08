#pragma once
// The index remap of the wire face: a sub-mesh's index list moved onto the
// welded vertices of its model. Pure.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace render::wire {

// Each index k of sub-mesh `sub_mesh` becomes weld[k + base_vertex]. An
// index that lands outside the weld table (a malformed model file) is an
// error naming the sub-mesh and the index.
std::expected<std::vector<std::uint32_t>, std::string> remap_wire_indices(std::span<const std::uint32_t> indices,
                                                                          std::span<const std::uint32_t> weld,
                                                                          std::int32_t base_vertex,
                                                                          std::size_t sub_mesh);

}  // namespace render::wire
