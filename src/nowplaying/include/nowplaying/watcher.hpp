#pragma once
// The now-playing watcher. The probe that reads the playing track is not in
// this build: no worker thread runs and no track is ever reported; the
// watcher only keeps whether the stage wants tracks.
#include <atomic>
#include <functional>
#include <memory>

#include "stage_overlay/battle.hpp"

namespace nowplaying {

// The track playing in the streamer's music app.
using Track = stage_overlay::model::NowPlaying;

class Watcher {
 public:
  using OnTrack = std::function<void(const Track&)>;

  static std::shared_ptr<Watcher> start(OnTrack on_track);

  void set_wanted(bool wanted) { wanted_.store(wanted); }
  bool wanted() const { return wanted_.load(); }

 private:
  explicit Watcher(OnTrack on_track) : on_track_(std::move(on_track)) {}
  OnTrack on_track_;
  std::atomic<bool> wanted_{false};
};

}  // namespace nowplaying
