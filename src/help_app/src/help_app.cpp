#include "help_app/help_app.hpp"

namespace help_app {

void start(shell::App&) {}

void shutdown(shell::App&) {}

}  // namespace help_app
