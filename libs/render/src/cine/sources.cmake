# The cinematic renderer: pipelines with their sources and sharing, slot
# resources and state, view targets, bind groups and passes, the frame steps and
# visuals_frame with the pass table's encoders, skinning, scene start and scene visuals, eyes, swarm and fills.
list(APPEND render_sources
  src/cine/eye_draws.cpp src/cine/frame_fills.cpp src/cine/frame_steps.cpp src/cine/frame_swarm.cpp
  src/cine/groups.cpp src/cine/inner_light_fill.cpp src/cine/pass_encoders.cpp src/cine/passes.cpp src/cine/pipelines.cpp
  src/cine/point_lists.cpp src/cine/resources.cpp src/cine/scene_start.cpp src/cine/scene_visuals.cpp
  src/cine/skinning.cpp src/cine/sources.cpp src/cine/sparks_fill.cpp src/cine/sparks_frame.cpp
  src/cine/swarm_frame.cpp src/cine/targets.cpp src/cine/view_targets.cpp src/cine/visuals_frame.cpp)
