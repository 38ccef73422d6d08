#pragma once
// The value forms of a node manifest. A value of another form counts as
// absent, silently.
#include <optional>
#include <string_view>

#include "json/value.hpp"
#include "render/detail/gear/parts.hpp"

namespace render::gear::manifest {

// Any JSON number, narrowed to a 32-bit float.
std::optional<float> number(const json::Object& m, std::string_view key);
// A number, or a boolean read as 1 or 0.
std::optional<float> number_or_flag(const json::Object& m, std::string_view key);
// A boolean, or a number that is true above 0.5.
std::optional<bool> flag(const json::Object& m, std::string_view key);
// An array of exactly three elements; an element that is not a number reads 0.
std::optional<Vec3> vector(const json::Object& m, std::string_view key);
// A vector of finite, non-zero length, made unit.
std::optional<Vec3> axis(const json::Object& m, std::string_view key);

}  // namespace render::gear::manifest
