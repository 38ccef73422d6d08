#pragma once
// The application configuration the shell is built from.
#include <string>
#include <string_view>

#include "shell/app.hpp"

namespace app {

inline constexpr std::string_view kProductName = "Zarnell Zovuzo";

// The configuration with the main window; its identifier is the base name
// until start-up replaces it with the entry name.
shell::Config studio_config(std::string version);

}  // namespace app
