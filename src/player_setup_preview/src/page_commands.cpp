#include "player_setup_preview/page_commands.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/log.hpp"
#include "json/write_record.hpp"
#include "player/setup/live_commands.hpp"
#include "player/setup/look_commands.hpp"
#include "player_engine/live_switch.hpp"
#include "player_engine/page_commands.hpp"
#include "player_engine/previews.hpp"
#include "player_pool/webcams.hpp"
#include "player_setup_preview/preview_commands.hpp"
#include "shell/app.hpp"
#include "shell/message_stream.hpp"
#include "shell/runtime.hpp"
#include "webcam/v4l2.hpp"

namespace player_setup_preview {
namespace engine = ::player_engine;
namespace pool = ::player_pool;
namespace {

using namespace router;
using namespace router::kinds;

namespace ps = ::player::setup;
using PlayerPtr = std::shared_ptr<engine::Player>;
using engine::setup_emit;

// The studio's phones, whose connected lanes the device lists name.
constexpr auto phones_param = state<pool::phone::Phones>("phones");

// The attached devices over the webcam backend, with the studio's phones.
pool::webcams::BackendDevices setup_devices(const pool::phone::Phones& phones) {
  static const std::shared_ptr<::webcam::Backend> backend(::webcam::v4l2_backend());
  return pool::webcams::BackendDevices(backend, phones);
}

// The slot the page reads; the player that owns it outlives the request.
// Kept out of the coroutine's frame as a plain pointer: g++ 12 destroys
// shared_ptr locals and captures of these coroutines twice.
engine::FrameSlot* preview_slot(const std::optional<std::string>& which, const engine::Player& player) {
  if (which == "scene") return player.shared().scene_preview.get();
  return player.shared().preview_frame.get();
}

// The newest preview picture newer than `after`, waited for on the blocking
// pool; "scene" in `which` asks for the scene editor's preview. "jpeg" in
// `form` asks for the live preview's pixels as a JPEG file (see jpeg_wire).
Task preview_frame_task(std::uint64_t after, std::optional<std::string> which, std::optional<std::string> form,
                        shell::App& app, std::shared_ptr<engine::Player> player) {
  if (form && (*form != "jpeg" || which))
    co_return std::unexpected(Failure(api::ApiError::local(
        "bad_form", "the preview comes as \"jpeg\" or as its pixels, and the scene preview only as its pixels")));
  engine::FrameSlot* slot = preview_slot(which, *player);
  const bool jpeg = form.has_value();
  auto body = co_await app.runtime().blocking([slot, after, jpeg] {
    auto wire = preview_frame(*slot, after, slot->published);
    return jpeg ? engine::jpeg_wire(std::move(wire)) : wire;
  });
  co_return Output{std::move(body)};
}

// One step of the live preview's stream: the next picture newer than `after`
// (waited for as `preview_frame` waits), sent as a JPEG file in the same wire
// form; gives the number of the last picture sent.
std::uint64_t send_next_preview(engine::FrameSlot& slot, std::uint64_t after, shell::MessageStream& messages) {
  auto wire = preview_frame(slot, after, slot.published);
  if (wire.size() <= 8) return after;
  std::uint64_t seq = 0;
  for (int i = 0; i < 8; ++i) seq |= std::uint64_t{wire[static_cast<std::size_t>(i)]} << (8 * i);
  messages.send(engine::jpeg_wire(std::move(wire)));
  return seq;
}

// The live preview streams one command table feeds, for the log: each page
// that shows the preview holds one, and one left behind would be a page's
// feed never ended.
using OpenStreams = std::atomic<int>;

// Sends each new live preview until the page stops reading or the studio ends.
boost::asio::awaitable<void> feed_previews(std::shared_ptr<engine::FrameSlot> slot, std::shared_ptr<OpenStreams> streams,
                                           shell::Runtime* runtime, shell::MessageStream* messages) {
  engine::FrameSlot* picture = slot.get();
  const int open = ++*streams;
  base::log_info(fmt::format("preview stream opened; {} open", open));
  std::uint64_t first = 0, after = 0;
  while (!runtime->stopped() && messages->open()) {
    after = co_await runtime->blocking([picture, after, messages] { return send_next_preview(*picture, after, *messages); });
    if (first == 0) first = after;
  }
  base::log_info(fmt::format("preview stream ended at picture {} (from {}); {} open", after, first, --*streams));
}

Task answer_with(Output output) { co_return std::move(output); }

// One step of the clip preview's stream: the next picture newer than `after`,
// in the wire form `clip_preview_frame` gives (its pixels keep their key's
// transparency, which a JPEG file would lose); gives the number of the last
// picture sent, or nothing once the preview `run` is over and all of its
// pictures are sent.
std::optional<std::uint64_t> send_next_clip_preview(const engine::clip_preview::ClipPreview& preview,
                                                    std::uint64_t run, std::uint64_t after,
                                                    shell::MessageStream& messages) {
  std::optional<std::vector<std::uint8_t>> wire = preview.next_frame(after, kPreviewWait);
  if (!wire) {
    if (run != 0 && preview.playing() == run) return after;
    wire = preview.frame_after(after);  // the last picture, drawn as the preview ended
    if (!wire) return std::nullopt;
  }
  std::uint64_t seq = 0;
  for (int i = 0; i < 8; ++i) seq |= std::uint64_t{(*wire)[static_cast<std::size_t>(i)]} << (8 * i);
  messages.send(*wire);
  return seq;
}

// Sends each new picture of the preview playing when the page asked, until
// that preview stops or reaches its clip's end, the page stops reading or the
// studio ends.
boost::asio::awaitable<void> feed_clip_preview(std::shared_ptr<engine::clip_preview::ClipPreview> preview,
                                               shell::Runtime* runtime, shell::MessageStream* messages) {
  const engine::clip_preview::ClipPreview* playing = preview.get();
  const std::uint64_t run = playing->playing();
  base::log_info(fmt::format("clip preview stream opened on preview {}", run));
  std::uint64_t last = 0;
  while (!runtime->stopped() && messages->open()) {
    const std::optional<std::uint64_t> sent = co_await runtime->blocking(
        [playing, run, last, messages] { return send_next_clip_preview(*playing, run, last, *messages); });
    if (!sent) break;
    last = *sent;
  }
  base::log_info(fmt::format("clip preview stream ended at picture {}", last));
}

// The clip preview as one streamed answer, as the live preview comes.
Task clip_preview_stream(shell::App& app, std::shared_ptr<engine::Player> player) {
  shell::Runtime* runtime = &app.runtime();
  return answer_with(
      Output{Stream{[runtime, preview = player->shared().clip_preview](shell::MessageStream& messages) {
        return feed_clip_preview(preview, runtime, &messages);
      }}});
}

// The live preview as one streamed answer, counted in `streams`: each new
// picture is pushed to the page as it is made, where asking for each one cost
// the studio more than the picture itself.
Task preview_stream(shell::App& app, std::shared_ptr<engine::Player> player, std::shared_ptr<OpenStreams> streams) {
  shell::Runtime* runtime = &app.runtime();
  return answer_with(
      Output{Stream{[runtime, slot = player->shared().preview_frame, streams](shell::MessageStream& messages) {
        return feed_previews(slot, streams, runtime, &messages);
      }}});
}

}  // namespace

Failure no_camera_control() { return Failure(std::string("camera set-up is not running")); }

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // The tile commands wait up to 200 ms for new tiles: on the blocking pool.
  // The tiles are reached through a plain pointer (the player, held by `p`,
  // keeps them): g++ 12 releases a shared pointer held in a coroutine's
  // awaited closure once too often.
  t.push_back(task_command(
      "source_thumbs", Windows::App,
      [](std::uint64_t after, shell::App& a, PlayerPtr p) -> Task {
        player_engine::SourceThumbs* thumbs = p->shared().thumbs.get();
        co_return Output{co_await a.runtime().blocking(
            [thumbs, after] { return player_setup_preview::source_thumbs(*thumbs, after); })};
      },
      arg<U64>("after"), app, ::player_engine::player_param));
  t.push_back(task_command(
      "wall_tiles", Windows::App,
      [](std::uint64_t after, shell::App& a, PlayerPtr p) -> Task {
        player_engine::SourceThumbs* thumbs = p->shared().thumbs.get();
        co_return Output{
            co_await a.runtime().blocking([thumbs, after] { return player_setup_preview::wall_tiles(*thumbs, after); })};
      },
      arg<U64>("after"), app, ::player_engine::player_param));
  t.push_back(main_command(
      "bar_frames", Windows::App,
      [](bool visible, PlayerPtr p) { return to_result(::player_setup_preview::bar_frames(*p, visible)); },
      arg<Bool>("visible"), ::player_engine::player_param));
  // No page calls it (the tests do): it answers no capture mode on this system, so the set-up page offers none.
  t.push_back(main_command(
      "camera_modes", Windows::App,
      [](std::optional<std::string> id) { return to_result(ps::camera_modes(id)); }, opt<Text>("id")));
  t.push_back(task_command(
      "preview_frame", Windows::App,
      preview_frame_task, arg<U64>("after"), opt<Text>("which"), opt<Text>("form"), app, ::player_engine::player_param));
  // The table owns the count of the streams it opens.
  t.push_back(task_command(
      "preview_stream", Windows::App,
      [streams = std::make_shared<OpenStreams>(0)](shell::App& a, PlayerPtr p) { return preview_stream(a, p, streams); },
      app, ::player_engine::player_param));
  t.push_back(
      task_command("clip_preview_stream", Windows::App, clip_preview_stream, app, ::player_engine::player_param));
  t.push_back(main_command(
      "preview_visible", Windows::App,
      [](bool visible, PlayerPtr p) { return to_result(::player_setup_preview::preview_visible(*p, visible)); },
      arg<Bool>("visible"), ::player_engine::player_param));
  t.push_back(main_command(
      "scene_transition_get", Windows::App,
      [](PlayerPtr p) {
        return on_camera_ctl(*p, [](ps::CameraCtl& ctl) { return json::to_value(ps::scene_transition_get(ctl)); });
      },
      ::player_engine::player_param));
  t.push_back(main_command(
      "scene_transition_set", Windows::App,
      [](::player::transition::Transition transition, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::scene_transition_set(ctl, transition); });
      },
      arg<Record<::player::transition::Transition>>("transition"), ::player_engine::player_param));
  t.push_back(main_command(
      "setup_blur", Windows::App,
      [](::player::blur::Blur blur, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_blur(ctl, blur); });
      },
      arg<Record<::player::blur::Blur>>("blur"), ::player_engine::player_param));
  // No page calls it (the tests do): without capture modes (camera_modes) there is no mode to choose.
  t.push_back(main_command(
      "setup_camera_mode", Windows::App,
      [](std::optional<ps::CameraMode> mode, std::optional<std::string> source, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_camera_mode(ctl, setup_emit(app), mode, source); });
      },
      opt<Record<ps::CameraMode>>("mode"), opt<Text>("source"), app, ::player_engine::player_param));
  t.push_back(main_command(
      "setup_follow", Windows::App,
      [](::vision::follow::Follow follow, bool save, std::optional<std::string> source, shell::App& app,
         PlayerPtr p) {
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_follow(ctl, setup_emit(app), follow, save, source); });
      },
      arg<Record<::vision::follow::Follow>>("follow"), arg<Bool>("save"), opt<Text>("source"), app, ::player_engine::player_param));
  t.push_back(main_command(
      "setup_green", Windows::App,
      [](::player::look::Green green, bool save, std::optional<std::string> source, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_green(ctl, green, save, source); });
      },
      arg<Record<::player::look::Green>>("green"), arg<Bool>("save"), opt<Text>("source"), ::player_engine::player_param));
  // No page calls it (the tests do): it marks the set-up as left for later, and the set-up page leaves nothing for
  // later.
  t.push_back(main_command(
      "setup_later", Windows::App,
      [](PlayerPtr p) { return on_camera_ctl(*p, [](ps::CameraCtl& ctl) { return ps::setup_later(ctl); }); }, ::player_engine::player_param));
  t.push_back(main_command(
      "setup_look", Windows::App,
      [](::player::look::Look look, bool save, std::optional<std::string> source, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_look(ctl, look, save, source); });
      },
      arg<Record<::player::look::Look>>("look"), arg<Bool>("save"), opt<Text>("source"), ::player_engine::player_param));
  t.push_back(main_command(
      "setup_mic", Windows::App,
      [](std::optional<std::string> mic, PlayerPtr p, std::shared_ptr<pool::phone::Phones> phones) {
        auto devices = setup_devices(*phones);
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_mic(ctl, devices, mic); });
      },
      opt<Text>("mic"), ::player_engine::player_param, phones_param));
  t.push_back(main_command(
      "setup_mode", Windows::App,
      [](ps::Mode mode, PlayerPtr p) {
        // The clip is stopped on a best-effort basis: the mode has changed either way.
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          return ps::setup_mode(ctl, mode, [&p] { (void)p->stop_clip(); });
        });
      },
      arg<Record<ps::Mode>>("mode"), ::player_engine::player_param));
  t.push_back(main_command(
      "setup_output", Windows::App,
      [](bool on, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_output(ctl, setup_emit(app), on); });
      },
      arg<Bool>("on"), app, ::player_engine::player_param));
  t.push_back(main_command(
      "setup_scene_add", Windows::App,
      [](std::string scene, std::string name, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_scene_add(ctl, setup_emit(app), scene, name); });
      },
      arg<Text>("scene"), arg<Text>("name"), app, ::player_engine::player_param));
  // No page calls it (the tests do): it answers no monitors on this system; scene inputs list the displays themselves.
  t.push_back(main_command("setup_screens", Windows::App, [] { return to_result(ps::setup_screens()); }));
  t.push_back(main_command(
      "setup_select", Windows::App,
      [](std::optional<std::string> camera, std::optional<std::string> source, shell::App& app, PlayerPtr p,
         std::shared_ptr<pool::phone::Phones> phones) {
        auto devices = setup_devices(*phones);
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          return ps::setup_select(ctl, devices, setup_emit(app), camera, source);
        });
      },
      opt<Text>("camera"), opt<Text>("source"), app, ::player_engine::player_param, phones_param));
  t.push_back(main_command(
      "setup_source_add", Windows::App,
      [](std::optional<std::string> camera, shell::App& app, PlayerPtr p, std::shared_ptr<pool::phone::Phones> phones) {
        auto devices = setup_devices(*phones);
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          return ps::setup_source_add(ctl, devices, setup_emit(app), camera);
        });
      },
      opt<Text>("camera"), app, ::player_engine::player_param, phones_param));
  t.push_back(main_command(
      "setup_source_forget", Windows::App,
      [](std::string id, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_source_forget(ctl, setup_emit(app), id); });
      },
      arg<Text>("id"), app, ::player_engine::player_param));
  t.push_back(main_command(
      "setup_source_name", Windows::App,
      [](std::string id, std::string name, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(
            *p, [&](ps::CameraCtl& ctl) { return ps::setup_source_name(ctl, setup_emit(app), id, name); });
      },
      arg<Text>("id"), arg<Text>("name"), app, ::player_engine::player_param));
  t.push_back(main_command(
      "setup_state", Windows::App,
      [](PlayerPtr p, std::shared_ptr<pool::phone::Phones> phones) {
        auto devices = setup_devices(*phones);
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) { return ps::setup_state(ctl, devices); });
      },
      ::player_engine::player_param, phones_param));
  t.push_back(main_command(
      "source_live", Windows::App,
      [](std::string id, shell::App& app, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) -> std::expected<json::Value, api::ApiError> {
          auto live = ps::switch_live(ctl, setup_emit(app), ::player_engine::live_links(app), id);
          if (!live) return std::unexpected(std::move(live.error()));
          return ps::to_value(*live);
        });
      },
      arg<Text>("id"), app, ::player_engine::player_param));
  t.push_back(main_command(
      "source_viewing", Windows::App,
      [](std::optional<std::string> id, PlayerPtr p) {
        return on_camera_ctl(*p, [&](ps::CameraCtl& ctl) {
          ps::source_viewing(ctl, id);
          return std::expected<void, api::ApiError>{};
        });
      },
      opt<Text>("id"), ::player_engine::player_param));
  return t;
}

}  // namespace player_setup_preview
