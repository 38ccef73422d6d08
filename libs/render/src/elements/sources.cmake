# The elements: manifest and rig, items, runs and piece poses, instances and a
# frame's instances, flyers, face rows, emissions, attractors, light fitting,
# mesh samples and the face rig.
list(APPEND render_sources
  src/elements/attractor_points.cpp src/elements/build.cpp src/elements/emit_rows.cpp
  src/elements/face_rig.cpp src/elements/face_rows.cpp src/elements/flyer_rows.cpp
  src/elements/frame_instances.cpp src/elements/instances.cpp src/elements/items.cpp
  src/elements/lightfit.cpp src/elements/manifest.cpp src/elements/mesh_samples.cpp
  src/elements/piece_pose.cpp src/elements/pose_roles.cpp src/elements/rig.cpp src/elements/runs.cpp
  src/elements/travel_sparks.cpp src/elements/world_instances.cpp)
