#pragma once
// The camera set-up guide the pages show, with the steps for the user's system.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace mac {

// The guide as carried in the program.
std::string_view guide_text();

// The major version from an os-release file's VERSION_ID ("12", "24.04"):
// the text before the first ".", an unsigned decimal (one leading "+"
// allowed); 15 when there is none or it does not parse.
std::uint32_t major_version(std::string_view os_release);
// "macos12", "macos13_14", "macos15_plus" or "macos26_plus".
std::string_view family(std::uint32_t major);

// The parsed guide with "family" set from `os_release` (its last key).
std::expected<json::Value, std::string> guide_for(std::string_view os_release);

}  // namespace mac
