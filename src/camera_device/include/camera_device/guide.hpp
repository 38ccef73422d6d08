#pragma once
// The camera set-up guide the pages show, with the steps for this system.
#include <expected>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace camera_device {

// The family of steps a user of this system follows. The guide also carries
// the step lists of the other desktop; none of them applies here.
inline constexpr std::string_view kFamily = "linux";

// The guide as carried in the program.
std::string_view guide_text();

// The parsed guide with "family" set to `kFamily` (its last key).
std::expected<json::Value, std::string> guide();

}  // namespace camera_device
