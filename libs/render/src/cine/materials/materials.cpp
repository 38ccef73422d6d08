/*
 * Generates the GLSL text that joins the material snippets with sv_material, a switch that calls
 * one of them by number. assemble sorts and checks the snippets, then gives each its position in
 * names plus one; material_id in part_look.cpp derives the same number from the same list. The
 * first fault stops the assembly and is returned as its message.
 */
#include "render/detail/cine/materials/materials.hpp"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "render/detail/cine/materials/snippet_check.hpp"
#include "render/detail/gear/surface.hpp"

namespace render::cine::materials {

namespace {

constexpr std::string_view kHeader =
    "// ---------------------------------------------------------------- materials (generated)\n";
constexpr std::string_view kDispatch =
    "vec4 sv_material(uint id, vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {\n"
    "    switch (id) {\n";
constexpr std::string_view kDispatchEnd =
    "        default: { return vec4(color, alpha); }\n"
    "    }\n"
    "}\n";

}  // namespace

std::expected<MaterialSet, std::string> assemble(std::span<const Snippet> snippets) {
  std::vector<const Snippet*> sorted;
  for (const Snippet& snippet : snippets) sorted.push_back(&snippet);
  // Sorting by name makes the numbers independent of the order in which the snippets arrive.
  std::ranges::stable_sort(sorted, std::less<>{}, [](const Snippet* s) -> const std::string& { return s->name; });
  if (sorted.size() > kMaxSnippets)
    return std::unexpected(fmt::format("materials: {} snippets, at most {}", sorted.size(), kMaxSnippets));

  MaterialSet set;
  set.text = kHeader;
  std::string cases;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const Snippet& snippet = *sorted[k];
    // Checked first because the name is pasted into the GLSL below as part of a function name.
    if (!gear::is_snippet_name(snippet.name))
      return std::unexpected(
          fmt::format("materials/{}.glsl: name must be lower case letters, digits and _", snippet.name));
    if (auto fault = check_snippet(snippet.name, snippet.source)) return std::unexpected(std::move(*fault));
    set.text += snippet.source;
    set.text += '\n';
    // Numbers start at 1, which leaves 0 to the default case that returns the colour unchanged. Of
    // the names brass and glass, brass becomes case 1u and calls mat_brass.
    cases += fmt::format("        case {}u: {{ return mat_{}(color, alpha, emis, uv, time, beat, band); }}\n", k + 1,
                         snippet.name);
    set.names.push_back(snippet.name);
  }
  set.text += kDispatch;
  set.text += cases;
  set.text += kDispatchEnd;
  return set;
}

std::vector<Snippet> collect_material_snippets(std::span<const std::pair<std::string_view, std::string_view>> table) {
  std::vector<Snippet> snippets;
  for (const auto& [name, source] : table) snippets.push_back({std::string(name), std::string(source)});
  return snippets;
}

MaterialSet material_snippets() {
  // Assembled once: the shipped set never changes while the program runs.
  static const MaterialSet shipped = [] {
    auto set = assemble(collect_material_snippets(shipped_snippets()));
    // A fault in the shipped snippets ends the program here, so callers get a set without an error
    // to handle.
    if (!set) base::panic(fmt::format("shipped material snippets validate: {}", set.error()));
    return std::move(*set);
  }();
  return shipped;
}

}  // namespace render::cine::materials
