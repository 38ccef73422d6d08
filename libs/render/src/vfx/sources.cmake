# The effects: frame folders and atlas, state, passes, the step with its
# emissions and orbits, and a frame's effect rows.
list(APPEND render_sources
  src/vfx/atlas.cpp src/vfx/emissions.cpp src/vfx/frame.cpp src/vfx/frame_folders.cpp src/vfx/orbits.cpp
  src/vfx/passes.cpp src/vfx/state.cpp src/vfx/step.cpp)
