/*
 * Takes events off a channel one at a time, keeping the latest record of each kind and answering
 * errors at once. The loop ends on a quit, on closed input or when the channel yields nothing
 * more; run then closes the channel before it returns the records.
 */
#include "event_loop.hpp"

#include "replies.hpp"

namespace scenewright {

bool EventLoop::send(StageEvent event) { return events_.send(std::move(event)); }

StageRecords EventLoop::run() {
  StageRecords records;
  bool running = true;
  const auto handle = [&](auto&& event) {
    using T = std::decay_t<decltype(event)>;
    if constexpr (std::is_same_v<T, SettingsMessage>) records.settings = std::move(event);
    else if constexpr (std::is_same_v<T, BattleMessage>) records.battle = std::move(event.battle);
    else if constexpr (std::is_same_v<T, NowPlayingMessage>) records.now_playing = std::move(event.now_playing);
    else if constexpr (std::is_same_v<T, ErrorEvent>) reply_error(event.text);
    else running = false;  // QuitMessage, InputClosed
  };
  while (running) {
    auto event = events_.recv();
    if (!event) break;
    std::visit(handle, std::move(*event));
  }
  events_.close();
  return records;
}

}  // namespace scenewright
