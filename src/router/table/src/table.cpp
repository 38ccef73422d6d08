/*
 * Builds the router's command table once, on first use, by joining the lists of the add_ functions
 * and the mixer's own list.
 */
#include "router/table/table.hpp"

#include <initializer_list>

#include "dsl.hpp"
#include "mixer/page_commands.hpp"

namespace router::table {

std::span<const Command> command_table() {
  // The returned span points into this vector, so the vector must stay static and unchanged after
  // it is built.
  static const std::vector<Command> table = [] {
    std::vector<Command> all;
    add_shell_and_player(all);
    add_camera_and_scenes(all);
    add_account_show_powers_stage(all);
    add_phone_mixer_captions_deck(all);
    add_support_library_rules(all);
    // Each module that owns handlers lists its own commands.
    for (std::vector<Command> (*list)() : {&::mixer::page_commands}) {
      std::vector<Command> part = list();
      all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return all;
  }();
  return table;
}

}  // namespace router::table
