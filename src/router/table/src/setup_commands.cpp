/*
 * Gives the camera set-up commands their shared parts: the device lists, the conversion of handler
 * outcomes into a Result, and the wait for a preview picture. In the to_result overloads an error
 * becomes a Failure, and a value becomes an Output. The preview wait runs on the blocking pool
 * while the awaiting coroutine's frame holds the player, so the frame slot read there stays alive.
 */
#include "setup_commands.hpp"

#include "player/engine/previews.hpp"
#include "player/setup_preview/preview_commands.hpp"
#include "player/pool/webcams.hpp"
#include "shell/runtime.hpp"
#include "webcam/v4l2.hpp"

namespace router::table {

::player::setup::Devices& setup_devices() {
  // Built on the first call; the language makes concurrent first calls wait for that one
  // construction.
  static ::player::pool::webcams::BackendDevices devices(std::shared_ptr<::webcam::Backend>(::webcam::v4l2_backend()));
  return devices;
}

Result to_result(std::expected<void, api::ApiError> done) {
  if (!done) return std::unexpected(Failure(std::move(done.error())));
  return null_answer();
}

Result to_result(std::expected<std::string, api::ApiError> id) {
  if (!id) return std::unexpected(Failure(std::move(id.error())));
  return Output{json::Value(std::move(*id))};
}

Result to_result(std::expected<json::Value, api::ApiError> value) {
  if (!value) return std::unexpected(Failure(std::move(value.error())));
  return Output{std::move(*value)};
}

Result to_result(json::Value value) { return Output{std::move(value)}; }

Failure no_camera_control() { return Failure(std::string("camera set-up is not running")); }

namespace {

// The slot the page reads; the player that owns it outlives the request.
// Kept out of the coroutine's frame as a plain pointer: g++ 12 destroys
// shared_ptr locals and captures of these coroutines twice.
::player::engine::FrameSlot* preview_slot(const std::optional<std::string>& which, const ::player::engine::Player& player) {
  // An absent `which` compares unequal to "scene", so it falls through to the ordinary preview, as
  // does any other text.
  if (which == "scene") return player.shared().scene_preview.get();
  return player.shared().preview_frame.get();
}

}  // namespace

Task preview_frame(std::uint64_t after, std::optional<std::string> which, shell::App& app,
                   std::shared_ptr<::player::engine::Player> player) {
  ::player::engine::FrameSlot* slot = preview_slot(which, *player);
  auto body = co_await app.runtime().blocking(
      [slot, after] { return ::player::setup_preview::preview_frame(*slot, after, ::player::engine::preview_new()); });
  co_return Output{std::move(body)};
}

}  // namespace router::table
