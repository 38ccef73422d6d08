#pragma once
// Material snippets: small GLSL functions that recolour a fragment after
// lighting. Each snippet is checked on its own, numbered by name (id k + 1
// for the k-th name in byte order; 0 is no material, and ids fit seven bits)
// and gathered into one generated text that ends in the dispatch
// `sv_material` the cinematic programs call. The build writes the shipped
// set's text for the programs it compiles; at run time `material_snippets`
// gives the same text and names. Any thread.
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace render::cine::materials {

inline constexpr std::size_t kMaxSnippets = 127;

// A snippet defines `vec4 mat_<name>(vec3 color, float alpha, vec3 emis,
// vec2 uv, float time, float beat, vec4 band)` and may use only GLSL
// built-ins and its own functions.
struct Snippet {
  std::string name;
  std::string source;
};

struct MaterialSet {
  std::string text;                // the generated GLSL, every line ended by a line feed
  std::vector<std::string> names;  // names[k] is the snippet of id k + 1
};

// Sorts the snippets by name (byte-wise, stable) and checks them in that
// order; the first fault ends the assembly with its error text, which names
// the snippet as "materials/<name>.glsl". More than kMaxSnippets fail before
// any is compiled.
std::expected<MaterialSet, std::string> assemble(std::span<const Snippet> snippets);

// Owned copies of (name, source) pairs, in the table's order.
std::vector<Snippet> collect_material_snippets(std::span<const std::pair<std::string_view, std::string_view>> table);

// The shipped snippets as built into the program, by file name order.
std::span<const std::pair<std::string_view, std::string_view>> shipped_snippets();

// The shipped snippets assembled. They always assemble: a failure is a
// fault of the program and panics with "shipped material snippets validate".
MaterialSet material_snippets();

}  // namespace render::cine::materials
