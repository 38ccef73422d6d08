# The classic frame's processor half: draw plan, camera, per-frame instances,
# with the frame math and the music reaction the cinematic path reads too.
list(APPEND render_sources
  src/frame/camera.cpp src/frame/instances.cpp src/frame/math.cpp src/frame/prep.cpp src/frame/react.cpp)
