#include "help_app/help_app.hpp"

namespace help_app {

void start(shell::App&) {}

void shutdown(shell::App&) {}

void end(shell::App&, std::string_view) {}

}  // namespace help_app
