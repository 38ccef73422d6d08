# The effects: frame folders and atlas, state, passes, the step with its
# emissions and orbits, and a frame's effect rows.
list(APPEND render_sources
  src/cine/vfx/atlas.cpp src/cine/vfx/emissions.cpp src/cine/vfx/frame.cpp src/cine/vfx/frame_folders.cpp
  src/cine/vfx/orbits.cpp src/cine/vfx/passes.cpp src/cine/vfx/state.cpp src/cine/vfx/step.cpp)
