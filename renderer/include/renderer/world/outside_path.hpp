#pragma once
// Finds text values of a world's scene document that name a path outside its
// package: an absolute path, a drive letter, or a ".." step.
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace renderer::world {

// Whether `text` names a path outside the folder it is resolved against.
bool names_outside_path(std::string_view text);

// The first text value of `document` that names a path outside, members in
// the order the tree holds them and elements in order; none when every text
// stays inside. The top-level "$schema" is exempt: the member of that name of
// an object, or place 0 of a scene written in its array form. Any other
// top-level value is searched whole.
std::optional<std::string> scene_outside_path(const json::Value& document);

}  // namespace renderer::world
