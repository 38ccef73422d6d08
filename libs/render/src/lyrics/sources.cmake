# The lyric band: its lines, font, rasterising and pass.
list(APPEND render_sources
  src/lyrics/font.cpp src/lyrics/lyrics.cpp src/lyrics/raster.cpp src/lyrics/text.cpp)
