/*
 * Turns a sub-mesh's indices into welded ones by adding the base vertex and looking the sum up in
 * the weld table, and gives an error at the first index outside it.
 */
#include "render/detail/wire/remap.hpp"

#include <fmt/format.h>

namespace render::wire {

std::expected<std::vector<std::uint32_t>, std::string> remap_wire_indices(std::span<const std::uint32_t> indices,
                                                                          std::span<const std::uint32_t> weld,
                                                                          std::int32_t base_vertex,
                                                                          std::size_t sub_mesh) {
  std::vector<std::uint32_t> out;
  out.reserve(indices.size());
  for (const std::uint32_t k : indices) {
    // Summed in 64 signed bits because the base may be negative: index 2 with base -3 gives -1,
    // which the check catches, where 32-bit unsigned arithmetic would wrap.
    const std::int64_t at = std::int64_t{k} + base_vertex;
    if (at < 0 || static_cast<std::uint64_t>(at) >= weld.size()) {
      return std::unexpected(fmt::format("sub-mesh {}: index {} with base vertex {} is outside the {} vertices",
                                         sub_mesh, k, base_vertex, weld.size()));
    }
    out.push_back(weld[static_cast<std::size_t>(at)]);
  }
  return out;
}

}  // namespace render::wire
