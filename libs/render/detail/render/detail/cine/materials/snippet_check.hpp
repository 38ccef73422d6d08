#pragma once
// Compiling GLSL on its own at run time: a material snippet inside a fragment
// shader of its own (GLSL 450 for Vulkan 1.3, no extension enabled), its
// module validated in full, and its `mat_` function found among its own
// definitions with its signature compared by type. Messages are the
// compiler's and the validator's, as they render them. Any thread.
#include <optional>
#include <string>
#include <string_view>

namespace render::cine::materials {

// The compiler's diagnostics when `source` (a text without `main`) does not
// compile as a fragment shader beside an empty `main`; lines are counted
// from the first line of `source`, under the label `file`.
std::optional<std::string> compile_error(std::string_view file, std::string_view source);

// Why the snippet `name` (a valid snippet name) cannot be assembled, as the
// whole error text ("materials/<name>.glsl: …"), or none.
std::optional<std::string> check_snippet(std::string_view name, std::string_view source);

}  // namespace render::cine::materials
