#pragma once
// What the record checks of the scene logic share. A range is tested as
// "inside", so a NaN is never inside and fails it.
#include <expected>
#include <string>
#include <utility>

namespace core::checks {

inline bool within(float value, float low, float high) { return value >= low && value <= high; }

inline std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

}  // namespace core::checks
