# The dancers: cast, GPU side, stage dance and character files.
list(APPEND render_sources
  src/cine/dancers/cast.cpp src/cine/dancers/character_files.cpp src/cine/dancers/dancers.cpp
  src/cine/dancers/gpu.cpp src/cine/dancers/stage_dance.cpp)
