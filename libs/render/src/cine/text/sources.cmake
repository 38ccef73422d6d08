# The 3-D text layer: letter poses, records, pipelines, the site text and words.
list(APPEND render_sources
  src/cine/text/layer.cpp src/cine/text/letter_poses.cpp src/cine/text/pipelines.cpp src/cine/text/records.cpp
  src/cine/text/site_text.cpp src/cine/text/site_words.cpp)
