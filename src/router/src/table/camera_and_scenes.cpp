// Camera set-up, sources and output; scenes and scene inputs.
#include "addresses/service.hpp"
#include "dsl.hpp"
#include "mac/commands.hpp"
#include "shell/app.hpp"

namespace router::table {
namespace {

// The camera-extension handlers answer JSON or the text the page shows.
Result from_answer(mac::Answer answer) {
  // The error becomes a Failure, which answer() sends as a rejection.
  if (!answer) return std::unexpected(Failure(std::move(answer.error())));
  return Output{std::move(*answer)};
}

using MacTask = boost::asio::awaitable<mac::Answer> (*)(shell::Runtime&);

// The lambda is a coroutine that reads handler through its closure, not from a copy in its own
// frame, so the closure must still exist when the task starts running.
Command mac_task(std::string_view name, MacTask handler) {
  return task_command(
      name, [handler](shell::App& app) -> Task { co_return from_answer(co_await handler(app.runtime())); }, app);
}

}  // namespace

// Page arguments and supplied objects are listed in the order of the handler's parameters. No
// command here narrows its windows with in(), so each keeps the set its maker function gives it.
void add_camera_and_scenes(std::vector<Command>& t) {
  t.push_back(main_command("bar_frames", nb, arg<Bool>("visible"), player));
  t.push_back(main_command("camera_modes", nb, opt<Text>("id")));
  t.push_back(task_command(
      "camera_state",
      [](shell::App& app) -> Task {
        // The query runs through the runtime's blocking() while this task is suspended. Its result
        // goes straight into the output, as there is no error to unwrap.
        co_return Output{co_await app.runtime().blocking([] { return mac::camera_state(); })};
      },
      app));
  t.push_back(mac_task("mac_camera_activate", mac::mac_camera_activate));
  t.push_back(mac_task("mac_camera_deactivate", mac::mac_camera_deactivate));
  // This one is synchronous, so from_answer wraps a finished answer and the page has it when
  // route() returns.
  t.push_back(main_command("mac_camera_guide", [] { return from_answer(mac::mac_camera_guide()); }));
  // This name is 24 bytes long, exactly kLongestName; one more byte would make the router's
  // constructor panic. An omitted pane reaches the handler as an empty optional.
  t.push_back(main_command(
      "mac_camera_open_settings",
      [](std::optional<std::string> pane) { return from_answer(mac::mac_camera_open_settings(pane)); },
      opt<Text>("pane")));
  t.push_back(mac_task("mac_camera_status", mac::mac_camera_status));
  // The site origin is fixed here, so the page has no say in which address is passed on.
  t.push_back(
      main_command("open_setup_guide", [] { return from_answer(mac::open_setup_guide(addresses::kSiteOrigin)); }));
  // Runs as a task, unlike preview_visible below it, so its answer comes later from the runtime
  // and not inside the call.
  t.push_back(task_command("preview_frame", nb, arg<U64>("after"), opt<Text>("which"), player));
  t.push_back(main_command("preview_visible", nb, arg<Bool>("visible"), player));
  t.push_back(main_command("scene_transition_get", nb, player));
  t.push_back(main_command("scene_transition_set", nb, arg<PendingRecord>("transition"), player));
  t.push_back(main_command("setup_blur", nb, arg<PendingRecord>("blur"), player));
  t.push_back(main_command("setup_camera_mode", nb, opt<PendingRecord>("mode"), opt<Text>("source"), app, player));
  // The page sends follow, save and, if it likes, source; app and player are supplied by the
  // application.
  t.push_back(main_command("setup_follow", nb, arg<PendingRecord>("follow"), arg<Bool>("save"), opt<Text>("source"),
                           app, player));
  t.push_back(
      main_command("setup_green", nb, arg<PendingRecord>("green"), arg<Bool>("save"), opt<Text>("source"), player));
  t.push_back(main_command("setup_later", nb, player));
  t.push_back(
      main_command("setup_look", nb, arg<PendingRecord>("look"), arg<Bool>("save"), opt<Text>("source"), player));
  t.push_back(main_command("setup_mic", nb, opt<Text>("mic"), player));
  t.push_back(main_command("setup_mode", nb, arg<PendingRecord>("mode"), player));
  t.push_back(main_command("setup_output", nb, arg<Bool>("on"), app, player));
  t.push_back(main_command("setup_scene_add", nb, arg<Text>("scene"), arg<Text>("name"), app, player));
  t.push_back(main_command("setup_screens", nb));
  // Both arguments are optional, so a call that names neither still reaches the handler.
  t.push_back(main_command("setup_select", nb, opt<Text>("camera"), opt<Text>("source"), app, player));
  t.push_back(main_command("setup_source_add", nb, opt<Text>("camera"), app, player));
  t.push_back(main_command("setup_source_forget", nb, arg<Text>("id"), app, player));
  t.push_back(main_command("setup_source_name", nb, arg<Text>("id"), arg<Text>("name"), app, player));
  t.push_back(main_command("setup_state", nb, player));
  t.push_back(main_command("source_live", nb, arg<Text>("id"), app, player));
  t.push_back(main_command("source_viewing", nb, opt<Text>("id"), player));

  // Scenes and scene inputs.
  t.push_back(task_command("list_displays", nb));
  // Like list_displays, this is a task and needs nothing from the page or the application.
  t.push_back(task_command("list_windows", nb));
  t.push_back(main_command("scenes_load", nb, app));
  t.push_back(main_command("scenes_media_add", nb, app));
  t.push_back(main_command("scenes_preview", nb, opt<PendingRecord>("scene"), player));
  // The argument is a list of records, so even a single scene has to be sent inside an array.
  t.push_back(main_command("scenes_save", nb, arg<ListOf<PendingRecord>>("scenes"), app));
  t.push_back(main_command("scenes_show_look", nb, app));
  t.push_back(main_command("scenes_worlds", nb));
}

}  // namespace router::table
