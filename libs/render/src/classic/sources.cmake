# The classic GPU path: scene pipelines and buffers, the post chain and output
# stage, the rig glow and the morph particles.
list(APPEND render_sources
  src/classic/buffers.cpp src/classic/morph_particles.cpp src/classic/output_stage.cpp
  src/classic/pipelines.cpp src/classic/post_chain.cpp src/classic/rig_glow.cpp)
