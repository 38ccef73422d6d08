# The elements: manifest and rig, items, runs and piece poses, instances and a
# frame's instances, the gear rig's rows, flyers, face rows, emissions,
# attractors, light fitting, mesh samples and the face rig.
list(APPEND render_sources
  src/cine/elements/attractor_points.cpp src/cine/elements/build.cpp src/cine/elements/emit_rows.cpp
  src/cine/elements/face_rig.cpp src/cine/elements/face_rows.cpp src/cine/elements/flyer_rows.cpp
  src/cine/elements/frame_instances.cpp src/cine/elements/gear_rows.cpp src/cine/elements/instances.cpp
  src/cine/elements/items.cpp src/cine/elements/lightfit.cpp src/cine/elements/manifest.cpp
  src/cine/elements/mesh_samples.cpp src/cine/elements/piece_pose.cpp src/cine/elements/pose_roles.cpp
  src/cine/elements/rig.cpp src/cine/elements/runs.cpp src/cine/elements/travel_sparks.cpp
  src/cine/elements/world_instances.cpp)
