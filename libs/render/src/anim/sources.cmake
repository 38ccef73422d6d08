# Animation: bones and poses, motion loading and retargeting, the skin motion
# the cinematic skinning pass reads.
list(APPEND render_sources
  src/anim/anim.cpp src/anim/bones_pose.cpp src/anim/bones_rig.cpp src/anim/motion_load.cpp
  src/anim/motion_retarget.cpp src/anim/skin_motion.cpp)
