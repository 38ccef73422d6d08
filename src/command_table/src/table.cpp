/*
 * Joins the command lists of the modules into one table that lasts for the rest of the program.
 * The first call to `command_table()` runs every list function and moves the rows together; later
 * calls return a view of the same vector. A module's commands are reachable through the table only
 * if its function stands in the list below.
 */
#include "command_table/table.hpp"

#include <iterator>

#include "account/page_commands.hpp"
#include "app_log.hpp"
#include "battles/page_commands.hpp"
#include "camera_device/page_commands.hpp"
#include "caption_out/page_commands.hpp"
#include "help_app/page_commands.hpp"
#include "library/page_commands.hpp"
#include "library_admin/page_commands.hpp"
#include "livekeys/page_commands.hpp"
#include "mixer/page_commands.hpp"
#include "phonecam/page_commands.hpp"
#include "phonecam_rtc/page_commands.hpp"
#include "player_engine/page_commands.hpp"
#include "player_setup_preview/page_commands.hpp"
#include "podcast_guests/page_commands.hpp"
#include "podcast_voice/page_commands.hpp"
#include "powers/page_commands.hpp"
#include "remote/page_commands.hpp"
#include "rim/page_commands.hpp"
#include "scene_src/page_commands.hpp"
#include "scenes/page_commands.hpp"
#include "show/page_commands.hpp"
#include "show_input/page_commands.hpp"
#include "show_switches/page_commands.hpp"
#include "showmode/page_commands.hpp"
#include "stage/page_commands.hpp"
#include "stagelink/page_commands.hpp"
#include "streamdeck/page_commands.hpp"
#include "support_chat/page_commands.hpp"
#include "support_report/page_commands.hpp"
#include "tls/page_commands.hpp"
#include "tls_test/page_commands.hpp"
#include "triggers/page_commands.hpp"
#include "updater/page_commands.hpp"
#include "windows/page_commands.hpp"

namespace command_table {

// Each module that owns handlers lists its own commands; the table is their
// union, built once.
std::span<const router::Command> command_table() {
  // A function-local static is built once even when threads race to the first call. A list
  // function must not call `command_table()` itself, since re-entering this initialization is
  // undefined. If one throws, the next call builds the table anew.
  static const std::vector<router::Command> table = [] {
    std::vector<router::Command> all;
    // The rows keep the order of this list. Each entry must take no arguments and return a vector
    // of commands by value.
    for (std::vector<router::Command> (*list)() :
         {&app_log_command, &account::page_commands, &battles::page_commands, &camera_device::page_commands,
          &caption_out::page_commands, &help_app::page_commands, &library_admin::page_commands,
          &library::page_commands, &livekeys::page_commands, &mixer::page_commands, &phonecam::page_commands,
          &phonecam_rtc::page_commands, &player_engine::page_commands, &player_setup_preview::page_commands,
          &podcast_guests::page_commands, &podcast_voice::page_commands, &powers::page_commands,
          &remote::page_commands, &rim::page_commands, &scene_src::page_commands, &scenes::page_commands,
          &show_input::page_commands, &show::page_commands, &show_switches::page_commands,
          &showmode::page_commands, &stage::page_commands, &stagelink::page_commands, &streamdeck::page_commands,
          &support_chat::page_commands, &support_report::page_commands, &tls::page_commands,
          &tls_test::page_commands, &triggers::page_commands, &updater::page_commands, &windows::page_commands}) {
      std::vector<router::Command> part = list();
      all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return all;
  }();
  // The span points into the static vector, which is const and so never reallocates; callers may
  // keep the span and pointers to its rows.
  return table;
}

}  // namespace command_table
