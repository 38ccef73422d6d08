# The cinematic frame's processor half: camera, lights, looks and focus, the
# frame uniform, the rows of faces, eyes, lasers, runways and models.
list(APPEND render_sources
  src/cine/prep/camera_matrices.cpp src/cine/prep/camera_pose.cpp src/cine/prep/cine_scene.cpp
  src/cine/prep/element_mesh.cpp src/cine/prep/eye_blink.cpp src/cine/prep/eye_gaze.cpp
  src/cine/prep/eye_rows.cpp src/cine/prep/face_effects.cpp src/cine/prep/face_lasers.cpp
  src/cine/prep/face_rows.cpp src/cine/prep/face_view.cpp src/cine/prep/frame_camera.cpp
  src/cine/prep/frame_focus.cpp src/cine/prep/frame_lights.cpp src/cine/prep/frame_looks.cpp
  src/cine/prep/frame_uniform.cpp src/cine/prep/helpers.cpp src/cine/prep/laser_auto.cpp
  src/cine/prep/model_instances.cpp src/cine/prep/motion.cpp src/cine/prep/rig_point.cpp src/cine/prep/rows.cpp
  src/cine/prep/runway_row.cpp src/cine/prep/scene_palette.cpp src/cine/prep/tunnel_rings.cpp)
