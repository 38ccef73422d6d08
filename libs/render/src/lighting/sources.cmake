# Image-based lighting: the HDR reading, environment bake and upload, and the
# scene's environment.
list(APPEND render_sources
  src/lighting/hdr_read.cpp src/lighting/ibl_bake.cpp src/lighting/ibl_upload.cpp
  src/lighting/scene_environment.cpp)
