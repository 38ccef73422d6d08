# Image-based lighting: the HDR reading, environment bake and upload, and the
# scene's environment.
list(APPEND render_sources
  src/cine/lighting/hdr_read.cpp src/cine/lighting/ibl_bake.cpp src/cine/lighting/ibl_upload.cpp
  src/cine/lighting/scene_environment.cpp)
