# The 3-D text layer: letter poses, records, pipelines, the site text and words.
list(APPEND render_sources
  src/text/layer.cpp src/text/letter_poses.cpp src/text/pipelines.cpp src/text/records.cpp
  src/text/site_text.cpp src/text/site_words.cpp)
