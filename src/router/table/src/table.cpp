#include "router/table/table.hpp"

#include "dsl.hpp"

namespace router::table {

std::span<const Command> command_table() {
  static const std::vector<Command> table = [] {
    std::vector<Command> all;
    add_shell_and_player(all);
    add_camera_and_scenes(all);
    add_account_show_powers_stage(all);
    add_phone_mixer_captions_deck(all);
    add_support_library_rules(all);
    return all;
  }();
  return table;
}

}  // namespace router::table
