# Materials: part looks, and the material snippets with their check (shared
# with the tool that assembles them).
set(render_material_sources src/cine/materials/materials.cpp src/cine/materials/snippet_check.cpp)
set(render_material_tool_sources src/cine/materials/materials_tool.cpp src/gear/surface.cpp
    src/warn_once.cpp)
list(APPEND render_sources
  src/cine/materials/part_look.cpp)
