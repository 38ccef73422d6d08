// Camera set-up, sources and output; scenes and scene inputs.
#include "addresses/service.hpp"
#include "camera_device/commands.hpp"
#include "dsl.hpp"
#include "json/write_record.hpp"
#include "player/engine/editor/scenes_preview.hpp"
#include "player/setup/live_commands.hpp"
#include "player/setup/look_commands.hpp"
#include "player/setup_preview/preview_commands.hpp"
#include "scene_src/list.hpp"
#include "scenes/commands.hpp"
#include "scenes/store.hpp"
#include "setup_commands.hpp"
#include "shell/app.hpp"

namespace router::table {
namespace {

namespace ps = ::player::setup;
using PlayerPtr = std::shared_ptr<::player::engine::Player>;

// The camera-extension handlers answer JSON or the text the page shows.
Result from_answer(camera_device::Answer answer) {
  // The answer is a by-value parameter, so its error or its JSON can be moved out without emptying
  // anything the caller still holds.
  if (!answer) return std::unexpected(Failure(std::move(answer.error())));
  // Reached once the error case has returned, which matters because dereferencing an expected that
  // holds an error is undefined.
  return Output{std::move(*answer)};
}

using MacTask = boost::asio::awaitable<camera_device::Answer> (*)(shell::Runtime&);

// The lambda is itself a coroutine, and its captured handler lives in the closure rather than in
// the coroutine frame. The closure stored in the row must therefore stay alive until a started
// task has read it. The handler is a plain function pointer, so capturing it by value copies just
// the pointer.
Command mac_task(std::string_view name, MacTask handler) {
  return task_command(
      name, [handler](shell::App& app) -> Task { co_return from_answer(co_await handler(app.runtime())); }, app);
}

// The scene commands fail with the message the page shows, as a JSON string.
Result from_scenes(scenes::Answer answer) {
  // Same shape as from_answer, but for the scenes module's own answer type.
  if (!answer) return std::unexpected(Failure(std::move(answer.error())));
  return Output{std::move(*answer)};
}

// The window and display lists fail with the message the page shows, as a JSON string.
Command list_command(std::string_view name, std::expected<json::Value, std::string> (*list)()) {
  // The pointer type fixes what can be listed: a synchronous function without arguments that
  // returns either JSON or a message. Anything needing the player or a page argument needs its own
  // row instead.
  return task_command(
      name,
      [list](shell::App& app) -> Task {
        // The list function is synchronous, so it goes through the runtime's blocking call and the
        // coroutine waits for the finished result instead of calling it directly.
        auto listed = co_await app.runtime().blocking(list);
        if (!listed) co_return std::unexpected(Failure(std::move(listed.error())));
        co_return Output{std::move(*listed)};
      },
      app);
}

}  // namespace

// Appends to t and leaves rows already in it alone. In each row the kinds after the handler must
// follow the order and types of the handler's parameters. For example, setup_follow lists a Follow
// record, a Bool, an optional Text, app and player, and its lambda takes Follow, bool, optional
// string, App& and PlayerPtr. Swapping two kinds breaks that pairing, and the quoted names are the
// argument names, so renaming one changes what the page must send.
void add_camera_and_scenes(std::vector<Command>& t) {
  t.push_back(main_command(
      "bar_frames",
      [](bool visible, PlayerPtr p) { return to_result(::player::setup_preview::bar_frames(*p, visible)); },
      arg<Bool>("visible"), player));
  // Takes no player. A missing id arrives as an empty optional and is passed on like that.
  t.push_back(main_command(
      "camera_modes", [](std::optional<std::string> id) { return to_result(ps::camera_modes(id)); }, opt<Text>("id")));
  t.push_back(task_command(
      "camera_state",
      [](shell::App& app) -> Task {
        // The state goes straight into an Output, so this row has no failure branch of its own,
        // unlike the rows that pass through from_answer.
        co_return Output{co_await app.runtime().blocking([] { return camera_device::camera_state(); })};
      },
      app));
  // The mac_task rows share one signature: an awaitable that takes the runtime and yields an
  // Answer.
  t.push_back(mac_task("mac_camera_activate", camera_device::mac_camera_activate));
  t.push_back(mac_task("mac_camera_deactivate", camera_device::mac_camera_deactivate));
  // Not a coroutine, so it is registered with main_command and from_answer is applied directly to
  // the returned value.
  t.push_back(main_command("mac_camera_guide", [] { return from_answer(camera_device::mac_camera_guide()); }));
  t.push_back(main_command(
      "mac_camera_open_settings",
      [](std::optional<std::string> pane) { return from_answer(camera_device::mac_camera_open_settings(pane)); },
      opt<Text>("pane")));
  t.push_back(mac_task("mac_camera_status", camera_device::mac_camera_status));
  // The page sends no argument here; the origin handed to the guide is the constant from the
  // addresses module.
  t.push_back(main_command("open_setup_guide",
                           [] { return from_answer(camera_device::open_setup_guide(addresses::kSiteOrigin)); }));
  // The handler is passed in directly, without a lambda, so its own parameter list has to be
  // after, which, app, player in that order.
  t.push_back(task_command("preview_frame", preview_frame, arg<U64>("after"), opt<Text>("which"), app, player));
  t.push_back(main_command(
      "preview_visible",
      [](bool visible, PlayerPtr p) { return to_result(::player::setup_preview::preview_visible(*p, visible)); },
      arg<Bool>("visible"), player));
  t.push_back(main_command(
      "scene_transition_get",
      [](PlayerPtr p) {
        // The callback converts the transition to JSON itself, and whatever on_camera_ctl returns
        // becomes the row's answer.
        return on_camera_ctl(*p, [](ps::CameraCtl& ctl) { return json::to_value(ps::scene_transition_get(ctl)); });
      },
      player));
  t.push_back(main_command(
      "scene_transition_set",
      [](::player::transition::Transition transition, PlayerPtr p) {
        // The callback captures the handler's parameters by reference, here and in the rows below.
        // They live until the handler returns, so such a callback may run during the on_camera_ctl
        // call but must not be kept for later.
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::scene_transition_set(ctl, transition); });
      },
      arg<Record<::player::transition::Transition>>("transition"), player));
  t.push_back(main_command(
      "setup_blur",
      [](::player::blur::Blur blur, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_blur(ctl, blur); });
      },
      arg<Record<::player::blur::Blur>>("blur"), player));
  t.push_back(main_command(
      "setup_camera_mode",
      [](std::optional<ps::CameraMode> mode, std::optional<std::string> source, shell::App& app, PlayerPtr p) {
        // Mode and source are both optional and are forwarded as received, so the choice of what a
        // missing one means belongs to setup_camera_mode. The emitter is built from app for this
        // one call.
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_camera_mode(ctl, setup_emit(app), mode, source); });
      },
      opt<Record<ps::CameraMode>>("mode"), opt<Text>("source"), app, player));
  t.push_back(main_command(
      "setup_follow",
      [](::vision::follow::Follow follow, bool save, std::optional<std::string> source, shell::App& app,
         PlayerPtr p) {
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_follow(ctl, setup_emit(app), follow, save, source); });
      },
      arg<Record<::vision::follow::Follow>>("follow"), arg<Bool>("save"), opt<Text>("source"), app, player));
  // No app among the parameters, because setup_green is not given an emitter, in contrast to
  // setup_follow above. The same holds for setup_look.
  t.push_back(main_command(
      "setup_green",
      [](::player::look::Green green, bool save, std::optional<std::string> source, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_green(ctl, green, save, source); });
      },
      arg<Record<::player::look::Green>>("green"), arg<Bool>("save"), opt<Text>("source"), player));
  t.push_back(main_command(
      "setup_later",
      [](PlayerPtr p) { return on_camera_ctl(*p, [](ps::CameraCtl& ctl) { return ps::setup_later(ctl); }); }, player));
  t.push_back(main_command(
      "setup_look",
      [](::player::look::Look look, bool save, std::optional<std::string> source, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_look(ctl, look, save, source); });
      },
      arg<Record<::player::look::Look>>("look"), arg<Bool>("save"), opt<Text>("source"), player));
  t.push_back(main_command(
      "setup_mic",
      [](std::optional<std::string> mic, PlayerPtr p) {
        // The device access is obtained inside the callback, so each call asks setup_devices again
        // and nothing is cached in the row.
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_mic(ctl, setup_devices(), mic); });
      },
      opt<Text>("mic"), player));
  t.push_back(main_command(
      "setup_mode",
      [](ps::Mode mode, PlayerPtr p) {
        // The clip is stopped on a best-effort basis: the mode has changed either way.
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          // Stopping is handed over as a callback, so setup_mode controls when it happens. The
          // cast discards the result of stop_clip, which keeps a failed stop from replacing the
          // answer of the mode change.
          return ps::setup_mode(ctl, mode, [&p] { (void)p->stop_clip(); });
        });
      },
      arg<Record<ps::Mode>>("mode"), player));
  t.push_back(main_command(
      "setup_output",
      [](bool on, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_output(ctl, setup_emit(app), on); });
      },
      arg<Bool>("on"), app, player));
  t.push_back(main_command(
      "setup_scene_add",
      [](std::string scene, std::string name, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_scene_add(ctl, setup_emit(app), scene, name); });
      },
      arg<Text>("scene"), arg<Text>("name"), app, player));
  t.push_back(main_command("setup_screens", [] { return to_result(ps::setup_screens()); }));
  t.push_back(main_command(
      "setup_select",
      [](std::optional<std::string> camera, std::optional<std::string> source, shell::App& app, PlayerPtr p) {
        // Devices come before the emitter in this call, then the two optional ids. Either id may
        // be absent.
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          return ps::setup_select(ctl, setup_devices(), setup_emit(app), camera, source);
        });
      },
      opt<Text>("camera"), opt<Text>("source"), app, player));
  t.push_back(main_command(
      "setup_source_add",
      [](std::optional<std::string> camera, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          return ps::setup_source_add(ctl, setup_devices(), setup_emit(app), camera);
        });
      },
      opt<Text>("camera"), app, player));
  t.push_back(main_command(
      "setup_source_forget",
      [](std::string id, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_source_forget(ctl, setup_emit(app), id); });
      },
      arg<Text>("id"), app, player));
  t.push_back(main_command(
      "setup_source_name",
      [](std::string id, std::string name, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_source_name(ctl, setup_emit(app), id, name); });
      },
      arg<Text>("id"), arg<Text>("name"), app, player));
  t.push_back(main_command(
      "setup_state",
      [](PlayerPtr p) {
        // Reads through the same on_camera_ctl path as the setters, but passes no emitter.
        return on_camera_ctl(*p, [](ps::CameraCtl& ctl) { return ps::setup_state(ctl, setup_devices()); });
      },
      player));
  t.push_back(main_command(
      "source_live",
      [](std::string id, shell::App& app, PlayerPtr p) {
        // The return type is spelled out because the body returns two different types, an
        // unexpected error and a JSON value, and a lambda cannot deduce one type from both.
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) -> std::expected<json::Value, api::ApiError> {
          auto live = ps::switch_live(ctl, setup_emit(app), ::player::engine::live_links(), id);
          // The error leaves before the result is dereferenced, so the conversion to JSON below
          // sees a live value.
          if (!live) return std::unexpected(std::move(live.error()));
          return ps::to_value(*live);
        });
      },
      arg<Text>("id"), app, player));
  t.push_back(main_command(
      "source_viewing",
      [](std::optional<std::string> id, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          ps::source_viewing(ctl, id);
          // The call above yields nothing to pass on, so a default-constructed expected<void>,
          // which means success, is returned. A missing id still reaches source_viewing as an
          // empty optional.
          return std::expected<void, api::ApiError>{};
        });
      },
      opt<Text>("id"), player));

  // Scenes and scene inputs.
  t.push_back(list_command("list_displays", scene_src::list::list_displays));
  t.push_back(list_command("list_windows", scene_src::list::list_windows));
  t.push_back(main_command(
      "scenes_load", [](shell::App& app) { return from_scenes(scenes::scenes_load(app)); }, app));
  // The raw kind hands over the request itself, and its body goes to scenes_media_add without
  // being decoded into named arguments here.
  t.push_back(main_command(
      "scenes_media_add",
      [](shell::App& app, RawRequest request) { return from_scenes(scenes::scenes_media_add(app, request.body)); },
      app, raw));
  t.push_back(main_command(
      "scenes_preview",
      [](std::optional<scenes::Scene> scene, PlayerPtr p) {
        // A missing scene is forwarded as an empty optional rather than rejected. It can be moved
        // because the handler does not use it again.
        return to_result(::player::engine::scenes_preview(*p, std::move(scene)));
      },
      opt<Record<scenes::Scene>>("scene"), player));
  // The whole list arrives in one argument, each element decoded as a Scene record, and is moved
  // on as a unit.
  t.push_back(main_command(
      "scenes_save",
      [](scenes::SceneList list, shell::App& app) { return from_scenes(scenes::scenes_save(app, std::move(list))); },
      arg<ListOf<Record<scenes::Scene>>>("scenes"), app));
  t.push_back(main_command(
      "scenes_show_look", [](shell::App& app) { return from_scenes(scenes::scenes_show_look(app)); }, app));
  // No stage world tiles are offered on this platform.
  t.push_back(main_command("scenes_worlds", [] { return Result(Output{json::Value(json::Array{})}); }));
}

}  // namespace router::table
