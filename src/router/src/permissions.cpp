/*
 * Looks up the command's window set and tests the label against it; a name the router does not
 * know counts as allowed, and route() returns false for it.
 */
#include "router/permissions.hpp"

namespace router {

bool Permissions::allowed(std::string_view command, std::string_view window) const {
  const Command* found = router_.find(command);
  return !found || window_in(found->windows, window);
}

}  // namespace router
