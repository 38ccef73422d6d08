#pragma once
// The application configuration the shell is built from.
#include <string>
#include <string_view>

#include "shell/app.hpp"

namespace app {

inline constexpr std::string_view kProductName = "Zarnell Zovuzo";

// The configuration with the main window and the updater's deployment
// settings; its identifier is the base name until start-up replaces it with
// the entry name.
shell::Config studio_config(std::string version);

// The updater facility of this build, for the running `version`; reads the
// program's path now, at start.
shell::UpdaterFactory studio_updater(std::string version);

// The updater's endpoint on `host`: "{{target}}" stands for this machine's target.
std::string update_endpoint(std::string_view host);

}  // namespace app
