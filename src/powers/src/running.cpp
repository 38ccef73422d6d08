/*
 * Ends powers and tells what is running. The board changes its own state inside state.with;
 * afterwards these functions act on the outcome by clearing the camera's clip, stopping the player
 * and announcing. stop serves an end on request and follow_player an end that came from the
 * player, while tick hands its result to the caller unannounced.
 */
#include <fmt/format.h>

#include "base/log.hpp"
#include "powers/powers.hpp"

namespace powers {

void stop(board::State& state) {
  const auto stopped = state.with([](board::Board& board) { return board.stop(); });
  // A second stop ends here, so an end is not announced twice.
  if (!stopped) return;
  auto links = state.links();
  if (links->has_player()) links->set_power_clip(std::nullopt);
  // A failed stop is only logged: the board has already ended the power, and the announcement must
  // still follow.
  if (stopped->was_clip)
    if (auto done = links->stop_clip(); !done)
      base::log_error(fmt::format("power clip not stopped: {}", done.error().message));
  announce(*links, stopped->state);
}

void announce(Links& links, const model::PowerState& state) {
  links.emit("power://state", model::write(state));
  if (links.has_stage()) links.touch();
}

board::Tick tick(board::State& state, std::uint64_t now) {
  return state.with([now](board::Board& board) { return board.tick(now); });
}

std::optional<model::PowerState> on_player_state(board::State& state, const player_engine::PlayerState& player_state) {
  return state.with([&](board::Board& board) { return board.on_player_state(player_state); });
}

void follow_player(board::State& state, const player_engine::PlayerState& player_state) {
  const auto stopped = on_player_state(state, player_state);
  if (!stopped) return;
  auto links = state.links();
  // Only the camera is cleared; the player is not told to stop, because this end came from its own
  // state.
  links->set_power_clip(std::nullopt);
  announce(*links, *stopped);
}

std::optional<model::PowerState> power_live(board::State& state) {
  const std::uint64_t now = state.links()->now_ms();
  return state.with([now](board::Board& board) { return board.live(now); });
}

bool running(board::State& state) {
  return state.with([](board::Board& board) { return board.running.has_value(); });
}

}  // namespace powers
