/*
 * Builds the table on the first call by running five add functions over one vector, then returns a
 * view of it. The vector is static and is not changed afterwards, so the Command pointers a Router
 * keeps stay valid.
 */
#include "router/table.hpp"

#include "dsl.hpp"

namespace router {

std::span<const Command> command_table() {
  static const std::vector<Command> table = [] {
    std::vector<Command> all;
    all.reserve(kCommandCount);
    table::add_shell_and_player(all);
    table::add_camera_and_scenes(all);
    table::add_account_show_powers_stage(all);
    table::add_phone_mixer_captions_deck(all);
    table::add_support_library_rules(all);
    return all;
  }();
  return table;
}

}  // namespace router
