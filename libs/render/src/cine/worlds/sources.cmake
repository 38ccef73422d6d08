# The worlds: surface, tunnel, prism and march passes, their rows, the rebuild
# at scene start and a frame's world pass.
list(APPEND render_sources
  src/cine/worlds/march.cpp src/cine/worlds/pass_frame.cpp src/cine/worlds/prism.cpp
  src/cine/worlds/rebuild_worlds.cpp src/cine/worlds/rows.cpp src/cine/worlds/surface.cpp
  src/cine/worlds/tunnel.cpp)
