# The drive of the cinematic scene: palette, command files, the show's director
# record, world override and frame, pose step, the camera kick and the face scene.
list(APPEND render_sources
  src/cine/drive/camera_kick.cpp src/cine/drive/command_files.cpp src/cine/drive/face_scene.cpp
  src/cine/drive/palette.cpp src/cine/drive/pose_step.cpp src/cine/drive/show_director.cpp
  src/cine/drive/world_frame.cpp src/cine/drive/world_override.cpp)
