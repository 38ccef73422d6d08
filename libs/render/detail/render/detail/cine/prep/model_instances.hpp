#pragma once
// The scene-build step that turns one model-like element into a model item
// with its own range of instance slots per mesh part.
#include <cstdint>

#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::prep {

// Appends the item made from `source` with `mesh` and one draw per mesh
// part, each taking the item's copy count of slots from the scene's running
// total. `source_kind` 1 (`kRunwaySource`) marks a runway instance, which
// `source_index` names; an index past the scene's runway instances is a
// fault of the caller.
void prep_model_instances(CineScene& scene, ItemSource source, const LoadedMesh& mesh, std::uint64_t source_kind,
                          std::uint64_t source_index);

}  // namespace render::cine::prep
