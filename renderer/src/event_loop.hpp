#pragma once
// The renderer's event loop in window mode, for the events of the input
// thread. Until the stage window exists it keeps the newest records and
// answers refused lines; it ends on a quit line or the end of the input.
#include <optional>

#include "base/channel.hpp"
#include "stage_message.hpp"

namespace scenewright {

// The newest records the stage would draw.
struct StageRecords {
  std::optional<SettingsMessage> settings;
  std::optional<stage_overlay::model::BattleState> battle;
  std::optional<stage_overlay::model::NowPlaying> now_playing;
};

class EventLoop {
 public:
  // The proxy the input thread sends through; refused once the loop ended.
  bool send(StageEvent event);

  // Handles events until a quit or the end of the input; returns the records.
  StageRecords run();

 private:
  base::Channel<StageEvent> events_;
};

}  // namespace scenewright
