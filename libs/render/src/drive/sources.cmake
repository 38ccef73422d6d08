# The drive of the cinematic scene: palette, command files, world override and
# frame, pose step and the face scene.
list(APPEND render_sources
  src/drive/command_files.cpp src/drive/face_scene.cpp src/drive/palette.cpp src/drive/pose_step.cpp
  src/drive/world_frame.cpp src/drive/world_override.cpp)
