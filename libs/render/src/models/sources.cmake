# Models: glTF opening, validation and pictures, meshes and bounds, skinned
# models and their clips, model loading with simplification and deformation,
# the eye-swarm crop, the built-in meshes, and the upload of meshes and
# pictures (with their mip chains) to the GPU.
list(APPEND render_sources
  src/models/builtin_meshes.cpp src/models/clip_read.cpp src/models/deform_mesh.cpp
  src/models/eyes_swarm_crop.cpp src/models/gltf_images.cpp src/models/gltf_open.cpp
  src/models/gltf_validate.cpp src/models/mesh_bounds.cpp src/models/mip_chain.cpp src/models/model_load.cpp
  src/models/model_meshes.cpp src/models/part_material.cpp src/models/simplify.cpp src/models/skinned_model.cpp
  src/models/upload.cpp)
