#pragma once
// Lenient reading of element options and record extras: a value of the wrong
// JSON type, or a number that is not finite, counts as absent so that the
// reader's stated default applies.
#include <optional>
#include <string_view>

#include "stage_overlay/documents.hpp"

namespace stage_overlay::options {

// Any JSON number (unsigned, signed or float) with a finite value.
std::optional<double> number(const model::Map& map, std::string_view key);
std::optional<std::string_view> text(const model::Map& map, std::string_view key);
std::optional<bool> flag(const model::Map& map, std::string_view key);

}  // namespace stage_overlay::options
