# The wire face: points, cage, snapping, mesh, motion and remap.
list(APPEND render_sources
  src/wire/cage.cpp src/wire/mesh.cpp src/wire/motion.cpp src/wire/points.cpp src/wire/remap.cpp
  src/wire/snap.cpp)
