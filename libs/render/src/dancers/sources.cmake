# The dancers: cast, GPU side, stage dance and character files.
list(APPEND render_sources
  src/dancers/cast.cpp src/dancers/character_files.cpp src/dancers/dancers.cpp src/dancers/gpu.cpp
  src/dancers/stage_dance.cpp)
