/*
 * Checks that the call is on the main thread, then builds a fresh Host for it, so the inner router
 * keeps no pointer to the application.
 */
#include "router/shell_router.hpp"

namespace router {

bool ShellRouter::route(shell::App& app, shell::CommandMessage message) {
  main_thread_.check();
  return router_.route(Host{&app, &app.state_registry(), app.runtime().executor()}, std::move(message));
}

}  // namespace router
