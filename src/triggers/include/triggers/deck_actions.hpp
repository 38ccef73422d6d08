#pragma once
// What firing needs of the Stream Deck service: playing a video and switching
// the live camera source. The service registers its implementation as managed
// state; without one a video item still counts as started (its task reports
// its own failures) and a source item fails.
#include <string>

namespace shell {
class App;
}

namespace triggers {

class DeckActions {
 public:
  virtual ~DeckActions() = default;
  // Starts fetching and playing the video without waiting: a sample video
  // when `guest`, otherwise one of the user's library clips.
  virtual void play_video(shell::App& app, std::string video, bool guest) = 0;
  // Makes the source the live camera; false when that was refused.
  virtual bool switch_source(shell::App& app, const std::string& source) = 0;
};

}  // namespace triggers
