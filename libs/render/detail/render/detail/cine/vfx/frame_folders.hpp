#pragma once
// Two listings a scene needs when it is set: the PNG frames of a flipbook
// folder, and the scene elements each backdrop set of the world director
// shows.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "core/face_worlds.hpp"
#include "core/scene.hpp"

namespace render::cine::vfx {

// Whether `name` has an extension of exactly "png" in any ASCII case: the
// text after its last dot, where a name whose only dot leads has none.
bool has_png_extension(std::string_view name);

// The entries of `listing` with a PNG extension, in listing order, as full
// paths; entries that cannot be read are skipped.
std::vector<std::filesystem::path> list_png_frames(std::filesystem::directory_iterator listing);

// Per backdrop set, the element indices its members name, in member order.
std::vector<std::vector<std::size_t>> resolve_backdrop_sets(std::span<const core::face_worlds::BackdropSet> sets,
                                                            const core::scene::Scene& scene);

}  // namespace render::cine::vfx
