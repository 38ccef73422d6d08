#pragma once
// The material of a model primitive, read once by the gear readers
// (`read_material_values`, render/detail/gear/parts.hpp) and completed here with the
// factors and texture slots the renderer draws with. Scene models, skinned
// models and gear pieces all take their materials from here.
#include "render/detail/gear/parts.hpp"
#include "render/detail/models/meshes.hpp"

namespace tinygltf {
class Model;
struct Primitive;
}  // namespace tinygltf

namespace render::models {

// The glTF default material: white, fully metallic and rough, no textures.
models::Material gltf_default_material();

// The material `values` names, its textures resolved to the indices of
// their source images; `absent` when `values` names no material.
models::Material material_of(const tinygltf::Model& model, const gear::MaterialValues& values,
                             const models::Material& absent);

// A primitive's material; the glTF default when it names none.
models::Material part_material(const tinygltf::Model& model, const tinygltf::Primitive& primitive);

}  // namespace render::models
