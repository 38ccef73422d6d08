// The app shell's and the player's commands.
#include "crashlog/crashlog.hpp"
#include "dsl.hpp"

namespace router::table {

// Names must fit the router's length range: app_log, at seven bytes, is exactly as short as
// kShortestName allows.
void add_shell_and_player(std::vector<Command>& t) {
  // App shell: the diagnostic log, windows and updates.
  t.push_back(main_command(
      "app_log",
      [](std::string line, std::string calling_window) -> Result {
        // The label comes first here, although the handler takes it last. It is taken from the
        // call itself and not from an argument, so the page sends only the line.
        crashlog::app_log(calling_window, line);
        // There is nothing to report, but the handler must still return a Result, which is what
        // answers the page.
        return null_answer();
      },
      arg<Text>("line"), window));
  t.push_back(task_command("cameras_window_open", nb, app));
  t.push_back(main_command("displays", nb, app));
  t.push_back(main_command("popout_list", nb, app));
  // Opening is a task that answers later, while popout_list answers inside the call.
  t.push_back(task_command("popout_open", nb, arg<Text>("section"), app));
  t.push_back(task_command("update_check", nb, app));
  t.push_back(task_command("update_install", nb, app));

  // Player core and composition.
  t.push_back(main_command("camera_shot", nb, player));
  // The page sends the first two values; app, player and studio are supplied with the call.
  t.push_back(task_command("clip_play_ready", nb, arg<Text>("id"), arg<Bool>("looping"), app, player, studio));
  t.push_back(main_command("clip_preview_frame", nb, arg<U64>("after"), player));
  t.push_back(main_command("clip_preview_play", nb, arg<Text>("path"), app, player));
  t.push_back(main_command("clip_preview_stop", nb, player));
  t.push_back(main_command("player_play", nb, arg<Text>("path"), arg<Bool>("looping"), app, player));
  t.push_back(main_command("player_preview", nb, player));
  t.push_back(main_command("player_sound", nb, arg<U64>("plays"), arg<U64>("ms"), player));
  t.push_back(main_command("player_state", nb, player));
  t.push_back(main_command("player_stop", nb, player));
  t.push_back(task_command("source_thumbs", nb, arg<U64>("after"), player));
  t.push_back(task_command("wall_tiles", nb, arg<U64>("after"), player));
}

}  // namespace router::table
