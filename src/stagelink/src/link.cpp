/*
 * Sends messages over the link and ends its sound. Neither waits for the Stage's answer.
 */
#include "stagelink/link.hpp"

namespace stagelink {

std::expected<void, std::string> Link::send(show_link::msg::Msg message) {
  if (connected.load()) {
    std::lock_guard lock(client_mutex);
    if (client && client->send(std::move(message))) return {};
    return std::unexpected(std::string(kNotConnected));
  }
  std::lock_guard lock(since_mutex);
  // Within the window the caller hears "starting", which it can treat as passing.
  if (since && clock->now() - *since < kStartingWindow) return std::unexpected(std::string(kStageStarting));
  return std::unexpected(std::string(kNotConnected));
}

void quiet_stage(Link& link, bool tell) {
  std::optional<StageSound> sound;
  {
    std::lock_guard lock(link.sound_mutex);
    sound = std::exchange(link.sound, std::nullopt);
    if (!sound) return;
    sound->stop.request_stop();
    // Set aside, not joined, because the pump calls this on a disconnect; join() collects the
    // threads at the end.
    if (sound->thread.joinable()) link.ended_sound.push_back(std::move(sound->thread));
  }
  if (!tell) return;
  std::lock_guard lock(link.client_mutex);
  if (link.client) (void)link.client->send(show_link::msg::Msg{sound->quiet});
}

}  // namespace stagelink
