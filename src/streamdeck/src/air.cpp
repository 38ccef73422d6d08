/*
 * Tracks the clip path that player events report; once a layer event has set from_layer, a plain
 * stop leaves current alone.
 */
#include "streamdeck/shared.hpp"

namespace streamdeck {

void Air::step(const PlayerEv& event) {
  const std::optional<std::string> playing = event.playing ? event.path : std::nullopt;
  if (event.layer) {
    current = playing;
    from_layer = true;
    return;
  }
  player = playing;
  if (!event.playing && !from_layer) current.reset();
}

}  // namespace streamdeck
