# The renderer core: the Renderer the stage calls with its two scene slots,
# crossfade and clip layers, the scene switch, prewarm and readiness, the model
# keys and cache, preload, subject swap, frame timing, and what every subject
# shares (GPU object creation, files read inside the scene folder, warnings
# given once).
list(APPEND render_sources
  src/cine_pipeline_share.cpp src/clip_layers.cpp src/creation.cpp src/face_fx_levels.cpp src/face_gear.cpp
  src/file_bytes.cpp src/frame_timing.cpp src/hot_reload.cpp src/model_cache.cpp src/model_key.cpp
  src/preload.cpp src/prewarm.cpp src/renderer.cpp src/scene_fade.cpp src/scene_ready.cpp
  src/scene_services.cpp src/scene_switch.cpp src/slot_frame.cpp src/stage_renderer.cpp src/stays_inside.cpp
  src/subject_points.cpp src/subject_swap.cpp src/subjects.cpp src/warn_once.cpp)
