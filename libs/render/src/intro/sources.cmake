# The intro points and their morph.
list(APPEND render_sources
  src/intro/morph.cpp src/intro/points.cpp src/intro/read_points.cpp)
