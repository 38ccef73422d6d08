# The worlds: surface, tunnel, prism and march passes, their rows, the rebuild
# at scene start and a frame's world pass.
list(APPEND render_sources
  src/worlds/march.cpp src/worlds/pass_frame.cpp src/worlds/prism.cpp src/worlds/rebuild_worlds.cpp
  src/worlds/rows.cpp src/worlds/surface.cpp src/worlds/tunnel.cpp)
