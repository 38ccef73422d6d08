# Gear: gear models, their parts with their surface keys, pieces and piece
# meshes, manifests, island caps and mesh building, the rig and placement of
# pieces and their defaults.
list(APPEND render_sources
  src/gear/accessors.cpp src/gear/defaults.cpp src/gear/island_cap.cpp src/gear/manifest.cpp
  src/gear/mesh_build.cpp src/gear/model.cpp src/gear/part_settings.cpp src/gear/parts.cpp
  src/gear/piece_mesh.cpp src/gear/pieces.cpp src/gear/place.cpp src/gear/rig.cpp src/gear/surface.cpp)
