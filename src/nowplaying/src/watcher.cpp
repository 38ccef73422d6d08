#include "nowplaying/watcher.hpp"

namespace nowplaying {

std::shared_ptr<Watcher> Watcher::start(OnTrack on_track) {
  return std::shared_ptr<Watcher>(new Watcher(std::move(on_track)));
}

}  // namespace nowplaying
